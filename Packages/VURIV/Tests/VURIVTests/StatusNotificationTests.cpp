/*
 * Tests for floating progress panels stacked in a group over a host view, and for a modal progress
 * shown as a sheet or as a child window. The group adds panels to the screen as soon as it is
 * called, but it registers, updates and removes them in tasks queued on the main queue. So the
 * tests call drain before reading the group's data, and they check that calls made in one turn
 * take effect in order. A question about activity is answered through a callback, which isActive
 * waits for. The modal fixture makes a key parent window for each test. It stops any progress
 * still held and closes the window afterwards.
 */
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"
#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusGroup.hpp"
#include "VURIV/Controls/Progress/StatusNotfication/ModalProgress.hpp"
#include "VURIV/Windows/ModalWindow.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace VURIV;
using QRVKKeyboard::Keyboard::Key;

namespace {

// Runs the main queue until every operation asked for so far (and the work they ask for in turn)
// has run.
void drain()
{
    // An ASSERT in this void helper returns only from drain, not from the calling test. The test
    // goes on, marked failed.
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
}

// The y origin of each panel in the group's order, top panel first.
std::vector<double> panelYs(const FloatingStatusGroup& group)
{
    std::vector<double> ys;
    for (auto& panel : group.dialogs())
        ys.push_back(panel->frame().origin.y);
    return ys;
}

std::string panelText(const ProgressPanelControl& panel)
{
    return panel.string();
}

bool isActive(FloatingStatusGroup& group, std::optional<std::string> identifier)
{
    std::optional<bool> answer;
    // The answer comes back through the callback on a later turn, so the main loop spins until it
    // arrives. A timeout fails the EXPECT and counts as inactive.
    group.floatingProgressIsActive(std::move(identifier), [&](bool active) { answer = active; });
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return answer.has_value(); }));
    return answer.value_or(false);
}

class FloatingStatusTest : public ::testing::Test {
protected:
    // A fresh 1000 by 800 host and an empty group for each test.
    std::shared_ptr<View> host = std::make_shared<View>(Rect(0, 0, 1000, 800));
    std::shared_ptr<FloatingStatusGroup> group = std::make_shared<FloatingStatusGroup>();
};

} // namespace

TEST_F(FloatingStatusTest, PanelsStackTopDownInAGroupThatFollowsItsHost)
{
    for (auto id : { "a", "b", "c" })
        group->startFloatingProgress(host, std::string(id), std::nullopt, nullptr, nullptr);
    EXPECT_EQ(group->superview(), host);
    // 440 wide, centred at x (1000 - 440) / 2 = 280. Three panels of 72 give a height of 216. The
    // top edge is 32 below the host's top: 800 - 216 - 32 = 552.
    EXPECT_EQ(group->frame(), Rect(280, 800 - 216 - 32, 440, 216));
    // The first panel is at the top, at 216 - 72 = 144. Each later panel is 74 lower.
    EXPECT_EQ(panelYs(*group), (std::vector<double> { 144, 70, -4 }));
    EXPECT_EQ(group->dialogs().front()->frame().size, Size(440, 72));
    EXPECT_EQ(group->dialogs().front()->statusIdentifier(), "a");
    // Shown before they are registered; registered in turn.
    EXPECT_TRUE(group->data().children.empty());
    drain();
    EXPECT_EQ(group->data().children.size(), 3u);

    host->setFrameSize({ 600, 500 });
    // The group follows its host: on a 600 by 500 host it sits at x 80 and y 500 - 216 - 32 = 252.
    EXPECT_EQ(group->frame(), Rect(80, 500 - 216 - 32, 440, 216));
    group->setOrientation(FloatingStatusGroup::Orientation::center);
    host->setFrameSize({ 600, 400 });
    // With centre orientation the group is also centred vertically: (400 - 216) / 2 = 92.
    EXPECT_EQ(group->frame(), Rect(80, 92, 440, 216));

    // Stopping one identifier moves the others up; stopping without one takes all and the group.
    group->stopFloatingProgress(std::string("a"));
    drain();
    EXPECT_EQ(group->dialogs().size(), 2u);
    // Two panels leave a group 144 high, so the top panel sits at 144 - 72 = 72.
    EXPECT_EQ(panelYs(*group), (std::vector<double> { 72, -2 }));
    group->stopFloatingProgress(std::nullopt);
    drain();
    EXPECT_TRUE(group->dialogs().empty());
    // Stopping without an identifier also takes the group off its host and clears its registry.
    EXPECT_FALSE(group->superview());
    EXPECT_TRUE(group->data().children.empty());
}

