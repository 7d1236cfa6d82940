/*
 * Exercises three slider controls by building them, feeding them mouse and key input, and checking
 * their values, geometry, colours, texts and the actions they send. Tests that need real event
 * routing use the SliderWindow fixture, which shows a window and sends events through it.
 * RangeSliderTest calls the range slider's mouse methods directly instead, at points given as
 * fractions of its bar. A shared SendersReceiver records every "changed:" action, so a test can
 * count the actions and check who sent them. Tests that need no window build their sliders inside
 * a plain host view.
 */
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/MUVSlider.hpp"
#include "VURIV/Controls/Sliders/RangeSlider.hpp"

#include "ShownWindowTest.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace platform;
using namespace VURIV;
using MUVUtils::MUVColor;
using VURIVTests::ShownWindowTest;

namespace {

// Target that records each sender of a "changed:" action, so tests can count the actions and
// compare the sender with the control they expect.
class SendersReceiver : public Responder {
public:
    std::vector<std::shared_ptr<ActionSender>> senders;
    // Only "changed:" is claimed, so an action with any other selector would not reach this
    // receiver and would not be counted.
    bool respondsToAction(const std::string& selector) const override { return selector == "changed:"; }
    // The selector is ignored because respondsToAction already limits it to "changed:"; returning
    // true reports the action as handled.
    bool performAction(const std::string&, const std::shared_ptr<ActionSender>& sender) override
    {
        senders.push_back(sender);
        return true;
    }
};

// Fixture that shows a real window before each test, so events delivered to it reach the sliders
// through normal hit-testing and key routing.
class SliderWindow : public ShownWindowTest {
protected:
    void SetUp() override
    {
        // Sliders are added to this window's content view; their frames are in content
        // coordinates, which the click points below use.
        showWindow(Rect(100, 100, 400, 200));
        content = window->contentView();
    }

    // Builds a mouse event aimed at the fixture's window. The click count is passed through, so
    // two delivered events with clicks = 2 form a double click.
    std::shared_ptr<platform::Event> mouse(EventType type, Point at, ModifierFlags flags = {}, int clicks = 1)
    {
        return platform::Event::mouseEvent(type, at, flags, Event::uptime(), window->windowNumber(), 0, clicks);
    }
    // Delivers a down and an up at the same point with the same modifiers and click count, which
    // is enough for a slider to track and then finish.
    void click(Point at, ModifierFlags flags = {}, int clicks = 1)
    {
        deliver(
            { mouse(EventType::leftMouseDown, at, flags, clicks), mouse(EventType::leftMouseUp, at, flags, clicks) });
    }

    std::shared_ptr<View> content;
    // gtest makes a new fixture for each test, so each test starts with an empty sender list.
    std::shared_ptr<SendersReceiver> receiver = std::make_shared<SendersReceiver>();
};

} // namespace

// MARK: - Resettable slider, MUVSlider and its cell

TEST_F(SliderWindow, OptionClickAloneResetsAndSendsTheAction)
{
    // Each case names a modifier set and says whether the click should reset the slider to its
    // default instead of keeping the tracked value.
    struct Case {
        const char* name;
        ModifierFlags flags;
        bool resets;
    };
    const Case cases[] = {
        { "option", ModifierFlags::option, true },
        { "option and caps lock", ModifierFlags::option | ModifierFlags::capsLock, true },
        { "option and command", ModifierFlags::option | ModifierFlags::command, false },
        { "option and shift", ModifierFlags::option | ModifierFlags::shift, false },
        { "plain", {}, false },
    };
    // The frame is 210 wide with a 10-point knob, so the knob centre travels from 5 to 205 and a
    // value v sits at x = 5 + 200v.
    auto slider = std::make_shared<MUVSlider>(Rect(0, 0, 210, 20));
    content->addSubview(slider);
    slider->setTarget(receiver);
    slider->setAction("changed:");
    slider->setDefaultValue(0.25);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        receiver->senders.clear();
        // Starting from 0 each time means any value other than the default came from the click
        // itself.
        slider->setDoubleValue(0);
        // (155 - 5) / 200 = 0.75, the value the tracking alone leaves when no reset follows.
        click({ 155, 10 }, c.flags); // three quarters along the knob's travel
        EXPECT_DOUBLE_EQ(slider->doubleValue(), c.resets ? 0.25 : 0.75);
        // One action from the tracking, one more from the reset.
        EXPECT_EQ(receiver->senders.size(), c.resets ? 2u : 1u);
    }
}

