/*
 * Exercises Stepper's value range, clamping, wrapping and mouse handling, the NumberFieldStepper
 * that pairs a text field with a stepper, NumberValueFormatter's reading and writing of numbers,
 * and the disabled look of the number field in pixels. RepeatClock replaces the stepper's shared
 * timer scheduler, so the auto-repeat timers made by mouseDown fire only when a test calls
 * advanceTo. It has to exist before the press, and its destructor puts the old scheduler back and
 * clears the pressed mouse buttons. Mouse events are made directly and handed to mouseDown and
 * mouseUp, and an ActionCounter made with the control's action name counts what each step sends.
 * NumberFieldTest shows a window holding the control, so focus, first responder and field editing
 * behave as in a live window.
 */
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"
#include "VURIV/Controls/Stepper/Stepper.hpp"

#include "ActionCounter.hpp"
#include "ShownWindowTest.hpp"
#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/NumberValueFormatter.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace platform;
using namespace VURIV;
using VURIVTests::ActionCounter;
using VURIVTests::ColorKey;
using VURIVTests::ShownWindowTest;

namespace {

// A clock of the test's own behind the auto-repeat timers: they fire only when the test moves it on,
// a repeating one at each of its ticks passed.
class RepeatClock {
public:
    // Keeps whatever scheduler was installed, so the destructor can hand it back to the tests that
    // follow.
    RepeatClock()
        : m_saved(Stepper::timerScheduler())
    {
        // Each request still returns a real RunLoopTimer holding the block, but its deadline is
        // counted on this clock: a one-second delay asked for at clock time 3 is due at 4.0,
        // whatever the wall clock does.
        Stepper::timerScheduler() = [this](double seconds, bool repeats, std::function<void()> block) {
            auto timer = std::make_shared<RunLoopTimer>(
                seconds, repeats, [block = std::move(block)](RunLoopTimer&) { block(); });
            m_pending.push_back({ m_now + seconds, timer });
            return timer;
        };
    }
    // Restores the saved scheduler and lets go of every mouse button, so a test that ends mid-hold
    // leaves neither its clock nor a held button to the next test.
    ~RepeatClock()
    {
        Stepper::timerScheduler() = m_saved;
        Event::setPressedMouseButtons(0);
    }

    // Moves on in steps of 0.01 s, firing what falls due on the way.
    void advanceTo(double time)
    {
        // The 1e-9 slack absorbs rounding from adding 0.01 over and over, which would otherwise
        // leave the clock a hair short of the target and run one extra step, or count a timer due
        // at exactly that time as not yet due.
        while (m_now < time - 1e-9) {
            // Clamping to the target makes the last step short when the target is not a whole
            // number of hundredths away, so the clock lands exactly on it.
            m_now = std::min(time, m_now + 0.01);
            // Indexes rather than iterators: firing a timer can schedule another through the
            // scheduler above, which pushes onto m_pending and may reallocate it, and a timer
            // added that way is still checked later in the same pass.
            for (std::size_t i = 0; i < m_pending.size(); ++i) {
                // Copies the pair, so the timer stays alive through fire() even if m_pending
                // reallocates meanwhile.
                auto [deadline, timer] = m_pending[i];
                // Invalidated timers stay in the list and are skipped rather than removed.
                if (!timer->isValid() || deadline > m_now + 1e-9)
                    continue;
                // The next deadline is one interval on, written before firing: a 0.1 s repeating
                // timer due at 1.1 is next due at 1.2. Each entry is visited once per pass, so it
                // fires at most once per 0.01 s step.
                m_pending[i].first = deadline + timer->timeInterval();
                timer->fire();
            }
        }
    }

private:
    Stepper::TimerScheduler m_saved;
    // Virtual time in seconds, starting at 0 for each clock.
    double m_now = 0;
    // Pairs of next deadline and timer, kept in the order they were scheduled.
    std::vector<std::pair<double, std::shared_ptr<RunLoopTimer>>> m_pending;
};

std::shared_ptr<Image> imageOf(const LayerContents& contents)
{
    // std::get_if yields null when the contents hold another alternative, so an image comparison
    // then fails instead of throwing.
    auto image = std::get_if<std::shared_ptr<Image>>(&contents);
    return image ? *image : nullptr;
}

// The action name matches the selector each test gives its ActionCounter, so the counter sees what
// the stepper sends.
std::shared_ptr<Stepper> connected(const std::shared_ptr<ActionCounter>& receiver)
{
    auto stepper = std::make_shared<Stepper>(Rect(0, 0, 16, 20));
    stepper->setTarget(receiver);
    stepper->setAction("changed:");
    return stepper;
}

// A mouse event at a point of the stepper (it sits at the window's origin).
std::shared_ptr<Event> mouse(EventType type, Point at)
{
    return Event::mouseEvent(type, at, {}, 0, 0);
}

} // namespace