TEST_F(FloatingStatusTest, HostsComeFromTheCallTheDefaultViewOrTheMainWindow)
{
    group->setDefaultView(host);
    // With no host passed, the default view is used.
    group->startFloatingProgress(nullptr, std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(group->superview(), host);
    // removeAll takes the group off its host at once, without draining.
    group->removeAll();
    EXPECT_FALSE(group->superview());

    auto fresh = std::make_shared<FloatingStatusGroup>();
    auto window = Window::make(Rect(0, 0, 500, 400), { StyleMask::titled });
    window->makeKeyAndOrderFront();
    window->makeMainWindow();
    // A group with no default view falls back to the main window's content view.
    fresh->startFloatingProgress(nullptr, std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(fresh->superview(), window->contentView());
    window->close();
}

TEST_F(FloatingStatusTest, TextsAndProgressFollowTheUpdates)
{
    group->startFloatingProgress(host, std::nullopt, std::nullopt, nullptr, nullptr);
    auto panel = group->dialogs().front();
    // With no text given the panel reads "Please wait...". With no cancel block it offers no
    // cancel.
    EXPECT_EQ(panelText(*panel), "Please wait...");
    EXPECT_FALSE(panel->allowCancel());
    struct Case {
        double percent;
        double progress;
    } cases[] = { { 50, 0.5 }, { 150, 1 }, { -10, 0 } };
    for (auto& c : cases) {
        group->updateFloatingProgress(std::nullopt, std::nullopt, c.percent);
        drain();
        EXPECT_EQ(panel->progress(), c.progress) << c.percent;
    }
    // An update with no text sets "Updating...".
    EXPECT_EQ(panelText(*panel), "Updating...");

    bool waited = false;
    group->startFloatingWait(
        host, std::string("wait"), std::nullopt, nullptr, [] {}, [&] { waited = true; });
    auto wait = group->dialogs().back();
    EXPECT_EQ(panelText(*wait), "Please wait...");
    EXPECT_TRUE(wait->allowCancel());
    // A wait is indeterminate, and its progress layer pulses through an opacity animation.
    EXPECT_TRUE(wait->isIndeterminate());
    EXPECT_TRUE(wait->progressIndicator()->progressLayer()->animationForKey("opacity"));
    drain();
    EXPECT_TRUE(waited);
    EXPECT_EQ(panelText(*wait), "Updating...");
    // After its work has run, the wait shows "Updating..." with a full bar.
    EXPECT_EQ(wait->progress(), 1);
}

TEST_F(FloatingStatusTest, ActivityDependsOnTheBarAndTheCancelFlag)
{
    // An unknown identifier counts as inactive.
    EXPECT_FALSE(isActive(*group, std::string("none")));
    // The extra true argument makes this panel behave differently from the plain bar, as the
    // cancel checks below show.
    group->startFloatingProgress(host, std::string("spin"), std::nullopt, nullptr, true, [] {});
    group->startFloatingProgress(host, std::string("bar"), std::nullopt, nullptr, [] {});
    drain();
    auto spin = group->dialogs()[0];
    auto bar = group->dialogs()[1];
    EXPECT_TRUE(isActive(*group, std::string("bar")));
    // An update applies in a task of its own, after the call, but before a question asked after it.
    group->updateFloatingProgress(std::string("bar"), std::nullopt, 100);
    EXPECT_EQ(bar->progress(), 0) << "not yet applied";
    // The question is queued after the update to 100 and sees it applied. A full bar counts as
    // inactive.
    EXPECT_FALSE(isActive(*group, std::string("bar")));
    // Dropping back to 40 makes the bar active again.
    group->updateFloatingProgress(std::string("bar"), std::nullopt, 40);
    drain();
    EXPECT_TRUE(isActive(*group, std::string("bar")));

    // A cancel flag counts for a determinate bar only. (Asked before the cancel's removal runs.)
    spin->setEventHandler(nullptr);
    // Escape as a key equivalent cancels the panel just like its cancel button does.
    spin->performKeyEquivalent(
        *Event::keyEvent(EventType::keyDown, {}, {}, 0, 0, "", "", false, std::uint16_t(Key::escape)));
    EXPECT_TRUE(spin->isCanceled());
    // The cancelled spin panel still counts as active, while the cancelled bar below does not.
    EXPECT_TRUE(isActive(*group, std::string("spin")));
    bar->setEventHandler(nullptr);
    bar->handleCancelButton();
    EXPECT_FALSE(isActive(*group, std::string("bar")));
}

TEST_F(FloatingStatusTest, ACancelRunsTheBlockOnceAndRemovesThePanel)
{
    test::LogCapture log;
    int calls = 0;
    group->startFloatingProgress(host, std::string("top"), std::nullopt, nullptr, nullptr);
    // The middle panel gets a text and a block, so it can be cancelled.
    group->startFloatingProgress(host, std::string("job"), std::string("Bouncing"), nullptr, [&] { ++calls; });
    group->startFloatingProgress(host, std::string("low"), std::nullopt, nullptr, nullptr);
    drain();
    auto job = group->dialogs()[1];
    EXPECT_TRUE(job->allowCancel());
    // Two requests before the removal has run.
    job->handleCancelButton();
    job->cancelButton()->mouseDown(*Event::mouseEvent(EventType::leftMouseDown, { 5, 5 }, {}, 0, 0));
    drain();
    // Two cancel requests come in before the removal runs, but the block runs once and one removal
    // happens.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.contains("⚠️ cancel job"));
    EXPECT_EQ(group->dialogs().size(), 2u);
    // The remaining two panels close the gap, as after any stop.
    EXPECT_EQ(panelYs(*group), (std::vector<double> { 72, -2 }));
    // The second request did not try to remove the already removed identifier.
    EXPECT_FALSE(log.contains("invalid identifier"));
}

TEST_F(FloatingStatusTest, StartAndStopInOneTurnLeaveNothingBehind)
{
    group->startFloatingProgress(host, std::string("quick"), std::nullopt, nullptr, nullptr);
    group->updateFloatingProgress(std::string("quick"), std::string("Half"), 50);
    group->stopFloatingProgress(std::string("quick"));
    // The start, update and stop run in their queued order within one drain, leaving no panel,
    // task or cancel block behind.
    drain();
    EXPECT_TRUE(group->dialogs().empty());
    EXPECT_TRUE(group->data().children.empty());
    EXPECT_TRUE(group->data().tasks.empty());
    EXPECT_TRUE(group->data().cancellationBlocks.empty());
}

// Calls made in one turn take effect in the order they were made.
TEST_F(FloatingStatusTest, AStopOfAllThenAStartInOneTurnKeepsTheNewPanel)
{
    group->startFloatingProgress(host, std::string("a"), std::nullopt, nullptr, nullptr);
    drain();
    bool stopped = false;
    // This completion runs once the stop of all panels has been applied.
    group->stopFloatingProgress(std::nullopt, [&] { stopped = true; });
    group->startFloatingProgress(host, std::string("b"), std::string("Second job"), nullptr, nullptr);
    drain();
    EXPECT_TRUE(stopped);
    // The stop of all runs before the queued start. So the group goes back onto the host with only
    // the new panel.
    EXPECT_EQ(group->superview(), host);
    ASSERT_EQ(group->dialogs().size(), 1u);
    EXPECT_EQ(group->dialogs().front()->statusIdentifier(), "b");
    EXPECT_EQ(group->data().children.size(), 1u);
    EXPECT_EQ(group->data().children.count("b"), 1u);
    EXPECT_EQ(group->data().children.at("b"), group->dialogs().front());
}

TEST_F(FloatingStatusTest, AnUpdateBeforeAStopAndRestartStaysWithTheOldJob)
{
    group->startFloatingProgress(host, std::string("a"), std::string("Old job"), nullptr, nullptr);
    drain();
    auto old = group->dialogs().front();
    // Queued before the stop, so it applies to the old panel, even though the new panel reuses the
    // identifier.
    group->updateFloatingProgress(std::string("a"), std::string("Old job halfway"), 50);
    group->stopFloatingProgress(std::string("a"));
    group->startFloatingProgress(host, std::string("a"), std::string("New job"), nullptr, nullptr);
    drain();
    ASSERT_EQ(group->dialogs().size(), 1u);
    auto fresh = group->dialogs().front();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(panelText(*fresh), "New job");
    // The new panel starts at zero, untouched by the earlier update.
    EXPECT_EQ(fresh->progress(), 0);
    EXPECT_EQ(panelText(*old), "Old job halfway");
    EXPECT_EQ(group->data().children.at("a"), fresh);
}

TEST_F(FloatingStatusTest, ErrorsAreLoggedAndLeaveNoOrphanPanel)
{
    test::LogCapture log;
    // Stopping an identifier that was never started only logs.
    group->stopFloatingProgress(std::string("ghost"));
    drain();
    EXPECT_TRUE(log.contains("invalid identifier ghost"));

    int firstCalls = 0;
    group->startFloatingProgress(host, std::string("twice"), std::string("First"), nullptr, [&] { ++firstCalls; });
    group->startFloatingProgress(host, std::string("twice"), std::string("Second"), nullptr, nullptr);
    // Both panels appear on screen at once, because the identifier is checked only when
    // registering.
    EXPECT_EQ(group->dialogs().size(), 2u);
    drain();
    EXPECT_TRUE(log.contains("Already exists twice"));
    // At registration the second start is refused and its panel removed, so no orphan is left on
    // screen. The group shrinks to one panel height.
    ASSERT_EQ(group->dialogs().size(), 1u);
    EXPECT_EQ(panelText(*group->dialogs().front()), "First");
    EXPECT_EQ(group->frame().height(), 72);
    // The earlier panel keeps the identifier and its block.
    group->dialogs().front()->handleCancelButton();
    drain();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_TRUE(group->dialogs().empty());
}

// MARK: Modal progress

namespace {

class ModalProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes sure the application object exists before any window is made.
        Application::shared();
        parent = Window::make(Rect(100, 100, 800, 600), { StyleMask::titled });
        parent->makeKeyAndOrderFront();
        progress = ModalProgress::make();
    }
    void TearDown() override
    {
        // Some tests reset the pointer themselves. Otherwise a progress still shown is stopped
        // before its parent closes.
        if (progress)
            progress->stopModalProgress();
        parent->close();
        // Gives queued closing work a moment to run before the next test.
        test::spinMainLoop(0.01);
    }

    std::shared_ptr<Window> parent;
    std::shared_ptr<ModalProgress> progress;
};

} // namespace