TEST_F(SliderWindow, DoubleClickRunsTheClosureBeforeTheReset)
{
    // A ResettableSlider with no double-click closure set yet, used to check that a bare double
    // click only tracks.
    auto slider = std::make_shared<ResettableSlider>(Rect(0, 0, 200, 20));
    content->addSubview(slider);
    click({ 50, 10 }, {}, 2); // no closure: nothing more than the tracking
    std::vector<std::string> order;
    slider->setDefaultValue(0.5);
    // The closure records the value it sees, so the test can tell whether it ran before or after
    // the reset to 0.5.
    slider->setDoubleClickAction([&] { order.push_back("double " + std::to_string(slider->doubleValue())); });
    slider->setTarget(receiver);
    slider->setAction("changed:");
    // An option click with a single click count must not call the double-click closure.
    click({ 50, 10 }, ModifierFlags::option, 1);
    EXPECT_TRUE(order.empty());
    click({ 50, 10 }, ModifierFlags::option, 2);
    ASSERT_EQ(order.size(), 1u);
    // Clicking at x = 50 leaves a tracked value other than 0.5, so the closure seeing something
    // else proves it ran before the reset.
    EXPECT_NE(order[0], "double 0.500000") << "the closure runs before the reset";
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.5);
    // The slider refuses to become first responder, so clicking it does not take the keyboard away
    // from other views.
    EXPECT_FALSE(slider->acceptsFirstResponder());
}

// Checks the MUV cell's default look, then what the slider reports when an ordinary SliderCell
// replaces it.
TEST(MUVSlider, CellDefaultsAndFallbacksWithAnotherCell)
{
    auto host = std::make_shared<View>(Rect(0, 0, 300, 300));
    auto slider = std::make_shared<MUVSlider>(Rect(0, 0, 200, 20));
    host->addSubview(slider);
    auto* cell = slider->muvCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(slider->knobSize(), Size(10, 10));
    EXPECT_EQ(cell->barBackgroundColor(), MUVColor::buttonHighlightColor().withAlphaComponent(0.4));
    EXPECT_EQ(cell->barActiveColor(), MUVColor::buttonHighlightColor().withAlphaComponent(0.9));
    EXPECT_EQ(cell->knobColor(), Color::sRGB(0.9750779, 0.9750778, 0.9750779, 1));
    EXPECT_EQ(cell->tickMarkColor(), Color::sRGB(0.36212975, 0.36212975, 0.36212975, 1));
    EXPECT_EQ(cell->tickMarkHeight(), 12);
    EXPECT_TRUE(slider->hideTickMarks());
    EXPECT_EQ(slider->backgroundColor(), Color::clearColor());
    // A horizontal MUV slider is flipped; turning it vertical unflips it, so vertical values grow
    // upwards.
    EXPECT_TRUE(slider->isFlipped());
    slider->setVertical(true);
    EXPECT_FALSE(slider->isFlipped());

    // With a plain cell the slider's colour and knob getters fall back to fixed defaults instead
    // of reading the cell.
    slider->setCell(std::make_shared<SliderCell>());
    EXPECT_EQ(slider->knobSize(), Size(8, 8));
    EXPECT_EQ(slider->barActiveColor(), MUVColor::darkGray());
    EXPECT_EQ(slider->barBackgroundColor(), MUVColor::gray());
    EXPECT_EQ(slider->knobColor(), MUVColor::textColor());
    EXPECT_FALSE(slider->hideTickMarks());
    slider->setNeedsDisplay(false);
    // A knob-size write with a foreign cell is not stored, but the slider still asks to be
    // redrawn, as the next checks show.
    slider->setKnobSize({ 20, 20 });
    EXPECT_EQ(slider->knobSize(), Size(8, 8)) << "the write is dropped";
    EXPECT_TRUE(slider->needsDisplay());
    // Set-up after loading reinstalls the MUV cell, so a slider whose cell was swapped gets its
    // own cell back.
    slider->awakeFromNib();
    EXPECT_NE(slider->muvCell(), nullptr) << "set-up brings the product's cell back";
}

