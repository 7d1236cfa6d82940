/*
 * Unit tests of SimulatedTimeline, driven by a clock moved only by hand, so the playback position
 * depends only on what each case advances. Most cases use a 100-second timeline at 1001/30000 per
 * frame; the summary case uses 120 s at 1/24. Each case issues commands and checks the resulting
 * playhead, play state, markers, selection, region replacement or summary XML.
 */
#include "MainApplicationStandIn/SimulatedTimeline.hpp"

#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace MainApplicationStandIn;
using MUVXPC::MUVRemotePlayState;

namespace {

// One frame of the timeline that makeTimeline builds, about 0.0334 s. Frame steps and the echo
// window are measured against it.
constexpr double kFrame = 1001.0 / 30000.0;

struct ManualClock {
    // Kept behind a shared pointer so that every clock function handed out sees later advance
    // calls.
    std::shared_ptr<double> now = std::make_shared<double>(1000);
    SimulatedTimeline::Clock clock() const
    {
        // Captures a copy of the shared pointer, so the timeline's clock stays valid and in step
        // even after this ManualClock is copied or destroyed.
        return [now = now] { return *now; };
    }
    void advance(double seconds) { *now += seconds; }
};

SimulatedTimeline makeTimeline(const ManualClock& clock, double duration = 100)
{
    return SimulatedTimeline(duration, platform::CMTime::make(1001, 30000), clock.clock());
}

} // namespace

TEST(SimulatedTimeline, PlaysInRealTimeAndStopsAtTheEnd)
{
    ManualClock clock;
    auto timeline = makeTimeline(clock);
    EXPECT_EQ(timeline.playState(), MUVRemotePlayState::stopped);
    timeline.playAt(10);
    clock.advance(2.5);
    EXPECT_DOUBLE_EQ(timeline.playheadTime(), 12.5);
    EXPECT_EQ(timeline.playState(), MUVRemotePlayState::playing);
    timeline.stop();
    clock.advance(5);
    EXPECT_DOUBLE_EQ(timeline.playheadTime(), 12.5);
    EXPECT_EQ(timeline.playState(), MUVRemotePlayState::stopped);

    timeline.playAt(99);
    clock.advance(3);
    // Playing from 99 for 3 s would reach 102. Instead the playhead holds at the 100-second
    // duration and playback stops.
    EXPECT_DOUBLE_EQ(timeline.playheadTime(), 100);
    EXPECT_EQ(timeline.playState(), MUVRemotePlayState::stopped);
    // Play from the end starts over.
    timeline.playAt(100);
    clock.advance(1);
    // From the end, playback restarts at 0, so one second later the playhead reads 1, not 100 or
    // 101.
    EXPECT_DOUBLE_EQ(timeline.playheadTime(), 1);
}

TEST(SimulatedTimeline, TransportCommandsMoveByFramesAndMarkersAndStopPlayback)
{
    ManualClock clock;
    auto timeline = makeTimeline(clock);
    // Given out of order, yet the seeks below visit 20, 40 and 60 in time order, so markers are
    // searched by time, not by insertion order.
    timeline.setMarkers({ 40, 20, 60 });
    struct Step {
        void (SimulatedTimeline::*command)();
        double expected;
    };
    timeline.movePlayheadTo(30);
    const Step steps[] = {
        { &SimulatedTimeline::stepForward, 30 + kFrame },
        { &SimulatedTimeline::stepBack, 30 },
        { &SimulatedTimeline::stepBack, 30 - kFrame },
        { &SimulatedTimeline::seekToNextMarker, 40 },
        { &SimulatedTimeline::seekToNextMarker, 60 },
        { &SimulatedTimeline::seekToNextMarker, 100 }, // past the last marker: the end
        { &SimulatedTimeline::seekToPreviousMarker, 60 },
        { &SimulatedTimeline::seekToPreviousMarker, 40 },
        { &SimulatedTimeline::seekToPreviousMarker, 20 },
        { &SimulatedTimeline::seekToPreviousMarker, 0 }, // before the first marker: the start
        { &SimulatedTimeline::stepBack, 0 }, // held at the start
        { &SimulatedTimeline::seekToEnd, 100 },
        { &SimulatedTimeline::stepForward, 100 },
        { &SimulatedTimeline::seekToStart, 0 },
    };
    // Steps run in order, each from where the previous one left the playhead. EXPECT_NEAR absorbs
    // the rounding from adding and subtracting kFrame.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        (timeline.*steps[i].command)();
        EXPECT_NEAR(timeline.playheadTime(), steps[i].expected, 1e-9) << "step " << i;
    }

    // A command while playing acts on where playback has got to, and stops it.
    timeline.playAt(10);
    clock.advance(0.5);
    timeline.stepForward();
    // Playback from 10 for 0.5 s stands at 10.5, so one step forward lands at 10.5 + kFrame and
    // leaves the timeline stopped.
    EXPECT_NEAR(timeline.playheadTime(), 10.5 + kFrame, 1e-9);
    EXPECT_EQ(timeline.playState(), MUVRemotePlayState::stopped);
}

