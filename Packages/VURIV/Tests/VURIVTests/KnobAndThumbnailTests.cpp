/*
 * Tests the Knob control's value clamping, range bounds, keyboard steps, drawing geometry, redraw
 * bookkeeping, drag speed and value label, and the ThumbnailSelectorView's loading text, grid
 * layout, click reporting and hover outline. KnobFixture puts a 40 × 40 knob into an unflipped
 * host view with an ActionCounter as its target. It turns points given in the knob's flipped
 * coordinates into host locations for mouse events. The knob tests expect actions to arrive only
 * after the current event, so they spin the main loop before they check the counter.
 */
#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Controls/Knob/Knob.hpp"
#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorView.hpp"
#include "VURIV/InterfaceClasses.hpp"

#include "ActionCounter.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace platform;
using namespace VURIV;
using VURIVTests::ActionCounter;

namespace {

// The geometry test measures angles in radians with this constant.
constexpr double pi = std::numbers::pi;

// A 40 × 40 knob at the origin of a host view (the knob is flipped, the host is not).
struct KnobFixture {
    std::shared_ptr<View> host = std::make_shared<View>(Rect(0, 0, 100, 100));
    std::shared_ptr<Knob> knob = std::make_shared<Knob>(Rect(0, 0, 40, 40));
    // Counts the "changed:" actions the knob sends to its target.
    std::shared_ptr<ActionCounter> receiver = std::make_shared<ActionCounter>("changed:");

    KnobFixture()
    {
        host->addSubview(knob);
        knob->setTarget(receiver);
        knob->setAction("changed:");
    }
    // A point in the knob's own (flipped) coordinates as a location in the host.
    std::shared_ptr<platform::Event> mouse(EventType type, Point inKnob) const
    {
        // Flips y within the knob's height of 40: knob point (20, 30) becomes host location (20,
        // 10). This is valid only because the knob sits at the host's origin.
        return platform::Event::mouseEvent(type, { inKnob.x, 40 - inKnob.y }, {}, 0, 0);
    }
};

Point endPoint(const Path& path, std::size_t element)
{
    // Returns the first point of a path element; for the arcs and lines checked here, that point
    // is where the element ends.
    return path.elements().at(element).points[0];
}

} // namespace

// MARK: - Knob

TEST(Knob, ValueIsClampedAndRangeChangesKeepIt)
{
    KnobFixture f;
    auto& knob = *f.knob;
    // With the default range 0…1, values below clamp to 0, values above clamp to 1, and NaN
    // becomes the minimum, 0.
    knob.setValue(-1);
    EXPECT_EQ(knob.value(), 0);
    knob.setValue(7);
    EXPECT_EQ(knob.value(), 1);
    knob.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(knob.value(), 0);

    knob.setValue(0.5f);
    // Widening the range keeps the value at 0.5. A maximum of −3 below the minimum of 0 pushes the
    // minimum to max − 1 = −4 and clamps the value down to −3.
    knob.setMaximumValue(2);
    EXPECT_FLOAT_EQ(knob.value(), 0.5f);
    knob.setMaximumValue(-3);
    EXPECT_EQ(knob.minimumValue(), -4);
    EXPECT_FLOAT_EQ(knob.value(), -3);

    KnobFixture g;
    // Likewise, a minimum of 5 above the maximum of 1 pushes the maximum to 6 and lifts the value
    // from 0 to 5.
    g.knob->setMinimumValue(5);
    EXPECT_EQ(g.knob->maximumValue(), 6);
    EXPECT_FLOAT_EQ(g.knob->value(), 5);
    EXPECT_EQ(f.receiver->count, 0) << "code sends no action";
}

