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

class TextFieldRealInputTest : public ::testing::Test {
protected:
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
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !controller->searches.empty(); }));
    EXPECT_EQ(controller->searches.back(), "Hello");
}
