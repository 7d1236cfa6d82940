// Popovers under real input, without a window manager: Escape closes any (its delegate may keep it),
// clicks close the ones that close by themselves, a transient one goes when another opens or the user
// turns to another program, an application-defined one stays through those, and the keyboard goes
// back to the window a popover points into.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/Popover.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

namespace {

class PopoverRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        window = Window::make(Rect(100, 200, 520, 300), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 520, 300)));
        window->setBackgroundColor(Color::sRGB(0.2, 0.2, 0.2));
        field = std::make_shared<TextField>(Rect(20, 250, 200, 24));
        window->contentView()->addSubview(field);
        for (double x : { 20.0, 200.0, 380.0 }) {
            anchors.push_back(std::make_shared<View>(Rect(x, 200, 100, 24)));
            window->contentView()->addSubview(anchors.back());
        }
        ASSERT_TRUE(real::showAndFocus(*window));
        window->makeFirstResponder(field);
    }
    void TearDown() override
    {
        for (auto& popover : popovers)
            popover->close();
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    // A popover of the behaviour with a light content and a check box, under the anchor's bottom edge.
    std::shared_ptr<Popover> showPopover(PopoverBehavior behavior, std::size_t anchor)
    {
        auto popover = Popover::make();
        auto content = std::make_shared<ViewController>();
        content->setView(std::make_shared<View>(Rect(0, 0, 140, 70)));
        auto box = std::make_shared<Button>(Rect(10, 40, 120, 18));
        box->setButtonType(ButtonType::switch_);
        box->setTitle("Loop");
        content->view()->addSubview(box);
        popover->setContentViewController(content);
        popover->setBehavior(behavior);
        popover->showRelativeToRect(Rect(), anchors.at(anchor), RectEdge::minY);
        popovers.push_back(popover);
        EXPECT_TRUE(popover->isShown());
        if (popover->window())
            EXPECT_TRUE(real::waitForWindow(*popover->window()));
        return popover;
    }

    // A click on the popover's own background, where nothing takes it: the popover's window gets
    // the X input focus, as when a person works in it.
    void clickInside(const Popover& popover)
    {
        real::click(real::screenPoint(*popover.window(), { 70, 10 }));
        ASSERT_TRUE(real::settle());
    }

    // Whether the popover has gone, once the work its close queued has run.
    bool closes(const Popover& popover)
    {
        return test::spinMainLoopUntil([&] { return !popover.isShown(); }, 5);
    }
    bool staysOpen(const Popover& popover)
    {
        EXPECT_TRUE(real::settle());
        EXPECT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
        return popover.isShown();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field;
    std::vector<std::shared_ptr<View>> anchors;
    std::vector<std::shared_ptr<Popover>> popovers;
};

// Whether a screen rectangle shows a window: the pixels there differ from the window's own.
bool screenShowsPopoverAt(const Rect& place, const std::vector<unsigned>& without)
{
    const auto now = real::screenPixels(int(place.minX()), int(place.minY()), int(place.width()), int(place.height()));
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::min(now.size(), without.size()); ++i)
        differing += now[i] != without[i] ? 1 : 0;
    return differing > now.size() / 4;
}

} // namespace