// Home and End turn a knob to its ends, Page Up and Page Down a tenth of its range (a tick where
// its ticks are further apart); the arrows still step it.
TEST(Knob, HomeEndAndThePageKeysTurnIt)
{
    // Each case sets the range, tick count and starting value, sends one key, and compares the
    // result within 1e-6.
    struct Case {
        const char* name;
        float minimum;
        int ticks;
        float from;
        std::uint16_t key;
        float to;
    };
    // On 0…1 the page step is 0.1 and the up arrow steps 0.05; 0.95 + 0.1 clamps to 1. For "pan
    // Home" on −1…1, eleven ticks are 0.2 apart, which equals a tenth of the span. Five ticks on
    // 0…1 are 0.25 apart, wider than 0.1, so Page Down moves one tick, from 0.5 to 0.25.
    const Case cases[] = {
        { "Home", 0, 0, 0.7f, keyCode::home, 0 },
        { "End", 0, 0, 0.7f, keyCode::end, 1 },
        { "Page Up", 0, 0, 0.5f, keyCode::pageUp, 0.6f },
        { "Page Down", 0, 0, 0.5f, keyCode::pageDown, 0.4f },
        { "Page Up near the end", 0, 0, 0.95f, keyCode::pageUp, 1 },
        { "Up: a twentieth", 0, 0, 0.5f, keyCode::upArrow, 0.55f },
        { "pan Home", -1, 11, 0.5f, keyCode::home, -1 },
        { "Page Down on five ticks: a tick", 0, 5, 0.5f, keyCode::pageDown, 0.25f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KnobFixture f;
        auto& knob = *f.knob;
        knob.setMinimumValue(c.minimum);
        knob.setTickCount(c.ticks);
        knob.setValue(c.from);
        // The event has empty characters; only the key code selects the step.
        knob.keyDown(*Event::keyEvent(EventType::keyDown, {}, {}, Event::uptime(), 0, "", "", false, c.key));
        EXPECT_NEAR(knob.value(), c.to, 1e-6);
    }
}

// Beyond 2^24 one unit is lost to rounding in single precision: the push takes the next number, and
// bounds that are not finite (or a range too wide to measure) are refused, the knob unchanged.
TEST(Knob, RangeBoundsAtHugeMagnitudesAndNonFiniteOnes)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float top = std::numeric_limits<float>::max();
    const struct Case {
        const char* name;
        bool minimum; // which setter
        float bound;
        float expectedMinimum, expectedMaximum, expectedValue;
        bool refused;
    } cases[] = {
        { "minimum 1e8", true, 1e8f, 1e8f, std::nextafter(1e8f, inf), 1e8f, false },
        { "maximum -1e8", false, -1e8f, std::nextafter(-1e8f, -inf), -1e8f, -1e8f, false },
        { "minimum 2^24 still one unit", true, 16777215.0f, 16777215.0f, 16777216.0f, 16777215.0f, false },
        { "minimum +inf", true, inf, 0, 1, 0.5f, true },
        { "minimum -inf", true, -inf, 0, 1, 0.5f, true },
        { "maximum +inf", false, inf, 0, 1, 0.5f, true },
        { "maximum -inf", false, -inf, 0, 1, 0.5f, true },
        { "minimum NaN", true, nan, 0, 1, 0.5f, true },
        { "maximum NaN", false, nan, 0, 1, 0.5f, true },
        { "minimum at the top of the floats", true, top, 0, 1, 0.5f, true },
        { "maximum at the bottom of the floats", false, -top, 0, 1, 0.5f, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KnobFixture f;
        f.knob->setValue(0.5f);
        test::LogCapture log;
        // Only one setter runs per case; the `minimum` flag chooses which one.
        c.minimum ? f.knob->setMinimumValue(c.bound) : f.knob->setMaximumValue(c.bound);
        EXPECT_EQ(f.knob->minimumValue(), c.expectedMinimum);
        EXPECT_EQ(f.knob->maximumValue(), c.expectedMaximum);
        EXPECT_EQ(f.knob->value(), c.expectedValue);
        // Every row, refused or not, must leave the minimum strictly below the maximum.
        EXPECT_LT(f.knob->minimumValue(), f.knob->maximumValue());
        EXPECT_EQ(log.contains(c.minimum ? "minimumValue" : "maximumValue"), c.refused);
    }

    // A range wider than the largest float cannot be measured.
    KnobFixture wide;
    // The maximum at the largest float is accepted, but then a minimum of −top would make the span
    // 2 × top, which overflows. So the minimum stays 0 and the value stays finite.
    wide.knob->setMaximumValue(top);
    wide.knob->setMinimumValue(-top);
    EXPECT_EQ(wide.knob->minimumValue(), 0);
    EXPECT_TRUE(std::isfinite(wide.knob->value()));
}

TEST(Knob, RangeBoundsFromAnInterfaceFile)
{
    const struct Case {
        const char* name;
        const char* properties;
        // An empty error string means the file must load; otherwise the error message must contain
        // this text.
        const char* error; // empty: loads
        float minimum, maximum;
    } cases[] = {
        { "huge minimum", R"(<double key="minimumValue">1e8</double>)", "", 1e8f, std::nextafter(1e8f, 2e8f) },
        { "huge negative maximum", R"(<double key="maximumValue">-1e8</double>)", "", std::nextafter(-1e8f, -2e8f),
            -1e8f },
        { "minimum inf", R"(<double key="minimumValue">inf</double>)", "property 'minimumValue'", 0, 0 },
        { "maximum -inf", R"(<double key="maximumValue">-inf</double>)", "property 'maximumValue'", 0, 0 },
        { "minimum nan", R"(<double key="minimumValue">nan</double>)", "property 'minimumValue'", 0, 0 },
        { "maximum beyond single precision", R"(<double key="maximumValue">1e39</double>)",
            "property 'maximumValue': 1e+39 is out of range", 0, 0 },
    };
    registerClasses();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case wraps its property element in a one-knob interface whose knob is the top-level
        // object.
        const std::string text = R"(<interface><objects><object id="knob" class="VURIV.Knob" frame="0 0 40 40">)"
            + std::string(c.properties) + "</object></objects></interface>";
        try {
            auto top = InterfaceFile::parse(text, "Knob.nib.xml", std::filesystem::temp_directory_path())
                           .instantiate(nullptr);
            // Reaching this line means loading succeeded, which is only correct for rows that
            // expect no error.
            ASSERT_EQ(std::string(c.error), "") << "loaded";
            auto knob = top.empty() ? nullptr : std::dynamic_pointer_cast<Knob>(top.front());
            ASSERT_TRUE(knob);
            EXPECT_EQ(knob->minimumValue(), c.minimum);
            EXPECT_EQ(knob->maximumValue(), c.maximum);
        } catch (const Error& error) {
            // Reaching the catch means loading failed, which is correct only for rows that name an
            // error, and the description must contain that text.
            EXPECT_NE(std::string(c.error), "") << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(c.error), std::string::npos) << error.localizedDescription();
        }
    }
}

