// A text field typed into with real keys on a real X server.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

namespace {

// Target of the field's "search:" action. It records the field's text at each send, so tests count
// sends through searches. field must be set before any action arrives, because performAction reads
// it.
class SearchController : public ViewController {
public:
    std::vector<std::string> searches;
    std::shared_ptr<TextField> field;
    bool respondsToAction(const std::string& s) const override { return s == "search:"; }
    bool performAction(const std::string& s, const std::shared_ptr<ActionSender>&) override
    {
        if (s != "search:")
            return false;
        searches.push_back(field->stringValue());
        return true;
    }
};

// A field that throws its edit away at Escape, as a rename field does.
class CancellingField : public TextField {
public:
    using TextField::TextField;
    // Takes cancelOperation: itself and leaves every other action to TextField.
    bool respondsToAction(const std::string& s) const override
    {
        return s == "cancelOperation:" || TextField::respondsToAction(s);
    }
    bool performAction(const std::string& s, const std::shared_ptr<ActionSender>& sender) override
    {
        if (s != "cancelOperation:")
            return TextField::performAction(s, sender);
        // The test expects this to bring back the text from before the edit, end editing and send
        // no action.
        abortEditing();
        return true;
    }
};

class TextFieldRealInputTest : public ::testing::Test {
protected:
    // The window is only ordered front and waited for, not focused, so each test calls
    // real::focusWindow before its first click.
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        window = Window::make(Rect(100, 300, 300, 200), { StyleMask::titled });
        controller = std::make_shared<SearchController>();
        controller->setView(std::make_shared<View>(Rect(0, 0, 300, 200)));
        window->setContentViewController(controller);
        field = std::make_shared<TextField>(Rect(20, 150, 200, 24));
        controller->field = field;
        controller->view()->addSubview(field);
        field->setTarget(controller);
        field->setAction("search:");
        window->makeKeyAndOrderFront();
        ASSERT_TRUE(real::waitForWindow(*window));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<SearchController> controller;
    std::shared_ptr<TextField> field;
};

} // namespace

TEST_F(TextFieldRealInputTest, ClickTypeAndReturnReachTheFieldsAction)
{
    real::focusWindow(*window);
    ASSERT_TRUE(real::clickAndSettle(*field));
    real::type("Hello");
    real::key("Return");
    // The action arrives through the main loop after Return, so the test spins until it is
    // recorded rather than checking at once.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !controller->searches.empty(); }));
    EXPECT_EQ(controller->searches.back(), "Hello");
}

// Escape sends nothing: a field that throws the edit away shows its text from before the edit again,
// on the screen too, and neither the Escape nor a later end of editing sends what was typed; a field
// that does not keeps editing. Both send their action when an edit ends otherwise.
TEST_F(TextFieldRealInputTest, EscapeSendsNothingAndAThrownAwayEditStaysThrownAway)
{
    real::focusWindow(*window);
    // The second field becomes the next key view and the place clicked to end an edit some way
    // other than Escape.
    auto next = std::make_shared<TextField>(Rect(20, 100, 200, 24));
    controller->view()->addSubview(next);
    for (const bool cancels : { true, false }) {
        SCOPED_TRACE(cancels ? "a field that cancels" : "a field that does not");
        auto edited = cancels ? std::make_shared<CancellingField>(Rect(20, 150, 200, 24))
                              : std::make_shared<TextField>(Rect(20, 150, 200, 24));
        // controller->field must follow the new field, or the action would record the removed
        // field's text.
        field->removeFromSuperview();
        field = edited;
        controller->field = field;
        controller->view()->addSubview(field);
        field->setTarget(controller);
        field->setAction("search:");
        // With this set, the click on next sends the action when editing ends.
        field->textFieldCell().setSendsActionOnEndEditing(true);
        field->setStringValue("Rename me");
        field->setNextKeyView(next);
        controller->searches.clear();
        ASSERT_TRUE(real::settle());
        // The ink of "Rename me" before any edit, kept so the text drawn after Escape can be
        // compared with it.
        const auto before = real::inkInside(*field);
        ASSERT_TRUE(real::clickAndSettle(*field));
        // Control+a then "Gone" leaves "Gone" in the field that keeps editing, not "GoneRename
        // me", so the typing replaces the whole old text.
        real::key("a", real::control);
        real::type("Gone");
        real::key("Escape");
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
        EXPECT_TRUE(controller->searches.empty()) << controller->searches.front();
        EXPECT_EQ(field->stringValue(), cancels ? "Rename me" : "Gone");
        EXPECT_EQ(field->currentEditor() == nullptr, cancels);
        if (cancels) {
            real::InkReading after;
            // Tolerance is a tenth of the earlier ink plus 4. For example, with before.ink at 200
            // the reading may differ by up to 24.
            EXPECT_TRUE(test::spinMainLoopUntil(
                [&] { return std::abs((after = real::inkInside(*field)).ink - before.ink) <= before.ink / 10 + 4; }, 5))
                << "after: " << after << "; before: " << before;
        }
        // The cancelling field is no longer editing, so this click sends nothing for it. The other
        // field ends its edit here and sends "Gone" once.
        ASSERT_TRUE(real::clickAndSettle(*next));
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
        EXPECT_EQ(controller->searches, cancels ? std::vector<std::string>() : std::vector<std::string> { "Gone" });
    }
}
