// What the panel shows while MUV plays, on a real X server: its play state on the play button, its
// playhead on the scrubber and the editor's strip, also while a tile of the panel is dragged out.
#include "ShownPanelTest.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutActionViewController.hpp"
#include "MUVXPC/MUVRemoteModel.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/OwnDrag.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace platform;
namespace real = platform::test::real;

namespace {

constexpr const char* reconformDocument
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.10\"><event name=\"Reconform\"/></fcpxml>\n";

// MUV playing on its own, as when someone pressed play in it: its playhead runs, quickly enough that
// the scrubber's line moves many pixels a second, and every playhead reply says it plays. A stop from
// the panel stops it; a play from the panel plays it again.
class PlayingModel : public panelTests::RecordingModel {
public:
    static constexpr double secondsPerSecond = 10;

    void muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply) override
    {
        RecordingModel::muvRemotePlayheadTimeWithCompletionHandler([](double, std::int64_t) {});
        const bool playing = m_playing;
        reply(time(),
            MUVXPC::rawValue(playing ? MUVXPC::MUVRemotePlayState::playing : MUVXPC::MUVRemotePlayState::stopped));
    }
    void muvRemoteStop() override
    {
        RecordingModel::muvRemoteStop();
        m_stoppedAt = time();
        m_playing = false;
    }
    void muvRemotePlayAt(double seconds) override
    {
        RecordingModel::muvRemotePlayAt(seconds);
        m_playing = true;
    }
    bool playing() const { return m_playing; }
    // As when someone presses play or stop in MUV itself.
    void setPlaying(bool playing) { m_playing = playing; }

private:
    double time() const
    {
        if (!m_playing)
            return m_stoppedAt;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
        // Within the 300 s the model's timeline lasts.
        return std::fmod(10 + elapsed.count() * secondsPerSecond, 290);
    }
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::atomic<bool> m_playing { true };
    std::atomic<double> m_stoppedAt { 0 };
};

class PanelPlaybackRealInputTest : public panelTests::ShownPanelTest {
protected:
    void SetUp() override
    {
        ShownPanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The play button as it looks before MUV first connects: not lit, dimmed with the panel.
        awayLook = real::picturePixels(*panel->playButton, panel->playButton->bounds());
        model = std::make_shared<PlayingModel>();
        client = panelTests::connect(model);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    }

    void TearDown() override
    {
        if (client)
            client->invalidate();
        client.reset(); // the panel's teardown waits until it has ended
        ShownPanelTest::TearDown();
    }

    static std::vector<unsigned> shown(const View& view) { return real::screenPixels(view, view.bounds()); }

    // Keeps what the screen shows of the panel and the strip, for a person to judge.
    void keepShown(const std::string& name) const
    {
        const auto panelShown = real::serverWindow(*window->panelWindow());
        const auto stripShown = real::serverWindow(*window->timelineWindow());
        if (!panelShown || !stripShown)
            return;
        const Rect both = panelShown->geometry.united(stripShown->geometry);
        panelTests::keepScreenPixels(
            real::screenPixels(int(both.minX()), int(both.minY()), int(both.width()), int(both.height())),
            int(both.width()), name);
    }

    std::shared_ptr<PlayingModel> model;
    std::shared_ptr<MUVXPC::ServiceClient> client;
    std::vector<unsigned> awayLook;
    test::LogCapture quiet;
};

} // namespace