TEST(Knob, ProgressArcInNormalAndPanDisplay)
{
    KnobFixture f;
    auto& knob = *f.knob;
    // The reference stays valid across value changes, so the later reads see the same progress
    // layer updated.
    const auto& progress = *knob.layer(Knob::LayerKind::progress);
    knob.setValue(0.25f);
    EXPECT_EQ(progress.strokeStart(), 0);
    EXPECT_FLOAT_EQ(float(progress.strokeEnd()), 0.25f);
    knob.setProgressDisplay(Knob::ProgressDisplay::pan);
    // On a range starting at 0, pan display still fills from the start: 0…0.25.
    knob.setValue(0.25f);
    EXPECT_EQ(progress.strokeStart(), 0) << "a range from 0 draws pan like normal";

    knob.setMinimumValue(-1);
    struct Case {
        float value;
        double start;
        double end;
    };
    // On −1…1 the pan arc grows from the centre 0.5 toward the value's fraction. 0.5 maps to (0.5
    // + 1) / 2 = 0.75, so the arc spans 0.5…0.75; −0.5 maps to 0.25, so it spans 0.25…0.5.
    for (const Case& c : { Case { 0, 0.5, 0.5 }, Case { 0.5f, 0.5, 0.75 }, Case { -0.5f, 0.25, 0.5 } }) {
        knob.setValue(c.value);
        EXPECT_DOUBLE_EQ(progress.strokeStart(), c.start) << c.value;
        EXPECT_DOUBLE_EQ(progress.strokeEnd(), c.end) << c.value;
    }
}

