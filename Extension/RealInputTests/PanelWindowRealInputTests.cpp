// The panel's windows on a real X server of 1366 × 768 points, as the host shows them.
#include "PanelFixture.hpp"

#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

using namespace platform;
namespace real = platform::test::real;

namespace {

class PanelWindowRealInputTest : public panelTests::PanelTest {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        PanelTest::SetUp();
    }
};

} // namespace

TEST_F(PanelWindowRealInputTest, EveryWindowLiesOnTheScreenAndThePanelKeepsItsSizeCentredWhenResizedFromOutside)
{
    showPanel();
    auto& panelWindow = *window->panelWindow();
    ASSERT_TRUE(real::waitForWindow(panelWindow));
    ASSERT_TRUE(real::waitForWindow(*window->timelineWindow()));
    const Rect screen(0, 0, 1366, 768);
    const auto shown = real::viewableTopLevelWindows();
    EXPECT_GE(shown.size(), 2u);
    for (const Rect& each : shown)
        EXPECT_EQ(each.intersection(screen), each)
            << "a window at (" << each.minX() << ", " << each.minY() << ") " << each.width() << " × " << each.height();
    // The host's strip hangs under the panel, as wide.
    auto panelOnScreen = real::serverWindow(panelWindow);
    auto stripOnScreen = real::serverWindow(*window->timelineWindow());
    ASSERT_TRUE(panelOnScreen && stripOnScreen);
    EXPECT_EQ(stripOnScreen->geometry.minY(), panelOnScreen->geometry.maxY());
    EXPECT_EQ(stripOnScreen->geometry.width(), panelOnScreen->geometry.width());

    // Not resizable: the window manager is told so, and a resize from outside is taken back, the
    // panel staying at its interface-file size in the middle of its window.
    const Size size = panel->view()->frame().size;
    EXPECT_EQ(panelOnScreen->geometry.size, size);
    EXPECT_EQ(panelOnScreen->minimumSize, size);
    EXPECT_EQ(panelOnScreen->maximumSize, size);
    real::resizeFromOutside(panelWindow, int(size.width) + 300, int(size.height) + 200);
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(test::spinMainLoopUntil([&] {
        auto now = real::serverWindow(panelWindow);
        return now && now->geometry.size == size;
    }));
    ASSERT_TRUE(real::settle());
    panelWindow.layoutIfNeeded();
    EXPECT_EQ(panel->view()->frame().size, size);
    const Rect content = panelWindow.contentView()->bounds();
    EXPECT_EQ(panel->view()->frame().midX(), content.midX());
    EXPECT_EQ(panel->view()->frame().midY(), content.midY());
}
