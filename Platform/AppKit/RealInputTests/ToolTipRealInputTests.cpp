// Tooltips under a real pointer on a real X server.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace platform;
namespace real = platform::test::real;

namespace {

// A window at `x` with a view that has a tooltip, shown with the keyboard and the pointer resting on
// the view; nothing where it did not show.
std::shared_ptr<Window> windowWithToolTip(
    double x, const std::string& toolTip, std::shared_ptr<View>& target, std::shared_ptr<Appearance> look = nullptr)
{
    auto window = Window::make(Rect(x, 300, 300, 200), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
    if (look)
        window->setAppearance(std::move(look));
    target = std::make_shared<View>(Rect(50, 50, 120, 60));
    target->setToolTip(toolTip);
    window->contentView()->addSubview(target);
    window->makeKeyAndOrderFront();
    if (!real::waitForWindow(*window))
        return nullptr;
    real::focusWindow(*window);
    // Onto the view from its side, and resting there.
    real::moveTo(real::screenPoint(*target, { 30, 30 }));
    real::moveTo(real::screenPoint(*target));
    return real::settle() ? window : nullptr;
}

} // namespace

// A view's tooltip that changes while it is on screen (a mode switch renames a button) shows the new
// text at once, with the pointer resting where it is.
TEST(ToolTipRealInput, AChangedToolTipShowsItsNewTextWithoutThePointerMoving)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    std::shared_ptr<View> target;
    auto window = windowWithToolTip(200, "Search for sounds", target);
    ASSERT_TRUE(window);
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
        const std::string text = dark ? "Lock timeline to MUV" : "Refresh markers from MUV";
        std::shared_ptr<View> target;
        auto window = windowWithToolTip(
            dark ? 600 : 1000, text, target, Appearance::named(dark ? Appearance::darkAquaName : Appearance::aquaName));
        ASSERT_TRUE(window);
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