// MUV plays, started from its side: the play button shows it (lit as after the panel's own play),
// and a person's click on it stops MUV, as the button shows it would, rather than sending play again.
TEST_F(PanelPlaybackRealInputTest, ThePlayButtonShowsMUVPlayingAndAClickStopsIt)
{
    const auto& button = *panel->playButton;
    ASSERT_TRUE(real::settle());
    // The button as it looks stopped, and lit: drawn by the panel itself, for the screen to match.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return button.state() == ControlStateValue::on; }, 10))
        << "the panel never took MUV's play state from its replies";
    ASSERT_TRUE(real::settle());
    const auto lit = real::picturePixels(button, button.bounds());
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return panelTests::differingShades(shown(button), lit) == 0; }, 10))
        << "the screen does not show the button lit: " << panelTests::differingShades(shown(button), lit)
        << " pixels differ";
    keepShown("play-button-lit-while-muv-plays");
    const auto calls = model->calls().size();

    ASSERT_TRUE(real::clickAndSettle(button));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !model->playing(); }, 10))
        << "the click did not stop MUV: " << ::testing::PrintToString(model->calls());
    const auto after = model->calls();
    EXPECT_EQ(std::count(after.begin() + long(calls), after.end(), "playAt"), 0)
        << "the click sent play: " << ::testing::PrintToString(after);
    // Stopped, the button goes dark, and stays so as MUV's replies now say it stopped.
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(button.state(), ControlStateValue::off);
    const auto dark = real::picturePixels(button, button.bounds());
    EXPECT_GT(panelTests::differingShades(dark, lit), 0);
    test::spinMainLoop(0.5);
    EXPECT_EQ(button.state(), ControlStateValue::off);
    EXPECT_EQ(panelTests::differingShades(shown(button), dark), 0);
    keepShown("play-button-dark-after-the-click-stopped-muv");
}

// MUV goes away while it plays (its process killed): the panel says it is disconnected and the play
// button shows it playing nothing, as before MUV first connected; when MUV comes back still playing,
// the button is lit again.
TEST_F(PanelPlaybackRealInputTest, ThePlayButtonShowsNothingPlayingWhileMUVIsAway)
{
    const auto& button = *panel->playButton;
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return button.state() == ControlStateValue::on; }, 10))
        << "the panel never took MUV's play state from its replies";
    ASSERT_TRUE(real::settle());
    const auto lit = real::picturePixels(button, button.bounds());
    ASSERT_GT(panelTests::differingShades(lit, awayLook), 0);

    client->invalidate();
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !panel->clientConnected(); }, 10));
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is disconnected");
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return panelTests::differingShades(shown(button), awayLook) == 0; }, 10))
        << "the screen does not show the button as with MUV away: "
        << panelTests::differingShades(shown(button), awayLook) << " pixels differ";
    EXPECT_EQ(button.state(), ControlStateValue::off);
    keepShown("play-button-dark-while-muv-is-away");

    client = panelTests::connect(model);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return panelTests::differingShades(shown(button), lit) == 0; }, 10))
        << "the screen does not show the button lit with MUV back and playing: "
        << panelTests::differingShades(shown(button), lit) << " pixels differ";
    EXPECT_EQ(button.state(), ControlStateValue::on);
}