TEST(Knob, GeometryOfArcIndicatorAndTicks)
{
    KnobFixture f;
    auto& knob = *f.knob;
    // m = 40, track radius 20 − 3.2 = 16.8 about (20, 20).
    const Path& arc = knob.layer(Knob::LayerKind::track)->path();
    // 271 elements, one point per degree over a 270° sweep including both ends. Element 0 sits at
    // 3π/4 (lower left with y growing downwards), and element 135 sits 135° later, at the top.
    ASSERT_EQ(arc.elements().size(), 271u);
    const Point first = endPoint(arc, 0);
    EXPECT_NEAR(first.x, 20 + 16.8 * std::cos(3 * pi / 4), 1e-9) << "the arc starts at the lower left";
    EXPECT_NEAR(first.y, 20 + 16.8 * std::sin(3 * pi / 4), 1e-9);
    EXPECT_NEAR(endPoint(arc, 135).y, 20 - 16.8, 1e-9) << "its middle is at the top (y grows downwards)";
    EXPECT_DOUBLE_EQ(knob.layer(Knob::LayerKind::track)->lineWidth(), 3.2);

    knob.setValue(0.5f);
    const Path& indicator = knob.layer(Knob::LayerKind::indicator)->path();
    // Halfway, the indicator runs from the track radius 16.8 inward to half of it, 8.4, straight
    // above the centre.
    EXPECT_NEAR(endPoint(indicator, 0).x, 20, 1e-9) << "halfway points straight up";
    EXPECT_NEAR(endPoint(indicator, 0).y, 20 - 16.8, 1e-9);
    EXPECT_NEAR(endPoint(indicator, 1).y, 20 - 8.4, 1e-9);

    knob.setTickCount(2);
    const Path& ticks = knob.layer(Knob::LayerKind::ticks)->path();
    ASSERT_EQ(ticks.elements().size(), 4u);
    // The tick radius is 20 − 1.5 × 0.08 × 40 = 15.2. Each tick runs from 0.9 to 0.8 of it, at the
    // sweep's two ends: −5π/4, which is the same direction as 3π/4, and π/4.
    const double inner = 20 - 1.5 * 0.08 * 40;
    for (auto [element, angle, fraction] : { std::tuple { 0, -5 * pi / 4, 0.9 }, std::tuple { 1, -5 * pi / 4, 0.8 },
             std::tuple { 2, pi / 4, 0.9 }, std::tuple { 3, pi / 4, 0.8 } }) {
        EXPECT_NEAR(endPoint(ticks, std::size_t(element)).x, 20 + inner * fraction * std::cos(angle), 1e-9);
        EXPECT_NEAR(endPoint(ticks, std::size_t(element)).y, 20 + inner * fraction * std::sin(angle), 1e-9);
    }
    // A negative tick count is stored as 0 and draws an empty tick path.
    knob.setTickCount(-3);
    EXPECT_EQ(knob.tickCount(), 0);
    EXPECT_TRUE(knob.layer(Knob::LayerKind::ticks)->path().isEmpty()) << "a negative count draws no ticks";
}

TEST(Knob, RedrawsOnlyTheLayersAChangeConcerns)
{
    KnobFixture f;
    auto& knob = *f.knob;
    // Reads the per-layer redraw counters in a fixed order: track, ticks, progress, indicator.
    auto counts = [&] {
        std::vector<int> list;
        for (auto kind :
            { Knob::LayerKind::track, Knob::LayerKind::ticks, Knob::LayerKind::progress, Knob::LayerKind::indicator })
            list.push_back(knob.redrawCount(kind));
        return list;
    };
    auto before = counts();
    // Switching the progress display alone triggers no redraw in this state.
    knob.setProgressDisplay(Knob::ProgressDisplay::pan);
    EXPECT_EQ(counts(), before);
    knob.setValue(0.3f);
    // A value change redraws only progress and indicator; a start-angle change redraws all four
    // layers.
    EXPECT_EQ(counts(), (std::vector<int> { before[0], before[1], before[2] + 1, before[3] + 1 }));
    before = counts();
    knob.setStartAngle(-pi);
    EXPECT_EQ(counts(), (std::vector<int> { before[0] + 1, before[1] + 1, before[2] + 1, before[3] + 1 }));
}