TEST(SimulatedTimeline, MovesWithinAFrameWhilePlayingAreEchoesAndIgnored)
{
    ManualClock clock;
    auto timeline = makeTimeline(clock);
    timeline.playAt(10);
    clock.advance(1);
    // After 1 s from 10 the playhead is at 11. A request half a frame away falls within one frame,
    // so it is dropped.
    timeline.movePlayheadTo(11 - kFrame / 2); // the panel sending back a time it just read
    EXPECT_DOUBLE_EQ(timeline.playheadTime(), 11);
    timeline.movePlayheadTo(50); // a real move: playback goes on from there
    clock.advance(1);
    EXPECT_DOUBLE_EQ(timeline.playheadTime(), 51);
    EXPECT_EQ(timeline.playState(), MUVRemotePlayState::playing);
    // Out-of-range moves are clamped: -5 to 0 here, and 1e9 to the 100-second end below.
    timeline.movePlayheadTo(-5);
    EXPECT_DOUBLE_EQ(timeline.playheadTime(), 0);
    timeline.stop();
    timeline.movePlayheadTo(1e9);
    EXPECT_DOUBLE_EQ(timeline.playheadTime(), 100);
}

TEST(SimulatedTimeline, ReplacesOnlyRegionsOverlappingTheSelection)
{
    ManualClock clock;
    auto timeline = makeTimeline(clock);
    timeline.generateRegions(4); // slots of 25 s: regions at 2.5, 27.5, 52.5, 77.5, 20 s long
    EXPECT_EQ(timeline.markers(), (std::vector<double> { 2.5, 27.5, 52.5, 77.5 }));
    EXPECT_EQ(timeline.replaceSelectedRegions(), 0u); // no selection
    timeline.setInPoint(30);
    timeline.setOutPoint(60);
    EXPECT_TRUE(timeline.hasSelection());
    // With in at 30 and out at 60, region 2 (27.5–47.5) and region 3 (52.5–72.5) overlap the
    // selection. Region 1 ends at 22.5 and region 4 starts at 77.5. So two regions are replaced,
    // numbered in order and keeping their starts.
    EXPECT_EQ(timeline.replaceSelectedRegions(), 2u);
    auto regions = timeline.regions();
    EXPECT_EQ(regions[0].name, "Region 1");
    EXPECT_EQ(regions[1].name, "Replacement 1");
    EXPECT_EQ(regions[2].name, "Replacement 2");
    EXPECT_EQ(regions[3].name, "Region 4");
    EXPECT_EQ(regions[1].start, 27.5);
    timeline.setInPoint(70); // in after out: no selection
    EXPECT_FALSE(timeline.hasSelection());
    EXPECT_EQ(timeline.replaceSelectedRegions(), 0u);
    timeline.clearSelection();
    EXPECT_FALSE(timeline.inPoint());
    EXPECT_FALSE(timeline.outPoint());
}

TEST(SimulatedTimeline, SummaryReadsBackWithNamesColoursAndCLocaleNumbers)
{
    ManualClock clock;
    SimulatedTimeline timeline(120, platform::CMTime::make(1, 24), clock.clock());
    timeline.setRegions(
        { { 12.5, 3.25, "Intro & \"Verse\"", { 1, 0, 0, 1 } }, { 60, 0.1, "Chorus", { 0.25, 0.5, 0.75, 0.5 } } });
    // The summary is read back through a real XML parser. The ampersand and quotes in the name
    // must therefore be escaped correctly, and the numbers must use a dot as the decimal
    // separator.
    auto document = platform::XMLDocumentModel::parse(timeline.summaryXML());
    auto regions = document.rootElement()->children();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].name(), "region");
    EXPECT_EQ(regions[0].attributeValue("start"), "12.5");
    EXPECT_EQ(regions[0].attributeValue("duration"), "3.25");
    EXPECT_EQ(regions[0].attributeValue("name"), "Intro & \"Verse\"");
    EXPECT_EQ(regions[0].attributeValue("color"), "1,0,0,1");
    // Parsed and compared exactly, so the summary must write 0.1 with enough digits to read back
    // as the same double.
    EXPECT_EQ(std::strtod(regions[1].attributeValue("duration")->c_str(), nullptr), 0.1);
    EXPECT_EQ(regions[1].attributeValue("color"), "0.25,0.5,0.75,0.5");

    // With zero regions the summary is still a parsable document whose root has no children.
    timeline.generateRegions(0);
    EXPECT_TRUE(platform::XMLDocumentModel::parse(timeline.summaryXML()).rootElement()->children().empty());
}