// A person drags one of the panel's own tiles out over another program with MUV stopped: the tile reads
// as being dragged as soon as the drag is under way, read off the screen by the hand alone (asking the
// main thread anything would wake its drawing). Then MUV starts playing: the panel's scrubber and the
// editor's strip go on showing its playhead, read off the screen twice during the drag.
TEST_F(PanelPlaybackRealInputTest, ADraggedOutTileReadsAsDraggedAtOnceAndThePlayheadGoesOnShowing)
{
    auto& tile = *panel->reconformProjectView->controller();
    // MUV stands still as the drag begins, and the panel has shown that, so that it has nothing else to
    // redraw then (as when one drags a project out); MUV starts playing once the drag is under way.
    model->setPlaying(false);
    ASSERT_TRUE(test::spinMainLoopUntil(
        [&] {
            return panel->playButton->state() != ControlStateValue::on && panel->timelineScrubberView->time() == 0
                && panel->timelineScrubberView->duration() == 300 && model->count("summary") > 0;
        },
        10));
    ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
    tile.setData(std::string(reconformDocument));
    ASSERT_EQ(tile.mode(), MUVFCPXWorkflowExtensionUI::DragOutActionViewController::Mode::draggable);
    ASSERT_TRUE(real::settle());
    const auto& icon = *tile.icon;
    const auto& title = *tile.titleField;
    const auto& scrubber = *panel->timelineScrubberView;
    const auto& strip = *window->timelineView();
    const auto readyTitle = shown(title);
    ASSERT_FALSE(readyTitle.empty());
    const auto screenRect = [](const View& view) {
        const auto a = real::screenPoint(view, { view.bounds().minX(), view.bounds().minY() });
        const auto b = real::screenPoint(view, { view.bounds().maxX(), view.bounds().maxY() });
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    const Rect titleOnScreen = screenRect(title);
    const auto panelShown = real::serverWindow(*window->panelWindow());
    const auto stripShown = real::serverWindow(*window->timelineWindow());
    ASSERT_TRUE(panelShown && stripShown);
    const Rect both = panelShown->geometry.united(stripShown->geometry);

    real::OwnDrag drag(*window->panelWindow());
    ASSERT_TRUE(drag.started()) << drag.failure();
    const auto from = real::screenPoint(icon);
    struct Reading {
        std::vector<unsigned> scrubber, strip, title;
        double time = 0;
    };
    Reading first, second;
    bool pressed = false, overOther = false, hintShown = false, startedPlaying = false, firstRead = false,
         secondRead = false;
    const double standing = scrubber.time();
    drag.run([&](real::OwnDrag& hand) {
        hand.pressAt(from);
        // The press handled and drawn, the drag begins with one move, from a panel with nothing left
        // to draw.
        pressed = hand.waitOnMain([] { return true; });
        hand.jumpTo({ from.x + 20, from.y });
        hand.moveTo(drag.otherProgramCentre());
        overOther = hand.waitUntilOverOtherProgram();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!hintShown && std::chrono::steady_clock::now() < deadline) {
            hintShown = panelTests::differingShades(hand.screenPixels(titleOnScreen), readyTitle) > 0;
            if (!hintShown)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        panelTests::keepScreenPixels(hand.screenPixels(both), int(both.width()), "drag-begun-with-muv-stopped");
        model->setPlaying(true);
        startedPlaying = hand.waitOnMain([&] { return scrubber.time() != standing; }, 10);
        auto read = [&](Reading& reading) {
            return hand.waitOnMain(
                [&] {
                    reading = { shown(scrubber), shown(strip), shown(title), scrubber.time() };
                    keepShown(&reading == &first ? "drag-held-first-reading" : "drag-held-second-reading");
                    return true;
                },
                5);
        };
        firstRead = read(first);
        // Held still over the other program, as a person deciding where to drop.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        secondRead = read(second);
        hand.release();
    });
    drag.waitUntilFinished();
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !tile.dragOutView->draggingSession(); }, 60));
    ASSERT_TRUE(pressed) << "the main thread did not answer after the press";
    ASSERT_TRUE(overOther) << "the drag never reached the other program";
    EXPECT_TRUE(hintShown) << "the tile still read \"Ready\" on the screen with the drag under way and MUV stopped";
    ASSERT_TRUE(startedPlaying) << "the panel never heard that MUV plays";
    ASSERT_TRUE(firstRead && secondRead) << "the main thread did not answer during the drag";
    EXPECT_GT(second.time, first.time) << "the scrubber's time stood still during the drag";
    EXPECT_GT(panelTests::differingShades(first.scrubber, second.scrubber), 0)
        << "the scrubber on the screen stood still";
    EXPECT_GT(panelTests::differingShades(first.strip, second.strip), 0)
        << "the editor's strip on the screen stood still";
    EXPECT_GT(panelTests::differingShades(first.title, readyTitle), 0)
        << "the tile still read \"Ready\" during the drag";
    EXPECT_EQ(tile.title(), "Drag to the timeline...");
    EXPECT_EQ(model->count("share"), 0);
}