// Escape, right after the popover opens (past the text field being edited in the window) or after a
// click in it, closes a popover of any behaviour and leaves the screen as it was, as a person closes
// any popup on this desktop; only a delegate that refuses the close keeps it.
TEST_F(PopoverRealInputTest, EscapeClosesAPopoverUnlessItsDelegateRefuses)
{
    struct Refusing final : PopoverDelegate {
        bool popoverShouldClose(Popover&) override { return false; }
    };
    const auto refusing = std::make_shared<Refusing>();
    struct Case {
        PopoverBehavior behavior;
        bool clickInItFirst;
        bool delegateRefuses;
        bool closes;
    };
    const Case cases[] = {
        { PopoverBehavior::transient, true, false, true },
        { PopoverBehavior::transient, false, false, true },
        { PopoverBehavior::semitransient, true, false, true },
        { PopoverBehavior::semitransient, false, false, true },
        { PopoverBehavior::applicationDefined, true, false, true },
        { PopoverBehavior::applicationDefined, false, false, true },
        { PopoverBehavior::applicationDefined, true, true, false },
        { PopoverBehavior::transient, false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.behavior) << (c.clickInItFirst ? " after a click in it" : " at once")
                                        << (c.delegateRefuses ? ", its delegate refusing" : ""));
        ASSERT_TRUE(real::settle());
        // Where the popover shows, read before it does.
        const auto a = real::screenPoint(*anchors[0], { -20, 0 });
        const Rect place(a.x + 10, a.y + 20, 100, 40);
        const auto without
            = real::screenPixels(int(place.minX()), int(place.minY()), int(place.width()), int(place.height()));
        auto popover = showPopover(c.behavior, 0);
        if (c.delegateRefuses)
            popover->setDelegate(refusing);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return screenShowsPopoverAt(place, without); }, 5));
        if (c.clickInItFirst)
            clickInside(*popover);
        real::key("Escape");
        if (c.closes) {
            ASSERT_TRUE(closes(*popover));
            EXPECT_TRUE(test::spinMainLoopUntil([&] { return !screenShowsPopoverAt(place, without); }, 5));
        } else {
            EXPECT_TRUE(staysOpen(*popover));
            EXPECT_TRUE(screenShowsPopoverAt(place, without));
            popover->close();
        }
        real::focusWindow(*window);
    }
}

// A transient popover goes on a click elsewhere in the window, when another popover opens, and when
// the user turns to another program; an application-defined one stays through all of them, and only
// the transient ones give way to a new popover.
TEST_F(PopoverRealInputTest, ATransientPopoverClosesOnAClickOutsideAndWhenAnotherOpens)
{
    auto first = showPopover(PopoverBehavior::transient, 0);
    real::click(real::screenPoint(*window->contentView(), { 260, 60 }));
    EXPECT_TRUE(closes(*first));

    first = showPopover(PopoverBehavior::transient, 0);
    auto second = showPopover(PopoverBehavior::transient, 1);
    EXPECT_FALSE(first->isShown());
    EXPECT_TRUE(second->isShown());

    auto owned = showPopover(PopoverBehavior::applicationDefined, 2);
    EXPECT_FALSE(second->isShown()) << "a transient popover stays while another opens";
    second = showPopover(PopoverBehavior::transient, 1);
    EXPECT_TRUE(owned->isShown());
    real::focusElsewhere();
    EXPECT_TRUE(closes(*second));
    real::focusWindow(*window);
    real::click(real::screenPoint(*window->contentView(), { 260, 60 }));
    EXPECT_TRUE(staysOpen(*owned));
}

// Without a window manager the server hands the keyboard of a closed window to the root window, where
// typing is lost: the window the popover pointed into takes it back, with its first responder.
TEST_F(PopoverRealInputTest, TheKeyboardGoesBackToTheWindowWhenAPopoverCloses)
{
    struct Case {
        const char* how;
        PopoverBehavior behavior;
    };
    const Case cases[] = {
        { "Escape", PopoverBehavior::semitransient },
        { "close", PopoverBehavior::applicationDefined },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto popover = showPopover(c.behavior, 1);
        clickInside(*popover);
        ASSERT_TRUE(real::hasInputFocus(*popover->window())) << "the click did not give the popover the keyboard";
        if (std::string(c.how) == "Escape")
            real::key("Escape");
        else
            popover->close();
        ASSERT_TRUE(closes(*popover));
        ASSERT_TRUE(real::settle());
        EXPECT_FALSE(real::inputFocusIsNowhere());
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*window); }, 5));
        ASSERT_TRUE(field->currentEditor());
        const std::string before = field->currentEditor()->string();
        real::type("ab");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(test::spinMainLoopUntil(
            [&] { return field->currentEditor() && field->currentEditor()->string() == before + "ab"; }, 5))
            << (field->currentEditor() ? field->currentEditor()->string() : "no editor");
    }
}