TEST(Stepper, StartsAtZeroWithTwoReleasedHalves)
{
    Stepper stepper(Rect(0, 0, 16, 20));
    EXPECT_EQ(stepper.doubleValue(), 0);
    EXPECT_EQ(stepper.minValue(), 0);
    EXPECT_EQ(stepper.maxValue(), 100);
    EXPECT_EQ(stepper.increment(), 1);
    EXPECT_FALSE(stepper.valueWraps());
    EXPECT_TRUE(stepper.autorepeat());
    EXPECT_FALSE(stepper.pressedButton());

    // The 20-point height splits into two 10-point halves, with the up half above (y 10 to 20).
    // That is why presses at y 15 and y 2 below hit up and down.
    EXPECT_EQ(stepper.stepperUp()->frame(), Rect(0, 10, 16, 10));
    EXPECT_EQ(stepper.stepperDown()->frame(), Rect(0, 0, 16, 10));
    // The 12-point arrow is centred across the 16-point width, (16 − 12) / 2 = 2, and overhangs
    // its 10-point half by a point above and below.
    EXPECT_EQ(stepper.stepperUpImageLayer()->frame(), Rect(2, -1, 12, 12));
    EXPECT_EQ(stepper.stepperUpImageLayer()->superlayer().get(), stepper.stepperUp().get());
    EXPECT_EQ(stepper.stepperUp()->maskedCorners(), 12u);
    EXPECT_EQ(stepper.stepperDown()->maskedCorners(), 3u);
    // Released halves draw on white at 4 % alpha.
    EXPECT_EQ(stepper.stepperUp()->colors()->get(ColorKey::background).unselected,
        MUVUtils::MUVColor::white().withAlphaComponent(0.04));
    EXPECT_EQ(stepper.stepperUp()->state(), ControlStateValue::off);
    EXPECT_EQ(imageOf(stepper.stepperUpImageLayer()->contents()), MUVIcon::Action::stepperUp());
    EXPECT_EQ(imageOf(stepper.stepperDownImageLayer()->contents()), MUVIcon::Action::stepperDown());
}