// Checks the knob rectangle and the length of the filled part of the bar against value and
// orientation.
TEST(MUVSlider, KnobActiveBarAndTickGeometry)
{
    auto host = std::make_shared<View>(Rect(0, 0, 300, 300));
    struct Case {
        const char* name;
        Rect frame;
        bool vertical;
        double value;
        Rect knob;
        double activeLength;
    };
    // Horizontal bars are 4 high through the middle; vertical ones 4 wide.
    const Case cases[] = {
        { "horizontal at the minimum", { 0, 0, 210, 20 }, false, 0, { 0, 5, 10, 10 }, 0 },
        { "horizontal at the maximum", { 0, 0, 210, 20 }, false, 1, { 200, 5, 10, 10 }, 200 },
        { "horizontal halfway", { 0, 0, 210, 20 }, false, 0.5, { 100, 5, 10, 10 }, 100 },
        { "vertical a quarter up", { 0, 0, 20, 110 }, true, 0.25, { 5, 25, 10, 10 }, 25 },
    };
    // Each case uses a new slider, so an orientation or value from one case cannot carry into the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = std::make_shared<MUVSlider>(c.frame);
        host->addSubview(slider);
        slider->setVertical(c.vertical);
        slider->setDoubleValue(c.value);
        // For the 210-wide frame the knob's x is 200 × value (halfway gives 100). For the 110-tall
        // vertical frame, 0.25 gives y = 25 from the bottom.
        EXPECT_EQ(slider->muvCell()->knobRect(slider->isFlipped()), c.knob);
        // The active length is the value times the knob travel: 0.5 × 200 = 100 horizontally and
        // 0.25 × 100 = 25 vertically.
        EXPECT_DOUBLE_EQ(slider->muvCell()->activeBarLength(), c.activeLength);
    }

    auto slider = std::make_shared<MUVSlider>(Rect(0, 0, 210, 20));
    host->addSubview(slider);
    // With zero or two tick marks there is no middle mark, and the cell draws no others, so the
    // list stays empty.
    for (int count : { 0, 2 }) {
        slider->setNumberOfTickMarks(count);
        EXPECT_TRUE(slider->muvCell()->tickMarkRects().empty());
    }
    // Three marks give exactly one drawn rectangle, the middle one at index 1.
    slider->setNumberOfTickMarks(3);
    const auto marks = slider->muvCell()->tickMarkRects();
    ASSERT_EQ(marks.size(), 1u) << "only the middle mark";
    const Rect middle = slider->rectOfTickMarkAtIndex(1);
    // The drawn mark is 1 wide and 12 high, at the framework mark's mid x minus 1 and its min y
    // minus 5.
    EXPECT_EQ(marks[0], Rect(middle.midX() - 1, middle.minY() - 6 + 1, 1, 12));
    slider->setHideTickMarks(false);
    EXPECT_EQ(slider->muvCell()->tickMarkRects().size(), 1u) << "the flag changes nothing drawn";
}

// MARK: - Base slider

TEST(BaseSlider, TextAtTheRightAndTheInnerSliderBesideIt)
{
    // A 100 × 20 frame is wider than tall, so the factory picks a horizontal mini inner slider
    // that fills the frame.
    auto slider = BaseSlider::make({ 0, 0, 100, 20 });
    // No text layer exists until text display is first turned on.
    EXPECT_FALSE(slider->textLayer());
    EXPECT_EQ(slider->internalSlider()->superview(), slider);
    EXPECT_EQ(slider->internalSlider()->frame().size, Size(100, 20));
    EXPECT_EQ(slider->orientation(), BaseSlider::Orientation::horizontal);
    EXPECT_FALSE(slider->internalSlider()->isVertical());
    EXPECT_EQ(slider->internalSlider()->controlSize(), ControlSize::mini);
    EXPECT_EQ(slider->knobColor(), Color::sRGB(0.9750779, 0.9750778, 0.9750779, 1));

    // The value is set before the text is shown, so the first layout already shows "50%".
    slider->setValue(0.5);
    slider->setDisplayText(true);
    ASSERT_TRUE(slider->textLayer());
    // The text takes the right 25 points, 10 high and centred in the 20-point height; the inner
    // slider narrows to 73, leaving 2 points between them.
    EXPECT_EQ(slider->textLayer()->frame(), Rect(75, 5, 25, 10));
    EXPECT_EQ(slider->internalSlider()->frame().size, Size(73, 20));
    // While the inner slider has the keyboard the ring goes round the whole control, so that it
    // passes round the value beside the slider and not through it.
    EXPECT_EQ(slider->internalSlider()->focusRingTarget().get(), slider.get());
    EXPECT_EQ(slider->stringValue(), "50%");
    slider->setDisplayText(false);
    // Turning the text off keeps the layer, and the inner slider keeps its narrowed width of 73.
    EXPECT_TRUE(slider->textLayer()) << "once made the text stays";
    EXPECT_EQ(slider->internalSlider()->frame().size, Size(73, 20));

    // A frame that is taller than wide, or square, gives a vertical control.
    for (Size size : { Size(20, 100), Size(40, 40) }) {
        auto upright = BaseSlider::make({ { 0, 0 }, size });
        EXPECT_EQ(upright->orientation(), BaseSlider::Orientation::vertical);
        EXPECT_TRUE(upright->internalSlider()->isVertical());
    }
}

