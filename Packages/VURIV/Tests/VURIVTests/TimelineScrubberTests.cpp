/*
 * Exercises the timeline scrubber: the layout of its layer tree, the mapping between time and x,
 * how the playhead, progress bar, loop band and event markers are drawn, and how the duration,
 * loop and time setters handle bad values. It also covers mouse scrubbing, keyboard stepping,
 * passing unused keys along the responder chain, and snapping the playhead to whole pixels.
 * Helpers build a 20-point-high view of a given width with an optional duration, along with
 * window-less mouse and key events. Results are read from the view's time, from the
 * started/updated/completed events its handler receives, from layer frames, and from rendered
 * snapshots. Tests that render spin the main loop until queued work has run before taking a
 * snapshot.
 */
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Snapshot.hpp"

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Testing/DifferingPixels.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;

namespace {

using Kind = TimelineScrubberView::Event::Kind;
// Non-finite values drive the setters' refusal paths.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Places the click at x and y 10, the vertical middle of a 20-point strip, with timestamp and
// window number 0.
std::shared_ptr<platform::Event> mouse(EventType type, double x)
{
    return platform::Event::mouseEvent(type, { x, 10 }, {}, 0, 0);
}

// With nullopt the duration is never written, so the view's default scale is tested.
std::shared_ptr<TimelineScrubberView> scrubber(double width, std::optional<double> duration)
{
    auto view = std::make_shared<TimelineScrubberView>(Rect(0, 0, width, 20));
    if (duration)
        view->setDuration(*duration);
    return view;
}

using QRVKKeyboard::Keyboard::Key;

// Builds a keyDown whose keyCode is the Key's raw value, with empty characters; repeat marks an
// auto-repeated press.
std::shared_ptr<platform::Event> key(Key code, ModifierFlags flags = {}, bool repeat = false)
{
    return platform::Event::keyEvent(
        EventType::keyDown, {}, flags, 0, 0, "", "", repeat, std::uint16_t(QRVKKeyboard::Keyboard::rawValue(code)));
}

// Where the keys go that the strip passes on.
class KeysPassedOn : public Responder {
public:
    // Key codes passed on to this responder, in arrival order.
    std::vector<std::uint16_t> codes;
    void keyDown(const platform::Event& event) override { codes.push_back(event.keyCode()); }
};

// Reads the playhead layer's left edge rather than the view's time, so it reflects what will be
// drawn.
double playheadX(const TimelineScrubberView& view)
{
    return view.scrubberLayer()->playheadLayer()->frame().origin.x;
}

// At 300x20, the background fills the frame with radius 4, the playhead is 4 wide at x 0, and the
// events layer is full size at 0.6 opacity. The strip itself and its playhead, selection and
// events layers each draw asynchronously and clip to bounds.
TEST(TimelineScrubberLayer, ResizingLaysOutStripPlayheadAndEvents)
{
    TimelineScrubberLayer layer;
    layer.setFrameSize({ 300, 20 });
    EXPECT_EQ(layer.backgroundLayer()->frame(), Rect(0, 0, 300, 20));
    EXPECT_EQ(layer.backgroundLayer()->cornerRadius(), 4);
    EXPECT_EQ(layer.playheadLayer()->frame(), Rect(0, 0, 4, 20));
    EXPECT_EQ(layer.eventsLayer()->frame().size, Size(300, 20));
    EXPECT_EQ(layer.positionLayer()->frame().height(), 20);
    EXPECT_FLOAT_EQ(layer.eventsLayer()->opacity(), 0.6f);
    for (const auto* part : { static_cast<const Layer*>(&layer), static_cast<const Layer*>(layer.playheadLayer().get()),
             static_cast<const Layer*>(layer.selectionLayer().get()),
             static_cast<const Layer*>(layer.eventsLayer().get()) }) {
        EXPECT_TRUE(part->drawsAsynchronously());
        EXPECT_TRUE(part->masksToBounds());
    }

    // The colours are applied once; a later write is only stored.
    layer.setBgColor(Color::sRGB(1, 0, 0));
    // The background keeps sRGB(0, 0, 0) after the later write.
    EXPECT_EQ(layer.backgroundLayer()->backgroundColor(), Color::sRGB(0, 0, 0));
}

TEST(TimelineScrubberView, MapsTimeToXAndClicksBackToTime)
{
    struct Case {
        double width;
        std::optional<double> duration;
        double clickX;
        double reportedTime;
        double playheadX;
        double barWidth;
    };
    // With width 600 and duration 120 the scale is 5 points per second, so a click at 300 gives 60
    // s. A click at 900 clamps to 120 s, and the playhead sits at 596 (600 - 4) so the line stays
    // inside. With no duration, a click at 300 maps to 30 s over the 60 s default, but 30 s at 30
    // points per second would be x 900, so the playhead clamps to 596.
    const Case cases[] = {
        { 600, 120, 300, 60, 300, 300 }, // 5 points per second
        { 600, 120, 150, 30, 150, 150 },
        // Beyond the right edge: the duration, the 4-point line whole at the strip's end.
        { 600, 120, 900, 120, 596, 600 }, { 600, 120, -40, 0, 0, 0 }, // beyond the left edge: 0
        // Before a duration is written: 30 points per second, clicks mapped over 60 s.
        { 600, std::nullopt, 300, 30, 596, 600 }, { 0, 120, 50, 0, 0, 0 }, // no width: always 0
        { 600, 120, nan, 0, 0, 0 }, // a click time that is not a number: 0, not the duration
    };
    // Each case uses a fresh view, and a single mouseDown must produce exactly one started event.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " click " << c.clickX);
        auto view = scrubber(c.width, c.duration);
        std::vector<TimelineScrubberView::Event> events;
        view->setEventHandler([&](const auto& event) { events.push_back(event); });
        view->mouseDown(*mouse(EventType::leftMouseDown, c.clickX));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], (TimelineScrubberView::Event { Kind::started, c.reportedTime }));
        EXPECT_DOUBLE_EQ(view->time(), c.reportedTime);
        EXPECT_DOUBLE_EQ(playheadX(*view), c.playheadX);
        EXPECT_DOUBLE_EQ(view->scrubberLayer()->positionLayer()->frame().width(), c.barWidth);
    }
}