TEST_F(ModalProgressTest, ShowsAsASheetAndCommandPeriodCallsTheBlockOnceAndEndsIt)
{
    int calls = 0;
    // No sheet is open yet, so the progress attaches as the parent's sheet.
    progress->startModalProgress(parent, std::string("Exporting"), nullptr, [&] { ++calls; });
    auto window = progress->window();
    EXPECT_EQ(parent->attachedSheet(), window);
    EXPECT_EQ(progress->parentWindow(), parent);
    // Always 439 by 72, with the control filling it.
    EXPECT_EQ(window->frame().size, Size(439, 72));
    EXPECT_TRUE(std::dynamic_pointer_cast<ModalWindow>(window)) << "the library's modal window";
    EXPECT_EQ(progress->control()->frame(), Rect(0, 0, 439, 72));
    EXPECT_TRUE(progress->control()->allowCancel());
    EXPECT_EQ(progress->control()->string(), "Exporting");

    // Command-period is handled as a key equivalent, which the window reports as handled.
    EXPECT_TRUE(window->performKeyEquivalent(*Event::keyEvent(EventType::keyDown, {}, ModifierFlags::command, 0,
        window->windowNumber(), ".", ".", false, std::uint16_t(Key::period))));
    // The sheet ends on a later turn. Ending it clears the parent link and resets the bar.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !parent->attachedSheet(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(progress->parentWindow());
    EXPECT_EQ(progress->control()->progress(), 0);
}

