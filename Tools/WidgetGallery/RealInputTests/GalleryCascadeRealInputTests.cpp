// Every family's window of the gallery open at once on a real display, placed and raised without a
// window manager. A program of its own: drawing every window takes as long as a score of the other
// cases.
#include "GalleryWindowTest.hpp"

#include "WidgetGallery/Gallery.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

// Every family's window shown at once, as the gallery does without --family: each opens cascaded
// from those already shown, inside the screen, and keeps a corner in sight that a click reaches,
// though no window manager places or raises them.
TEST_F(GalleryWindowTest, AllFamiliesWindowsOpenCascadedEachWithinReach)
{
    std::vector<std::unique_ptr<WidgetGallery::GalleryWindow>> all;
    for (const auto& family : WidgetGallery::families()) {
        all.push_back(WidgetGallery::GalleryWindow::make(family));
        all.back()->show();
        ASSERT_TRUE(real::waitForWindow(*all.back()->window()));
    }
    std::vector<Rect> placed;
    for (const auto& each : all) {
        auto server = real::serverWindow(*each->window());
        ASSERT_TRUE(server);
        placed.push_back(server->geometry);
    }
    const Rect screen(0, 0, 1366, 768);
    // No window manager draws a title bar above the first: it starts at the screen's top.
    ASSERT_FALSE(Window::windowManagerRuns());
    EXPECT_EQ(placed.front().minY(), 0);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(WidgetGallery::families()[i].name);
        EXPECT_TRUE(screen.contains(placed[i])) << placed[i];
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(std::abs(placed[i].minX() - placed[j].minX()) < Window::cascadeOffset
                && std::abs(placed[i].minY() - placed[j].minY()) < Window::cascadeOffset)
                << "at the corner of " << WidgetGallery::families()[j].name;
    }
    // From the top of the pile down, a click on each window's corner makes it the key window and,
    // where no window manager does, brings it to the top of the stack, so that one types into a
    // window one sees.
    for (std::size_t i = placed.size(); i-- > 0;) {
        SCOPED_TRACE(WidgetGallery::families()[i].name);
        const real::ScreenPoint corner { int(placed[i].minX()) + 6, int(placed[i].minY()) + 6 };
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            ASSERT_FALSE(placed[j].contains({ double(corner.x), double(corner.y) }))
                << "under " << WidgetGallery::families()[j].name;
        real::click(corner);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return all[i]->window()->isKeyWindow(); }, 5));
        const auto own = real::xWindowOf(*all[i]->window());
        EXPECT_TRUE(test::spinMainLoopUntil(
            [&] {
                const auto stack = real::stackedTopLevelWindows();
                return !stack.empty() && stack.back() == own;
            },
            5))
            << "the window stayed under others";
    }
    all.clear();
}
