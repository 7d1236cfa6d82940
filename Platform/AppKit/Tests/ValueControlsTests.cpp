/*
 * Drives the toolkit's value controls with made-up mouse and periodic events delivered to a shown
 * window, then checks the values, selections and actions that result. The fixture opens a 320 by
 * 200 window, and its add helper puts a control in the content view with an ActionLog as target
 * and "changed:" as action, so each action lands in log->values as the sender's doubleValue at
 * that moment. Events carry the window's number and the current uptime and are handed to deliver
 * in order, and click is a down and an up at one point. menus.choose lets a test see the entries
 * of a menu shown during the test and pick one.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ComboBox.hpp"
#include "Platform/AppKit/ProgressIndicator.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/Stepper.hpp"
#include "Platform/AppKit/TabView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform;
using platform::test::ShownWindowTest;

namespace {

// Records each action with the sender's value at the time it came.
class ActionLog : public Responder {
public:
    // One entry per action taken, in arrival order; tests that reuse the log across cases clear it
    // first.
    std::vector<double> values;

    bool respondsToAction(const std::string& selector) const override { return selector == "changed:"; }
    // Any selector other than "changed:" is reported as not handled, so other actions leave the
    // log untouched.
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
    {
        if (selector != "changed:")
            return false;
        // A sender that is not a Control still counts as handled but adds no value.
        if (auto control = senderAs<Control>(sender))
            values.push_back(control->doubleValue());
        return true;
    }
};

class ValueControlsTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        // The frame is in screen coordinates; control frames below are in the content view's
        // coordinates, which with this window are also the window coordinates used for events.
        showWindow({ 100, 100, 320, 200 });
        log = std::make_shared<ActionLog>();
    }
    void TearDown() override { ShownWindowTest::TearDown(); }

    // Templated so the caller gets back the control's own type and can go on calling Slider or
    // Stepper methods on it.
    template <class C> std::shared_ptr<C> add(std::shared_ptr<C> control)
    {
        window->contentView()->addSubview(control);
        control->setTarget(log);
        control->setAction("changed:");
        return control;
    }
    std::shared_ptr<Event> mouse(EventType type, Point location)
    {
        // No modifier flags; the location is in window coordinates.
        return Event::mouseEvent(type, location, {}, Event::uptime(), window->windowNumber());
    }
    std::shared_ptr<Event> periodic()
    {
        // Periodic events are the clock for autorepeat, so a test decides how many repeats happen
        // by how many it sends.
        return Event::otherEvent(EventType::periodic, {}, {}, Event::uptime(), window->windowNumber(), 0, 0, 0);
    }
    // Down and up at the same point, with no drag between them.
    void click(Point at) { deliver({ mouse(EventType::leftMouseDown, at), mouse(EventType::leftMouseUp, at) }); }

    std::shared_ptr<ActionLog> log;
    test::SimulatedMenus menus;
};

// The window x of the point a 200-wide slider at x 10 maps to a fraction of its travel.
double sliderX(double fraction)
{
    // Assumes a knob 14 wide, so the knob's centre travels from 7 in at each end across 186
    // points; fraction 0.3 gives 10 + 7 + 0.3 × 186 = 65.8.
    return 10 + 7 + fraction * (200 - 14);
}

} // namespace

// With a maximum of 100 and 5 tick marks the allowed values are 0, 25, 50, 75 and 100. The press
// at 0.3 (30) snaps to 25, the drag to 0.45 (45) snaps to 50, the drag to 0.8 (80) snaps to 75,
// and the release at the same place changes nothing, so three actions are sent.
TEST_F(ValueControlsTest, SliderDragSnapsToTickValuesAndEndsTrackingAfterTheLastAction)
{
    auto slider = add(std::make_shared<Slider>(Rect { 10, 10, 200, 24 }));
    slider->setMaxValue(100);
    slider->setNumberOfTickMarks(5);
    slider->setAllowsTickMarkValuesOnly(true);
    std::vector<std::string> order;
    // Records the value and the action count at the moment tracking ends, which shows whether the
    // handler runs before or after the last action.
    slider->setTrackingEndedHandler([&](Slider& s) {
        order.push_back("ended " + std::to_string(int(s.doubleValue())) + " after " + std::to_string(log->values.size())
            + " actions");
        EXPECT_FALSE(s.isTracking());
    });

    deliver({ mouse(EventType::leftMouseDown, { sliderX(0.3), 20 }),
        mouse(EventType::leftMouseDragged, { sliderX(0.45), 20 }),
        mouse(EventType::leftMouseDragged, { sliderX(0.8), 20 }),
        mouse(EventType::leftMouseUp, { sliderX(0.8), 20 }) });

    // Continuous: one action per change of value, each a tick value.
    EXPECT_EQ(log->values, (std::vector<double> { 25, 50, 75 }));
    // A single entry: the handler runs once, after all three actions, with the final snapped
    // value.
    EXPECT_EQ(order, std::vector<std::string> { "ended 75 after 3 actions" });
    // The last tick sits on the maximum.
    EXPECT_EQ(slider->tickMarkValueAtIndex(4), 100);
}

// The drag to x 400 goes past the bar's end at x 210, so the value clamps to the end of the range
// instead of growing beyond it.
TEST_F(ValueControlsTest, NonContinuousSliderSendsOnceAtTheEndAndClampsOutsideTheBar)
{
    auto slider = add(std::make_shared<Slider>(Rect { 10, 10, 200, 24 }));
    slider->setContinuous(false);
    deliver({ mouse(EventType::leftMouseDown, { sliderX(0.5), 20 }), mouse(EventType::leftMouseDragged, { 400, 20 }),
        mouse(EventType::leftMouseUp, { 400, 20 }) });
    // Not continuous: nothing on the press or the drag, one action with the final value on
    // release.
    EXPECT_EQ(log->values, std::vector<double> { 1.0 });

    // A disabled slider ignores the press and keeps its value, and the log gains nothing.
    slider->setEnabled(false);
    deliver(
        { mouse(EventType::leftMouseDown, { sliderX(0.1), 20 }), mouse(EventType::leftMouseUp, { sliderX(0.1), 20 }) });
    EXPECT_EQ(slider->doubleValue(), 1.0);
}

TEST_F(ValueControlsTest, VerticalSliderAndEmptyRangeKeepTheKnobInside)
{
    struct Case {
        const char* name;
        bool vertical;
        double min, max, value;
        Rect expectedKnob;
    };
    // Vertical top: in a 24 by 100 slider at its maximum the 14 by 14 knob is centred across, x =
    // (24 − 14) / 2 = 5, and sits at y = 100 − 14 = 86. Empty range: with min equal to max the
    // position would be 0 / 0, and the knob is expected at the start, x 0.
    const Case cases[] = {
        { "vertical top", true, 0, 1, 1, { 5, 86, 14, 14 } },
        { "empty range", false, 3, 3, 3, { 0, 5, 14, 14 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds a new slider to the same window; only the new one is measured.
        auto slider = add(std::make_shared<Slider>(c.vertical ? Rect { 10, 10, 24, 100 } : Rect { 10, 10, 100, 24 }));
        slider->setVertical(c.vertical);
        slider->setMinValue(c.min);
        slider->setMaxValue(c.max);
        slider->setDoubleValue(c.value);
        const Rect knob = slider->sliderCell().knobRect(false);
        EXPECT_EQ(knob, c.expectedKnob);
        // Drawing an empty range is fine too.
        EXPECT_FALSE(test::snapshot(*slider).isNull());
    }
}

TEST_F(ValueControlsTest, SegmentClicksSelectByTrackingMode)
{
    struct Case {
        SegmentSwitchTracking mode;
        std::vector<int> clicks;
        int selected;
        std::vector<bool> shownSelected;
    };
    // selectOne ends on the last clicked segment. In selectAny the second click on 0 turns it off
    // again, so only segment 2 shows selected, yet selectedSegment reports the last clicked, 0.
    // Momentary reports the clicked segment but leaves none shown selected.
    const Case cases[] = {
        { SegmentSwitchTracking::selectOne, { 0, 2 }, 2, { false, false, true } },
        { SegmentSwitchTracking::selectAny, { 0, 2, 0 }, 0, { false, false, true } },
        { SegmentSwitchTracking::momentary, { 1 }, 1, { false, false, false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto segments = add(std::make_shared<SegmentedControl>(Rect { 10, 10, 240, 24 }));
        segments->setSegmentCount(3);
        segments->setTrackingMode(c.mode);
        for (int i = 0; i < 3; ++i)
            segments->setLabel("S" + std::to_string(i), i);
        // The log still holds the previous case's actions.
        log->values.clear();
        // Three equal segments of 240 are 80 wide each, so a click 40 in from a segment's left
        // edge hits its middle; index 2 gives x 210.
        for (int index : c.clicks)
            click({ 10 + 40 + 80.0 * index, 20 });
        EXPECT_EQ(segments->selectedSegment(), c.selected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(segments->isSelectedForSegment(i), c.shownSelected[std::size_t(i)]) << "segment " << i;
        // Each click, in any mode, sends exactly one action.
        EXPECT_EQ(log->values.size(), c.clicks.size());
        // Removed so the next case's clicks reach only the new control.
        segments->removeFromSuperview();
    }
}

TEST_F(ValueControlsTest, SegmentReleasedOutsideOrDisabledChoosesNothing)
{
    auto segments = add(std::make_shared<SegmentedControl>(Rect { 10, 10, 240, 24 }));
    segments->setSegmentCount(3);
    // The remaining 140 is split evenly: segment 1 covers 100 to 170 and segment 2 covers 170 to
    // 240, in the control's coordinates.
    segments->setWidth(100, 0); // fixed first segment; the other two share the rest
    EXPECT_EQ(segments->rectForSegment(2), Rect(170, 0, 70, 24));
    // Segment 1 covers window x 110 to 180, so both the release and the click at x 150 fall on it.
    segments->setEnabled(false, 1);
    // The press starts on segment 0, but the release lands on another segment, so neither is
    // chosen.
    deliver({ mouse(EventType::leftMouseDown, { 20, 20 }), mouse(EventType::leftMouseDragged, { 150, 20 }),
        mouse(EventType::leftMouseUp, { 150, 20 }) });
    click({ 150, 20 });
    // The click on the disabled segment chooses nothing either, so no segment is selected and no
    // action was sent.
    EXPECT_EQ(segments->selectedSegment(), -1);
    EXPECT_TRUE(log->values.empty());
    // Selecting by tag still works here, and tag 0 finds the first segment.
    EXPECT_TRUE(segments->selectSegmentWithTag(0));
    EXPECT_EQ(segments->selectedSegment(), 0);
}

TEST_F(ValueControlsTest, StepperRepeatsOnPeriodicEventsAndWrapsAtTheEnds)
{
    auto stepper = add(std::make_shared<Stepper>(Rect { 10, 10, 20, 40 }));
    stepper->setMaxValue(5);
    stepper->setDoubleValue(3);
    // The test is the clock: no timer of the stepper's own fires during the test.
    stepper->setAutorepeatTiming(600, 600);
    // The stepper spans window y 10 to 50; y 40 is in its upper half, the up arrow, and y 15 in
    // its lower half, the down arrow.
    const Point up { 20, 40 };
    const Point down { 20, 15 };

    // From 3 with a maximum of 5: the press gives 4, the periodic events give 5, then 0 after
    // wrapping to the minimum, then 1. The release sends nothing.
    deliver(
        { mouse(EventType::leftMouseDown, up), periodic(), periodic(), periodic(), mouse(EventType::leftMouseUp, up) });
    // One step on the press and one per periodic event; past the maximum the value wraps.
    EXPECT_EQ(log->values, (std::vector<double> { 4, 5, 0, 1 }));

    log->values.clear();
    // Without wrapping, the press at 1 steps down to 0; the first periodic event tries to go below
    // the minimum and still sends 0. The drag to 200, 150 leaves the arrow, so the second periodic
    // event sends nothing.
    stepper->setValueWraps(false);
    stepper->setDoubleValue(1);
    deliver({ mouse(EventType::leftMouseDown, down), periodic(), mouse(EventType::leftMouseDragged, { 200, 150 }),
        periodic(), mouse(EventType::leftMouseUp, { 200, 150 }) });
    // Held off the arrow, the repeats stop; without wrapping the value stays at the minimum.
    EXPECT_EQ(log->values, (std::vector<double> { 0, 0 }));
    // No arrow is pressed once the mouse is up.
    EXPECT_EQ(stepper->pressedArrow(), 0);
}

TEST_F(ValueControlsTest, ComboBoxShowsItsListThroughTheMenuAndTakesTheChoice)
{
    auto box = add(std::make_shared<ComboBox>(Rect { 10, 150, 160, 24 }));
    box->addItemsWithObjectValues({ Value("24 fps"), Value("25 fps"), Value("30 fps") });
    box->selectItemAtIndex(0);
    std::vector<std::string> shown;
    // Marks the entry in state 1 with " *" and picks the third entry, index 2.
    menus.choose([&](const std::vector<qt::MenuEntry>& entries, const qt::Bitmap&) {
        for (auto& entry : entries)
            shown.push_back(entry.title + (entry.state == 1 ? " *" : ""));
        return std::optional<qt::MenuPath>(qt::MenuPath { 2 });
    });

    // The box spans x 10 to 170 and y 150 to 174; this point is 9 in from the right edge, halfway
    // up.
    click({ 10 + 160 - 9, 162 }); // the arrow

    EXPECT_EQ(shown, (std::vector<std::string> { "24 fps *", "25 fps", "30 fps" }));
    EXPECT_EQ(box->indexOfSelectedItem(), 2);
    EXPECT_EQ(box->stringValue(), "30 fps");
    EXPECT_EQ(box->objectValueOfSelectedItem(), Value("30 fps"));
    // The menu choice sends one action.
    EXPECT_EQ(log->values.size(), 1u);

    // Typed text that matches no item leaves nothing selected.
    box->setStringValue("29.97");
    // The typed text matches no item, so the selection is cleared to −1.
    EXPECT_EQ(box->indexOfSelectedItem(), -1);
    EXPECT_FALSE(box->objectValueOfSelectedItem());
    box->removeItemAtIndex(0);
    EXPECT_EQ(box->numberOfItems(), 2);
    // An index past the end gives an empty Value rather than an error.
    EXPECT_EQ(box->itemObjectValueAtIndex(5), Value());
}

TEST_F(ValueControlsTest, TabClicksSelectUnlessTheDelegateRefuses)
{
    struct Refuser : TabViewDelegate {
        std::vector<std::string> log;
        // Refuses only the item whose identifier is "locked"; every other tab may be selected.
        bool tabViewShouldSelect(TabView&, const std::shared_ptr<TabViewItem>& item) override
        {
            return item->identifier() != "locked";
        }
        void tabViewDidSelect(TabView&, const std::shared_ptr<TabViewItem>& item) override
        {
            log.push_back(item->identifier());
        }
    };
    // Added directly rather than through add, so it gets no target or action.
    auto tabs = std::make_shared<TabView>(Rect { 0, 0, 300, 200 });
    window->contentView()->addSubview(tabs);
    auto delegate = std::make_shared<Refuser>();
    for (const char* id : { "general", "audio", "locked" }) {
        auto item = std::make_shared<TabViewItem>(id);
        item->setLabel(id);
        item->setView(std::make_shared<View>());
        tabs->addTabViewItem(item);
    }
    // The delegate is set after the items, so the automatic selection of the first item is neither
    // asked about nor logged.
    tabs->setDelegate(delegate);
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 0);

    // Tabs run along the top: window y = 200 - 12.
    click({ 150, 188 });
    // This click aims at the "locked" tab; the delegate refuses it, so the selection stays on
    // "audio" and didSelect is logged only once.
    click({ 250, 188 });
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(delegate->log, std::vector<std::string> { "audio" });
    auto shown = tabs->selectedTabViewItem()->view();
    EXPECT_EQ(shown->superview(), tabs);
    // The selected item's view fills the tab view below the tab strip: 200 − 24 = 176 high.
    EXPECT_EQ(shown->frame(), Rect(0, 0, 300, 176));
    // The item that is no longer selected has its view taken out of the tab view.
    EXPECT_EQ(tabs->tabViewItemAtIndex(0)->view()->superview(), nullptr);
}

TEST_F(ValueControlsTest, ProgressIndicatorKeepsItsValueInRangeAndAnimatesOnlyWhenStarted)
{
    // Never put in a window; value clamping and the animation timer need no window.
    auto indicator = std::make_shared<ProgressIndicator>(Rect { 0, 0, 100, 20 });
    auto& progress = *indicator;
    progress.setIndeterminate(false);
    // Values clamp to the range: 150 becomes the maximum, 100, and 100 − 120 = −20 becomes the
    // minimum, 0.
    progress.setDoubleValue(150);
    EXPECT_EQ(progress.doubleValue(), 100);
    progress.incrementBy(-120);
    EXPECT_EQ(progress.doubleValue(), 0);
    // NaN is refused and the value stays at 0.
    progress.setDoubleValue(std::nan(""));
    EXPECT_EQ(progress.doubleValue(), 0);

    EXPECT_FALSE(progress.isAnimating());
    progress.startAnimation();
    // Only started animation advances the phase, which the main loop drives; the wait ends as soon
    // as it moves.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return progress.animationPhase() > 0; }));
    progress.stopAnimation();
    const double phase = progress.animationPhase();
    test::spinMainLoop(0.1);
    // After stopping, 0.1 s of the main loop leaves the phase unchanged.
    EXPECT_EQ(progress.animationPhase(), phase);
}
