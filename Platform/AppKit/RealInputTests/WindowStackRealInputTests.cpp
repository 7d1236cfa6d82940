// Windows stacked on a display without a window manager: the platform raises the window it makes key,
// as no one else does there.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
namespace real = platform::test::real;

// A click on the strip a covered window shows gives it the keyboard and brings it to the top, so that
// what one types goes into a window one sees; the click reaches its field too.
TEST(WindowStackRealInputTest, AClickOnACoveredWindowRaisesIt)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    ASSERT_FALSE(Window::windowManagerRuns());
    std::shared_ptr<Window> windows[2];
    std::shared_ptr<TextField> fields[2];
    for (int i = 0; i < 2; ++i) {
        windows[i] = Window::make(Rect(100 + 40 * i, 300 - 40 * i, 300, 200), { StyleMask::titled });
        windows[i]->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
        fields[i] = std::make_shared<TextField>(Rect(4, 170, 30, 24));
        windows[i]->contentView()->addSubview(fields[i]);
        ASSERT_TRUE(real::showAndFocus(*windows[i]));
    }
    auto onTop = [](const Window& window) {
        const auto stack = real::stackedTopLevelWindows();
        return !stack.empty() && stack.back() == real::xWindowOf(window);
    };
    ASSERT_TRUE(onTop(*windows[1]));
    // The first window's field lies in the strip the second leaves uncovered, at its top left.
    ASSERT_TRUE(real::clickAndSettle(*fields[0]));
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return windows[0]->isKeyWindow(); }, 5));
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return onTop(*windows[0]); }, 5)) << "the window stayed covered";
    real::type("seen");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(fields[0]->stringValue(), "seen");
    for (auto& window : windows)
        window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// A window manager is known by the window it names on the root and that names itself; the root's
// property alone, left by a manager that ended, tells of none.
TEST(WindowStackRealInputTest, AWindowManagerIsKnownByItsCheckWindow)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    EXPECT_FALSE(Window::windowManagerRuns());
    {
        real::WindowManagerClaim claim;
        EXPECT_TRUE(Window::windowManagerRuns());
    }
    {
        real::WindowManagerClaim leftBehind(true);
        EXPECT_FALSE(Window::windowManagerRuns());
    }
    EXPECT_FALSE(Window::windowManagerRuns());
}

// A manager that ends without a word leaves the root naming its window, now gone: none runs from then
// on, and the server's error for the gone window is read by the check, never left to reach the
// toolkit at each activation.
TEST(WindowStackRealInputTest, AManagerThatEndedLeavingItsNameRunsNoMore)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    real::ToolkitXErrors errors;
    real::WindowManagerClaim claim;
    EXPECT_TRUE(Window::windowManagerRuns());
    claim.endLeavingItsName();
    EXPECT_FALSE(Window::windowManagerRuns());
    EXPECT_FALSE(Window::windowManagerRuns());
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(errors.count(), 0);
}
