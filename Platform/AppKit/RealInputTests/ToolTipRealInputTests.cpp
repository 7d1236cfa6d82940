// Tooltips under a real pointer on a real X server.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

using namespace platform;
namespace real = platform::test::real;

// A view's tooltip that changes while it is on screen (a mode switch renames a button) shows the new
// text at once, with the pointer resting where it is.
TEST(ToolTipRealInput, AChangedToolTipShowsItsNewTextWithoutThePointerMoving)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto window = Window::make(Rect(200, 300, 300, 200), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
    auto target = std::make_shared<View>(Rect(50, 50, 120, 60));
    target->setToolTip("Search for sounds");
    window->contentView()->addSubview(target);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(real::waitForWindow(*window));
    real::focusWindow(*window);
    real::moveTo(real::screenPoint(*target, { 30, 30 }));
    real::moveTo(real::screenPoint(*target));
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == "Search for sounds"; }))
        << real::shownToolTip();

    target->setToolTip("Type keys to trigger");
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == "Type keys to trigger"; }, 5))
        << real::shownToolTip();

    target->setToolTip("");
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip().empty(); }, 5));
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// A tooltip takes the look of the view it explains: a dark box with light text over a dark window, a
// light one over a light window, never the toolkit's stock pale box over a dark window.
TEST(ToolTipRealInput, ATooltipTakesTheLookOfItsView)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    for (bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Each look in a window of its own, side by side.
        auto window = Window::make(Rect(dark ? 200 : 600, 300, 300, 200), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
        window->setAppearance(Appearance::named(dark ? Appearance::darkAquaName : Appearance::aquaName));
        auto target = std::make_shared<View>(Rect(50, 50, 120, 60));
        const std::string text = dark ? "Lock timeline to MUV" : "Refresh markers from MUV";
        target->setToolTip(text);
        window->contentView()->addSubview(target);
        window->makeKeyAndOrderFront();
        ASSERT_TRUE(real::waitForWindow(*window));
        real::focusWindow(*window);
        real::moveTo(real::screenPoint(*target, { 30, 30 }));
        real::moveTo(real::screenPoint(*target));
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == text; }, 10)) << real::shownToolTip();
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::readInk(real::shownToolTipPixels()).ink > 20; }))
            << "the tooltip shows no text";
        const auto reading = real::readInk(real::shownToolTipPixels());
        if (dark)
            EXPECT_LT(reading.ground, 0.35) << reading;
        else
            EXPECT_GT(reading.ground, 0.65) << reading;
        real::moveTo({ 5, 5 });
        window->close();
    }
    test::spinMainLoopUntilQueuedWorkRan();
}