TEST(Stepper, ClampsAndWrapsAtTheEndsOfItsRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    enum class Op { set, up, down };
    struct Case {
        const char* name;
        double min, max;
        bool wraps;
        double start;
        Op op;
        double operand; // the value written, for set
        double expected;
    };
    // Worked: with wrapping, 99.5 + 1 = 100.5 passes the maximum and wraps to 0, while 99 + 1 =
    // 100 lands on it and stays. In the inverted rows the smaller bound acts as the lower end, so
    // 50 clamps to 10 and −5 to 0 although min is 10.
    const Case cases[] = {
        { "above the maximum", 0, 100, false, 0, Op::set, 150, 100 },
        { "below the minimum", 0, 100, false, 0, Op::set, -5, 0 },
        { "infinity saturates", 0, 100, false, 0, Op::set, inf, 100 },
        { "not a number is refused", 0, 100, false, 40, Op::set, nan, 40 },
        { "wraps from the top", 0, 100, true, 100, Op::up, 0, 0 },
        { "wraps from just below the top", 0, 100, true, 99.5, Op::up, 0, 0 },
        { "reaches the top", 0, 100, true, 99, Op::up, 0, 100 },
        { "wraps from the bottom", 0, 100, true, 0, Op::down, 0, 100 },
        { "stops at the top", 0, 100, false, 100, Op::up, 0, 100 },
        { "stops at the bottom", 0, 100, false, 0, Op::down, 0, 0 },
        { "inverted range clamps between its ends", 10, 0, false, 0, Op::set, 50, 10 },
        { "inverted range, below", 10, 0, false, 5, Op::set, -5, 0 },
        { "inverted range wraps", 10, 0, true, 10, Op::up, 0, 0 },
    };
    // A fresh stepper and receiver for each case keep counts and settings from leaking between
    // rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto receiver = std::make_shared<ActionCounter>("changed:");
        auto stepper = connected(receiver);
        stepper->setMinValue(c.min);
        stepper->setMaxValue(c.max);
        stepper->setValueWraps(c.wraps);
        // The start value is written before the log capture begins, so only the operation under
        // test can produce the NaN message.
        stepper->setDoubleValue(c.start);
        test::LogCapture log;
        switch (c.op) {
        case Op::set:
            stepper->setDoubleValue(c.operand);
            break;
        case Op::up:
            stepper->up();
            break;
        case Op::down:
            stepper->down();
            break;
        }
        EXPECT_EQ(stepper->doubleValue(), c.expected);
        // Every step sends the action, also one that stopped at an end; writing the value sends none.
        EXPECT_EQ(receiver->count, c.op == Op::set ? 0 : 1);
        // The NaN message appears exactly when the written operand is NaN; up and down carry
        // operand 0, so they never log it.
        EXPECT_EQ(log.contains("not a number is refused"), std::isnan(c.operand));
    }
    // Bounds that are not numbers are refused; without a target a step sends nothing.
    Stepper stepper;
    test::LogCapture log;
    // A default-built stepper shows that NaN bounds and increment leave the defaults checked in
    // the first test.
    stepper.setMinValue(nan);
    stepper.setMaxValue(nan);
    stepper.setIncrement(nan);
    EXPECT_EQ(stepper.minValue(), 0);
    EXPECT_EQ(stepper.maxValue(), 100);
    EXPECT_EQ(stepper.increment(), 1);
    stepper.up();
    EXPECT_EQ(stepper.doubleValue(), 1);
}

TEST(Stepper, AClickStepsOnceAtMouseUpInTheHalfPressed)
{
    // Installed before the first press, so the repeat timer mouseDown schedules runs on this
    // clock.
    RepeatClock clock;
    auto receiver = std::make_shared<ActionCounter>("changed:");
    auto stepper = connected(receiver);
    stepper->setDoubleValue(5);

    // Outside both halves nothing is pressed and nothing steps.
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 30, 5 }));
    stepper->mouseUp(*mouse(EventType::leftMouseUp, { 30, 5 }));
    // x 30 lies past the 16-point width, so neither the press nor the release touched the value.
    EXPECT_EQ(stepper->doubleValue(), 5);
    EXPECT_EQ(receiver->count, 0);

    // The upper half shows pressed until mouse-up, which steps once.
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 15 }));
    EXPECT_EQ(stepper->pressedButton(), Stepper::ButtonType::up);
    EXPECT_EQ(stepper->stepperUp()->state(), ControlStateValue::on);
    EXPECT_EQ(imageOf(stepper->stepperUpImageLayer()->contents()), MUVIcon::Action::stepperUpActive());
    EXPECT_EQ(stepper->doubleValue(), 5);
    // Half a second is under the one-second delay before repeating, so the only step comes from
    // the mouse-up.
    clock.advanceTo(0.5);
    stepper->mouseUp(*mouse(EventType::leftMouseUp, { 8, 15 }));
    EXPECT_EQ(stepper->doubleValue(), 6);
    EXPECT_EQ(receiver->count, 1);
    EXPECT_FALSE(stepper->pressedButton());
    EXPECT_EQ(stepper->stepperUp()->state(), ControlStateValue::off);
    // Running well past the delay shows that the release left no timer stepping.
    clock.advanceTo(3);
    EXPECT_EQ(stepper->doubleValue(), 6);

    // The lower half steps down; a disabled stepper does nothing.
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 2 }));
    // The pressed lower half swaps in its active arrow image.
    EXPECT_EQ(imageOf(stepper->stepperDownImageLayer()->contents()), MUVIcon::Action::stepperDownActive());
    stepper->mouseUp(*mouse(EventType::leftMouseUp, { 8, 2 }));
    EXPECT_EQ(stepper->doubleValue(), 5);
    stepper->setEnabled(false);
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 15 }));
    stepper->mouseUp(*mouse(EventType::leftMouseUp, { 8, 15 }));
    EXPECT_EQ(stepper->doubleValue(), 5);
}

