// The panel's scrubber under real clicks, with a main application that keeps its own playhead and may
// stop answering for a while: the editor's strip goes where the scrubber is clicked, sync on or off,
// and a play or stop given next starts from there.
#include "ShownPanelTest.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/ProExtension/HostTimelineView.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

namespace {

// MUV with a playhead of its own: a move puts it there, and its answers say where it stands, stopped.
// Stalled, it takes every call but answers no playhead request until it goes on, as a program stopped
// by a debugger or a busy machine does; then it answers each with where it stands by then.
class StallingModel : public panelTests::RecordingModel {
public:
    void muvRemoteMovePlayheadTo(double seconds) override
    {
        RecordingModel::muvRemoteMovePlayheadTo(seconds);
        std::lock_guard lock(m_mutex);
        m_time = seconds;
        m_moves.push_back(seconds);
    }
    void muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply) override
    {
        RecordingModel::muvRemotePlayheadTimeWithCompletionHandler([](double, std::int64_t) {});
        std::unique_lock lock(m_mutex);
        if (m_stalled) {
            m_held.push_back(std::move(reply));
            return;
        }
        const double time = m_time;
        lock.unlock();
        reply(time, 0);
    }
    void setStalled(bool stalled)
    {
        std::vector<std::function<void(double, std::int64_t)>> held;
        double time = 0;
        {
            std::lock_guard lock(m_mutex);
            m_stalled = stalled;
            if (!stalled)
                held.swap(m_held);
            time = m_time;
        }
        for (auto& reply : held)
            reply(time, 0);
    }
    double time() const
    {
        std::lock_guard lock(m_mutex);
        return m_time;
    }
    std::vector<double> moves() const
    {
        std::lock_guard lock(m_mutex);
        return m_moves;
    }

private:
    mutable std::mutex m_mutex;
    double m_time = 0;
    std::vector<double> m_moves;
    bool m_stalled = false;
    std::vector<std::function<void(double, std::int64_t)>> m_held;
};

class PanelScrubRealInputTest : public panelTests::ShownPanelTest {
protected:
    void SetUp() override
    {
        ShownPanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        model = std::make_shared<StallingModel>();
        client = panelTests::connect(model);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
        ASSERT_TRUE(real::showAndFocus(*window->panelWindow()));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->timelineScrubberView->duration() == 300; }, 10));
        ASSERT_TRUE(real::settle());
    }

    void TearDown() override
    {
        if (model)
            model->setStalled(false);
        if (client)
            client->invalidate();
        client.reset(); // the panel's teardown waits until it has ended
        ShownPanelTest::TearDown();
    }

    // A click on the scrubber at `fraction` of its width; answers the time it went to.
    double clickScrubber(double fraction)
    {
        auto& scrubber = *panel->timelineScrubberView;
        const Rect bounds = scrubber.bounds();
        real::click(real::screenPoint(scrubber, { bounds.width() * fraction, bounds.midY() }));
        EXPECT_TRUE(real::settle());
        return scrubber.time();
    }

    // Where the editor's playhead stands, in seconds from its sequence's start.
    double editorAt() const
    {
        return timeline->playheadTime().seconds() - timeline->sequenceTimeRange().start.seconds();
    }

    static std::vector<unsigned> shown(const View& view) { return real::screenPixels(view, view.bounds()); }

    std::shared_ptr<StallingModel> model;
    std::shared_ptr<MUVXPC::ServiceClient> client;
    test::LogCapture quiet;
};

// Sync off, the editor's strip keeps its own place. A plain click on the scrubber takes it there at
// once, as a drag does, and the strip on the screen shows it; MUV is not moved.
TEST_F(PanelScrubRealInputTest, WithSyncOffAClickOnTheScrubberMovesTheEditorAsADragDoes)
{
    ASSERT_TRUE(real::clickAndSettle(*panel->timelineSyncButton));
    ASSERT_FALSE(panel->timelineSync());
    const auto& strip = *window->timelineView();
    const auto stripBefore = shown(strip);
    const auto moves = model->moves().size();

    const double clicked = clickScrubber(0.5);
    ASSERT_GT(clicked, 0);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return std::abs(editorAt() - clicked) < 1e-3; }, 10))
        << "the editor stands at " << editorAt() << ", the scrubber at " << clicked;
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return panelTests::differingShades(shown(strip), stripBefore) > 0; }, 10))
        << "the strip on the screen did not move";
    EXPECT_EQ(panel->timelineScrubberView->time(), clicked);

    // A drag goes on from there.
    const Rect bounds = panel->timelineScrubberView->bounds();
    real::drag(real::screenPoint(*panel->timelineScrubberView, { bounds.width() * 0.5, bounds.midY() }),
        real::screenPoint(*panel->timelineScrubberView, { bounds.width() * 0.2, bounds.midY() }));
    ASSERT_TRUE(real::settle());
    const double dragged = panel->timelineScrubberView->time();
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return std::abs(editorAt() - dragged) < 1e-3; }, 10));
    EXPECT_EQ(model->moves().size(), moves) << "MUV was moved with sync off";
}

// MUV plays and then stops answering. The person clicks the scrubber, then stops playback with the play
// button: the stop tells MUV the place they clicked, not where the editor stood before, and once MUV
// answers again the scrubber's line stays where they left it.
TEST_F(PanelScrubRealInputTest, WithMUVStalledAScrubIsNotUndoneByTheNextPlayClick)
{
    ASSERT_TRUE(panel->timelineSync());
    const auto& play = *panel->playButton;
    model->setStalled(true);
    ASSERT_TRUE(real::clickAndSettle(play));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return model->count("playAt") == 1; }, 10));
    const double clicked = clickScrubber(0.75);
    ASSERT_GT(clicked, 100);
    ASSERT_TRUE(real::clickAndSettle(play));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return model->count("stop") == 1; }, 10));
    const auto& scrubber = *panel->timelineScrubberView;
    const auto lineAfterTheClick = shown(scrubber);

    // Every move since the play went to the clicked place: the scrub's, and the stop's.
    const auto moves = model->moves();
    ASSERT_GE(moves.size(), 3u);
    EXPECT_NEAR(moves.back(), clicked, 1.0 / 2400) << ::testing::PrintToString(moves);
    EXPECT_NEAR(moves[moves.size() - 2], clicked, 1.0 / 2400) << ::testing::PrintToString(moves);

    model->setStalled(false);
    const auto answered = model->count("playhead");
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return model->count("playhead") > answered + 2; }, 10));
    ASSERT_TRUE(real::settle());
    EXPECT_NEAR(model->time(), clicked, 1.0 / 2400);
    EXPECT_NEAR(editorAt(), clicked, 1.0 / 2400);
    EXPECT_NEAR(scrubber.time(), clicked, 1.0 / 2400);
    EXPECT_EQ(panelTests::differingShades(shown(scrubber), lineAfterTheClick), 0)
        << "the scrubber's line moved once MUV answered";
}

} // namespace