// The drawn strip, pixel by pixel along its middle row: the bar up to the line, the 4-point white line
// whole inside the strip (at the timeline's end too, and past it), bare strip after it.
TEST(TimelineScrubberView, ThePlayheadIsDrawnWholeInsideTheStripAtBothEnds)
{
    // At 5 points per second, 119.9 s (599.5) clamps the line to 596; 150 s and -3 s clamp to 596
    // and 0.
    struct Case {
        double time;
        double lineX; // in points
    };
    // At scale 2 every expected column, given in points, is doubled into pixels.
    for (double scale : { 1.0, 2.0 }) {
        for (const auto& c : { Case { 0, 0 }, Case { 60, 300 }, Case { 119.9, 596 }, Case { 120, 596 },
                 Case { 150, 596 }, Case { -3, 0 } }) {
            SCOPED_TRACE(testing::Message() << "time " << c.time << " at scale " << scale);
            auto view = scrubber(600, 120);
            view->update(c.time);
            // Lets queued drawing land before the snapshot is taken.
            ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
            const auto image = snapshot(*view, scale);
            ASSERT_EQ(image.width(), int(600 * scale));
            // The line covers [lineX, lineX + 4) points.
            const int line = int(c.lineX * scale), lineEnd = int((c.lineX + 4) * scale);
            // The bar ends at time*5 clamped to 0 to 600, so it is full at 150 s and empty at -3
            // s.
            const int barEnd = int(std::clamp(c.time * 5, 0.0, 600.0) * scale);
            const int row = int(10 * scale);
            int wrong = 0;
            for (int x = 0; x < image.width(); ++x) {
                // The line is tested first, so it wins over the bar. At 60 s, columns 300 to 303
                // are expected white even though the bar ends at 300.
                const unsigned expected = x >= line && x < lineEnd ? 0xffffff : x < barEnd ? 0x323232 : 0x000000;
                // Only the first three wrong columns are reported; the total count is checked
                // after the loop.
                if (rgbAt(image, x, row) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "column " << x << ": " << std::hex << rgbAt(image, x, row) << " for " << expected;
            }
            EXPECT_EQ(wrong, 0);
            // The line runs the strip's height but for its rounded corners.
            for (int y = int(4 * scale); y < int(16 * scale); ++y)
                EXPECT_EQ(rgbAt(image, line + int(scale), y), 0xffffffu) << "row " << y;
        }
    }

    // Disabled (nothing to follow), the strip is bare: no line, no bar; enabled again, both are back.
    auto view = scrubber(600, 120);
    // Once disabled, every column of the middle row must match column 300, so no line or bar
    // shows.
    view->update(60);
    ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
    view->setEnabled(false);
    auto image = snapshot(*view, 1);
    for (int x = 0; x < image.width(); ++x)
        ASSERT_EQ(rgbAt(image, x, 10), rgbAt(image, 300, 10)) << "column " << x;
    // Re-enabled at 60 s, column 301 falls inside the line (300 to 304) and column 100 falls
    // inside the bar.
    view->setEnabled(true);
    image = snapshot(*view, 1);
    EXPECT_EQ(rgbAt(image, 301, 10), 0xffffffu);
    EXPECT_EQ(rgbAt(image, 100, 10), 0x323232u);
}

TEST(TimelineScrubberView, DurationWritesKeepTheScaleSaneAndRefuseNonFiniteValues)
{
    struct Case {
        double written;
        double stored;
        double pixelsPerSecond;
        bool logged;
    };
    // 120 gives 600/120 = 5 points per second. Negative and NaN writes store 0, and a duration of
    // 0 falls back to 30 points per second. Infinities are refused with a log entry, and the
    // unwritten 60 is kept.
    const Case cases[] = {
        { 120, 120, 5, false },
        { -5, 0, 30, false },
        { 0, 0, 30, false },
        { nan, 0, 30, false },
        { inf, 60, 30, true },
        { -inf, 60, 30, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // A capture per case means the logged flag reflects only this write.
        test::LogCapture log;
        auto view = scrubber(600, std::nullopt);
        view->setDuration(c.written);
        EXPECT_DOUBLE_EQ(view->duration(), c.stored);
        EXPECT_DOUBLE_EQ(view->pixelsPerSecond(), c.pixelsPerSecond);
        EXPECT_EQ(log.contains("Refused duration"), c.logged);
    }
}

TEST(TimelineScrubberView, LoopBandFollowsLoopPoints)
{
    struct Case {
        std::optional<double> start;
        std::optional<double> end;
        bool hidden;
        double minX;
        double maxX;
    };
    // 10 points per second.
    const Case cases[] = {
        { 10, std::nullopt, false, 100, 105 }, // no end: half a second
        { 10, 20, false, 100, 200 },
        { std::nullopt, 20, true, 0, 0 },
    };
    for (const auto& c : cases) {
        auto view = scrubber(600, 60);
        view->setLoopStart(c.start);
        view->setLoopEnd(c.end);
        auto& band = *view->scrubberLayer()->selectionLayer();
        EXPECT_EQ(band.isHidden(), c.hidden);
        // A hidden band's frame is not checked.
        if (c.hidden)
            continue;
        EXPECT_DOUBLE_EQ(band.frame().minX(), c.minX);
        EXPECT_DOUBLE_EQ(band.frame().maxX(), c.maxX);
        EXPECT_DOUBLE_EQ(band.frame().height(), 20);
    }

    auto view = scrubber(600, 60);
    view->setLoopStart(10);
    view->setLoopEnd(20);
    // The log is captured after valid points are set, so only the two refusals below are counted.
    // NaN and infinity leave 10 and 20 and the band at x 100, 100 wide.
    test::LogCapture log;
    view->setLoopStart(nan);
    view->setLoopEnd(inf);
    EXPECT_EQ(view->loopStart(), 10);
    EXPECT_EQ(view->loopEnd(), 20);
    EXPECT_EQ(view->scrubberLayer()->selectionLayer()->frame(), Rect(100, 0, 100, 20));
    EXPECT_TRUE(log.contains("Refused loop start"));
    EXPECT_TRUE(log.contains("Refused loop end"));

    // Clearing empties both points and hides the band.
    view->clearSelection();
    EXPECT_FALSE(view->loopStart());
    EXPECT_FALSE(view->loopEnd());
    EXPECT_TRUE(view->scrubberLayer()->selectionLayer()->isHidden());
}

TEST(TimelineScrubberView, EventsBecomeColouredMarkersReplacingEarlierOnes)
{
    auto view = scrubber(600, 120);
    // The second call replaces "Old", leaving three markers; an event with no title still gets
    // one.
    view->setEvents({ { "Old", 1, 1, Color::whiteColor() } });
    view->setEvents({
        { "Intro", 12, 4, Color::sRGB(1, 0, 0) },
        { std::nullopt, 60, 10, Color::sRGB(0, 1, 0) },
        { "Outro", 90, 30, Color::sRGB(0, 0, 1) },
    });
    const auto& markers = view->scrubberLayer()->eventsLayer()->sublayers();
    ASSERT_EQ(markers.size(), 3u);
    // At 5 points per second, 12, 60 and 90 s give x 60, 300 and 450. Each marker is 2 wide and 12
    // high at y 4, whatever the event's length.
    const double expectedX[] = { 60, 300, 450 };
    const Color expectedColor[] = { Color::sRGB(1, 0, 0), Color::sRGB(0, 1, 0), Color::sRGB(0, 0, 1) };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(markers[i]->frame(), Rect(expectedX[i], 4, 2, 12));
        EXPECT_EQ(markers[i]->backgroundColor(), expectedColor[i]);
    }

    // A new duration moves the markers with the scale.
    view->setDuration(60);
    EXPECT_DOUBLE_EQ(markers[1]->frame().minX(), 600);

    // An empty list removes every marker.
    view->setEvents({});
    EXPECT_TRUE(view->scrubberLayer()->eventsLayer()->sublayers().empty());
}

TEST(TimelineScrubberView, MarkersDrawnTogetherMatchALayerEach)
{
    auto view = scrubber(300, 60);
    const Color red = Color::sRGB(1, 0, 0), green = Color::sRGB(0, 1, 0);
    // At 300 over 60 s (5 points per second), the markers fall at x 30, 60, 101.75, 150 and 200.
    view->setEvents({ { "A", 6, 1, red }, { "B", 12, 1, green }, { "C", 20.35, 1, red }, { "D", 30, 1, green },
        { "E", 40, 1, red } });
    auto& events = *view->scrubberLayer()->eventsLayer();
    const auto& markers = events.sublayers();
    markers[1]->setHidden(true);
    // One with more to draw than its background is drawn on its own, in its place.
    markers[3]->setBorderWidth(0.5);
    markers[3]->setBorderColor(Color::sRGB(0, 0, 1));

    // The same markers as plain layers, each drawn on its own.
    auto twin = Layer::make();
    twin->setFrame(events.frame());
    twin->setOpacity(events.opacity());
    twin->setMasksToBounds(true);
    for (const auto& marker : markers) {
        auto copy = Layer::make();
        copy->setFrame(marker->frame());
        copy->setBackgroundColor(marker->backgroundColor());
        copy->setBorderWidth(marker->borderWidth());
        copy->setBorderColor(marker->borderColor());
        copy->setHidden(marker->isHidden());
        twin->addSublayer(copy);
    }
    // Both are rendered at scale 2, and not one pixel may differ.
    const auto drawn = LayerRenderer::render(events, 2);
    const auto expected = LayerRenderer::render(*twin, 2);
    ASSERT_EQ(drawn.width(), expected.width());
    EXPECT_EQ(platform::test::differingPixels(drawn, expected), 0);
    // The hidden marker B sits at 12 s, which is 60 points and pixel 120 at scale 2; pixel 121
    // lies inside its 2-point width, and alpha 0 there means nothing was drawn.
    EXPECT_EQ(alphaAt(drawn, 12 * 2 * 5 + 1, 20), 0u); // the hidden marker
    EXPECT_TRUE(markers[4]->hasBeenPresented());
}

TEST(TimelineScrubberView, MarkersKeptBetweenFramesMatchALayerEachAndFollowTheirChanges)
{
    auto view = scrubber(300, 60);
    const Color red = Color::sRGB(1, 0, 0), green = Color::sRGB(0, 1, 0);
    // At 5 points per second, C at 20.35 s (101.75) and D at 20.9 s (104.5) fall between pixels at
    // scale 2.
    view->setEvents({ { "A", 6, 1, red }, { "B", 12.7, 1, green }, { "C", 20.35, 1, red }, { "D", 20.9, 1, green } });
    auto& scrubberLayer = *view->scrubberLayer();
    auto& events = *scrubberLayer.eventsLayer();
    const auto& markers = events.sublayers();
    // Held at a fractional place, as the events layer sits in a window.
    auto root = Layer::make();
    root->setFrame({ 0, 0, 320, 80 });
    // Shifting by 3.25 and 1.5 points (6.5 and 3 pixels at scale 2) moves marker edges off pixel
    // boundaries.
    scrubberLayer.setPosition({ scrubberLayer.position().x + 3.25, scrubberLayer.position().y + 1.5 });
    root->addSublayer(view->layer());

    // The same markers as plain layers in the same place, each drawn on its own.
    auto twinEvents = Layer::make();
    // Rebuilds the twin from the markers as they are now, then renders the whole root twice: once
    // with the real events layer, and once with it hidden and the twin in its place among the same
    // siblings.
    auto compare = [&](const char* step) {
        twinEvents->removeFromSuperlayer();
        twinEvents = Layer::make();
        twinEvents->setFrame(events.frame());
        twinEvents->setOpacity(events.opacity());
        twinEvents->setMasksToBounds(true);
        for (const auto& marker : markers) {
            auto copy = Layer::make();
            copy->setFrame(marker->frame());
            copy->setBackgroundColor(marker->backgroundColor());
            copy->setHidden(marker->isHidden());
            twinEvents->addSublayer(copy);
        }
        auto drawn = LayerRenderer::render(*root, 2);
        events.setHidden(true);
        events.superlayer()->insertSublayer(twinEvents, 3);
        auto expected = LayerRenderer::render(*root, 2);
        events.setHidden(false);
        twinEvents->removeFromSuperlayer();
        ASSERT_EQ(drawn.width(), expected.width()) << step;
        EXPECT_EQ(platform::test::differingPixels(drawn, expected), 0) << step;
    };
    compare("first frame");
    // A second compare with nothing changed checks a frame drawn from the markers kept since the
    // first.
    compare("kept markers");
    QRVKUtils::setFrameOrigin(*scrubberLayer.playheadLayer(), { 150, 0 });
    compare("playhead moved");
    markers[2]->setBackgroundColor(Color::sRGB(0, 0, 1));
    compare("a marker's colour changed");
    markers[0]->setHidden(true);
    compare("a marker hidden");
    QRVKUtils::setFrameOrigin(*markers[1], { 100.5, markers[1]->frame().minY() });
    compare("a marker moved");
    // Replacing the events changes what markers lists, so the next compare's twin holds only the
    // new marker.
    view->setEvents({ { "A", 8, 1, green } });
    compare("new regions");
}

TEST(TimelineScrubberView, ScrubbingReportsStartedUpdatedCompletedAndDisabledViewsIgnoreIt)
{
    // At 5 points per second, x 100, 200 and 250 give 20, 40 and 50 s, and isDragging stays true
    // from mouseDown until mouseUp.
    auto view = scrubber(600, 120);
    std::vector<TimelineScrubberView::Event> events;
    view->setEventHandler([&](const auto& event) { events.push_back(event); });

    view->mouseDown(*mouse(EventType::leftMouseDown, 100));
    EXPECT_TRUE(view->isDragging());
    view->mouseDragged(*mouse(EventType::leftMouseDragged, 200));
    EXPECT_TRUE(view->isDragging());
    view->mouseUp(*mouse(EventType::leftMouseUp, 250));
    EXPECT_FALSE(view->isDragging());
    const std::vector<TimelineScrubberView::Event> expected {
        { Kind::started, 20 },
        { Kind::updated, 40 },
        { Kind::completed, 50 },
    };
    EXPECT_EQ(events, expected);

    events.clear();
    // A disabled view sends no events for clicks, and its time stays at 50.
    view->setEnabled(false);
    view->mouseDown(*mouse(EventType::leftMouseDown, 300));
    view->mouseUp(*mouse(EventType::leftMouseUp, 300));
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(view->time(), 50);
}

// Each key a short scrub at the new time: started, updated, completed, within 0 to the duration.
TEST(TimelineScrubberView, KeysMoveThePlayheadWithinTheTimelineAsAShortScrub)
{
    struct Case {
        const char* name;
        double duration;
        double from;
        Key key;
        ModifierFlags flags;
        double to;
        bool reported;
    };
    // A plain arrow steps one second. Shift steps a tenth of the duration (12 s of 120), but on a
    // 5 s timeline it steps 1 s. Home and End jump to 0 and the duration. Results are clamped to 0
    // to the duration, and a key that moves nothing reports nothing. Left from 150 lands on 120,
    // not 149, and with no duration a playhead left at 3 is pulled back to 0.
    const Case cases[] = {
        { "Right", 120, 30, Key::rightArrow, {}, 31, true },
        { "Left", 120, 30, Key::leftArrow, {}, 29, true },
        { "Shift-Right: a tenth", 120, 30, Key::rightArrow, ModifierFlags::shift, 42, true },
        { "Shift-Left: a tenth", 120, 30, Key::leftArrow, ModifierFlags::shift, 18, true },
        { "Home", 120, 30, Key::home, {}, 0, true },
        { "End", 120, 30, Key::end, {}, 120, true },
        { "Right to the end", 120, 119.5, Key::rightArrow, {}, 120, true },
        { "Right at the end", 120, 120, Key::rightArrow, {}, 120, false },
        { "Left to the start", 120, 0.5, Key::leftArrow, {}, 0, true },
        { "Shift-Left at the start", 120, 0, Key::leftArrow, ModifierFlags::shift, 0, false },
        { "Home at the start", 120, 0, Key::home, {}, 0, false },
        { "Left from past the end", 120, 150, Key::leftArrow, {}, 120, true },
        { "Shift on a short timeline: a second", 5, 2, Key::rightArrow, ModifierFlags::shift, 3, true },
        { "End of an odd length", 7.3, 2, Key::end, {}, 7.3, true },
        { "Right past an odd end", 7.3, 6.8, Key::rightArrow, {}, 7.3, true },
        { "no timeline", 0, 0, Key::rightArrow, {}, 0, false },
        { "no timeline, a playhead left behind", 0, 3, Key::leftArrow, {}, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = scrubber(600, c.duration);
        view->update(c.from);
        std::vector<TimelineScrubberView::Event> events;
        view->setEventHandler([&](const auto& event) { events.push_back(event); });
        view->keyDown(*key(c.key, c.flags));
        EXPECT_DOUBLE_EQ(view->time(), c.to);
        EXPECT_FALSE(view->isDragging());
        // A reported key gives all three events at the new time.
        if (c.reported)
            EXPECT_EQ(events,
                (std::vector<TimelineScrubberView::Event> {
                    { Kind::started, c.to }, { Kind::updated, c.to }, { Kind::completed, c.to } }));
        else
            EXPECT_TRUE(events.empty());
    }

    // A held key's repeats step on, each a scrub of its own; the line follows (5 points a second).
    auto view = scrubber(600, 120);
    std::vector<TimelineScrubberView::Event> events;
    view->setEventHandler([&](const auto& event) { events.push_back(event); });
    // The press plus three repeats each step 1 s, giving 4 s. Four scrubs of three events make 12,
    // and the playhead sits at 4*5 = 20.
    view->keyDown(*key(Key::rightArrow));
    for (int i = 0; i < 3; ++i)
        view->keyDown(*key(Key::rightArrow, {}, true));
    EXPECT_DOUBLE_EQ(view->time(), 4);
    EXPECT_EQ(events.size(), 12u);
    EXPECT_EQ(events.back(), (TimelineScrubberView::Event { Kind::completed, 4 }));
    EXPECT_DOUBLE_EQ(playheadX(*view), 20);
}

// Tab reaches the strip while it is enabled; the keys it does not use, and every key while disabled,
// go on along the responder chain; its keys during a drag are its own but move nothing.
TEST(TimelineScrubberView, KeysItDoesNotUseGoOnAndADragOwnsThePlayhead)
{
    auto view = scrubber(600, 120);
    auto next = std::make_shared<KeysPassedOn>();
    view->setNextResponder(next);
    std::vector<TimelineScrubberView::Event> events;
    view->setEventHandler([&](const auto& event) { events.push_back(event); });
    EXPECT_TRUE(view->acceptsKeyboardFocus());

    // These eight keys (Tab, Shift-Tab, Up, Down, Space, and arrows or Home with Command, Option
    // or Control) all reach next, and the time stays 0.
    for (const auto& passed : { key(Key::tab), key(Key::tab, ModifierFlags::shift), key(Key::upArrow),
             key(Key::downArrow), key(Key::space), key(Key::rightArrow, ModifierFlags::command),
             key(Key::leftArrow, ModifierFlags::option), key(Key::home, ModifierFlags::control) })
        view->keyDown(*passed);
    EXPECT_EQ(next->codes.size(), 8u);
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(view->time(), 0);

    // The click at 100 gives 20 s and a started event. The arrow and End during the drag are not
    // passed on (the count stays 8) and do not move the time. The mouseUp at 150 completes at 30
    // with no updated event.
    view->mouseDown(*mouse(EventType::leftMouseDown, 100));
    view->keyDown(*key(Key::rightArrow));
    view->keyDown(*key(Key::end));
    EXPECT_DOUBLE_EQ(view->time(), 20);
    EXPECT_TRUE(view->isDragging());
    view->mouseUp(*mouse(EventType::leftMouseUp, 150));
    EXPECT_EQ(events, (std::vector<TimelineScrubberView::Event> { { Kind::started, 20 }, { Kind::completed, 30 } }));
    EXPECT_EQ(next->codes.size(), 8u);

    next->codes.clear();
    events.clear();
    // Disabled, the strip refuses focus and passes on both keys, and the time stays 30.
    view->setEnabled(false);
    EXPECT_FALSE(view->acceptsKeyboardFocus());
    view->keyDown(*key(Key::rightArrow));
    view->keyDown(*key(Key::end));
    EXPECT_EQ(next->codes.size(), 2u);
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(view->time(), 30);
}

TEST(TimelineScrubberView, UpdateIsIgnoredWhileDraggingAndRefusesNonFiniteTimes)
{
    auto view = scrubber(600, 120);
    // 30 s at 5 points per second puts the playhead at x 150.
    view->update(30);
    EXPECT_DOUBLE_EQ(view->time(), 30);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return playheadX(*view) == 150; }));

    // During the drag, update is ignored, and the time stays at the click's 10 s (50/5). After
    // mouseUp, 100 s takes effect and gives x 500.
    view->mouseDown(*mouse(EventType::leftMouseDown, 50));
    view->update(100);
    EXPECT_DOUBLE_EQ(view->time(), 10);
    view->mouseUp(*mouse(EventType::leftMouseUp, 50));
    view->update(100);
    EXPECT_DOUBLE_EQ(view->time(), 100);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return playheadX(*view) == 500; }));

    test::LogCapture log;
    // NaN and both infinities leave the time at 100.
    for (double bad : { nan, inf, -inf }) {
        view->update(bad);
        EXPECT_DOUBLE_EQ(view->time(), 100);
    }
    // Gives any queued work a moment to run before checking that the playhead did not move.
    test::spinMainLoop(0.01);
    EXPECT_DOUBLE_EQ(playheadX(*view), 500);
    EXPECT_TRUE(log.contains("invalid width"));
}