TEST(Stepper, AHoldRepeatsEveryTenthOfASecondAfterOneSecond)
{
    RepeatClock clock;
    auto receiver = std::make_shared<ActionCounter>("changed:");
    auto stepper = connected(receiver);
    // Marks the left button as held; the repeat reads this state, as the second hold below shows
    // once it is cleared.
    Event::setPressedMouseButtons(1);
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 15 }));
    clock.advanceTo(0.99);
    EXPECT_EQ(stepper->doubleValue(), 0);
    // At 1.0 s the delay ends without a step of its own.
    clock.advanceTo(1.0);
    EXPECT_EQ(stepper->doubleValue(), 0);
    // Ticks at 1.1, 1.2, 1.3, 1.4 and 1.5, then one more step at release.
    clock.advanceTo(1.5);
    EXPECT_EQ(stepper->doubleValue(), 5);
    Event::setPressedMouseButtons(0);
    stepper->mouseUp(*mouse(EventType::leftMouseUp, { 8, 15 }));
    EXPECT_EQ(stepper->doubleValue(), 6);
    // Five ticks and the release step make six actions.
    EXPECT_EQ(receiver->count, 6);
    clock.advanceTo(3);
    EXPECT_EQ(stepper->doubleValue(), 6);

    // With the button already up when the second passes, nothing repeats.
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 15 }));
    // The buttons were set up at the earlier release, so when this press's delay ends the repeat
    // finds none held.
    clock.advanceTo(5);
    EXPECT_EQ(stepper->doubleValue(), 6);
    // Without auto-repeat a hold waits for mouse-up.
    stepper->mouseUp(*mouse(EventType::leftMouseUp, { 8, 15 }));
    // Auto-repeat is turned off only after the earlier press is released, so the next press is the
    // first made with it off.
    stepper->setAutorepeat(false);
    Event::setPressedMouseButtons(1);
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 15 }));
    // Three seconds held with the button down bring no repeated step.
    clock.advanceTo(8);
    EXPECT_EQ(stepper->doubleValue(), 7);
}

TEST(Stepper, AHoldEndsWhenTheStepperLeavesItsWindowOrIsDisposed)
{
    // Brings up the shared application before a window is made.
    Application::shared();
    RepeatClock clock;
    auto window = Window::make({ 100, 100, 100, 60 }, { StyleMask::titled });
    auto stepper = std::make_shared<Stepper>(Rect(0, 0, 16, 20));
    window->contentView()->addSubview(stepper);
    Event::setPressedMouseButtons(1);
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 15 }));
    // Pressed at clock 0: the delay ends at 1.0, and ticks at 1.1 and 1.2 give 2.
    clock.advanceTo(1.25);
    EXPECT_EQ(stepper->doubleValue(), 2);
    // Taken out of the window, the mouse-up goes elsewhere: the repeat stops with it.
    stepper->removeFromSuperview();
    EXPECT_FALSE(stepper->pressedButton());
    clock.advanceTo(3);
    EXPECT_EQ(stepper->doubleValue(), 2);

    // Pressed at clock 3 on the lower half: the delay ends at 4.0, and ticks at 4.1 and 4.2 take 2
    // down to 0.
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 2 }));
    clock.advanceTo(4.25);
    EXPECT_EQ(stepper->doubleValue(), 0);
    stepper->setDoubleValue(50);
    // The button is still marked held here, so dispose is what keeps the repeat from moving 50.
    stepper->dispose();
    clock.advanceTo(6);
    EXPECT_EQ(stepper->doubleValue(), 50);

    // A button let go where the stepper cannot hear it ends the hold at the next tick.
    stepper->mouseDown(*mouse(EventType::leftMouseDown, { 8, 15 }));
    clock.advanceTo(7.15);
    EXPECT_EQ(stepper->doubleValue(), 51);
    // Clears the buttons without any mouse-up reaching the stepper.
    Event::setPressedMouseButtons(0);
    clock.advanceTo(9);
    EXPECT_EQ(stepper->doubleValue(), 51);
    EXPECT_FALSE(stepper->pressedButton());
    window->close();
    test::spinMainLoop(0.01);
}