TEST_F(ModalProgressTest, ASecondStartUpdatesInPlaceAndKeepsBlockAndImage)
{
    test::LogCapture log;
    int calls = 0;
    // The extra bool argument sets whether the bar is indeterminate: false here, true in the next
    // call.
    progress->startModalProgress(parent, std::string("One"), nullptr, false, [&] { ++calls; });
    const auto image = progress->control()->imageLayer()->contents();
    // A start while the sheet is shown updates it in place. The nullptr parent and block do not
    // replace the first ones, and no second sheet is opened.
    progress->startModalProgress(nullptr, std::string("Two"), nullptr, true, nullptr);
    EXPECT_TRUE(log.contains("Dialog is already visible, updating properties..."));
    EXPECT_EQ(progress->control()->string(), "Two");
    EXPECT_TRUE(progress->control()->isIndeterminate());
    // An indeterminate bar reads as full.
    EXPECT_EQ(progress->control()->progress(), 1);
    EXPECT_EQ(progress->control()->imageLayer()->contents(), image);
    EXPECT_EQ(parent->sheets().size(), 1u);
    progress->control()->handleCancelButton();
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !progress->isShown(); }));
    EXPECT_EQ(calls, 1); // the first block was kept
}

TEST_F(ModalProgressTest, OverAnExistingSheetItBecomesAChildCentredAndTopAligned)
{
    auto sheet = Window::make(Rect(0, 0, 500, 300), { StyleMask::titled });
    parent->beginSheet(sheet);
    ASSERT_EQ(parent->attachedSheet(), sheet);
    // The parent already has a sheet, so the progress becomes a child window of that sheet instead
    // of a second sheet.
    progress->startModalWait(parent, std::nullopt, nullptr, nullptr);
    auto window = progress->window();
    EXPECT_EQ(window->parentWindow(), sheet);
    EXPECT_EQ(parent->attachedSheet(), sheet);
    const Rect s = sheet->frame();
    // Centred on the sheet and top-aligned. For a sheet at x 0 and 500 wide, x = 250 - 219.5 =
    // 30.5.
    EXPECT_EQ(window->frame().origin, Point(s.origin.x + s.width() / 2 - 439.0 / 2, s.maxY() - 72));
    // A wait: full and pulsing, "Please wait..." for no text.
    EXPECT_EQ(progress->control()->string(), "Please wait...");
    EXPECT_EQ(progress->control()->progress(), 1);
    EXPECT_TRUE(progress->control()->isIndeterminate());
    EXPECT_FALSE(progress->control()->allowCancel());
    // A wait update changes only the text, and the bar stays full.
    progress->updateModalWait(std::string("Still"));
    EXPECT_EQ(progress->control()->progress(), 1);
    // A progress update with no text keeps the current text and sets the bar to 30 / 100.
    progress->updateModalProgress({ std::nullopt, 30 });
    EXPECT_EQ(progress->control()->string(), "Please wait...");
    EXPECT_EQ(progress->control()->progress(), 0.3);

    progress->stopModalProgress();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->parentWindow());
    // Stopping also clears the indeterminate state for the next use.
    EXPECT_FALSE(progress->control()->isIndeterminate());
    parent->endSheet(sheet);
}