// A popover whose anchor lies at an edge of the screen slides along its side of the anchor until the
// whole of it shows, its check box in reach, light or dark: centred under a button at the screen's
// left edge it would start left of the screen. Where its side has too little room, it lies over the
// anchor rather than past the screen's edge.
TEST_F(PopoverRealInputTest, APopoverAtTheScreensEdgeShowsWhole)
{
    struct Case {
        const char* where;
        Rect window; // screen coordinates, y up from the bottom
        Rect anchor; // in the window's content
        RectEdge edge;
        const char* appearance;
        bool roomOnItsSide = true;
    };
    const double screenWidth = 1366;
    const Case cases[] = {
        { "left edge, below", Rect(0, 300, 200, 100), Rect(2, 40, 24, 24), RectEdge::minY, Appearance::aquaName },
        { "left edge, below, dark", Rect(0, 300, 200, 100), Rect(2, 40, 24, 24), RectEdge::minY,
            Appearance::darkAquaName },
        { "right edge, above", Rect(screenWidth - 200, 300, 200, 100), Rect(174, 40, 24, 24), RectEdge::maxY,
            Appearance::aquaName },
        { "bottom edge, right", Rect(400, 0, 200, 100), Rect(80, 2, 24, 24), RectEdge::maxX, Appearance::aquaName },
        { "bottom edge, below", Rect(400, 0, 200, 100), Rect(80, 40, 24, 24), RectEdge::minY, Appearance::aquaName,
            false },
    };
    const Rect screen(0, 0, screenWidth, 768);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        window->setFrame(window->frameRectForContentRect(c.window), true);
        anchors[0]->setFrame(c.anchor);
        ASSERT_TRUE(real::settle());
        auto popover = Popover::make();
        auto content = std::make_shared<ViewController>();
        content->setView(std::make_shared<View>(Rect(0, 0, 260, 180)));
        auto box = std::make_shared<Button>(Rect(4, 150, 200, 18));
        box->setButtonType(ButtonType::switch_);
        box->setTitle("Loop the whole selection");
        content->view()->addSubview(box);
        popover->setContentViewController(content);
        popover->setAppearance(Appearance::named(c.appearance));
        popover->showRelativeToRect(Rect(), anchors[0], c.edge);
        popovers.push_back(popover);
        ASSERT_TRUE(popover->window());
        ASSERT_TRUE(real::waitForWindow(*popover->window()));
        const auto placed = real::serverWindow(*popover->window());
        ASSERT_TRUE(placed);
        EXPECT_TRUE(screen.contains(placed->geometry)) << placed->geometry;
        // Its check box shows on the screen: its title's text pixels are there.
        real::InkReading shown;
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return (shown = real::inkInside(*box)).ink > 40; }, 5)) << shown;
        // It stays on its side of the anchor where there is room.
        if (!c.roomOnItsSide) {
            popover->close();
            ASSERT_TRUE(closes(*popover));
            continue;
        }
        const Rect anchor = window->convertRectToScreen(anchors[0]->convertRectToView(anchors[0]->bounds(), nullptr));
        const Rect frame = popover->window()->frame();
        switch (c.edge) {
        case RectEdge::minY:
            EXPECT_LE(frame.maxY(), anchor.minY());
            break;
        case RectEdge::maxY:
            EXPECT_GE(frame.minY(), anchor.maxY());
            break;
        case RectEdge::maxX:
            EXPECT_GE(frame.minX(), anchor.maxX());
            break;
        case RectEdge::minX:
            EXPECT_LE(frame.maxX(), anchor.minX());
            break;
        }
        popover->close();
        ASSERT_TRUE(closes(*popover));
    }
}