TEST(Knob, DragFactorTable)
{
    struct Case {
        double travel;
        double distance;
        double factor;
    };
    // With sensitivity 0.1, W = 0.1 × travel and the full-speed band is min(W / 2, 2) points from
    // the centre. Outside the band the factor is 1 − d / (travel / 2), with d capped at one point
    // inside the half-width. For travel 40: d = 10 gives 1 − 10/20 = 0.5, and d = 30 is capped at
    // 19, giving 0.05.
    const Case cases[] = {
        { 40, 0, 1 }, { 40, 2, 1 }, // the full-speed band is 2 points to each side (W = 4)
        { 40, 10, 0.5 }, { 40, 30, 0.05 }, // capped one point inside the half-width: 1 − 19 / 20
        { 20, 1, 1 }, // W = 2: the band is W / 2 = 1
        { 20, 1.5, 1 - 1.5 / 10 }, { 100, 3, 1 - 3.0 / 50 }, // W = 10: the band stays 2
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Knob::dragFactor(c.travel, c.distance, 0.1), c.factor, 1e-12) << c.travel << " " << c.distance;
}

TEST(Knob, DraggingUpRaisesTheValueFinerAwayFromTheCentre)
{
    KnobFixture f;
    auto& knob = *f.knob;
    // Press at knob (20, 30) on the centre line; the pressed state is reported as manipulating.
    knob.mouseDown(*f.mouse(EventType::leftMouseDown, { 20, 30 }));
    EXPECT_TRUE(knob.manipulating());
    // Moving 10 points up out of 40 at full speed adds 10 / 40 = 0.25.
    knob.mouseDragged(*f.mouse(EventType::leftMouseDragged, { 20, 20 }));
    EXPECT_FLOAT_EQ(knob.value(), 0.25f) << "10 of 40 points on the centre line";
    // Moving 8 points up while 10 points to the side gives factor 0.5, so the value rises by 8 /
    // 40 × 0.5 = 0.1 to 0.35.
    knob.mouseDragged(*f.mouse(EventType::leftMouseDragged, { 30, 12 }));
    EXPECT_FLOAT_EQ(knob.value(), 0.35f) << "8 points at half speed, 10 points aside";
    knob.mouseUp(*f.mouse(EventType::leftMouseUp, { 30, 12 }));
    EXPECT_FALSE(knob.manipulating());
    knob.mouseDragged(*f.mouse(EventType::leftMouseDragged, { 20, 0 }));
    EXPECT_FLOAT_EQ(knob.value(), 0.35f) << "no drag after the release";

    EXPECT_EQ(f.receiver->count, 0) << "actions go out after the current event";
    // Four actions are awaited: the press, the two drags and the release.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return f.receiver->count == 4; }));

    // Without sensitivity the drag step has nothing to scale by and leaves the value.
    knob.setTouchSensitivity(0);
    knob.mouseDown(*f.mouse(EventType::leftMouseDown, { 20, 30 }));
    // With sensitivity 0, a 20-point drag leaves the value unchanged.
    knob.mouseDragged(*f.mouse(EventType::leftMouseDragged, { 20, 10 }));
    EXPECT_FLOAT_EQ(knob.value(), 0.35f);
    knob.mouseUp(*f.mouse(EventType::leftMouseUp, { 20, 10 }));

    knob.setEnabled(false);
    // A disabled knob is drawn at half alpha and ignores presses.
    EXPECT_EQ(knob.alphaValue(), 0.5);
    knob.mouseDown(*f.mouse(EventType::leftMouseDown, { 20, 30 }));
    EXPECT_FALSE(knob.manipulating());
}