TEST_F(ModalProgressTest, AProgressClosedFromOutsideShowsAgain)
{
    progress->stopModalProgress(); // nothing shown: only the bar is reset
    EXPECT_EQ(progress->control()->progress(), 0);

    progress->startModalProgress(parent, std::string("First"), nullptr, nullptr);
    // The sheet is ended by the parent, not by the progress.
    parent->endSheet(progress->window());
    EXPECT_FALSE(progress->isShown());
    // The progress notices it is no longer shown and attaches again as a new sheet.
    progress->startModalProgress(parent, std::string("Again"), nullptr, nullptr);
    EXPECT_EQ(parent->attachedSheet(), progress->window());
    EXPECT_EQ(progress->control()->string(), "Again");
}

TEST_F(ModalProgressTest, ReleasedWhileShownItTakesItsWindowAwayFromTheParent)
{
    // As a sheet of the parent.
    progress->startModalProgress(parent, std::string("Working"), nullptr, nullptr);
    // Held weakly, so the test itself does not keep the window alive after the progress is
    // released.
    std::weak_ptr<Window> sheet = progress->window();
    ASSERT_EQ(parent->attachedSheet(), sheet.lock());
    // Releasing the last reference while shown ends the sheet.
    progress.reset();
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    // Passes whether the window was freed or only hidden.
    EXPECT_TRUE(sheet.expired() || !sheet.lock()->isVisible());

    // Above the parent's own sheet, as a child window of it.
    auto other = Window::make(Rect(0, 0, 200, 100), StyleMask { StyleMask::titled });
    parent->beginSheet(other);
    auto second = ModalProgress::make();
    second->startModalProgress(parent, std::string("Working"), nullptr, nullptr);
    std::weak_ptr<Window> child = second->window();
    // Started over a parent that already has a sheet, the progress window becomes that sheet's
    // child.
    ASSERT_EQ(child.lock()->parentWindow(), other);
    second.reset();
    // On release it is removed from the sheet's children, and the parent's own sheet stays
    // attached.
    EXPECT_TRUE(other->childWindows().empty());
    EXPECT_TRUE(child.expired() || !child.lock()->isVisible());
    EXPECT_EQ(parent->attachedSheet(), other);
    parent->endSheet(other);
}

TEST_F(ModalProgressTest, WithoutAnyWindowNothingIsShown)
{
    // Clears any main window left by an earlier test, so no fallback window exists.
    if (Application::shared()->mainWindow())
        Application::shared()->setMainWindow(nullptr);
    test::LogCapture log;
    progress->startModalProgress(nullptr, std::string("Lost"), nullptr, nullptr);
    EXPECT_TRUE(log.contains("No mainWindow found"));
    EXPECT_FALSE(progress->isShown());

    parent->makeMainWindow();
    // With no parent passed, the main window is used.
    progress->startModalProgress(nullptr, std::string("Found"), nullptr, nullptr);
    EXPECT_EQ(parent->attachedSheet(), progress->window());
}