// MARK: Number field stepper

namespace {

// A number field stepper in a window, with its action counted.
class NumberFieldTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        // The control goes into a shown window, so requesting focus gives its field an editor and
        // first-responder changes take effect.
        showWindow({ 100, 100, 200, 60 });
        control = NumberFieldStepper::make(Rect(10, 10, 80, 24));
        window->contentView()->addSubview(control);
        receiver = std::make_shared<ActionCounter>("changed:");
        control->setTarget(receiver);
        control->setAction("changed:");
    }

    // Types into the field; Return ends with the field's action.
    void type(const std::string& text)
    {
        control->requestFocus();
        // An ASSERT in this helper returns only from type, not from the calling test, which then
        // goes on with its next expectations.
        ASSERT_TRUE(control->textField()->currentEditor());
        control->textField()->currentEditor()->typeText(text);
    }

    std::shared_ptr<NumberFieldStepper> control;
    std::shared_ptr<ActionCounter> receiver;
};

} // namespace

TEST_F(NumberFieldTest, StartsWithFloatsAPlaceholderAndTheStepperAtTheRightEdge)
{
    EXPECT_TRUE(control->allowsFloats());
    auto formatter = std::dynamic_pointer_cast<NumberValueFormatter>(control->formatter());
    ASSERT_TRUE(formatter);
    // At most one fraction digit, so 2.25 is written as 2.2 in the tests below.
    EXPECT_EQ(formatter->maximumFractionDigits(), 1);
    EXPECT_EQ(control->textField()->formatter(), formatter);
    EXPECT_EQ(control->textField()->placeholderString(), "#");
    EXPECT_EQ(control->minValue(), 0);
    EXPECT_EQ(control->maxValue(), 100);
    EXPECT_EQ(control->state(), ControlStateValue::off);
    EXPECT_EQ(control->backgroundLayer()->borderWidth(), 0);

    EXPECT_EQ(control->stepper()->superview(), control);
    // The stepper's 20 × 20 frame ends at x 79, one point in from the 80-point right edge; the
    // field spans 4 to 58, just short of it.
    EXPECT_EQ(control->stepper()->frame(), Rect(59, 2, 20, 20));
    EXPECT_EQ(control->textField()->frame(), Rect(4, 5, 54, 14));
    EXPECT_EQ(control->backgroundLayer()->frame(), Rect(0, 0, 80, 24));
    control->setImage(QRVKUtils::imageWithColor(Color::sRGB(1, 0, 0), { 16, 16 }));
    EXPECT_EQ(control->imageLayer()->frame(), Rect(4, 4, 16, 16));
    // An image takes the 16-point square at x 4 and pushes the field's start from 4 to 22 (4 + 16
    // + 2). Its width shrinks from 54 to 36, so its right edge stays at 58.
    EXPECT_EQ(control->textField()->frame(), Rect(22, 5, 36, 14));

    // Another formatter is not taken.
    control->setFormatter(std::make_shared<NumberValueFormatter>());
    EXPECT_EQ(control->formatter(), formatter);
    // The placeholder setter passes through to the field.
    control->setPlaceholderString("Tempo");
    EXPECT_EQ(control->textField()->placeholderString(), "Tempo");
}