TEST(Knob, LabelShowsTheValueThenTheNameAgain)
{
    KnobFixture f;
    auto& knob = *f.knob;
    auto label = std::make_shared<TextField>(Rect(0, 0, 60, 20));
    knob.setValueLabel(label);
    knob.setValueName("Gain");
    // How long the value stays on the label before the name returns.
    knob.setValuePersistence(0.05);
    knob.setValue(1);
    // Whole values keep one decimal ("1.0"), while 0.25 is shown as is.
    EXPECT_EQ(label->stringValue(), "1.0");
    knob.setValue(0.25f);
    EXPECT_EQ(label->stringValue(), "0.25");
    EXPECT_EQ(knob.formattedValue(), "0.25");

    // A click without a drag: one action on press, one on release, then the name returns.
    knob.mouseDown(*f.mouse(EventType::leftMouseDown, { 20, 20 }));
    knob.mouseUp(*f.mouse(EventType::leftMouseUp, { 20, 20 }));
    // The label returns to the value name once the persistence time has passed in the main loop.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return label->stringValue() == "Gain"; }));
    EXPECT_EQ(f.receiver->count, 2);

    // A value set before the timer fires cancels the restore.
    knob.restoreLabelWithName();
    knob.setValue(0.5f);
    test::spinMainLoop(0.15);
    EXPECT_EQ(label->stringValue(), "0.5");

    class Percent : public Formatter {
    public:
        std::optional<std::string> stringForObjectValue(const Value& value) const override
        {
            auto number = value.numberAsDouble();
            // A value without a number formats to nothing; 0.5 gives int(50) and "50 %".
            return number ? std::optional(std::to_string(int(*number * 100)) + " %") : std::nullopt;
        }
        std::optional<Value> objectValueForString(const std::string&) const override { return std::nullopt; }
    };
    knob.setValueFormatter(std::make_shared<Percent>());
    EXPECT_EQ(knob.formattedValue(), "50 %");
}

// MARK: - Thumbnail selector

namespace {

// Builds `count` buttons with identifiers "t0", "t1", … and a 48 × 48 image in one colour.
std::vector<std::shared_ptr<ThumbnailSelectorButton>> thumbnails(int count)
{
    std::vector<std::shared_ptr<ThumbnailSelectorButton>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_shared<ThumbnailSelectorButton>(
            "t" + std::to_string(i), QRVKUtils::imageWithColor(Color::sRGB(0.2, 0.4, 0.8), { 48, 48 })));
    return list;
}

} // namespace

TEST(ThumbnailSelector, EmptyViewShowsLoading)
{
    auto view = ThumbnailSelectorView::make({ 0, 0, 300, 72 });
    // With no thumbnails the text layer shows the loading text, centred in a 300 × 72 view: x
    // inset 10, width 280, y (72 − 20) / 2 = 26.
    view->reset();
    EXPECT_FALSE(view->textLayer()->isHidden());
    EXPECT_EQ(std::get<std::string>(view->textLayer()->string()), "Loading...");
    EXPECT_EQ(view->textLayer()->frame(), Rect(10, 26, 280, 20));
    // The empty document view is 64 wide, which is the base of the width rule below.
    EXPECT_EQ(view->documentView()->frame().size, Size(64, 72));
    EXPECT_EQ(view->scrollView()->documentView(), view->documentView());
    EXPECT_TRUE(view->scrollView()->hasHorizontalScroller());
    EXPECT_FALSE(view->scrollView()->hasVerticalScroller());
    EXPECT_FALSE(view->scrollView()->drawsBackground());
    EXPECT_EQ(view->cornerRadius(), 8);
}