// The playhead stands on whole pixels: one that moves less than a pixel (a playing timeline, updated
// many times a second) changes no layer and is not drawn again until it reaches the next pixel.
TEST(TimelineScrubberView, ThePlayheadStandsOnWholePixels)
{
    auto view = scrubber(600, 120); // 5 points per second, one pixel a point outside a window
    struct Case {
        double time;
        double x;
    };
    for (const auto& c :
        { Case { 30, 150 }, Case { 30.04, 150 }, Case { 30.16, 151 }, Case { 29.96, 150 }, Case { 29.84, 149 } }) {
        SCOPED_TRACE(c.time);
        view->update(c.time);
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
        EXPECT_DOUBLE_EQ(view->time(), c.time);
        EXPECT_DOUBLE_EQ(playheadX(*view), c.x);
        EXPECT_DOUBLE_EQ(view->scrubberLayer()->positionLayer()->frame().width(), c.x);
    }
}

TEST(TimelineScrubberView, ScreenshotShowsBarPlayheadLoopBandAndMarkers)
{
    auto view = scrubber(600, 120);
    // At 5 points per second, the markers sit at 60, 300 and 450; the loop from 40 to 50 s spans
    // 200 to 250, and 20 s puts the playhead at 100.
    view->setEvents({
        { "Intro", 12, 4, Color::sRGB(1, 0, 0) },
        { "Verse", 60, 10, Color::sRGB(0, 1, 0) },
        { "Outro", 90, 30, Color::sRGB(0, 0, 1) },
    });
    view->setLoopStart(40);
    view->setLoopEnd(50);
    view->update(20);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return playheadX(*view) == 100; }));

    const auto image = snapshot(*view, 2);
    keepArtefact(image, "TimelineScrubber");
    ASSERT_EQ(image.width(), 1200);
    ASSERT_EQ(image.height(), 40);
    // Probes in points (x, y up), drawn at scale 2.
    auto at = [&](double x, double y) { return rgbAt(image, int(x * 2), int((20 - y) * 2)); };
    EXPECT_TRUE(near(at(50, 10), 0x323232)) << std::hex << at(50, 10); // bar before the playhead
    EXPECT_TRUE(near(at(102, 10), 0xffffff)) << std::hex << at(102, 10); // playhead
    // x 225 lies inside the loop band (200 to 250), x 61 inside the marker spanning 60 to 62, and
    // y 2 lies below the markers, which start at 4.
    EXPECT_TRUE(near(at(225, 10), 0x806601)) << std::hex << at(225, 10); // loop band over the strip
    EXPECT_TRUE(near(at(61, 10), 0xad1414)) << std::hex << at(61, 10); // red marker over the bar
    EXPECT_TRUE(near(at(301, 10), 0x009900)) << std::hex << at(301, 10); // green marker at 60 %
    EXPECT_TRUE(near(at(301, 2), 0x000000)) << std::hex << at(301, 2); // markers keep 4 points free
    // x 400 is past the loop band and the bar, and before the marker at 450.
    EXPECT_TRUE(near(at(400, 10), 0x000000)) << std::hex << at(400, 10); // bare strip
    EXPECT_LT(alphaAt(image, 0, 0), 60u); // the strip's rounded corner shows the view's faint tint
}

// The playhead moves at once, without a second trip through the main queue.
TEST(TimelineScrubberView, UpdateMovesThePlayheadAtOnce)
{
    auto view = scrubber(600, 120);
    // 30 s puts the playhead at 150, read without spinning the main loop.
    view->update(30);
    EXPECT_DOUBLE_EQ(playheadX(*view), 150);
}

} // namespace