TEST_F(NumberFieldTest, TypedNumbersAreReadClampedAndWrittenBackInBothModes)
{
    struct Case {
        bool floats;
        double min, max;
        const char* typed;
        double value;
        const char* shown;
    };
    // Integer mode cuts toward zero before clamping: −1.5 becomes −1, which survives in −10…10 but
    // is raised to 0 in 0…100, and 7.9 becomes 7. Text that is no number leaves the value at the
    // minimum written before, and 1e300 clamps to the maximum.
    const Case cases[] = {
        { false, 0, 100, "-1.5", 0, "0" },
        { false, -10, 10, "-1.5", -1, "-1" },
        { false, -10, 10, "7.9", 7, "7" },
        { false, 0, 100, "abc", 0, "0" },
        { false, 0, 100, "250", 100, "100" },
        { false, -10, 10, "1e300", 10, "10" },
        { true, 0, 10, "2.5", 2.5, "2.5" },
        { true, 0, 10, "12", 10, "10" },
        { true, 0, 10, "-3", 0, "0" },
        { true, 0, 10, "4", 4, "4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        control->setAllowsFloats(c.floats);
        control->setMinValue(c.min);
        control->setMaxValue(c.max);
        // Starting each case at the minimum gives unreadable text a known value to keep. The
        // counter is reset so each Return counts as one action.
        control->setDoubleValue(c.min);
        receiver->count = 0;
        // Keeps the expected refusal messages out of the output.
        test::LogCapture quiet;
        type(std::string(c.typed) + "\r");
        EXPECT_EQ(control->doubleValue(), c.value);
        EXPECT_EQ(control->stepper()->doubleValue(), c.value);
        EXPECT_EQ(control->textField()->stringValue(), c.shown);
        EXPECT_EQ(receiver->count, 1);
        // Ends editing, so the next case's type begins a fresh session in the field.
        window->makeFirstResponder(nullptr);
    }
}

TEST_F(NumberFieldTest, WrittenValuesFollowTheModeAndNeverLeaveTheRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Written values clamp like typed ones: 150 becomes the default maximum 100.
    control->setDoubleValue(150);
    EXPECT_EQ(control->doubleValue(), 100);
    EXPECT_EQ(control->textField()->stringValue(), "100");
    control->setDoubleValue(2.25);
    // With at most one fraction digit, 2.25 is shown as 2.2, matching the formatter test below.
    EXPECT_EQ(control->textField()->stringValue(), "2.2");
    control->setIntegerValue(7);
    EXPECT_EQ(control->doubleValue(), 7);

    control->setAllowsFloats(false);
    control->setMinValue(-10);
    control->setMaxValue(10);
    // Integer mode truncates written values too: −7.9 gives −7 and 3.6 gives 3, with no rounding.
    control->setDoubleValue(-7.9);
    EXPECT_EQ(control->integerValue(), -7);
    control->setFloatValue(3.6f);
    EXPECT_EQ(control->integerValue(), 3);
    // Infinity and −1e300 saturate to the ends of −10…10.
    control->setDoubleValue(inf);
    EXPECT_EQ(control->integerValue(), 10);
    control->setDoubleValue(-1e300);
    EXPECT_EQ(control->integerValue(), -10);
    test::LogCapture log;
    control->setDoubleValue(std::nan(""));
    EXPECT_TRUE(log.contains("not a number is refused"));
    EXPECT_EQ(control->integerValue(), -10);
    // None of these writes sends the action.
    EXPECT_EQ(receiver->count, 0);
}

TEST_F(NumberFieldTest, SteppingWhileEditingEndsTheEditingAndSendsTheAction)
{
    control->setDoubleValue(3);
    type("42");
    // The border appears while the field is being edited and goes when stepping ends the edit.
    EXPECT_EQ(control->backgroundLayer()->borderWidth(), 1);
    EXPECT_EQ(window->firstResponder(), control->textField());
    control->stepper()->up();
    EXPECT_NE(window->firstResponder(), control->textField());
    EXPECT_EQ(control->backgroundLayer()->borderWidth(), 0);
    // The step starts from the written 3, not the typed but unconfirmed 42, and the field is
    // rewritten with the result.
    EXPECT_EQ(control->doubleValue(), 4);
    EXPECT_EQ(control->textField()->stringValue(), "4");
    // One action, from the step.
    EXPECT_EQ(receiver->count, 1);

    // Leaving the field without Return hands the typed value to the stepper.
    type("12");
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(control->stepper()->doubleValue(), 12);
}

// Return takes the typed value and the field keeps the keyboard for the next keys, its text selected
// and the window's ring round the whole control; Tab then goes on to the stop after it.
TEST_F(NumberFieldTest, ReturnKeepsTheKeyboardInTheFieldWithTheRingRoundTheControl)
{
    auto after = std::make_shared<TextField>(Rect(100, 10, 80, 24));
    window->contentView()->addSubview(after);
    auto field = control->textField();
    type("4\r");
    EXPECT_EQ(control->doubleValue(), 4);
    EXPECT_EQ(window->firstResponder(), field);
    ASSERT_TRUE(field->currentEditor());
    // The whole one-character text "4" is selected, so the next typed digit replaces it.
    EXPECT_EQ(field->currentEditor()->selectedRange(), std::make_pair(0, 1));
    field->currentEditor()->typeText("6\r");
    EXPECT_EQ(control->doubleValue(), 6);
    EXPECT_EQ(receiver->count, 2);
    // The window's ring is drawn for the field, which names the whole control as its ring target.
    EXPECT_EQ(window->focusRingView(), field);
    EXPECT_EQ(field->focusRingTarget(), control);
    ASSERT_TRUE(field->currentEditor());
    field->currentEditor()->typeText("\t");
    EXPECT_EQ(window->firstResponder(), after);
}

TEST_F(NumberFieldTest, DisablingDimsAndStateColoursTheText)
{
    control->setEnabled(false);
    EXPECT_FALSE(control->isEnabled());
    // Disabling fades the whole control to half alpha and disables both of its parts.
    EXPECT_EQ(control->alphaValue(), 0.5);
    EXPECT_FALSE(control->textField()->isEnabled());
    EXPECT_FALSE(control->stepper()->isEnabled());
    control->setEnabled(true);
    EXPECT_EQ(control->alphaValue(), 1.0);
    EXPECT_TRUE(control->stepper()->isEnabled());

    // The text colour pair is read from the background layer's colours. The field takes the
    // selected colour while the state is on and the unselected one when it is off.
    const auto text = control->backgroundLayer()->colors()->get(ColorKey::text);
    control->setState(ControlStateValue::on);
    EXPECT_EQ(control->backgroundLayer()->state(), ControlStateValue::on);
    EXPECT_EQ(control->textField()->textColor(), text.selected);
    control->setState(ControlStateValue::off);
    EXPECT_EQ(control->textField()->textColor(), text.unselected);
}

TEST_F(NumberFieldTest, MovingIntoAWindowClampsToARangeSetSince)
{
    control->removeFromSuperview();
    control->setDoubleValue(80);
    control->setMaxValue(50);
    // Lowering the maximum outside a window leaves 80 in place; the clamp to 50 comes when the
    // control joins the window again.
    EXPECT_EQ(control->doubleValue(), 80);
    window->contentView()->addSubview(control);
    EXPECT_EQ(control->doubleValue(), 50);
}

TEST(NumberValueFormatter, ReadsWholeDecimalTextAndShowsFewDigits)
{
    using F = NumberValueFormatter;
    // Surrounding spaces are ignored and exponents are read.
    EXPECT_EQ(F::numberFromString(" -1.5 "), -1.5);
    EXPECT_EQ(F::numberFromString("1e3"), 1000);
    // Refused: empty text, words, trailing characters, infinity and NaN spelled out, hexadecimal,
    // and a value too large for a double.
    for (const char* refused : { "", "abc", "1.5x", "inf", "nan", "0x10", "1e999" })
        EXPECT_FALSE(F::numberFromString(refused)) << refused;
    // Whole numbers cut toward zero and saturate at the long long limits for out-of-range or
    // infinite input; NaN gives no value.
    EXPECT_EQ(F::wholeNumber(-1.9), -1);
    EXPECT_EQ(F::wholeNumber(1e300), std::numeric_limits<long long>::max());
    EXPECT_EQ(F::wholeNumber(-std::numeric_limits<double>::infinity()), std::numeric_limits<long long>::min());
    EXPECT_FALSE(F::wholeNumber(std::nan("")));

    F formatter;
    formatter.setMaximumFractionDigits(1);
    EXPECT_EQ(formatter.stringFromNumber(2.0), "2");
    EXPECT_EQ(formatter.stringFromNumber(2.25), "2.2");
    // −0.01 rounds to zero at one digit and is shown without a minus sign; large values carry no
    // grouping separators.
    EXPECT_EQ(formatter.stringFromNumber(-0.01), "0");
    EXPECT_EQ(formatter.stringFromNumber(1234567.5), "1234567.5");
    formatter.setMinimumFractionDigits(1);
    // A minimum of one fraction digit pads whole numbers.
    EXPECT_EQ(formatter.stringFromNumber(2.0), "2.0");
    formatter.setAllowsFloats(false);
    // With floats off, text is read as a whole number cut toward zero, and a lone minus sign is
    // refused.
    EXPECT_EQ(formatter.objectValueForString("-1.5"), Value(-1LL));
    EXPECT_FALSE(formatter.objectValueForString("-"));
}

// Disabled, the field fades once with the whole control: its number stands off the dark ground about
// half as far as when enabled, not a fade on top of the disabled text colour.
TEST(NumberFieldLook, ADisabledNumberIsDimmedOnceAndStaysReadable)
{
    auto ground = std::make_shared<View>(Rect(0, 0, 200, 40));
    ground->setWantsLayer(true);
    // An opaque dark ground under a dark appearance sets the colour the number must stand off
    // from.
    ground->layer()->setBackgroundColor(Color::sRGB(0x31 / 255.0, 0x32 / 255.0, 0x32 / 255.0));
    ground->setAppearance(Appearance::named(Appearance::darkAquaName));
    auto enabled = NumberFieldStepper::make(Rect(10, 8, 80, 24));
    auto disabled = NumberFieldStepper::make(Rect(110, 8, 80, 24));
    for (const auto& control : { enabled, disabled }) {
        control->setDoubleValue(88);
        ground->addSubview(control);
    }
    disabled->setEnabled(false);

    // The snapshot is taken at twice the point size, so pixel coordinates are point coordinates
    // times 2. Rows count from the top, which is why y is flipped against the ground's 40-point
    // height below.
    const auto picture = VURIVTests::snapshot(*ground, 2);
    VURIVTests::keepArtefact(picture, "NumberFieldDisabled");
    // How far the brightest pixel of the number stands off the ground (all three channels).
    auto standOff = [&](const NumberFieldStepper& control) {
        const Rect field = control.textField()->convertRectToView(control.textField()->bounds(), ground.get());
        // The reference colour is sampled 2 points left of the field's edge, at its mid-height.
        const unsigned base = VURIVTests::rgbAt(picture, int(field.minX() * 2) - 4, int((40 - field.midY()) * 2));
        int best = 0;
        for (int y = int((40 - field.maxY()) * 2); y < int((40 - field.minY()) * 2); ++y)
            for (int x = int(field.minX() * 2); x < int(field.maxX() * 2); ++x) {
                const unsigned rgb = VURIVTests::rgbAt(picture, x, y);
                int sum = 0;
                for (int shift : { 16, 8, 0 })
                    sum += int((rgb >> shift) & 0xff) - int((base >> shift) & 0xff);
                best = std::max(best, sum);
            }
        return best;
    };
    const int lit = standOff(*enabled), dimmed = standOff(*disabled);
    // The enabled number must stand off by more than 200, and the disabled one must land between
    // 40 % and 75 % of that: one fade, not a second one on an already dimmed colour.
    EXPECT_GT(lit, 200);
    EXPECT_GT(dimmed, lit * 2 / 5) << dimmed << " against " << lit;
    EXPECT_LT(dimmed, lit * 3 / 4) << dimmed << " against " << lit;
}