TEST(ThumbnailSelector, LaysThumbnailsOutInColumns)
{
    auto strip = ThumbnailSelectorView::make({ 0, 0, 300, 72 });
    strip->load(thumbnails(10));
    EXPECT_TRUE(strip->textLayer()->isHidden());
    for (int i = 0; i < 10; ++i) {
        const auto& button = strip->thumbnails()[std::size_t(i)];
        // One row of 48-point buttons on a 56-point pitch starting at 8, with y = (72 − 48) / 2 =
        // 12. Each image is 46 points.
        EXPECT_EQ(button->frame(), Rect(8 + 56 * i, 12, 48, 48)) << i;
        EXPECT_EQ(button->imageSize(), Size(46, 46));
    }
    // The document width follows 64 + 56 per column: 0 columns give 64, ten give 624, and the
    // grid's two columns give 120.
    EXPECT_EQ(strip->documentView()->frame().size, Size(624, 72));

    auto grid = ThumbnailSelectorView::make({ 0, 0, 300, 200 });
    grid->setNumberOfRows(3);
    grid->load(thumbnails(4));
    // Three rows fill column by column: the fourth thumbnail goes to the top of the second column,
    // at x 64. Three rows of 56 give the height of 168.
    const double ys[] = { 8, 64, 120, 8 };
    const double xs[] = { 8, 8, 8, 64 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->thumbnails()[std::size_t(i)]->frame().origin, Point(xs[i], ys[i])) << i;
    EXPECT_EQ(grid->documentView()->frame().size, Size(64 + 48 + 8, 168));

    // Loading an empty list shows the loading text again.
    strip->load({});
    EXPECT_FALSE(strip->textLayer()->isHidden());
}

TEST(ThumbnailSelector, AClickReportsTheThumbnailsIdentifier)
{
    auto view = ThumbnailSelectorView::make({ 0, 0, 300, 72 });
    auto loaded = thumbnails(2);
    // A thumbnail without an identifier reports nothing when clicked.
    loaded[1]->setId(std::nullopt);
    view->load(loaded);
    std::vector<std::string> selected;
    view->setEventHandler([&](const ThumbnailSelectorView::Event& event) { selected.push_back(event.selected); });
    auto press = [](ThumbnailSelectorButton& button) {
        button.mouseDown(*platform::Event::mouseEvent(EventType::leftMouseDown, { 1, 1 }, {}, 0, 0));
        button.mouseUp(*platform::Event::mouseEvent(EventType::leftMouseUp, { 1, 1 }, {}, 0, 0));
    };
    press(*loaded[0]);
    press(*loaded[1]);
    EXPECT_EQ(selected, (std::vector<std::string> { "t0" }));
    // The buttons are momentary, so the state is back to off after release.
    EXPECT_EQ(loaded[0]->state(), ControlStateValue::off) << "momentary";

    // Reloading detaches the old buttons from the view and clears their target, so pressing an old
    // one adds nothing.
    view->load(thumbnails(1));
    EXPECT_FALSE(loaded[0]->superview());
    EXPECT_FALSE(loaded[0]->target());
    press(*loaded[0]);
    EXPECT_EQ(selected.size(), 1u);
}

TEST(ThumbnailSelector, HoverLightsTheOutline)
{
    // A button can be built without a selector; hover is driven here by calling the handlers
    // directly.
    ThumbnailSelectorButton button("a1", QRVKUtils::imageWithColor(Color::sRGB(1, 0, 0), { 48, 48 }));
    const auto& background = *button.backgroundLayer();
    EXPECT_EQ(button.buttonType(), ButtonType::momentaryChange);
    EXPECT_EQ(background.borderWidth(), 1);
    EXPECT_EQ(background.cornerRadius(), 12);
    auto event = platform::Event::mouseEvent(EventType::mouseMoved, { 1, 1 }, {}, 0, 0);
    button.mouseEntered(*event);
    // Entering gives the outline the secondary colour at alpha 0.75, and exiting clears it.
    EXPECT_EQ(background.borderColor(), MUVUtils::MUVColor::secondaryColor().withAlphaComponent(0.75));
    button.mouseExited(*event);
    EXPECT_EQ(background.borderColor(), Color::clearColor());
}