// Percentages are truncated toward zero (0.999 gives 99, -0.257 gives -25). Plain values are
// rounded half away from zero (2.5 gives 3, -0.5 gives -1, 0.0625 gives 0.063). NaN, infinity and
// 1e300 all give a dash.
TEST(BaseSlider, ValueTexts)
{
    struct Case {
        double value;
        bool percentage;
        int places;
        const char* text;
    };
    const Case cases[] = {
        { 0.5, true, 3, "50%" },
        { 0.999, true, 3, "99%" },
        { -0.257, true, 3, "-25%" },
        { std::numeric_limits<double>::quiet_NaN(), true, 3, "–" },
        { std::numeric_limits<double>::infinity(), true, 3, "–" },
        { 1e300, true, 3, "–" },
        { 0.12345, false, 3, "0.123" },
        { 0.5, false, 0, "1" },
        { 2.5, false, 0, "3" },
        { -0.5, false, 0, "-1" },
        { 0.0625, false, 3, "0.063" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseSlider::valueText(c.value, c.percentage, c.places), c.text) << c.value;
}

// The inner slider's action goes to the outer control, which copies the value and text and then
// sends its own action with itself as sender.
TEST(BaseSlider, MirrorsTheInnerSliderAndSendsItsOwnAction)
{
    auto receiver = std::make_shared<SendersReceiver>();
    auto slider = BaseSlider::make({ 0, 0, 100, 20 });
    slider->setTarget(receiver);
    slider->setAction("changed:");
    slider->setDisplayText(true);

    slider->internalSlider()->setDoubleValue(0.4);
    // The inner slider's own action and target are used, so this runs the same path as a real drag
    // on it.
    slider->internalSlider()->sendAction(slider->internalSlider()->action(), slider->internalSlider()->target());
    EXPECT_DOUBLE_EQ(slider->value(), 0.4);
    EXPECT_EQ(slider->stringValue(), "40%");
    ASSERT_EQ(receiver->senders.size(), 1u);
    EXPECT_EQ(receiver->senders[0], std::static_pointer_cast<ActionSender>(slider));

    // The text is overwritten by hand, so that a later unchanged setValue can be shown not to
    // redraw it.
    slider->setStringValue("kept");
    slider->setValue(0.4);
    EXPECT_EQ(slider->stringValue(), "kept") << "the same value touches nothing";

    // The second argument says whether to send the action: from 0.4, a step of 0.25 gives 0.65 and
    // sends nothing.
    slider->up(0.25, false);
    EXPECT_DOUBLE_EQ(slider->value(), 0.65);
    EXPECT_EQ(receiver->senders.size(), 1u);
    // 0.65 + 1 is clamped to 1, and the action is sent (second sender).
    slider->up(1, true);
    EXPECT_DOUBLE_EQ(slider->value(), 1) << "kept within the range";
    // Already at 1, the value stays put, but the action is sent again (third sender).
    slider->up(0.1, true);
    EXPECT_DOUBLE_EQ(slider->value(), 1);
    EXPECT_EQ(slider->stringValue(), "100%");
    EXPECT_EQ(receiver->senders.size(), 3u) << "at the maximum the action still goes";
    slider->down(0, true);
    EXPECT_EQ(receiver->senders.size(), 3u) << "a zero step does nothing";
    // 1 - 0.5 gives 0.5 and sends the fourth action.
    slider->down(0.5, true);
    EXPECT_DOUBLE_EQ(slider->value(), 0.5);
    // Both NaN signs are tried; neither may change the value, the inner slider or the text, nor
    // send anything.
    for (double notANumber : { std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN() }) {
        slider->up(notANumber, true);
        slider->down(notANumber, true);
        EXPECT_DOUBLE_EQ(slider->value(), 0.5) << "a step that is not a number does nothing";
        EXPECT_DOUBLE_EQ(slider->internalSlider()->doubleValue(), 0.5);
        EXPECT_EQ(slider->stringValue(), "50%");
        EXPECT_EQ(receiver->senders.size(), 4u);
    }
    // An infinite downward step is clamped to 0 rather than producing a non-finite value.
    slider->down(std::numeric_limits<double>::infinity(), false);
    EXPECT_DOUBLE_EQ(slider->value(), 0) << "an infinite step stops at the end of the range";

    int doubleClicks = 0;
    slider->setDoubleClickHandler([&] { ++doubleClicks; });
    test::LogCapture log;
    // Calling the inner slider's double-click closure must reach the outer handler directly, with
    // nothing written to the log.
    slider->internalSlider()->doubleClickAction()();
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_TRUE(log.entries().empty()) << "the inner double-click goes straight to the handler";
    slider->handleDoubleClick();
    EXPECT_EQ(doubleClicks, 2);
}

// Disabling dims the whole control to 0.7, and the inner slider and text to 0.3 each. Re-enabling
// restores the inner slider to full opacity.
TEST(BaseSlider, DisabledLookAndBarColour)
{
    auto slider = BaseSlider::make({ 0, 0, 100, 20 });
    slider->setDisplayText(true);
    slider->setEnabled(false);
    EXPECT_EQ(slider->alphaValue(), 0.7);
    EXPECT_EQ(slider->internalSlider()->alphaValue(), 0.3);
    EXPECT_FALSE(slider->internalSlider()->isEnabled());
    EXPECT_FLOAT_EQ(slider->textLayer()->opacity(), 0.3f);
    slider->setEnabled(true);
    EXPECT_EQ(slider->internalSlider()->alphaValue(), 1.0);

    // One colour sets both bar colours: the background at alpha 0.4 and the active part at 0.75.
    slider->setColor(Color::whiteColor());
    EXPECT_EQ(slider->internalSlider()->barBackgroundColor(), Color::whiteColor().withAlphaComponent(0.4));
    EXPECT_EQ(slider->internalSlider()->barActiveColor(), Color::whiteColor().withAlphaComponent(0.75));
    // Passing no colour leaves the colours already applied as they are.
    slider->setColor(std::nullopt);
    EXPECT_EQ(slider->internalSlider()->barActiveColor(), Color::whiteColor().withAlphaComponent(0.75));
}

// MARK: - Range slider

namespace {

// Fixture with a 200-wide RangeSlider in the shown window, wired to the shared receiver.
class RangeSliderTest : public SliderWindow {
protected:
    void SetUp() override
    {
        SliderWindow::SetUp();
        slider = std::make_shared<RangeSlider>(Rect(0, 0, 200, 20));
        content->addSubview(slider);
        slider->setTarget(receiver);
        slider->setAction("changed:");
    }
    // A point at a fraction of the bar.
    Point at(double fraction) const
    {
        // The bar's frame is read each time, because showing the texts moves and shortens it.
        const Rect bar = slider->backgroundLayer()->frame();
        return { bar.minX() + fraction * bar.width(), 10 };
    }
    // Calls the slider's mouse handlers directly rather than through the window, so only the
    // slider's own handling is tested.
    void press(double fraction) { slider->mouseDown(*mouse(EventType::leftMouseDown, at(fraction))); }
    void drag(double fraction) { slider->mouseDragged(*mouse(EventType::leftMouseDragged, at(fraction))); }
    // The release point is taken at the bar's start.
    void release() { slider->mouseUp(*mouse(EventType::leftMouseUp, at(0))); }

    std::shared_ptr<RangeSlider> slider;
};

// Reads a text layer's string, giving "none" when it holds something other than a std::string.
std::string text(const std::shared_ptr<QRVKUI::ActionCATextLayer>& layer)
{
    const auto* string = std::get_if<std::string>(&layer->string());
    return string ? *string : std::string("none");
}

} // namespace

// With no texts shown the bar fills the 200-point control and the texts are hidden.
TEST_F(RangeSliderTest, LaysOutBarTextsAndActivePart)
{
    EXPECT_EQ(slider->value().lowerBound, 0);
    EXPECT_EQ(slider->value().upperBound, 1);
    EXPECT_EQ(slider->backgroundLayer()->frame().minX(), 0);
    EXPECT_EQ(slider->backgroundLayer()->frame().width(), 200);
    EXPECT_TRUE(slider->lowerTextLayer()->isHidden());
    slider->setValueLabel(" s");
    slider->setShowText(true);
    // Showing the texts takes 40 points at each side for labels: the bar runs from 40 to 160. The
    // lower text spans -2 to 38 and the upper 162 to 202.
    EXPECT_EQ(slider->backgroundLayer()->frame().minX(), 40);
    EXPECT_EQ(slider->backgroundLayer()->frame().maxX(), 160);
    EXPECT_EQ(slider->lowerTextLayer()->frame().minX(), -2);
    EXPECT_EQ(slider->lowerTextLayer()->frame().maxX(), 38);
    EXPECT_EQ(slider->upperTextLayer()->frame().minX(), 162);
    EXPECT_EQ(slider->upperTextLayer()->frame().maxX(), 202);
    // One decimal place by default, followed by the value label " s".
    EXPECT_EQ(text(slider->lowerTextLayer()), "0.0 s");
    EXPECT_EQ(text(slider->upperTextLayer()), "1.0 s");
    EXPECT_EQ(slider->backgroundLayer()->frame().height(), 8);
    // With the full range selected, the active part fills the 120-wide bar, 8 high, in the bar's
    // own coordinates.
    EXPECT_EQ(slider->activeLayer()->frame(), Rect(0, 0, 120, 8));
    slider->setDecimalPlaces(0);
    // Changing the decimal places alone does not redo the texts; showing them again does.
    slider->setShowText(true);
    EXPECT_EQ(text(slider->lowerTextLayer()), "0 s");
    EXPECT_EQ(text(slider->upperTextLayer()), "1 s");
    slider->setShowText(false);
    EXPECT_EQ(slider->backgroundLayer()->frame().width(), 200);
    EXPECT_TRUE(slider->upperTextLayer()->isHidden());
}

// Each press moves whichever end is nearer to the pressed point, and a press by itself sends no
// action.
TEST_F(RangeSliderTest, APressMovesTheNearerEnd)
{
    press(0.5);
    EXPECT_EQ(slider->adjust(), RangeSlider::Side::upper) << "a tie at or right of the lower end";
    EXPECT_DOUBLE_EQ(slider->value().upperBound, 0.5);
    // The tapered value is the plain value raised to the taper: 0.5^1.5 ≈ 0.35355.
    EXPECT_NEAR(slider->taperedValue().upperBound, 0.35355, 1e-5);
    EXPECT_TRUE(receiver->senders.empty()) << "a press sends nothing";

    // Setting tapered values of 0.2^1.5 and 0.8^1.5 gives plain ends of 0.2 and 0.8.
    slider->setTaperedValue({ std::pow(0.2, 1.5), std::pow(0.8, 1.5) });
    EXPECT_NEAR(slider->value().lowerBound, 0.2, 1e-12);
    // 0.1 is 0.1 from the lower end and 0.7 from the upper, so the lower end moves.
    press(0.1);
    EXPECT_EQ(slider->adjust(), RangeSlider::Side::lower);
    EXPECT_NEAR(slider->value().lowerBound, 0.1, 1e-12);
    press(0.9);
    EXPECT_EQ(slider->adjust(), RangeSlider::Side::upper);
    EXPECT_NEAR(slider->value().upperBound, 0.9, 1e-12);
    // A point past either end of the bar is clamped, to 1 here and to 0 below.
    press(1.5);
    EXPECT_EQ(slider->value().upperBound, 1) << "beyond the bar the end stops at 1";
    press(-0.5);
    EXPECT_EQ(slider->value().lowerBound, 0);
}

// With its texts beside the bar, a click's place counts from the bar's own ends, not the control's.
TEST_F(RangeSliderTest, WithTextsAClickPlacesTheNearerEndAlongTheBar)
{
    // With texts shown the bar is 40 to 160, so a point x maps to (x - 40) / 120: 52 gives 0.1,
    // 148 gives 0.9 and 70 gives 0.25.
    slider->setShowText(true);
    slider->setTaperedValue({ std::pow(0.2, 1.5), std::pow(0.8, 1.5) });
    struct Case {
        double x; // in the control
        RangeSlider::Side moved;
        double lower, upper;
    };
    // The cases run in order and each starts where the last left off, so which end is nearer
    // depends on the earlier presses. x = 20 and x = 190 lie beyond the bar and clamp to 0 and 1.
    const Case cases[] = {
        { 52, RangeSlider::Side::lower, 0.1, 0.8 },
        { 148, RangeSlider::Side::upper, 0.1, 0.9 },
        { 70, RangeSlider::Side::lower, 0.25, 0.9 },
        { 20, RangeSlider::Side::lower, 0, 0.9 },
        { 190, RangeSlider::Side::upper, 0, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        slider->mouseDown(*mouse(EventType::leftMouseDown, { c.x, 10 }));
        EXPECT_EQ(slider->adjust(), c.moved);
        EXPECT_NEAR(slider->value().lowerBound, c.lower, 1e-12);
        EXPECT_NEAR(slider->value().upperBound, c.upper, 1e-12);
    }
}

// The texts take the text colour of the colour set, at set-up and at every write of a set. The default
// set's is the palette's text colour, exactly, in the dark look; on a light window a dark text stands
// in for it, so that they read there as on a dark one.
TEST_F(RangeSliderTest, TheTextsTakeTheTextColourOfEachColourSetWritten)
{
    using Key = QRVKUI::ComponentColor::Key;
    // Both text layers are checked, and each must follow every write of a colour set.
    const auto texts = { slider->lowerTextLayer(), slider->upperTextLayer() };
    EXPECT_EQ(slider->colors()->get(Key::text).unselected, MUVColor::textColor());
    // The dark and light system looks are tried in turn, to check the text colour against each
    // background.
    for (const char* name : { Appearance::darkAquaName, Appearance::aquaName }) {
        SCOPED_TRACE(name);
        const auto look = Appearance::named(name);
        slider->setAppearance(look);
        // As drawn in that look.
        Appearance::Scope drawn(look);
        for (const auto& layer : texts) {
            const Color text = layer->foregroundColor().concrete();
            if (look->isDark()) {
                EXPECT_EQ(text, MUVColor::textColor()) << text;
            } else {
                // On a light look the text must be dark and close to opaque, rather than the
                // palette's light text colour.
                EXPECT_LT(text.whiteComponent(), 0.2) << text;
                EXPECT_GT(text.alphaComponent(), 0.8) << text;
            }
        }
    }
    // Clearing the appearance first makes the written colours below the only thing that can change
    // the texts.
    slider->setAppearance(nullptr);
    auto colors = std::make_shared<QRVKUI::ComponentColor>();
    for (const Color written : { Color::sRGB(1, 0, 0), Color::sRGB(0, 1, 0) }) {
        // The same set changed in place and written again recolours them too.
        colors->set(Key::text, { MUVColor::secondaryColor(), written });
        slider->setColors(colors);
        for (const auto& layer : texts)
            EXPECT_EQ(layer->foregroundColor(), written);
    }
}

// The ring round the keyed end keeps within the bar's span, so that at either end of the bar it stays
// off the text beside it; elsewhere it is centred on the end.
TEST_F(RangeSliderTest, TheRingRoundTheKeyedEndStaysOverTheBar)
{
    // Texts are shown so that the bar's ends sit next to text the ring must stay clear of.
    slider->setShowText(true);
    const Rect bar = slider->backgroundLayer()->frame();
    struct Case {
        double pressed; // the fraction of the bar pressed, which moves the nearer end there
        RangeSlider::Side keyed;
    };
    for (const Case c : { Case { 0, RangeSlider::Side::lower }, Case { 1, RangeSlider::Side::upper },
             Case { 0.5, RangeSlider::Side::upper }, Case { 0.01, RangeSlider::Side::lower } }) {
        SCOPED_TRACE(c.pressed);
        press(c.pressed);
        ASSERT_EQ(slider->adjust(), c.keyed);
        // The mask bounds are widened by the ring's outset to get the area the ring actually
        // draws.
        const Rect ring = slider->focusRingMaskBounds().insetBy(-focusRingOutset, -focusRingOutset);
        EXPECT_GE(ring.minX(), bar.minX());
        EXPECT_LE(ring.maxX(), bar.maxX());
        EXPECT_GT(ring.width(), 2 * focusRingOutset) << "something to go round";
        // Only the middle case is exactly centred; near the bar's ends the ring is shifted to stay
        // within the bar.
        if (c.pressed == 0.5)
            EXPECT_EQ(ring.midX(), bar.midX());
    }
}

TEST_F(RangeSliderTest, DragsNeverPassTheOtherEndAndAReleaseCollapsesCloseEnds)
{
    slider->setTaperedValue({ std::pow(0.2, 1.5), std::pow(0.8, 1.5) });
    // From 0.2 and 0.8, a press at 0.7 is nearer the upper end, which moves to 0.7.
    press(0.7);
    drag(0.5);
    // Dragging the upper end to 0.2 or below is refused, so it stays at the last allowed value,
    // 0.5.
    drag(0.2); // meets the lower end: refused
    drag(0.1);
    EXPECT_DOUBLE_EQ(slider->value().upperBound, 0.5);
    // 0.205 is allowed because it is still above the lower end. The release then snaps it down
    // onto the lower end at 0.2.
    drag(0.205);
    release();
    EXPECT_NEAR(slider->value().upperBound, slider->value().lowerBound, 1e-12) << "joined onto the lower end";
    EXPECT_NEAR(slider->value().lowerBound, 0.2, 1e-12);
    EXPECT_EQ(slider->activeLayer()->frame().width(), 3) << "a collapsed selection is a 3-point mark";
    // Only the release sent an action, because the slider is not continuous.
    EXPECT_EQ(receiver->senders.size(), 1u);

    // From the collapsed mark a press on its left side moves the lower end.
    press(0.1);
    EXPECT_EQ(slider->adjust(), RangeSlider::Side::lower);
    // In continuous mode every drag step sends, which raises the count from 1 to 2.
    slider->setContinuous(true);
    drag(0.15);
    EXPECT_EQ(receiver->senders.size(), 2u) << "continuous drags send as they go";
}

// The keyed end (the one last pressed) takes Home and End, as far as the track and the other end let
// it (meeting it joins them), and Page Up and Page Down, a tenth of the track; each key sends the action.
TEST_F(RangeSliderTest, TheKeyedEndTakesHomeEndAndThePageKeys)
{
    struct Case {
        const char* name;
        double pressed; // where the press that picks the end lands
        std::uint16_t key;
        double lower, upper;
    };
    // One Page key moves the end by 0.1 of the plain value. Home and End go to 0 and 1, except
    // that the upper end's Home stops at the lower end and the lower end's End stops at the upper
    // end.
    const Case cases[] = {
        { "lower Home", 0.2, keyCode::home, 0, 0.8 },
        { "lower Page Up", 0.2, keyCode::pageUp, 0.3, 0.8 },
        { "lower Page Down", 0.2, keyCode::pageDown, 0.1, 0.8 },
        { "lower End meets the upper end", 0.2, keyCode::end, 0.8, 0.8 },
        { "upper End", 0.8, keyCode::end, 0.2, 1 },
        { "upper Page Down", 0.8, keyCode::pageDown, 0.2, 0.7 },
        { "upper Home meets the lower end", 0.8, keyCode::home, 0.2, 0.2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The range is reset for each case, so the press picks the end from the same 0.2 and 0.8
        // every time.
        slider->setTaperedValue({ std::pow(0.2, 1.5), std::pow(0.8, 1.5) });
        press(c.pressed);
        // The release ends tracking before the key arrives, and the action it sends is counted in
        // the baseline taken next.
        release();
        const auto sent = receiver->senders.size();
        // The key goes through the window, so it reaches the slider only if the slider is handling
        // keys there.
        deliver({ Event::keyEvent(
            EventType::keyDown, {}, {}, Event::uptime(), window->windowNumber(), "", "", false, c.key) });
        EXPECT_NEAR(slider->value().lowerBound, c.lower, 1e-9);
        EXPECT_NEAR(slider->value().upperBound, c.upper, 1e-9);
        EXPECT_EQ(receiver->senders.size(), sent + 1);
    }
}

TEST_F(RangeSliderTest, DisabledShowsDashesAndIgnoresTheMouse)
{
    slider->setShowText(true);
    slider->setEnabled(false);
    // A disabled range slider is dimmed to 0.5, hides its active part and shows dashes instead of
    // numbers.
    EXPECT_EQ(slider->alphaValue(), 0.5);
    EXPECT_TRUE(slider->activeLayer()->isHidden());
    EXPECT_EQ(text(slider->lowerTextLayer()), "-");
    EXPECT_EQ(text(slider->upperTextLayer()), "-");
    press(0.5);
    release();
    // The press and release while disabled leave the upper end at 1 and send nothing.
    EXPECT_EQ(slider->value().upperBound, 1);
    EXPECT_TRUE(receiver->senders.empty());
    slider->setEnabled(true);
    // Re-enabling brings back the numeric texts, with the default one decimal place.
    EXPECT_EQ(text(slider->upperTextLayer()), "1.0");
}

TEST_F(RangeSliderTest, TaperedValuesAreClampedAndGuarded)
{
    // With an output range of 0 to 100, set works in output units and value() stays in the plain 0
    // to 1 range.
    slider->setOutputRange({ 0, 100 });
    // 500 lies beyond the output range and is clamped, leaving the plain upper end at 1.
    slider->set(RangeSlider::Side::upper, 500);
    EXPECT_EQ(slider->value().upperBound, 1);
    slider->set(RangeSlider::Side::lower, 25);
    EXPECT_NEAR(slider->taperedValue().lowerBound, 25, 1e-9);
    // Asking for 10 on the upper end would pass the lower end at 25, so the upper end stops at 25.
    // Calls to set send no action.
    slider->set(RangeSlider::Side::upper, 10);
    EXPECT_NEAR(slider->taperedValue().upperBound, 25, 1e-9) << "the upper end stops on the lower one";
    EXPECT_TRUE(receiver->senders.empty());

    slider->setTaperedValue({ -50, 150 });
    EXPECT_EQ(slider->value().lowerBound, 0) << "outside the output range is clamped";
    EXPECT_EQ(slider->value().upperBound, 1);
    // Zero and negative tapers are ignored, so the taper stays at its default of 1.5.
    slider->setTaper(0);
    slider->setTaper(-2);
    EXPECT_EQ(slider->taper(), 1.5);
    slider->setTaper(2);
    // The upper plain value is 1, and 1 to any power is 1, so the tapered upper end stays at the
    // top of the range, 100.
    EXPECT_NEAR(slider->taperedValue().upperBound, 100, 1e-9);

    EXPECT_EQ(RangeSlider::valueText(std::numeric_limits<double>::quiet_NaN(), 1), "–");
    EXPECT_EQ(RangeSlider::valueText(1e300, 0), "–");
    // RangeSlider::valueText truncates toward zero: 0.35355 gives 0.35 and -1.99 gives -1.
    // Non-finite and huge values give a dash.
    EXPECT_EQ(RangeSlider::valueText(0.35355, 2), "0.35");
    EXPECT_EQ(RangeSlider::valueText(-1.99, 0), "-1");

    test::LogCapture log;
    // A range whose lower end exceeds its upper end is collapsed to a single point, and a warning
    // is logged.
    slider->setTaperedValue({ 80, 20 });
    EXPECT_EQ(slider->taperedValue().upperBound, slider->taperedValue().lowerBound);
    EXPECT_TRUE(log.contains("🚩 "));
    EXPECT_TRUE(log.contains("invalid range 8"));
}

TEST_F(RangeSliderTest, EachEndKeepsItsValueForANaNAndClampsInfinities)
{
    // NaN is ignored per end, while infinities are clamped to the ends of the range.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    slider->setOutputRange({ 0, 100 });
    slider->setTaperedValue({ 20, 80 });
    const RangeSlider::Range before = slider->value();
    slider->set(RangeSlider::Side::lower, nan);
    slider->set(RangeSlider::Side::upper, nan);
    EXPECT_EQ(slider->value().lowerBound, before.lowerBound);
    EXPECT_EQ(slider->value().upperBound, before.upperBound);
    // Setting both tapered ends to NaN at once also leaves both plain ends as they were.
    slider->setTaperedValue({ nan, nan });
    EXPECT_EQ(slider->value().lowerBound, before.lowerBound);
    EXPECT_EQ(slider->value().upperBound, before.upperBound);

    // A positive infinity puts the upper end at 1, and a negative one puts the lower end at 0.
    slider->set(RangeSlider::Side::upper, inf);
    EXPECT_EQ(slider->value().upperBound, 1);
    slider->set(RangeSlider::Side::lower, -inf);
    EXPECT_EQ(slider->value().lowerBound, 0);
}
