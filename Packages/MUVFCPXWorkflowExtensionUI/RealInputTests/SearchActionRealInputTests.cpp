// The panel's search tile under real clicks and keys: a click in the field, a click on the mode
// buttons (which make the field first responder), typing and Return reach the search.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"

#include "VURIV/Buttons/ImageButton.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MUVFCPXWorkflowExtensionUI;
using namespace platform;
namespace real = platform::test::real;

namespace {

// This delegate records each search string and each trigger string in the order they arrive, so
// the test can check what reached the delegate.
struct Recorder : SearchActionViewControllerDelegate {
    std::vector<std::string> searches, triggers;
    void sendRemoteSearch(const std::string& string) override { searches.push_back(string); }
    void actionTrigger(SearchActionViewController&, const std::string& string) override { triggers.push_back(string); }
};

// Each test gets a titled window holding a single search tile, with the recorder as the
// controller's delegate, and the window is shown and focused before the test starts.
class SearchActionRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        window = Window::make(Rect(120, 300, 404, 60), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 404, 60)));
        tile = SearchActionView::make(Rect { 10, 10, 384, 40 });
        window->contentView()->addSubview(tile);
        controller = tile->controller();
        recorder = std::make_shared<Recorder>();
        controller->setDelegate(recorder);
        ASSERT_TRUE(real::showAndFocus(*window));
    }
    void TearDown() override
    {
        // Only a window that SetUp got as far as making is closed.
        if (window)
            window->close();
        // Work queued by the close runs now, so it cannot spill into the next test.
        test::spinMainLoopUntilQueuedWorkRan();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<SearchActionView> tile;
    std::shared_ptr<SearchActionViewController> controller;
    std::shared_ptr<Recorder> recorder;
};

} // namespace

TEST_F(SearchActionRealInputTest, ASearchTypedAfterTheModeSwitchReachesTheDelegate)
{
    auto& field = *controller->searchField;
    // The field is clicked first and then the mode button, which must leave search mode selected
    // and hand the keyboard back to the field's editor.
    ASSERT_TRUE(real::clickAndSettle(field));
    ASSERT_TRUE(real::clickAndSettle(*controller->searchModeButton));
    ASSERT_FALSE(controller->triggerMode());
    ASSERT_EQ(window->firstResponder(), controller->searchField);
    ASSERT_NE(field.currentEditor(), nullptr);
    EXPECT_TRUE(field.currentEditor()->hasKeyboardFocus());
    // The editor shows the search mode's placeholder, not the trigger mode's.
    EXPECT_EQ(field.currentEditor()->nativePlaceholder(), SearchActionViewController::searchText);

    real::type("drums");
    real::key("Return");
    ASSERT_TRUE(real::settle());
    // The search reaches the delegate on a later turn of the main loop, so the test waits for it
    // rather than checking at once.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !recorder->searches.empty(); }));
    EXPECT_EQ(recorder->searches.back(), "drums");

    // Away to another program and back: the field still takes the search.
    real::focusElsewhere();
    ASSERT_TRUE(real::settle());
    real::focusWindow(*window);
    ASSERT_TRUE(real::settle());
    // The typing goes in without a new click, which shows the field kept the keyboard while the
    // window was away.
    real::type("bass");
    real::key("Return");
    ASSERT_TRUE(real::settle());
    // The second search is appended after the first, not put in its place.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return recorder->searches.size() == 2; }));
    EXPECT_EQ(recorder->searches.back(), "bass");
}
