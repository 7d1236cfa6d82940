/*
 * Exercises windows end to end on the offscreen platform: drawing the view and layer tree into an
 * image, redrawing after layer or view changes, queueing sheets and answering their completions,
 * passing appearance changes down to views, animating frames against a hand-driven clock, running
 * modal sessions, saving frames by name, loading a content view controller and flipping screen
 * coordinates. Each test builds its windows, orders them front, spins the main loop where work is
 * queued, checks the result and closes what it made. Process-wide state is changed in places (the
 * shared animation clock, the system and application appearance, the user defaults root) and those
 * tests set it back before returning.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Testing/DifferingPixels.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace platform;
using platform::test::near;

namespace {

// Draws a red square at its bottom left, in its own coordinates.
class SquareView : public View {
public:
    using View::View;
    // Fills a 10 by 10 point square at the view's own origin, so at backing scale 2 it covers 20
    // by 20 pixels. With no current context, as outside a drawing pass, it draws nothing.
    void draw(const Rect&) override
    {
        if (auto* context = GraphicsContext::current()) {
            context->setFillColor(Color::sRGB(1, 0, 0));
            context->fillRect(Rect(0, 0, 10, 10));
        }
    }
};

// Notes each look it is told of.
class LookNotingView : public View {
public:
    using View::View;
    // Appends the name on every notice, so the tests see a repeated notice as a duplicate entry
    // rather than losing it.
    void viewDidChangeEffectiveAppearance() override { looks.push_back(effectiveAppearance()->name()); }
    std::vector<std::string> looks;
};

// Fetches the shared application before each test so that modal calls have an application to run
// on.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { app = Application::shared(); }
    std::shared_ptr<Application> app;
};

TEST_F(WindowTest, OffscreenWindowDrawsWhatTheViewTreeHolds)
{
    auto window = Window::make(Rect(0, 0, 100, 60), { StyleMask::titled });
    // Scale 2 makes the rendered image 200 by 120 pixels for the 100 by 60 point window.
    window->setBackingScaleFactor(2);
    window->setBackgroundColor(Color::sRGB(0, 0, 1));
    auto box = std::make_shared<View>(Rect(50, 0, 50, 30));
    box->layer()->setBackgroundColor(Color::sRGB(0, 1, 0));
    auto square = std::make_shared<SquareView>(Rect(0, 30, 20, 20));
    window->contentView()->addSubview(box);
    window->contentView()->addSubview(square);
    window->makeKeyAndOrderFront();
    // The surface exists only once the window has been ordered front, so later surface calls rely
    // on this check.
    ASSERT_NE(window->surface(), nullptr);
    EXPECT_TRUE(window->surface()->isVisible());

    // Draws the whole tree afresh, independent of what the surface last painted.
    auto image = window->renderContent();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelsWide(), 200);
    ASSERT_EQ(image->pixelsHigh(), 120);
    // Pixel rows run top down; the window's y runs bottom up.
    EXPECT_TRUE(near(image->colorAtX(150, 100), 0, 1, 0)); // the box at the bottom right
    EXPECT_TRUE(near(image->colorAtX(10, 10), 0, 0, 1)); // background at the top left
    // Square view spans window y 30..50, its drawn square y 30..40 and x 0..10; flipped at scale 2
    // that is pixel rows 40..60, so row 120 - 60 - 5 = 55 at column 5 lies inside it.
    EXPECT_TRUE(near(image->colorAtX(5, 120 - 2 * 30 - 5), 1, 0, 0)); // the drawn square's corner
    // Row 35 is window y 42.5: inside the view's frame but above the 10-point square it fills, so
    // the blue background shows through.
    EXPECT_TRUE(near(image->colorAtX(5, 120 - 2 * 30 - 25), 0, 0, 1)); // above it
    window->close();
}

// A widget that only swaps sublayers or moves one (a scrubber's markers, its playhead) tells no view,
// yet the window on screen must show it.
TEST_F(WindowTest, LayerChangesAloneAskTheShownWindowToRedraw)
{
    auto window = Window::make(Rect(0, 0, 100, 60), { StyleMask::titled });
    auto marker = Layer::make();
    window->contentView()->layer()->addSublayer(marker);
    window->makeKeyAndOrderFront();
    // Lets the first paint happen, then displayIfNeeded clears any damage left over, so each
    // change below starts from a window needing no display.
    test::spinMainLoop(0.02);
    window->displayIfNeeded();
    ASSERT_FALSE(window->viewsNeedDisplay());

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Every entry acts on the same marker in order; removal comes last because after it the marker
    // is no longer in the tree for later changes to touch.
    const Change changes[] = {
        { "background", [&] { marker->setBackgroundColor(Color::sRGB(1, 0, 0)); } },
        { "frame", [&] { marker->setFrame(Rect(5, 5, 2, 40)); } },
        { "hidden", [&] { marker->setHidden(true); } },
        { "sublayers", [&] { marker->addSublayer(Layer::make()); } },
        { "removal", [&] { marker->removeFromSuperlayer(); } },
    };
    for (auto& change : changes) {
        change.apply();
        // Displaying after each change clears the flag again, so each change must raise it by
        // itself rather than riding on the one before.
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return window->viewsNeedDisplay(); }, 2)) << change.what;
        window->displayIfNeeded();
    }
    window->close();
}

// Layer changes apply at once (no implicit animations) while one of these lives.
struct ActionsOff {
    // Disabled for as long as the object lives; the destructor sets the flag back to false.
    ActionsOff() { Transaction::setDisableActions(true); }
    ~ActionsOff() { Transaction::setDisableActions(false); }
    // Not copyable, so each construction is paired with exactly one destructor call that turns
    // actions back on.
    ActionsOff(const ActionsOff&) = delete;
    ActionsOff& operator=(const ActionsOff&) = delete;
};

// Draws a colour it is given, as a control draws its state.
class SwatchView : public View {
public:
    using View::View;
    // Read on each draw; changing it alone shows nothing until the view is marked as needing
    // display.
    Color color = Color::sRGB(0.2, 0.6, 0.2);
    void draw(const Rect&) override
    {
        if (auto* context = GraphicsContext::current()) {
            context->setFillColor(color);
            // Leaves a 2-point margin inside the 20 by 10 view.
            context->fillRect(Rect(2, 2, 16, 6));
        }
    }
};

// The same, taking the keyboard.
class KeyedSwatchView : public SwatchView {
public:
    using SwatchView::SwatchView;
    // Lets the view become the key view, which is what gives it a focus ring in the window.
    bool acceptsFirstResponder() const override { return true; }
};

// The shown window redraws only what layers and views damaged into the picture it keeps; what it
// paints must be what a full drawing of the window gives, the focus ring round a moved view included.
TEST_F(WindowTest, ThePaintedPictureMatchesAFullDrawingAfterLayerAndViewChanges)
{
    auto window = Window::make(Rect(0, 0, 160, 90), { StyleMask::titled });
    window->setBackgroundColor(Color::sRGB(0.9, 0.9, 0.85));
    // Fractional origins here and on the playhead and card put edges part-way across pixels, where
    // a partial redraw must repaint the partly covered pixels exactly as a full drawing does.
    auto strip = std::make_shared<View>(Rect(10.5, 10, 140, 20));
    strip->layer()->setBackgroundColor(Color::sRGB(0, 0, 0));
    strip->layer()->setCornerRadius(4);
    strip->layer()->setMasksToBounds(true);
    auto playhead = Layer::make();
    playhead->setFrame(Rect(12.25, 0, 2, 20));
    playhead->setBackgroundColor(Color::sRGB(1, 1, 1));
    strip->layer()->addSublayer(playhead);
    auto card = Layer::make();
    card->setFrame(Rect(20, 45, 40, 25));
    card->setBackgroundColor(Color::sRGB(0.8, 0.2, 0.2));
    // The shadow spreads beyond the card's frame, so moving or hiding the card damages more than
    // the frame itself.
    card->setShadowOpacity(0.7f);
    card->setShadowRadius(3);
    auto swatch = std::make_shared<SwatchView>(Rect(100, 50, 20, 10));
    auto keyed = std::make_shared<KeyedSwatchView>(Rect(100, 20, 20, 10));
    window->contentView()->addSubview(strip);
    window->contentView()->addSubview(swatch);
    window->contentView()->addSubview(keyed);
    window->contentView()->layer()->addSublayer(card);
    window->makeKeyAndOrderFront();
    ASSERT_NE(window->surface(), nullptr);
    // Asserted so that the later "ringed view moved" step really has a focus ring to move.
    ASSERT_TRUE(window->selectKeyViewByKeyboard(keyed));
    // Lets the first full paint finish before any change is compared.
    test::spinMainLoop(0.05);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The playhead moves twice so the second damage must also clean up its previous, already
    // repainted, position; the card moves before it is hidden.
    const Change changes[] = {
        { "playhead moved",
            [&] {
                playhead->setPosition({ 40.6, 10 });
            } },
        { "playhead moved again",
            [&] {
                playhead->setPosition({ 41.9, 10 });
            } },
        { "card moved",
            [&] {
                card->setPosition({ 70.3, 52 });
            } },
        { "view redrawn",
            [&] {
                swatch->color = Color::sRGB(0.1, 0.2, 0.9);
                swatch->setNeedsDisplay(true);
            } },
        { "view moved",
            [&] {
                swatch->setFrameOrigin({ 120, 60 });
            } },
        { "layer hidden", [&] { card->setHidden(true); } },
        // As a list lays its rows out again.
        { "ringed view moved",
            [&] {
                keyed->setFrameOrigin({ 70, 22 });
            } },
    };
    // Changes apply at once, so that both pictures show the same moment.
    ActionsOff actionsOff;
    for (auto& change : changes) {
        change.apply();
        // The window redraws what layers damaged from a block it queues on the main queue.
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan()) << change.what;
        // Compared with a fresh full render of the same moment; sizes must agree first, then not a
        // single pixel may differ.
        const auto painted = window->surface()->grabPainted();
        const auto full = window->renderContent();
        ASSERT_TRUE(painted && full) << change.what;
        const qt::Bitmap& drawn = full->bitmap();
        ASSERT_EQ(painted->width(), drawn.width());
        ASSERT_EQ(painted->height(), drawn.height());
        EXPECT_EQ(platform::test::differingPixels(*painted, drawn), 0) << change.what;
    }
    window->close();
}

TEST_F(WindowTest, SheetSitsAtTheTopCentreAndRunsItsCompletionOnce)
{
    auto parent = Window::make(Rect(100, 100, 400, 300), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    auto sheet = Window::make(Rect(0, 0, 200, 100), { StyleMask::titled });
    std::vector<long> answers;
    parent->beginSheet(sheet, [&](ModalResponse response) { answers.push_back(response.rawValue); });
    EXPECT_EQ(parent->attachedSheet(), sheet);
    EXPECT_EQ(sheet->sheetParent(), parent);
    EXPECT_TRUE(sheet->isKeyWindow());
    auto parentContent = parent->contentRectForFrameRect(parent->frame());
    // Centred horizontally: 100 + (400 - 200) / 2 = 200; the sheet's top meets the top of the
    // parent's content rect.
    EXPECT_EQ(sheet->frame(), Rect(200, parentContent.maxY() - 100, 200, 100));

    // A second sheet waits for the first.
    auto second = Window::make(Rect(0, 0, 100, 50), { StyleMask::titled });
    std::vector<long> secondAnswers;
    parent->beginSheet(second, [&](ModalResponse response) { secondAnswers.push_back(response.rawValue); });
    // The second sheet waits, so the first stays attached.
    EXPECT_EQ(parent->attachedSheet(), sheet);

    parent->endSheet(sheet, ModalResponse::OK);
    // Ending a sheet that has already ended does nothing: its completion is not called a second
    // time.
    parent->endSheet(sheet, ModalResponse::cancel);
    EXPECT_EQ(answers, (std::vector<long> { 1 }));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(parent->attachedSheet(), second);
    second->close(); // closed without endSheet: ended as aborted
    // Closing an attached sheet ends it with the aborted code and attaches nothing further, since
    // the queue is now empty.
    EXPECT_EQ(secondAnswers, (std::vector<long> { -1001 }));
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    parent->close();
}

// A view is told of its look each time that changes, whatever changed it (its parent view, its window,
// the window its sheet hangs from, the application, the system), and only then.
TEST_F(WindowTest, AViewIsToldOfEachChangeOfItsLookOnce)
{
    const auto dark = Appearance::named(Appearance::darkAquaName);
    const auto light = Appearance::named(Appearance::aquaName);
    auto parent = Window::make(Rect(100, 100, 400, 300), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    auto sheet = Window::make(Rect(0, 0, 200, 100), { StyleMask::titled });
    auto group = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto view = std::make_shared<LookNotingView>(Rect(0, 0, 20, 20));
    group->addSubview(view);
    sheet->contentView()->addSubview(group);
    // Adding the view to a window tells it of its look once, here the default light one.
    ASSERT_EQ(view->looks, (std::vector<std::string> { Appearance::aquaName }));

    struct Step {
        const char* what;
        std::function<void()> change;
        const char* told; // nothing: not told
    };
    // Each step is told only when the effective look actually changes: a sheet following a dark
    // parent, then made dark itself, stays dark; the system going light leaves the group dark,
    // since it set its own look; ending the sheet makes it follow the light application.
    const Step steps[] = {
        { "hung from the window as a sheet", [&] { parent->beginSheet(sheet, nullptr); }, nullptr },
        { "its parent window made dark", [&] { parent->setAppearance(dark); }, Appearance::darkAquaName },
        { "the sheet made dark itself", [&] { sheet->setAppearance(dark); }, nullptr },
        { "the sheet following its parent again", [&] { sheet->setAppearance(nullptr); }, nullptr },
        { "the parent window light", [&] { parent->setAppearance(nullptr); }, Appearance::aquaName },
        { "the system made dark", [] { Appearance::setSystemAppearance(Appearance::named(Appearance::darkAquaName)); },
            Appearance::darkAquaName },
        { "the application made light", [&] { Application::shared()->setAppearance(light); }, Appearance::aquaName },
        { "the application following the dark system", [] { Application::shared()->setAppearance(nullptr); },
            Appearance::darkAquaName },
        { "the group made dark", [&] { group->setAppearance(dark); }, nullptr },
        { "the system light again", [] { Appearance::setSystemAppearance(nullptr); }, nullptr },
        { "the group following the window", [&] { group->setAppearance(nullptr); }, Appearance::aquaName },
        { "the parent window dark again", [&] { parent->setAppearance(dark); }, Appearance::darkAquaName },
        { "the sheet ended, following the application", [&] { parent->endSheet(sheet, ModalResponse::OK); },
            Appearance::aquaName },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Expected is the earlier list plus at most one name, so both a missing notice and an
        // extra one fail the step.
        const auto before = view->looks;
        step.change();
        auto expected = before;
        if (step.told)
            expected.push_back(step.told);
        EXPECT_EQ(view->looks, expected);
    }
    // System and application appearance are process-wide, so they are reset for the tests that
    // follow.
    Appearance::setSystemAppearance(nullptr);
    Application::shared()->setAppearance(nullptr);
    parent->close();
}

TEST_F(WindowTest, ASheetBegunAgainAnswersItsEarlierCallerFirst)
{
    auto parent = Window::make(Rect(100, 100, 400, 300), { StyleMask::titled });
    auto other = Window::make(Rect(600, 100, 400, 300), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    other->orderFront();
    auto sheet = Window::make(Rect(0, 0, 200, 100), { StyleMask::titled });
    std::vector<std::pair<int, long>> answers;
    auto answer = [&](int caller) {
        return [&, caller](ModalResponse r) { answers.push_back({ caller, r.rawValue }); };
    };

    // Shown, then begun again on the same window and on another one.
    parent->beginSheet(sheet, answer(1));
    // Beginning the attached sheet again on the same parent answers the first caller with raw
    // value 0 and keeps the sheet attached.
    parent->beginSheet(sheet, answer(2));
    EXPECT_EQ(answers, (std::vector<std::pair<int, long>> { { 1, 0 } }));
    EXPECT_EQ(parent->attachedSheet(), sheet);
    // Beginning it on another window answers the second caller and moves the sheet there, leaving
    // the first parent without one.
    other->beginSheet(sheet, answer(3));
    EXPECT_EQ(answers, (std::vector<std::pair<int, long>> { { 1, 0 }, { 2, 0 } }));
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    EXPECT_EQ(other->attachedSheet(), sheet);
    EXPECT_EQ(sheet->sheetParent(), other);
    other->endSheet(sheet, ModalResponse::OK);
    EXPECT_EQ(answers.back(), std::make_pair(3, 1L));

    // Waiting behind another sheet, then begun again: the waiting caller is answered too.
    answers.clear();
    auto first = Window::make(Rect(0, 0, 100, 50), { StyleMask::titled });
    parent->beginSheet(first, answer(4));
    parent->beginSheet(sheet, answer(5));
    parent->beginSheet(sheet, answer(6));
    // A repeat request for a waiting sheet answers the earlier waiting caller, and the queue keeps
    // the sheet only once, behind the first.
    EXPECT_EQ(answers, (std::vector<std::pair<int, long>> { { 5, 0 } }));
    EXPECT_EQ(parent->sheets(), (std::vector<std::shared_ptr<Window>> { first, sheet }));
    // A waiting sheet closed ends there, aborted, and is not shown later.
    sheet->close();
    parent->endSheet(first, ModalResponse::OK);
    // Closing the waiting sheet answers caller 6 with the aborted code; ending the first then
    // answers caller 4 with OK and shows nothing after it.
    EXPECT_EQ(answers, (std::vector<std::pair<int, long>> { { 5, 0 }, { 6, -1001 }, { 4, 1 } }));
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->isVisible());
    // The sheet is closed again here, along with the others.
    for (auto& window : { parent, other, sheet, first })
        window->close();
}

TEST_F(WindowTest, ATitledWindowShownAsASheetAgainAndAgainKeepsItsContentSize)
{
    auto parent = Window::make(Rect(100, 100, 500, 400), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    auto sheet = Window::make(Rect(0, 0, 340, 200), { StyleMask::titled });
    // Repeated five times so that any change of size left by a begin and end cycle would build up
    // and show.
    for (int shown = 1; shown <= 5; ++shown) {
        parent->beginSheet(sheet);
        EXPECT_EQ(sheet->contentView()->frame().size, (Size { 340, 200 })) << "shown " << shown;
        parent->endSheet(sheet);
        EXPECT_EQ(sheet->contentRectForFrameRect(sheet->frame()).size, (Size { 340, 200 })) << "ended " << shown;
        // The 228-point frame holds the 200-point content plus 28 points of titled frame.
        EXPECT_EQ(sheet->frame().size, (Size { 340, 228 })) << "ended " << shown;
    }
    sheet->close();
    parent->close();
}

TEST_F(WindowTest, AnAnimatedFrameMovesOverTheResizeTimeAndAnotherFrameEndsIt)
{
    // Kept so that the process-wide clock can be put back at the end.
    const auto saved = AnimationClock::shared();
    auto clock = std::make_shared<ManualAnimationClock>();
    clock->setNow(1);
    AnimationClock::setShared(clock);
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    window->orderFront();
    const Rect start = window->frame();
    const Rect end(400, 100, 300, 200); // 300 points: 0.4 s
    EXPECT_DOUBLE_EQ(window->animationResizeTime(end), 0.4);
    int moves = 0;
    auto observer = NotificationCenter::defaultCenter()->addObserver(
        WindowNotification::didMove, window.get(), nullptr, [&](const Notification&) { ++moves; });

    // Animated move: the frame stays at the start until the clock advances and the main loop runs
    // a step.
    window->setFrame(end, true, true);
    EXPECT_EQ(window->frame(), start) << "no jump";
    EXPECT_TRUE(window->isAnimatingFrame());
    clock->setNow(1.2);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->frame().minX() > start.minX(); }));
    EXPECT_LT(window->frame().minX(), end.minX());
    // At 1.5 the 0.4 s animation begun at 1 has run its course, so the frame lands exactly on the
    // end rect.
    clock->setNow(1.5);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !window->isAnimatingFrame(); }));
    EXPECT_EQ(window->frame(), end);
    // At least one intermediate step plus the final position post didMove.
    EXPECT_GE(moves, 2);

    // Set otherwise while it moves: it stays where it was put.
    window->setFrame(start, true, true);
    clock->setNow(1.7);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->frame().minX() < end.minX(); }));
    const Rect put(50, 60, 300, 200);
    // A non-animated frame set during an animation ends it and sticks, with no later step pulling
    // the window back.
    window->setFrame(put, true);
    EXPECT_FALSE(window->isAnimatingFrame());
    EXPECT_EQ(window->frame(), put);
    // Without animation, or with nothing to move, it is at once.
    window->setFrame(end, true, false);
    EXPECT_EQ(window->frame(), end);
    window->close();
    AnimationClock::setShared(saved);
}

TEST_F(WindowTest, AnAnimatedFrameEndsWhereTheAnimationEndsAfterTheSystemAnswersItsLastStep)
{
    const auto saved = AnimationClock::shared();
    auto clock = std::make_shared<ManualAnimationClock>();
    clock->setNow(1);
    AnimationClock::setShared(clock);
    // At the screen's left edge: the offscreen platform shifts a titled window there by its frame
    // margin and says so after the move was asked for.
    auto window = Window::make(Rect(-150, 100, 300, 200), { StyleMask::titled });
    window->orderFront();
    const Rect end(0, 100, 300, 228);
    window->setFrame(end, true, true);
    clock->setNow(2);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !window->isAnimatingFrame(); }));
    EXPECT_EQ(window->frame(), end);
    // The system's word on the last step comes in now, after the animation ended.
    test::spinMainLoop(0);
    EXPECT_EQ(window->frame(), end);
    window->close();
    AnimationClock::setShared(saved);
}

TEST_F(WindowTest, ModalSessionAnswersTheCodeItWasStoppedWith)
{
    auto window = Window::make(Rect(0, 0, 100, 100), { StyleMask::titled });
    auto session = app->beginModalSession(window);
    EXPECT_EQ(app->modalWindow(), window);
    EXPECT_TRUE(window->isModalPanel());
    // Until a stop code is set, each run of the session answers continue_.
    EXPECT_EQ(app->runModalSession(session), ModalResponse::continue_);
    app->stopModalWithCode(ModalResponse::OK);
    EXPECT_EQ(app->runModalSession(session), ModalResponse::OK);
    app->endModalSession(session);
    // Ending the session clears the modal window.
    EXPECT_EQ(app->modalWindow(), nullptr);
    window->close();
}

TEST_F(WindowTest, RunModalReturnsTheStopCode)
{
    auto window = Window::make(Rect(0, 0, 100, 100), { StyleMask::titled });
    int ticks = 0;
    // Repeats every 0.01 s; on the second tick it invalidates itself and stops the modal loop, so
    // exactly two ticks show that timers fired inside the loop and none after.
    auto timer = RunLoopTimer::scheduledTimer(0.01, true, [&](RunLoopTimer& t) {
        // Run-loop timers keep firing inside the modal loop.
        if (++ticks == 2) {
            t.invalidate();
            Application::shared()->stopModalWithCode(ModalResponse::cancel);
        }
    });
    EXPECT_EQ(app->runModalForWindow(window), ModalResponse::cancel);
    EXPECT_EQ(ticks, 2);
    window->close();
}

TEST_F(WindowTest, FrameIsSavedAndRestoredByName)
{
    // A per-process temporary root keeps concurrent test runs from sharing saved frames.
    auto root = std::filesystem::temp_directory_path() / ("views-defaults-" + std::to_string(::getpid()));
    UserDefaults::setRoot(root);
    auto window = Window::make(Rect(10, 20, 300, 200), { StyleMask::titled | StyleMask::resizable });
    EXPECT_TRUE(window->setFrameAutosaveName("Test Panel"));
    window->setFrame(Rect(40, 50, 320, 240), true);
    window->saveFrameUsingName("Test Panel");
    auto again = Window::make(Rect(0, 0, 100, 100), { StyleMask::titled | StyleMask::resizable });
    // Setting the same name on a new window applies the frame saved under it, replacing the one it
    // was made with.
    EXPECT_TRUE(again->setFrameAutosaveName("Test Panel"));
    EXPECT_EQ(again->frame(), Rect(40, 50, 320, 240));
    // Clearing the root and removing the directory leaves no saved defaults behind.
    UserDefaults::setRoot({});
    std::filesystem::remove_all(root);
}

class LoadingController : public ViewController {
public:
    int loads = 0;
    int appeared = 0;
    // The 120 by 80 view made here is what sets the window's content size.
    void loadView() override { setView(std::make_shared<View>(Rect(0, 0, 120, 80))); }
    void viewDidLoad() override { ++loads; }
    void viewDidAppear() override { ++appeared; }
};

TEST_F(WindowTest, ContentViewControllerLoadsOnceAndSizesTheWindow)
{
    auto controller = std::make_shared<LoadingController>();
    EXPECT_FALSE(controller->isViewLoaded());
    auto window = Window::make(Rect(0, 0, 10, 10), { StyleMask::titled });
    // Setting the controller loads its view, calling viewDidLoad once; a later view() call returns
    // the loaded view without loading again.
    window->setContentViewController(controller);
    EXPECT_EQ(controller->loads, 1);
    controller->view();
    EXPECT_EQ(controller->loads, 1);
    EXPECT_EQ(window->contentRectForFrameRect(window->frame()).size, (Size { 120, 80 }));
    window->orderFront();
    // Ordering the window front calls viewDidAppear once.
    EXPECT_EQ(controller->appeared, 1);
    // The controller sits between its view and the window.
    EXPECT_EQ(controller->view()->nextResponder(), controller);
    EXPECT_EQ(controller->nextResponder(), window);
    window->close();
}

TEST_F(WindowTest, ScreensAreYUpFromThePrimaryBottomLeft)
{
    auto screens = Screen::screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front()->frame().origin, (Point { 0, 0 }));
    auto global = Screen::rectToGlobalTopLeft(Rect(0, 0, 10, 10));
    // Flips y against the primary screen's height: a 10-point rect at y 0 has its top-left at
    // height - (0 + 10).
    EXPECT_EQ(global.origin.y, screens.front()->frame().height() - 10);
}

} // namespace
