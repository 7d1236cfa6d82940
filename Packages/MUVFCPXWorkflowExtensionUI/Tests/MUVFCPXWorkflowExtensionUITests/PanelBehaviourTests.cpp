// The panel's behaviour end to end inside the extension process: the panel shown in the host window
// over a simulated editor timeline, the main application's stand-in connected over the real link.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVXPC/MUVRemoteExportSettings.hpp"
#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ServiceClient.hpp"
#include "MUVXPC/ServiceHost.hpp"
#include "MainApplicationStandIn/StandInModel.hpp"
#include "PanelHarness/ConnectedPanel.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "QRVKUtils/Logging/BuildConfig.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/PasteboardItem.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/ProExtension/ExtensionMain.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"
#include "Platform/ProExtension/HostWindow.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Testing/CaseObjects.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/DifferingPixels.hpp"
#include "Platform/Testing/LabelFit.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/OtherBuildRegistration.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/SimulatedDraggingBackend.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCListener.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using MainApplicationStandIn::RecordedCall;
using MainApplicationStandIn::StandInModel;
using MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController;
using Mode = MUVFCPXWorkflowExtensionUI::DragOutActionViewController::Mode;
using platform::test::spinMainLoop;
using platform::test::spinMainLoopUntil;

namespace {

// Gives a declared type's bytes when they are read, as a drag from another program does, and notes
// what the panel's status line said at that moment.
class ReadingOwner final : public PasteboardOwner {
public:
    ReadingOwner(std::optional<platform::Data> data, std::shared_ptr<platform::TextField> status)
        : m_data(std::move(data))
        , m_status(std::move(status))
    {
    }
    void pasteboardProvideDataForType(Pasteboard& pasteboard, const PasteboardType& type) override
    {
        statusWhenRead.push_back(m_status ? m_status->stringValue() : std::string());
        if (m_data)
            pasteboard.setDataForType(*m_data, type);
    }
    std::vector<std::string> statusWhenRead;

private:
    std::optional<platform::Data> m_data;
    std::shared_ptr<platform::TextField> m_status;
};

constexpr const char* move = "muvRemoteMovePlayheadTo:";
constexpr const char* playheadRequest = "muvRemotePlayheadTimeWithCompletionHandler:";
constexpr const char* fps = "muvRemoteTimelineFPSWithCompletionHandler:";
constexpr const char* duration = "muvRemoteTimelineDurationWithCompletionHandler:";
constexpr const char* summary = "muvRemoteRequestTimelineSummaryWithCompletionHandler:";

const std::string editorXML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n"
                              "<fcpxml version=\"1.10\"><resources/><library/></fcpxml>\n";

class PanelBehaviour : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool prepared = [] {
            static test::TestFolder folder;
            PanelHarness::prepareProcess(folder.path(), "com.muvola.test.behaviour");
            return true;
        }();
        (void)prepared;
    }

    // Shows the panel over an editor sequence starting at one hour and connects a stand-in whose
    // frames last `frameDuration`.
    void connect(CMTime frameDuration)
    {
        MainApplicationStandIn::StandInConfiguration configuration;
        configuration.frameDuration = frameDuration;
        configuration.fixturesFolder = MUV_STANDIN_FIXTURES;
        ASSERT_TRUE(session.connect(configuration, 20));
        // The first frame-rate reply sets the sync timer while the stand-in may not have recorded the
        // second frame-rate request yet: a test's count starts after the connection's requests.
        ASSERT_TRUE(spinMainLoopUntil([&] {
            const auto selectors = selectorsFrom(0);
            return std::count(selectors.begin(), selectors.end(), fps) >= 2;
        }));
    }

    // connect() for a case whose record the sync's ticks must stay out of, however long it takes: the
    // timer goes on (sync on or off) and its ticks do nothing; what one sent before is recorded before
    // the case takes its marks. The stand-in's frame rate stays, so the timer is not made anew.
    void connectWithoutTicks()
    {
        connect(CMTime::make(60, 1));
        if (HasFatalFailure())
            return;
        panel->syncTimer()->setEventHandler([] {});
        drainSyncQueue();
        awaitEarlierCallsRecorded();
    }

    // The main applications of the case end with it: a link's thread may hold one past its owner, and
    // what it did then (a handler, a line) would reach the next case.
    void TearDown() override
    {
        if (client)
            keepMainApplication(client);
        session.close();
        EXPECT_EQ(test::caseObjects().waitUntilEnded(), std::vector<std::string> {}) << "alive after the case";
    }

    static std::shared_ptr<MUVXPC::ServiceClient> keepMainApplication(std::shared_ptr<MUVXPC::ServiceClient> made)
    {
        return test::caseObjects().keep(
            std::move(made), "main application", std::function([](MUVXPC::ServiceClient& ended) {
                ended.setConnectionHandler(nullptr);
                ended.setInterruptionHandler(nullptr);
                ended.setInvalidationHandler(nullptr);
                ended.setReplacementHandler(nullptr);
                ended.invalidate();
            }));
    }

    // A stand-in for the main application registers with whichever panel holds the link's name.
    void startStandIn()
    {
        MainApplicationStandIn::StandInConfiguration configuration;
        configuration.fixturesFolder = MUV_STANDIN_FIXTURES;
        model = std::make_shared<StandInModel>(configuration);
        client = keepMainApplication(
            MUVXPC::ServiceClient::make("com.muvola.MUV", MUVFCPBridgeViewController::bundleID(), model));
        client->start();
    }

    // What the sync queue was given so far has run, and so have the host's playhead callbacks under
    // way, with what they gave the sync queue.
    void drainHostCallbacks()
    {
        drainSyncQueue();
        timeline->notificationQueue()->sync([] {});
        drainSyncQueue();
    }

    // A barrier on the sync queue: the blocks it was given before have run (a test may wait for it;
    // the panel never does).
    void drainSyncQueue()
    {
        panel->playheadSync()->queue()->sync([] {});
    }

    // What the sync knows once the blocks it was given before have run, read on its queue.
    MUVFCPXWorkflowExtensionUI::PlayheadSync syncState()
    {
        MUVFCPXWorkflowExtensionUI::PlayheadSync state;
        panel->playheadSync()->queue()->sync([&] { state = panel->playheadSync()->state(); });
        return state;
    }

    // Holds the sync queue until the returned gate is opened.
    std::promise<void> holdSyncQueue()
    {
        std::promise<void> gate;
        panel->playheadSync()->queue()->async([opened = gate.get_future().share()] { opened.wait(); });
        return gate;
    }

    std::vector<RecordedCall> callsFrom(std::size_t mark) const
    {
        auto calls = model->record().calls();
        return { calls.begin() + std::ptrdiff_t(std::min(mark, calls.size())), calls.end() };
    }

    std::vector<std::string> selectorsFrom(std::size_t mark) const
    {
        std::vector<std::string> selectors;
        for (const auto& call : callsFrom(mark))
            selectors.push_back(call.selector);
        return selectors;
    }

    // Spins until `count` calls have arrived since `mark`, then gives their selectors.
    std::vector<std::string> awaitSelectors(std::size_t mark, std::size_t count)
    {
        spinMainLoopUntil([&] { return model->record().count() >= mark + count; });
        return selectorsFrom(mark);
    }

    std::ptrdiff_t playheadRequests() const
    {
        const auto selectors = selectorsFrom(0);
        return std::count(selectors.begin(), selectors.end(), playheadRequest);
    }

    // Everything the panel has sent so far has been recorded: the link keeps the order of calls, and
    // a timeline reload's requests go out after them.
    void awaitEarlierCallsRecorded()
    {
        const auto mark = model->record().count();
        panel->handleTimelineReloadButton(panel->reloadTimelineButton);
        ASSERT_TRUE(model->record().waitForCall(fps, 20, mark));
    }

    // The calls the panel sent between two barriers: a search of a text of its own leaves after what
    // was sent before it, and its arrival is waited for. Answers the record's position after it.
    std::size_t barrier()
    {
        const std::string text = "barrier " + std::to_string(++m_barriers);
        const auto from = model->record().count();
        panel->sendRemoteSearch(text);
        std::optional<std::size_t> at;
        EXPECT_TRUE(spinMainLoopUntil([&] {
            for (const auto& call : callsFrom(from))
                if (call.selector == "muvRemoteCreateAudioFrom:completionHandler:" && call.arguments.at(0) == text)
                    at = call.index;
            return at.has_value();
        }));
        return at.value_or(model->record().count()) + 1;
    }
    std::vector<RecordedCall> callsBetween(std::size_t from, std::size_t barrierEnd) const
    {
        auto calls = callsFrom(from);
        calls.resize(std::min(calls.size(), barrierEnd - 1 - std::min(from, barrierEnd - 1)));
        return calls;
    }
    int m_barriers = 0;

    PanelHarness::ConnectedPanel session;
    std::shared_ptr<FCPXTimeline>& timeline = session.timeline;
    std::shared_ptr<MUVFCPBridgeViewController>& panel = session.panel;
    std::shared_ptr<HostWindow>& window = session.window;
    std::shared_ptr<StandInModel>& model = session.model;
    std::shared_ptr<MUVXPC::ServiceClient>& client = session.client;
};

// A panel whose editor is not the process's host: what its fcp() gives is the editor it syncs.
class PanelWithItsOwnEditor final : public MUVFCPBridgeViewController {
public:
    explicit PanelWithItsOwnEditor(std::shared_ptr<FCPXHost> editor)
        : m_editor(std::move(editor))
    {
    }
    std::shared_ptr<FCPXHost> fcp() const override { return m_editor; }

private:
    std::shared_ptr<FCPXHost> m_editor;
};

std::shared_ptr<Event> mouse(EventType type, const View& view, Point local)
{
    return Event::mouseEvent(
        type, view.convertPointToView(local, nullptr), ModifierFlags {}, 0, view.window()->windowNumber());
}

// A message as a person reads it, whatever lines the bubble broke it into.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

Point centreInWindow(const View& view)
{
    auto frame = view.convertRectToView(view.bounds(), nullptr);
    return { frame.midX(), frame.midY() };
}

} // namespace

TEST_F(PanelBehaviour, HostPlayheadMovesSendSecondsFromTheSequenceStartOnlyWhileSyncedAndNotScrubbing)
{
    connectWithoutTicks();
    auto mark = model->record().count();
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3601.5, 2400));
    auto call = model->record().waitForCall(move, 20, mark);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments, std::vector<std::string> { "1.5" });
    // The sync keeps the editor's timescale where the panel's base keeps it.
    EXPECT_EQ(panel->fcpTimescale(), 2400);

    panel->setTimelineSync(false);
    mark = model->record().count();
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3602, 2400));
    drainHostCallbacks();
    panel->setTimelineSync(true);
    // Turning sync on asks for the timeline again; a move that went out while off would come first.
    EXPECT_EQ(awaitSelectors(mark, 3).front(), duration);

    // Scrubbing sends its own times and moves the host, whose callbacks then send nothing.
    auto& scrubber = *panel->timelineScrubberView;
    const double width = scrubber.bounds().width();
    mark = model->record().count();
    scrubber.mouseDown(*mouse(EventType::leftMouseDown, scrubber, { width * 0.25, 2 }));
    scrubber.mouseDragged(*mouse(EventType::leftMouseDragged, scrubber, { width * 0.5, 2 }));
    drainHostCallbacks();
    const double scrubbedTo = scrubber.time();
    EXPECT_EQ(timeline->playheadTime(), CMTime::makeWithSeconds(3600 + scrubbedTo, 2400));
    scrubber.mouseUp(*mouse(EventType::leftMouseUp, scrubber, { width * 0.5, 2 }));
    drainHostCallbacks();
    // Both moves cross the link to the stand-in, and no third before the barrier.
    auto calls = callsBetween(mark, barrier());
    ASSERT_EQ(calls.size(), 2u) << ::testing::PrintToString(selectorsFrom(mark));
    EXPECT_EQ(calls[0].selector, move);
    EXPECT_EQ(calls[1].selector, move);
    EXPECT_EQ(calls[1].arguments, std::vector<std::string> { MainApplicationStandIn::decimalText(scrubbedTo) });
}

TEST_F(PanelBehaviour, TheMainApplicationsPlayheadReachesTheHostAtTheFrameRatesPace)
{
    connect(CMTime::make(1001, 30000));
    EXPECT_NEAR(panel->syncTimer()->timeInterval(), 0.0333667, 5e-8);
    EXPECT_EQ(panel->syncTimer()->state(), QRVKTime::TimerState::resumed);

    // The host's move reaches the main application.
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3601, 2400));
    // The stand-in records a call before it acts on it.
    ASSERT_TRUE(spinMainLoopUntil([&] { return model->timeline().playheadTime() == 1; }));
    model->timeline().movePlayheadTo(42.25);
    ASSERT_TRUE(
        spinMainLoopUntil([&] { return timeline->playheadTime() == CMTime::make(3642 * 2400 + 600, 2400); }, 20))
        << timeline->playheadTime();
    EXPECT_EQ(timeline->playheadTime().timescale, 2400);
    EXPECT_EQ(syncState().lastSetRemoteTime(), 42.25);
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->timelineScrubberView->time() == 42.25; }, 20));

    // While the main application plays, the host follows it and the host's reports of those moves
    // are not sent back (they would pull playback back a tick).
    const auto playing = model->record().count();
    model->timeline().playAt(100);
    ASSERT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime().seconds() > 3700.2; }, 20));
    model->timeline().stop();
    drainHostCallbacks();
    auto selectors = selectorsFrom(playing);
    EXPECT_EQ(std::count(selectors.begin(), selectors.end(), move), 0);

    struct Case {
        CMTime frame;
        double interval;
    };
    for (const auto& c : { Case { CMTime::make(1, 120), 1.0 / 60 }, Case { CMTime::make(1, 24), 0.041667 } }) {
        model->timeline().setFrameDuration(c.frame);
        panel->handleTimelineReloadButton(panel->reloadTimelineButton);
        EXPECT_TRUE(
            spinMainLoopUntil([&] { return std::abs(panel->syncTimer()->timeInterval() - c.interval) < 5e-7; }, 20))
            << c.frame;
    }

    panel->setTimelineSync(false);
    EXPECT_EQ(panel->syncTimer()->state(), QRVKTime::TimerState::suspended);
    // A tick that runs on the sync queue now may still send its request; once the queue has run what
    // it had, and the link has carried it, the requests stop.
    drainSyncQueue();
    awaitEarlierCallsRecorded();
    const auto before = playheadRequests();
    spinMainLoop(0.25);
    EXPECT_EQ(playheadRequests(), before);
}

// Sync turned off while a playhead request waits to leave, or while a reply is on its way: the request
// stays, and the reply moves neither the editor's playhead nor the scrubber.
TEST_F(PanelBehaviour, AfterSyncIsTurnedOffNoRequestLeavesAndNoReplyMovesThePlayheads)
{
    connectWithoutTicks();
    const auto stopped = MUVXPC::rawValue(MUVXPC::MUVRemotePlayState::stopped);
    const auto standing = timeline->playheadTime();
    const double shown = panel->timelineScrubberView->time();
    struct Case {
        const char* name;
        std::function<void()> whileHeld; // given to the sync queue before sync is turned off
    };
    const Case cases[] = {
        { "a request", [&] { panel->playheadSync()->updatePlayheadFromRemote(); } },
        { "a reply", [&] { panel->playheadSync()->updateFCPPlayhead(shown + 7, stopped, {}); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setTimelineSync(true);
        drainSyncQueue();
        awaitEarlierCallsRecorded();
        const auto requests = playheadRequests();
        // The sync queue is held while the request or the reply is given to it and sync goes off.
        auto gate = holdSyncQueue();
        c.whileHeld();
        panel->setTimelineSync(false);
        gate.set_value();
        drainHostCallbacks();
        awaitEarlierCallsRecorded();
        EXPECT_EQ(playheadRequests(), requests);
        EXPECT_EQ(timeline->playheadTime(), standing);
        // A move to show would have been posted to the main queue before this.
        ASSERT_TRUE(platform::test::spinMainLoopUntilQueuedWorkRan());
        EXPECT_EQ(panel->timelineScrubberView->time(), shown);
    }
}

// Neither playhead moves: at connect the editor's goes to where the main application stands, and so it
// does again after a reconnection, although the main application has not moved since.
TEST_F(PanelBehaviour, AtEachConnectionTheHostPlayheadGoesToTheStandingMainApplication)
{
    ASSERT_TRUE(session.show());
    MainApplicationStandIn::StandInConfiguration configuration;
    configuration.fixturesFolder = MUV_STANDIN_FIXTURES;
    configuration.sequenceStart = PanelHarness::ConnectedPanel::sequenceStart;
    model = std::make_shared<StandInModel>(configuration);
    model->timeline().movePlayheadTo(12.5);
    const auto standing = CMTime::makeWithSeconds(3612.5, 2400);
    const auto connectClient = [&] {
        client = keepMainApplication(
            MUVXPC::ServiceClient::make("com.muvola.MUV", MUVFCPBridgeViewController::bundleID(), model));
        client->start();
        return spinMainLoopUntil([&] { return panel->clientConnected() && panel->syncTimer(); }, 20);
    };
    ASSERT_TRUE(connectClient());
    EXPECT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime() == standing; }, 20))
        << timeline->playheadTime();
    EXPECT_EQ(syncState().lastSetRemoteTime(), 12.5);

    // The link ends and the editor's playhead moves meanwhile; the main application stays.
    client->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !panel->clientConnected(); }));
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3650, 2400));
    drainHostCallbacks();
    ASSERT_TRUE(connectClient());
    EXPECT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime() == standing; }, 20))
        << timeline->playheadTime();
    EXPECT_EQ(model->timeline().playheadTime(), 12.5);
}

// The sync reads and moves the editor the panel's fcp() gives, not the process's host: a move of that
// editor's playhead goes out in seconds from its own sequence start, and the main application's
// playhead comes back to it alone.
TEST_F(PanelBehaviour, TheSyncFollowsTheEditorThePanelGives)
{
    const auto processTimeline = FCPXTimeline::make(3600, 600, 2400);
    setProExtensionHostSingleton(FCPXHost::make(processTimeline));
    const auto ownTimeline = FCPXTimeline::make(7200, 600, 2400);
    auto own = std::make_shared<PanelWithItsOwnEditor>(FCPXHost::make(ownTimeline));
    auto ownWindow = presentPrincipalViewController(own);
    ASSERT_TRUE(ownWindow);
    startStandIn();
    ASSERT_TRUE(spinMainLoopUntil([&] { return own->clientConnected() && own->syncTimer(); }, 20));

    auto mark = model->record().count();
    ownTimeline->movePlayheadTo(CMTime::makeWithSeconds(7201.5, 2400));
    auto call = model->record().waitForCall(move, 20, mark);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments, std::vector<std::string> { "1.5" });

    ASSERT_TRUE(spinMainLoopUntil([&] { return model->timeline().playheadTime() == 1.5; }));
    model->timeline().movePlayheadTo(42.25);
    EXPECT_TRUE(
        spinMainLoopUntil([&] { return ownTimeline->playheadTime() == CMTime::makeWithSeconds(7242.25, 2400); }, 20))
        << ownTimeline->playheadTime();
    EXPECT_EQ(processTimeline->playheadTime(), CMTime::makeWithSeconds(3600, 2400));

    client->invalidate();
    own->setIsVisible(false);
    ownWindow->panelWindow()->close();
}

// The editor's playhead moves and a playhead reply comes in before the editor's report of that move
// has run: the reply leaves the editor's playhead where the user put it, the report sends the move on,
// and the replies after it move the editor's playhead again.
TEST_F(PanelBehaviour, APlayheadReplyDoesNotUndoAnEditorMoveNotYetReported)
{
    connectWithoutTicks();
    struct Case {
        const char* name;
        std::optional<double> applied; // the main application's time applied before; none just after connecting
        double reply;
        double movedTo;
    };
    const Case cases[] = {
        { "the first reply after connecting", std::nullopt, 0, 10 },
        { "a reply of a main application that moves", 5, 5.04, 20 },
    };
    const auto stopped = MUVXPC::rawValue(MUVXPC::MUVRemotePlayState::stopped);
    const auto playing = MUVXPC::rawValue(MUVXPC::MUVRemotePlayState::playing);
    const auto at = [](double relative) { return CMTime::makeWithSeconds(3600 + relative, 2400); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(syncState().lastSetRemoteTime().has_value(), c.applied.has_value());
        if (c.applied) {
            panel->playheadSync()->updateFCPPlayhead(*c.applied, stopped, {});
            drainHostCallbacks();
            ASSERT_EQ(timeline->playheadTime(), at(*c.applied));
        }
        const auto mark = model->record().count();
        // The host's callbacks wait behind a block until the reply has been handled.
        std::promise<void> gate;
        timeline->notificationQueue()->async([opened = gate.get_future().share()] { opened.wait(); });
        timeline->movePlayheadTo(at(c.movedTo));
        panel->playheadSync()->updateFCPPlayhead(c.reply, playing, {});
        gate.set_value();
        drainHostCallbacks();
        EXPECT_EQ(timeline->playheadTime(), at(c.movedTo));
        awaitEarlierCallsRecorded();
        const auto calls = callsFrom(mark);
        const auto sent = std::find_if(calls.begin(), calls.end(), [](auto& call) { return call.selector == move; });
        ASSERT_NE(sent, calls.end()) << ::testing::PrintToString(selectorsFrom(mark));
        EXPECT_EQ(sent->arguments, std::vector<std::string> { MainApplicationStandIn::decimalText(c.movedTo) });

        // Sync goes on from there.
        panel->playheadSync()->updateFCPPlayhead(c.movedTo + 2, stopped, {});
        drainHostCallbacks();
        EXPECT_EQ(timeline->playheadTime(), at(c.movedTo + 2));
    }
}

TEST_F(PanelBehaviour, TransportButtonsAndTriggerKeysSendTheirMessagesInOrder)
{
    connectWithoutTicks();
    auto& scrubber = *panel->timelineScrubberView;
    auto trigger = [&](const std::string& text) {
        return [this, text] { panel->actionTrigger(*panel->searchActionView->controller(), text); };
    };
    auto press
        = [&](void (MUVFCPBridgeViewController::*action)(const std::shared_ptr<ActionSender>&),
              std::shared_ptr<Control> sender) { return [this, action, sender] { ((*panel).*action)(sender); }; };
    auto search = [&](const std::string& text) {
        return [this, text] {
            auto& controller = *panel->searchActionView->controller();
            controller.setTriggerMode(false);
            controller.searchField->setStringValue(text);
            controller.search();
            controller.setTriggerMode(true);
        };
    };
    auto play = [&](bool on) {
        return [this, on] {
            panel->playButton->setState(on ? ControlStateValue::on : ControlStateValue::off);
            panel->handlePlayButton(panel->playButton);
        };
    };
    using C = MUVFCPBridgeViewController;
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> selectors;
        std::vector<std::string> lastArguments;
    };
    const std::string seekStep[] = { "muvRemoteSeekToStart", "muvRemoteSeekToEnd", "muvRemoteSeekToPreviousMarker",
        "muvRemoteSeekToNextMarker", "muvRemoteStepBack", "muvRemoteStepForward" };
    const Case cases[] = {
        { "play", play(true), { move, "muvRemotePlayAt:" }, { "3600" } },
        { "stop", play(false), { move, playheadRequest, "muvRemoteStop" }, {} },
        { "seek to start", press(&C::seekToStart, panel->seekToStartButton), { seekStep[0], playheadRequest }, {} },
        { "seek to end", press(&C::seekToEnd, panel->seekToEndButton), { seekStep[1], playheadRequest }, {} },
        { "previous marker", press(&C::seekToPreviousMarker, panel->previousMarkerButton),
            { seekStep[2], playheadRequest }, {} },
        { "next marker", press(&C::seekToNextMarker, panel->nextMarkerButton), { seekStep[3], playheadRequest }, {} },
        { "step back", press(&C::stepBack, panel->stepBackButton), { seekStep[4], playheadRequest }, {} },
        { "step forward", press(&C::stepForward, panel->stepForwardButton), { seekStep[5], playheadRequest }, {} },
        { "in point", press(&C::handleSelectionButton, panel->inPointButton), { "muvRemoteSetInPointAt:" },
            { "12.5" } },
        { "out point", press(&C::handleSelectionButton, panel->outPointButton), { "muvRemoteSetOutPointAt:" },
            { "12.5" } },
        { "clear selection", press(&C::handleSelectionButton, panel->clearSelectionButton),
            { "muvRemoteClearSelection", duration, summary, fps }, {} },
        { "replace", press(&C::handleReplaceButton, panel->replaceButton),
            { "muvRemoteReplaceSelectedRegionsWithCompletionHandler:" }, {} },
        { "search", [this] { panel->sendRemoteSearch("rain on a tin roof"); },
            { "muvRemoteCreateAudioFrom:completionHandler:" }, { "rain on a tin roof" } },
        // Typed in search mode: the blanks at the ends are no part of it, and blanks alone no search.
        { "padded search", search("  rain forest \t"), { "muvRemoteCreateAudioFrom:completionHandler:" },
            { "rain forest" } },
        { "blank search", search("   "), {}, {} },
        { "blank key plays", trigger(" "), { move, "muvRemotePlayAt:" }, {} },
        { "blank key stops", trigger(" "), { move, playheadRequest, "muvRemoteStop" }, {} },
        { "comma", trigger(","), { seekStep[4], playheadRequest }, {} },
        { "full stop", trigger("."), { seekStep[5], playheadRequest }, {} },
        { "slash", trigger("/"), { "muvRemoteReplaceSelectedRegionsWithCompletionHandler:" }, {} },
        { "registered sign", trigger("\u00AE"), { "muvRemoteReplaceSelectedRegionsWithCompletionHandler:" }, {} },
        { "i", trigger("i"), { "muvRemoteSetInPointAt:" }, { "12.5" } },
        { "o", trigger("o"), { "muvRemoteSetOutPointAt:" }, { "12.5" } },
        { "almost equal", trigger("\u2248"), { "muvRemoteClearSelection", duration, summary, fps }, {} },
        { "two letters", trigger("io"), { "muvRemoteCreateTriggerFrom:completionHandler:" }, { "io" } },
        { "capital I", trigger("I"), { "muvRemoteCreateTriggerFrom:completionHandler:" }, { "I" } },
        { "padded text", trigger("  kick\n"), { "muvRemoteCreateTriggerFrom:completionHandler:" }, { "kick" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mark = barrier();
        // Set just before the command, the main loop not run between: the last command's reply, shown
        // while the barrier's arrival was awaited, would have moved the scrubber.
        scrubber.update(12.5);
        c.act();
        awaitSelectors(mark, c.selectors.size());
        auto calls = callsBetween(mark, barrier());
        std::vector<std::string> selectors;
        for (const auto& call : calls)
            selectors.push_back(call.selector);
        EXPECT_EQ(selectors, c.selectors);
        if (!c.lastArguments.empty() && !calls.empty()) {
            EXPECT_EQ(calls.back().arguments, c.lastArguments);
        }
    }
    // The local effects follow the commands.
    EXPECT_EQ(scrubber.loopStart(), std::nullopt);
    panel->handleSelectionButton(panel->inPointButton);
    EXPECT_EQ(scrubber.loopStart(), 12.5);
    panel->playButton->setState(ControlStateValue::on);
    panel->handlePlayButton(panel->playButton);
    EXPECT_EQ(panel->playButton->state(), ControlStateValue::on);
    panel->seekToStart(panel->seekToStartButton);
    EXPECT_EQ(panel->playButton->state(), ControlStateValue::off);
    panel->replaceButton->setState(ControlStateValue::on);
    panel->handleReplaceButton(panel->replaceButton);
    EXPECT_TRUE(spinMainLoopUntil([&] { return panel->replaceButton->state() == ControlStateValue::off; }));
}

// A click on play reads the editor's playhead once, so the move it sends and the place it plays from
// agree even when the editor's playhead moves before the sync queue gets to them; and a selection
// command given after a transport command leaves after it.
TEST_F(PanelBehaviour, APlayClickSendsOneReadAndCommandsLeaveInTheOrderGiven)
{
    connectWithoutTicks();
    panel->timelineScrubberView->update(12.5);
    const auto mark = model->record().count();
    auto gate = holdSyncQueue();
    panel->playButton->setState(ControlStateValue::on);
    panel->handlePlayButton(panel->playButton);
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3605, 2400));
    panel->handleSelectionButton(panel->inPointButton);
    panel->seekToStart(panel->seekToStartButton);
    gate.set_value();
    drainHostCallbacks();
    awaitEarlierCallsRecorded();
    std::vector<std::string> sent;
    for (const auto& call : callsFrom(mark)) {
        if (call.selector == duration)
            break;
        sent.push_back(call.selector + (call.arguments.empty() ? "" : " " + call.arguments.back()));
    }
    EXPECT_EQ(sent,
        (std::vector<std::string> { std::string(move) + " 5", "muvRemotePlayAt: 3605", "muvRemoteSetInPointAt: 12.5",
            "muvRemoteSeekToStart", playheadRequest }));
}

// A main application that reads the panel's requests and answers none: the ticks send a request only
// once in ticksBeforeGivingUp while one is unanswered, and sync goes on once the answers come.
TEST_F(PanelBehaviour, AMainApplicationThatStopsAnsweringIsNotAskedAtEveryTick)
{
    connect(CMTime::make(1, 60));
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->syncTimer() != nullptr; }));
    // The replies reach the panel through its connection's queue: held, none is answered.
    std::promise<void> gate;
    panel->xpcHost()->connection()->queue()->async([opened = gate.get_future().share()] { opened.wait(); });
    const auto before = playheadRequests();
    const auto start = std::chrono::steady_clock::now();
    spinMainLoop(0.5);
    awaitEarlierCallsRecorded();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ticks = seconds * 60;
    const auto asked = playheadRequests() - before;
    EXPECT_LE(asked, 2 + ticks / MUVFCPXWorkflowExtensionUI::PlayheadSync::ticksBeforeGivingUp)
        << asked << " requests in " << ticks << " ticks";
    gate.set_value();
    model->timeline().movePlayheadTo(42.25);
    EXPECT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime() == CMTime::makeWithSeconds(3642.25, 2400); }))
        << timeline->playheadTime();
}

// A main application that reads the panel's requests and answers none for longer than the link keeps
// calls waiting: each request the sync gives up is forgotten by the link too, which then gives up no
// caller's reply.
TEST_F(PanelBehaviour, RequestsTheSyncGivesUpToASilentMainApplicationAreForgottenByTheLink)
{
    platform::test::LogCapture log;
    connect(CMTime::make(1, 60));
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->syncTimer() != nullptr; }));
    const auto tick = panel->syncTimer()->eventHandler();
    // The replies reach the panel through its connection's queue: held, none is answered.
    std::promise<void> gate;
    panel->xpcHost()->connection()->queue()->async([opened = gate.get_future().share()] { opened.wait(); });
    const auto before = playheadRequests();
    // The ticks of the time it takes to send more requests than the link keeps waiting, run at once.
    constexpr auto ticks = (platform::XPCConnection::maximumPendingReplies + 16)
        * MUVFCPXWorkflowExtensionUI::PlayheadSync::ticksBeforeGivingUp;
    panel->playheadSync()->queue()->sync([&] {
        for (std::size_t i = 0; i < ticks; ++i)
            tick();
    });
    awaitEarlierCallsRecorded();
    EXPECT_GT(playheadRequests() - before, static_cast<std::ptrdiff_t>(platform::XPCConnection::maximumPendingReplies));
    EXPECT_EQ(log.count("gave up waiting for the oldest reply"), 0u);
    gate.set_value();
}

// A person clicks a transport button more often than the link keeps calls waiting, against a main
// application that reads the panel's requests and answers none: each command's request replaces the
// one before, which the link then forgets, sync on or off, so it gives up no caller's reply.
TEST_F(PanelBehaviour, CommandRequestsToASilentMainApplicationAreForgottenByTheLink)
{
    platform::test::LogCapture log;
    connect(CMTime::make(1, 60));
    constexpr auto clicks = platform::XPCConnection::maximumPendingReplies + 16;
    for (const bool sync : { false, true }) {
        log.clear();
        panel->setTimelineSync(sync);
        std::promise<void> gate;
        panel->xpcHost()->connection()->queue()->async([opened = gate.get_future().share()] { opened.wait(); });
        const auto before = playheadRequests();
        for (std::size_t i = 0; i < clicks; ++i)
            panel->stepForward(panel->stepForwardButton);
        awaitEarlierCallsRecorded();
        EXPECT_GE(playheadRequests() - before, static_cast<std::ptrdiff_t>(clicks)) << "sync " << sync;
        EXPECT_EQ(log.count("gave up waiting for the oldest reply"), 0u) << "sync " << sync;
        gate.set_value();
    }
}

// A main application silent for longer than the link keeps calls waiting: the calls the link gives
// up leave their controls as an answer would, the replace button off and no playhead request awaited
// (the next tick asks at once).
TEST_F(PanelBehaviour, CallsTheLinkGivesUpLeaveTheirControlsAsAnAnswerWould)
{
    platform::test::LogCapture log;
    connectWithoutTicks();
    std::promise<void> gate;
    panel->xpcHost()->connection()->queue()->async([opened = gate.get_future().share()] { opened.wait(); });
    panel->playheadSync()->updatePlayheadFromRemote();
    panel->replaceButton->setState(ControlStateValue::on);
    panel->handleReplaceButton(panel->replaceButton);
    // Calls that wait behind them: a reload asks for three replies.
    for (std::size_t waiting = 0; waiting < platform::XPCConnection::maximumPendingReplies; waiting += 3)
        panel->handleTimelineReloadButton(panel->reloadTimelineButton);
    drainSyncQueue();
    EXPECT_TRUE(log.contains("gave up waiting for the oldest reply"));
    // Their answers, which come in with the ones given up, find nothing to answer.
    gate.set_value();
    EXPECT_TRUE(spinMainLoopUntil([&] { return panel->replaceButton->state() == ControlStateValue::off; }));
    EXPECT_TRUE(spinMainLoopUntil([&] { return !syncState().awaitedRequest(); }));
}

// MUV plays at the panel's click, and a reply saying so is decided while the main thread is busy; the
// person clicks Stop before the main thread shows that reply: the click stands, the button stays off.
TEST_F(PanelBehaviour, AReplyDecidedBeforeAStopClickDoesNotLightThePlayButtonAgain)
{
    connectWithoutTicks();
    panel->playButton->setState(ControlStateValue::on);
    panel->handlePlayButton(panel->playButton);
    ASSERT_TRUE(
        spinMainLoopUntil([&] { return model->timeline().playState() == MUVXPC::MUVRemotePlayState::playing; }));
    // From here the main queue runs nothing until the click: the reply's decision waits there.
    panel->playheadSync()->updatePlayheadFromRemote();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (syncState().awaitedRequest() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(syncState().awaitedRequest()) << "no reply came";
    panel->playButton->setState(ControlStateValue::off);
    panel->handlePlayButton(panel->playButton);
    drainSyncQueue();
    bool ran = false;
    DispatchQueue::main()->async([&] { ran = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return ran; }));
    EXPECT_EQ(panel->playButton->state(), ControlStateValue::off);
}

// Sync turned off, the editor's playhead moved, sync turned on: the next reply brings the editor's
// playhead to the main application's, which has not moved.
TEST_F(PanelBehaviour, TurningSyncOnBringsTheEditorsPlayheadToTheMainApplications)
{
    connectWithoutTicks();
    const auto at = [](double relative) { return CMTime::makeWithSeconds(3600 + relative, 2400); };
    model->timeline().movePlayheadTo(12.5);
    panel->playheadSync()->updatePlayheadFromRemote();
    ASSERT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime() == at(12.5); })) << timeline->playheadTime();
    panel->setTimelineSync(false);
    timeline->movePlayheadTo(at(50));
    drainHostCallbacks();
    panel->setTimelineSync(true);
    // What the next tick would ask.
    panel->playheadSync()->updatePlayheadFromRemote();
    EXPECT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime() == at(12.5); })) << timeline->playheadTime();
    EXPECT_EQ(model->timeline().playheadTime(), 12.5);
}

// With sync off the scrubber shows one thing, the editor's place: a transport command moves the main
// application and leaves scrubber and editor where the person left them, and a move of the editor's
// playhead shows on the scrubber, reaching the main application no more than the command's reply the
// editor.
TEST_F(PanelBehaviour, WithSyncOffTheScrubberShowsTheEditorsPlace)
{
    connectWithoutTicks();
    const auto at = [](double relative) { return CMTime::makeWithSeconds(3600 + relative, 2400); };
    model->timeline().movePlayheadTo(12.5);
    panel->playheadSync()->updatePlayheadFromRemote();
    ASSERT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime() == at(12.5); })) << timeline->playheadTime();
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->timelineScrubberView->time() == 12.5; }));
    panel->setTimelineSync(false);
    const auto requests = playheadRequests();
    panel->seekToEnd(panel->seekToEndButton);
    // The command's own request is asked and its reply taken.
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return model->timeline().playheadTime() > 12.5 && playheadRequests() > requests
            && !syncState().awaitedRequest();
    }));
    drainHostCallbacks();
    test::spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(panel->timelineScrubberView->time(), 12.5);
    EXPECT_EQ(timeline->playheadTime(), at(12.5));

    const double muvAt = model->timeline().playheadTime();
    timeline->movePlayheadTo(at(50));
    drainHostCallbacks();
    EXPECT_TRUE(spinMainLoopUntil([&] { return panel->timelineScrubberView->time() == 50; }))
        << "the scrubber stays at " << panel->timelineScrubberView->time();
    awaitEarlierCallsRecorded();
    EXPECT_EQ(model->timeline().playheadTime(), muvAt);
}

// A reply decided before the user scrubs, whose time reaches the main thread after the scrub, leaves
// the scrubber where the user left it: shown, it would take the playhead back until the next reply.
TEST_F(PanelBehaviour, AReplyDecidedBeforeAScrubDoesNotTakeTheScrubberBack)
{
    connectWithoutTicks();
    auto& scrubber = *panel->timelineScrubberView;
    model->timeline().movePlayheadTo(150);
    panel->playheadSync()->updatePlayheadFromRemote();
    // The reply is decided on the sync queue and its time posted to the main thread, which has not
    // run since.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (syncState().lastSetRemoteTime() != 150 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(syncState().lastSetRemoteTime(), 150);
    const double width = scrubber.bounds().width();
    scrubber.mouseDown(*mouse(EventType::leftMouseDown, scrubber, { width * 0.9, 2 }));
    scrubber.mouseUp(*mouse(EventType::leftMouseUp, scrubber, { width * 0.9, 2 }));
    const double scrubbedTo = scrubber.time();
    ASSERT_GT(scrubbedTo, 250);
    test::spinMainLoopUntilQueuedWorkRan();
    drainHostCallbacks();
    test::spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(scrubber.time(), scrubbedTo);
    // The next reply tells where the scrub took the main application, and shows it.
    ASSERT_TRUE(spinMainLoopUntil([&] { return model->timeline().playheadTime() == scrubbedTo; }));
    panel->playheadSync()->updatePlayheadFromRemote();
    drainHostCallbacks();
    EXPECT_TRUE(spinMainLoopUntil([&] { return syncState().lastSetRemoteTime() == scrubbedTo; }));
    test::spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(scrubber.time(), scrubbedTo);

    // A reply that the queue decides with the user's scrub still on its way to it.
    auto gate = holdSyncQueue();
    panel->playheadSync()->updateFCPPlayhead(40, 0, std::nullopt);
    scrubber.mouseDown(*mouse(EventType::leftMouseDown, scrubber, { width * 0.7, 2 }));
    scrubber.mouseUp(*mouse(EventType::leftMouseUp, scrubber, { width * 0.7, 2 }));
    const double scrubbedAgain = scrubber.time();
    gate.set_value();
    drainHostCallbacks();
    EXPECT_EQ(syncState().lastSetRemoteTime(), 40);
    test::spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(scrubber.time(), scrubbedAgain);
}

// Every place the scrubber's line goes to, a plain click's too, is where the editor's playhead goes at
// once, as a drag takes it, sync on or off; with sync on the main application goes there too, with sync
// off it stays. The line then shows where the editor stands, never a place where neither is.
TEST_F(PanelBehaviour, AClickOnTheScrubberMovesTheEditorAsADragDoesSyncOnOrOff)
{
    connectWithoutTicks();
    auto& scrubber = *panel->timelineScrubberView;
    ASSERT_TRUE(spinMainLoopUntil([&] { return scrubber.duration() == 300; }));
    const double width = scrubber.bounds().width();
    struct Case {
        const char* name;
        bool sync;
        bool drag;
        double from, to; // of the width
    };
    const Case cases[] = {
        { "a click, sync off", false, false, 0.7, 0.7 },
        { "a drag, sync off", false, true, 0.5, 0.1 },
        { "a click, sync on", true, false, 0.3, 0.3 },
        { "a drag, sync on", true, true, 0.2, 0.6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setTimelineSync(c.sync);
        drainHostCallbacks();
        const auto mark = barrier();
        const double muvAt = model->timeline().playheadTime();
        scrubber.mouseDown(*mouse(EventType::leftMouseDown, scrubber, { width * c.from, 2 }));
        if (c.drag)
            scrubber.mouseDragged(*mouse(EventType::leftMouseDragged, scrubber, { width * c.to, 2 }));
        scrubber.mouseUp(*mouse(EventType::leftMouseUp, scrubber, { width * c.to, 2 }));
        const double scrubbedTo = scrubber.time();
        drainHostCallbacks();
        EXPECT_EQ(timeline->playheadTime(), CMTime::makeWithSeconds(3600 + scrubbedTo, 2400));
        std::vector<RecordedCall> moves;
        for (const auto& call : callsBetween(mark, barrier()))
            if (call.selector == move)
                moves.push_back(call);
        if (c.sync) {
            ASSERT_FALSE(moves.empty());
            EXPECT_EQ(
                moves.back().arguments, std::vector<std::string> { MainApplicationStandIn::decimalText(scrubbedTo) });
            EXPECT_EQ(model->timeline().playheadTime(), scrubbedTo);
        } else {
            EXPECT_TRUE(moves.empty()) << moves.size() << " moves";
            EXPECT_EQ(model->timeline().playheadTime(), muvAt);
        }
        test::spinMainLoopUntilQueuedWorkRan();
        EXPECT_NEAR(scrubber.time(), scrubbedTo, 1.0 / 2400);
    }
}

// The scrubber keeps its own keys (the arrows, Home, End) and passes on the others to the panel, as it
// has the keyboard after a click: Space plays or stops as the play button does, and in trigger mode
// the keys that stand for an action act as typed in the trigger field. Other letters send nothing:
// a trigger is made only where it is typed, in the field.
TEST_F(PanelBehaviour, KeysTheScrubberDoesNotUseReachThePanel)
{
    connectWithoutTicks();
    auto& scrubber = *panel->timelineScrubberView;
    ASSERT_TRUE(spinMainLoopUntil([&] { return scrubber.duration() == 300; }));
    auto& panelWindow = *window->panelWindow();
    auto& search = *panel->searchActionView->controller();
    ASSERT_TRUE(panelWindow.makeFirstResponder(panel->timelineScrubberView));
    struct Case {
        const char* name;
        bool triggerMode;
        const char* characters;
        std::uint16_t keyCode;
        std::vector<std::string> selectors;
    };
    // Key codes of the letters on a US keyboard.
    const Case cases[] = {
        { "Space, search mode", false, " ", keyCode::space, { move, "muvRemotePlayAt:" } },
        { "Space again", false, " ", keyCode::space, { move, playheadRequest, "muvRemoteStop" } },
        { "a letter, search mode", false, "x", 0x07, {} },
        { "Right, the scrubber's own", false, "\uF703", keyCode::rightArrow, { move } },
        { "Space, trigger mode", true, " ", keyCode::space, { move, "muvRemotePlayAt:" } },
        { "i", true, "i", 0x22, { "muvRemoteSetInPointAt:" } },
        { "a comma", true, ",", 0x2B, { "muvRemoteStepBack", playheadRequest } },
        { "a letter", true, "x", 0x07, {} },
        { "a capital I, no in point", true, "I", 0x22, {} },
        { "Right, still the scrubber's", true, "\uF703", keyCode::rightArrow, { move } },
        { "Tab, the window's", true, "\t", keyCode::tab, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (search.triggerMode() != c.triggerMode)
            search.setTriggerMode(c.triggerMode);
        ASSERT_TRUE(panelWindow.makeFirstResponder(panel->timelineScrubberView));
        const auto mark = barrier();
        panelWindow.sendEvent(Event::keyEvent(
            EventType::keyDown, {}, {}, 0, panelWindow.windowNumber(), c.characters, c.characters, false, c.keyCode));
        std::vector<std::string> selectors;
        for (const auto& call : callsBetween(mark, barrier()))
            selectors.push_back(call.selector);
        EXPECT_EQ(selectors, c.selectors);
    }
}

// A text field that has the keyboard keeps it when MUV connects: what is typed next goes on into the
// field, and the play button takes the keyboard then only where nothing has it. A click on the panel's
// background is the person's way out of the field: the play button takes the keyboard, so that Space
// plays.
TEST_F(PanelBehaviour, MUVConnectingLeavesTheKeyboardWhereItIsAndABackgroundClickGivesItToPlay)
{
    connectWithoutTicks();
    auto& panelWindow = *window->panelWindow();
    auto field = panel->searchActionView->controller()->searchField;
    auto target = panel->dragTarget();
    ASSERT_TRUE(target);
    // Between the tiles and the search field.
    const Point background { 200, 57 };
    auto hit = target->hitTest(target->convertPointToView(background, target->superview().get()));
    ASSERT_TRUE(hit);
    ASSERT_FALSE(hit->acceptsKeyboardFocus()) << hit->className();
    struct Case {
        const char* name;
        std::function<void()> act;
        bool fieldKeepsIt;
    };
    const Case cases[] = {
        { "MUV connects again",
            [&] {
                panel->setClientConnected(false);
                panel->setClientConnected(true);
            },
            true },
        { "a click on the background",
            [&] { target->mouseDown(*mouse(EventType::leftMouseDown, *target, background)); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(panelWindow.makeFirstResponder(field));
        c.act();
        EXPECT_EQ(panelWindow.firstResponder(),
            c.fieldKeepsIt ? std::static_pointer_cast<Responder>(field)
                           : std::static_pointer_cast<Responder>(panel->playButton));
        ASSERT_TRUE(panelWindow.makeFirstResponder(nullptr));
        c.act();
        EXPECT_EQ(panelWindow.firstResponder(), panel->playButton);
    }
}

// The search button follows the panel: disabled while MUV is away, enabled with it, in trigger mode
// too, where a press finds the field empty and sends nothing; a switch to trigger mode disables it.
TEST_F(PanelBehaviour, TheSearchButtonFollowsThePanelAndInTriggerModeSendsNothing)
{
    connectWithoutTicks();
    auto& search = *panel->searchActionView->controller();
    const auto& button = *search.searchButton;
    struct Case {
        const char* name;
        std::function<void()> act;
        bool enabled;
    };
    const Case cases[] = {
        { "connected in trigger mode", [] {}, true },
        { "switched to search mode", [&] { search.setTriggerMode(false); }, true },
        { "MUV gone", [&] { panel->setClientConnected(false); }, false },
        { "MUV back, search mode", [&] { panel->setClientConnected(true); }, true },
        { "switched to trigger mode", [&] { search.setTriggerMode(true); }, false },
        { "MUV gone and back, trigger mode",
            [&] {
                panel->setClientConnected(false);
                panel->setClientConnected(true);
            },
            true },
    };
    ASSERT_TRUE(search.triggerMode());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(button.isEnabled(), c.enabled);
    }
    ASSERT_TRUE(search.triggerMode());
    const auto mark = barrier();
    search.handleSearchButton(search.searchButton);
    EXPECT_TRUE(callsBetween(mark, barrier()).empty());
}

// A document MUV reads and refuses (broken XML, or XML that is not a project) is said to the person
// with MUV's reason, as the panel's own refusals are, and logged as a person's mistake, not an error.
TEST_F(PanelBehaviour, ADocumentMUVRefusesIsSaidWithItsReason)
{
    connectWithoutTicks();
    auto target = panel->dragTarget();
    ASSERT_TRUE(target);
    const std::string said = "MUV refused the dropped XML: The shared data is not Final Cut Pro XML";
    for (const std::string document : { "<fcpxml version=\"1.10\"", "<html><body/></html>" }) {
        SCOPED_TRACE(document);
        test::LogCapture log;
        // The bubble shows for a few seconds, which a busy main thread may spend before it looks: what
        // the bubble was given is read, shown or gone since.
        auto& message = *VURIV::StatusDialog::shared();
        message.setString("");
        auto pasteboard = Pasteboard::withUniqueName();
        const auto type = MUVUtils::PasteboardTypes::finalCutType_v10();
        pasteboard->declareTypes({ type }, nullptr);
        pasteboard->setDataForType(platform::Data(document.begin(), document.end()), type);
        DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
        info.setDraggingLocation(window->panelWindow(), centreInWindow(*panel->dragInSendAllView));
        target->draggingEntered(info);
        target->draggingUpdated(info);
        EXPECT_TRUE(target->performDragOperation(info));
        EXPECT_TRUE(spinMainLoopUntil([&] { return oneLine(message.textField()->stringValue()) == said; }))
            << message.textField()->stringValue();
        const auto entries = log.entries();
        // The stand-in's own lines, its refusal among them, are not the panel's.
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                      [](const platform::LogEntry& entry) {
                          return entry.type == platform::LogType::error && entry.category != "StandIn";
                      }),
            0);
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                      [&](const platform::LogEntry& entry) {
                          return entry.type == platform::LogType::info && entry.message.find(said) != std::string::npos;
                      }),
            1);
        VURIV::StatusDialog::close();
    }
}

TEST_F(PanelBehaviour, TheStatusButtonOpensTheMainApplicationsExtensionPage)
{
    test::TestFolder folder;
    const auto opened = folder / "opened";
    folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
    std::filesystem::permissions(folder / "bin/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder / "bin" + ":" + path).c_str(), 1);
    connectWithoutTicks();
    panel->handleMUVRemoteStatusButton(panel->muvRemoteStatusButton);
    EXPECT_TRUE(spinMainLoopUntil([&] {
        std::error_code missing;
        return std::filesystem::file_size(opened, missing) > 0 && !missing;
    }));
    std::ifstream in(opened);
    std::string url((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(url, "muvola://library?section=Extensions&subsection=finalCutPro");
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");

    // Where nothing opens the address (the opener fails, or there is none), the status line says so
    // for a while, the address in its tooltip; then the connection's state comes back. The log notes
    // it beside the status line, as news: nothing of the panel failed.
    for (const char* opener : { "#!/bin/sh\nexit 4\n", static_cast<const char*>(nullptr) }) {
        SCOPED_TRACE(opener ? "failing" : "none");
        test::LogCapture log;
        std::filesystem::remove(folder / "bin/xdg-open");
        if (opener) {
            folder.write("bin/xdg-open", opener);
            std::filesystem::permissions(folder / "bin/xdg-open", std::filesystem::perms::owner_all);
        }
        setenv("PATH", (folder / "bin").c_str(), 1);
        panel->handleMUVRemoteStatusButton(panel->muvRemoteStatusButton);
        EXPECT_TRUE(spinMainLoopUntil(
            [&] { return panel->statusField->stringValue() == MUVFCPBridgeViewController::cannotOpenMUVStatus; }));
        EXPECT_NE(panel->statusField->toolTip().find(url), std::string::npos) << panel->statusField->toolTip();
        EXPECT_EQ(log.count(url), 1u);
        for (const auto& entry : log.entries())
            EXPECT_NE(entry.type, LogType::error) << entry.message;
        EXPECT_TRUE(spinMainLoopUntil([&] { return panel->statusField->stringValue() == "MUV is connected"; },
            MUVFCPBridgeViewController::statusMessageSeconds + 5));
        EXPECT_EQ(panel->statusField->toolTip(), "");
    }
    setenv("PATH", path.c_str(), 1);
}

TEST_F(PanelBehaviour, DragOutTilesFetchTheirItemsAndOfferThemToTheEditor)
{
    connectWithoutTicks();
    platform::test::ScopedBackend backend(std::make_shared<SimulatedDraggingBackend>());
    struct Tile {
        const char* name;
        std::shared_ptr<MUVFCPXWorkflowExtensionUI::DragOutActionView> view;
        const char* request;
        const char* fixture;
    };
    const Tile imports[] = {
        { "import", panel->importProjectView, "muvRemoteImportProjectWithCompletionHandler:", "Project.fcpxml" },
        { "reconform", panel->reconformProjectView,
            "muvRemoteImportReconformAudioWithExportSettings:completionHandler:", "Reconform.fcpxml" },
    };
    for (const auto& tile : imports) {
        SCOPED_TRACE(tile.name);
        auto& controller = *tile.view->controller();
        const auto mark = model->record().count();
        controller.handleAction(controller.actionButton);
        EXPECT_EQ(controller.mode(), Mode::loading);
        ASSERT_TRUE(spinMainLoopUntil([&] { return controller.mode() == Mode::draggable; }));
        auto calls = callsFrom(mark);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].selector, fps);
        EXPECT_EQ(calls[1].selector, tile.request);
        EXPECT_TRUE(calls[1].accepted());
        // A successful reply asks for the timeline again.
        EXPECT_EQ(awaitSelectors(mark, 5), (std::vector<std::string> { fps, tile.request, duration, summary, fps }));

        // Dragging the tile offers its FCPXML under both of the editor's types.
        auto& source = *controller.dragOutView;
        source.mouseDown(*mouse(EventType::leftMouseDown, source, { 5, 5 }));
        source.mouseDragged(*mouse(EventType::leftMouseDragged, source, { 20, 20 }));
        auto session = backend->lastSession();
        ASSERT_TRUE(session);
        for (const auto& type :
            { MUVUtils::PasteboardTypes::finalCutType_v10(), MUVUtils::PasteboardTypes::finalCutGeneralType() }) {
            auto data = session->draggingPasteboard()->dataForType(type);
            ASSERT_TRUE(data) << type.rawValue;
            EXPECT_NE(std::string(data->begin(), data->end()).find("<fcpxml"), std::string::npos);
        }
        session->cancel();
    }
    // The reconform request carried the panel's export settings, decoded with their defaults.
    auto reconform = model->record().waitForCall(imports[1].request, 20);
    ASSERT_TRUE(reconform);
    EXPECT_EQ(reconform->arguments,
        std::vector<std::string> { "MUVRemoteExportSettings: preserveEffectsTails: true, channels: 2, bitDepth: 24, "
                                   "sampleRate: 48000.0" });

    // The bounce: an existing file offered by its file URL, and its span marked on the scrubber.
    model->timeline().setInPoint(10);
    model->timeline().setOutPoint(20);
    auto& bounce = *panel->bounceProjectView->controller();
    auto mark = model->record().count();
    bounce.handleAction(bounce.actionButton);
    ASSERT_TRUE(spinMainLoopUntil([&] { return bounce.mode() == Mode::draggable; }));
    EXPECT_EQ(selectorsFrom(mark)[0], fps);
    EXPECT_EQ(selectorsFrom(mark)[1], "muvRemoteBounceAudioWithExportSettings:completionHandler:");
    auto offered = bounce.dragOutView->string();
    ASSERT_TRUE(offered);
    auto url = Url::fromString(*offered);
    ASSERT_TRUE(url && url->isFileURL()) << *offered;
    EXPECT_TRUE(std::filesystem::is_regular_file(url->path()));
    EXPECT_EQ(url->path(), std::filesystem::canonical(url->path()).string());
    EXPECT_EQ(panel->timelineScrubberView->loopStart(), 10.0);
    EXPECT_EQ(panel->timelineScrubberView->loopEnd(), 20.0);
    bounce.dragOutView->mouseDown(*mouse(EventType::leftMouseDown, *bounce.dragOutView, { 5, 5 }));
    bounce.dragOutView->mouseDragged(*mouse(EventType::leftMouseDragged, *bounce.dragOutView, { 20, 20 }));
    ASSERT_TRUE(backend->lastSession());
    auto fileURL = backend->lastSession()->draggingPasteboard()->dataForType(PasteboardType::fileURL);
    ASSERT_TRUE(fileURL);
    EXPECT_EQ(std::string(fileURL->begin(), fileURL->end()), *offered);
    backend->lastSession()->cancel();

    // An error envelope returns the tile to idle, which clears the scrubber's selection.
    test::LogCapture log;
    panel->audioSettings()->setSampleRate(1);
    bounce.handleAction(bounce.actionButton);
    EXPECT_EQ(bounce.mode(), Mode::loading);
    ASSERT_TRUE(spinMainLoopUntil([&] { return bounce.mode() == Mode::idle; }));
    EXPECT_TRUE(log.contains("Failed to parse response:"));
    EXPECT_EQ(panel->timelineScrubberView->loopStart(), std::nullopt);
}

TEST_F(PanelBehaviour, DropsOnEachZoneSendTheEditorsXMLUnchanged)
{
    connectWithoutTicks();
    auto target = panel->dragTarget();
    ASSERT_TRUE(target);
    const auto xml = platform::Data(editorXML.begin(), editorXML.end());
    auto drop = [&](Point location, const std::shared_ptr<Pasteboard>& pasteboard,
                    std::weak_ptr<DraggingSource> source = {}) {
        DraggingInfo info(pasteboard, source, DragOperation::copy, 1);
        info.setDraggingLocation(window->panelWindow(), location);
        target->draggingEntered(info);
        target->draggingUpdated(info);
        return target->performDragOperation(info);
    };
    auto editorPasteboard = [&] {
        auto pasteboard = Pasteboard::withUniqueName();
        pasteboard->declareTypes({ MUVUtils::PasteboardTypes::finalCutType_v10() }, nullptr);
        pasteboard->setDataForType(xml, MUVUtils::PasteboardTypes::finalCutType_v10());
        return pasteboard;
    };

    struct Zone {
        std::shared_ptr<MUVFCPXWorkflowExtensionUI::DragInView> view;
        MUVXPC::DescriptionImportMode mode;
    };
    for (const auto& zone : { Zone { panel->dragInSendAllView, MUVXPC::DescriptionImportMode::allData },
             Zone { panel->dragInSendOnlySettingsView, MUVXPC::DescriptionImportMode::onlySettings },
             Zone { panel->dragInSendReconformView, MUVXPC::DescriptionImportMode::reconformData } }) {
        SCOPED_TRACE(zone.view->title());
        const auto mark = model->record().count();
        EXPECT_TRUE(drop(centreInWindow(*zone.view), editorPasteboard()));
        EXPECT_FALSE(panel->dragInState());
        EXPECT_FALSE(zone.view->active());
        auto shared
            = model->record().waitForCall("muvRemoteShareDescriptionWithData:options:completionHandler:", 20, mark);
        ASSERT_TRUE(shared);
        EXPECT_EQ(selectorsFrom(mark)[0], fps);
        // The stand-in keeps the document just after recording the call.
        ASSERT_TRUE(spinMainLoopUntil([&] {
            auto last = model->lastSharedDescription();
            return last && last->mode == zone.mode;
        }));
        EXPECT_EQ(model->lastSharedDescription()->data, xml);
    }

    const auto mark = barrier();
    // The panel's own drag-outs, drops without editor XML and drops outside the zones send nothing.
    auto own = std::make_shared<VURIV::DragOutView>();
    EXPECT_FALSE(drop(centreInWindow(*panel->dragInSendAllView), editorPasteboard(), own));
    auto text = Pasteboard::withUniqueName();
    text->declareTypes({ PasteboardType::string }, nullptr);
    text->setDataForType(xml, PasteboardType::string);
    EXPECT_FALSE(drop(centreInWindow(*panel->dragInSendAllView), text));
    EXPECT_FALSE(drop({ 2, 2 }, editorPasteboard()));
    EXPECT_EQ(callsBetween(mark, barrier()).size(), 0u);

    // A disconnected panel keeps its zones hidden and says why.
    client->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !panel->clientConnected(); }));
    DraggingInfo info(editorPasteboard(), {}, DragOperation::copy, 2);
    info.setDraggingLocation(window->panelWindow(), centreInWindow(*panel->dragInSendAllView));
    target->draggingEntered(info);
    EXPECT_FALSE(panel->dragInState());
    EXPECT_TRUE(panel->dragInView->isHidden());
    auto& message = *VURIV::StatusDialog::shared();
    EXPECT_TRUE(message.isShown());
    EXPECT_EQ(message.textField()->stringValue(), "Connect to MUV first");
    VURIV::StatusDialog::close();

    // A drop there says the same, whatever it carries, and its data is not read.
    for (const auto& data : { std::optional<platform::Data>(), std::optional(platform::Data()), std::optional(xml) }) {
        SCOPED_TRACE(data ? std::to_string(data->size()) + " bytes" : "no data");
        auto owner = std::make_shared<ReadingOwner>(data, panel->statusField);
        auto pasteboard = Pasteboard::withUniqueName();
        pasteboard->declareTypes({ MUVUtils::PasteboardTypes::finalCutType_v10() }, owner);
        EXPECT_FALSE(drop(centreInWindow(*panel->dragInSendAllView), pasteboard));
        EXPECT_TRUE(message.isShown());
        EXPECT_EQ(message.textField()->stringValue(), "Connect to MUV first");
        EXPECT_TRUE(owner->statusWhenRead.empty());
        VURIV::StatusDialog::close();
    }
}

TEST_F(PanelBehaviour, ADropsDataIsReadOnlyAtTheDropWhileThePanelSaysSo)
{
    connectWithoutTicks();
    auto target = panel->dragTarget();
    ASSERT_TRUE(target);
    ASSERT_TRUE(panel->statusField);
    const auto xml = platform::Data(editorXML.begin(), editorXML.end());
    auto owner = std::make_shared<ReadingOwner>(xml, panel->statusField);
    auto pasteboard = Pasteboard::withUniqueName();
    pasteboard->declareTypes({ MUVUtils::PasteboardTypes::finalCutType_v10() }, owner);
    DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
    info.setDraggingLocation(window->panelWindow(), centreInWindow(*panel->dragInSendReconformView));
    // Entering and moving answer from the offered types alone.
    EXPECT_EQ(target->draggingEntered(info), DragOperation::copy);
    EXPECT_EQ(target->draggingUpdated(info), DragOperation::copy);
    EXPECT_TRUE(owner->statusWhenRead.empty());
    const auto mark = model->record().count();
    EXPECT_TRUE(target->performDragOperation(info));
    EXPECT_EQ(owner->statusWhenRead, std::vector<std::string> { "Reading the dropped XML…" });
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");
    ASSERT_TRUE(model->record().waitForCall("muvRemoteShareDescriptionWithData:options:completionHandler:", 20, mark));
    ASSERT_TRUE(spinMainLoopUntil([&] {
        auto last = model->lastSharedDescription();
        return last && last->mode == MUVXPC::DescriptionImportMode::reconformData && last->data == xml;
    }));
}

TEST_F(PanelBehaviour, ADropWhoseBytesAreAtHandGoesOutWithoutTouchingTheStatusLine)
{
    connectWithoutTicks();
    auto target = panel->dragTarget();
    ASSERT_TRUE(target);
    ASSERT_TRUE(panel->statusField);
    const auto xml = platform::Data(editorXML.begin(), editorXML.end());
    auto pasteboard = Pasteboard::withUniqueName();
    pasteboard->declareTypes({ MUVUtils::PasteboardTypes::finalCutType_v10() }, nullptr);
    pasteboard->setDataForType(xml, MUVUtils::PasteboardTypes::finalCutType_v10());
    DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
    info.setDraggingLocation(window->panelWindow(), centreInWindow(*panel->dragInSendAllView));
    target->draggingEntered(info);
    target->draggingUpdated(info);
    window->panelWindow()->display();
    ASSERT_FALSE(panel->statusField->needsDisplay());
    const auto mark = model->record().count();
    EXPECT_TRUE(target->performDragOperation(info));
    // Nothing waits for these bytes: no word of reading, and no repaint before they go out.
    EXPECT_FALSE(panel->statusField->needsDisplay());
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");
    ASSERT_TRUE(model->record().waitForCall("muvRemoteShareDescriptionWithData:options:completionHandler:", 20, mark));
}

TEST_F(PanelBehaviour, DropsWhoseTransferFailedOrThatTheLinkCannotCarryAreRefusedWithAMessage)
{
    connectWithoutTicks();
    auto target = panel->dragTarget();
    ASSERT_TRUE(target);
    struct Case {
        const char* name;
        std::optional<std::size_t> size; // nothing: the other program gave no data at all
        const char* message;
        platform::LogType logged; // the line that says why
    };
    // A drop too large is the limit at work, which the bubble tells: no fault.
    const Case cases[] = {
        { "a failed transfer", std::nullopt, "Could not read the dropped XML", platform::LogType::error },
        { "an empty transfer", 0, "Could not read the dropped XML", platform::LogType::error },
        { "more than the link carries", XPCFrame::maximumPayloadSize + 1,
            "The dropped XML is too large (at most 127.9 MiB)", platform::LogType::info },
    };
    auto drop = [&](const std::optional<platform::Data>& data) {
        auto pasteboard = Pasteboard::withUniqueName();
        const auto type = MUVUtils::PasteboardTypes::finalCutType_v10();
        pasteboard->declareTypes({ type }, nullptr);
        if (data)
            pasteboard->setDataForType(*data, type);
        DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
        info.setDraggingLocation(window->panelWindow(), centreInWindow(*panel->dragInSendAllView));
        target->draggingEntered(info);
        target->draggingUpdated(info);
        return target->performDragOperation(info);
    };
    const auto mark = model->record().count();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        EXPECT_FALSE(drop(c.size ? std::optional(platform::Data(*c.size, '<')) : std::nullopt));
        // One line says why, wherever the fault was found, and no other error.
        const auto entries = log.entries();
        const auto of = [&](platform::LogType type, const std::string& saying) {
            return std::count_if(entries.begin(), entries.end(), [&](const platform::LogEntry& entry) {
                return entry.type == type && entry.message.find(saying) != std::string::npos;
            });
        };
        EXPECT_EQ(of(platform::LogType::error, ""), c.logged == platform::LogType::error ? 1 : 0);
        if (c.logged != platform::LogType::error)
            EXPECT_EQ(of(c.logged, " bytes"), 1);
        EXPECT_FALSE(panel->dragInState());
        auto& message = *VURIV::StatusDialog::shared();
        EXPECT_TRUE(message.isShown());
        EXPECT_EQ(oneLine(message.textField()->stringValue()), c.message);
        VURIV::StatusDialog::close();
    }
    // Nothing of them reached the main application, not even the frame-rate request a send starts
    // with: the link keeps its order, so the next good drop's calls come first.
    const auto xml = platform::Data(editorXML.begin(), editorXML.end());
    EXPECT_TRUE(drop(xml));
    ASSERT_TRUE(model->record().waitForCall("muvRemoteShareDescriptionWithData:options:completionHandler:", 20, mark));
    EXPECT_EQ(selectorsFrom(mark),
        (std::vector<std::string> { fps, "muvRemoteShareDescriptionWithData:options:completionHandler:" }));
}

// A document another program hands over slowly: the drop is taken at once and the panel goes on,
// saying it reads; the read asks for no more than the link carries; how it ends decides what is
// said or sent, and Escape cancels it.
TEST_F(PanelBehaviour, ADropReadInTheBackgroundEndsWithItsReasonOrIsCancelled)
{
    connectWithoutTicks();
    auto target = panel->dragTarget();
    ASSERT_TRUE(target);
    ASSERT_TRUE(panel->statusField);
    const auto xml = std::make_shared<const platform::Data>(editorXML.begin(), editorXML.end());
    struct Case {
        const char* name;
        std::optional<PasteboardReadFailure> failure; // nothing: the bytes come
        const char* message; // nothing: the document goes to the main application
    };
    const Case cases[] = {
        { "stalled", PasteboardReadFailure::stalled, "The XML source stopped sending" },
        { "gone", PasteboardReadFailure::sourceGone, "The XML source went away" },
        { "refused", PasteboardReadFailure::refused, "The XML source refused the drop" },
        { "too large", PasteboardReadFailure::tooLarge, "The dropped XML is too large (at most 127.9 MiB)" },
        { "cancelled", PasteboardReadFailure::cancelled, nullptr },
        { "read", std::nullopt, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::size_t> asked;
        PasteboardItem::LoadCompletion completion;
        int cancels = 0;
        const auto type = MUVUtils::PasteboardTypes::finalCutType_v10();
        auto item = PasteboardItem::make();
        item->addPromisedType(type, nullptr, [&](std::size_t maximumBytes, PasteboardItem::LoadCompletion done) {
            asked = maximumBytes;
            completion = std::move(done);
            return std::function<void()>([&] { ++cancels; });
        });
        auto pasteboard = Pasteboard::withUniqueName();
        pasteboard->writeObjects({ item });
        DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
        info.setDraggingLocation(window->panelWindow(), centreInWindow(*panel->dragInSendReconformView));
        target->draggingEntered(info);
        target->draggingUpdated(info);
        const auto mark = model->record().count();
        EXPECT_TRUE(target->performDragOperation(info));
        ASSERT_TRUE(completion);
        EXPECT_EQ(asked, XPCFrame::maximumPayloadSize - 64 * 1024);
        EXPECT_EQ(panel->statusField->stringValue(), "Reading the dropped XML…");
        EXPECT_TRUE(panel->respondsToAction("cancelOperation:"));
        ASSERT_TRUE(panel->cancelDropReadButton);
        EXPECT_FALSE(panel->cancelDropReadButton->isHidden());
        if (c.failure == PasteboardReadFailure::cancelled) {
            EXPECT_TRUE(panel->performAction("cancelOperation:", nullptr));
            EXPECT_EQ(cancels, 1);
            EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");
            EXPECT_FALSE(panel->respondsToAction("cancelOperation:"));
        }
        completion(c.failure ? nullptr : xml, c.failure);
        EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");
        EXPECT_TRUE(panel->cancelDropReadButton->isHidden());
        auto& message = *VURIV::StatusDialog::shared();
        EXPECT_EQ(message.isShown(), c.message != nullptr);
        if (c.message)
            EXPECT_EQ(oneLine(message.textField()->stringValue()), c.message);
        VURIV::StatusDialog::close();
        if (!c.failure) {
            ASSERT_TRUE(
                model->record().waitForCall("muvRemoteShareDescriptionWithData:options:completionHandler:", 20, mark));
        } else {
            EXPECT_EQ(callsBetween(mark, barrier()).size(), 0u);
        }
    }

    // MUV goes while a document is read: the read ends with the link, as a document that can no longer be
    // sent, and no Cancel is left beside "MUV is disconnected".
    int cancels = 0;
    auto item = PasteboardItem::make();
    PasteboardItem::LoadCompletion completion;
    item->addPromisedType(
        MUVUtils::PasteboardTypes::finalCutType_v10(), nullptr, [&](std::size_t, PasteboardItem::LoadCompletion done) {
            completion = std::move(done);
            return std::function<void()>([&] { ++cancels; });
        });
    auto pasteboard = Pasteboard::withUniqueName();
    pasteboard->writeObjects({ item });
    DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
    info.setDraggingLocation(window->panelWindow(), centreInWindow(*panel->dragInSendAllView));
    target->draggingEntered(info);
    target->draggingUpdated(info);
    EXPECT_TRUE(target->performDragOperation(info));
    ASSERT_EQ(panel->statusField->stringValue(), "Reading the dropped XML…");
    session.client->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !panel->clientConnected(); }, 20));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is disconnected");
    EXPECT_TRUE(panel->cancelDropReadButton->isHidden());
    EXPECT_FALSE(panel->respondsToAction("cancelOperation:"));
    // The reader's late answer changes nothing.
    completion(xml, std::nullopt);
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is disconnected");
    EXPECT_FALSE(VURIV::StatusDialog::shared()->isShown());
}

TEST_F(PanelBehaviour, TeardownReleasesTheSyncTimerWhileItTicks)
{
    connect(CMTime::make(1, 120));
    ASSERT_TRUE(model->record().waitForCall(playheadRequest, 20));
    std::weak_ptr<MUVFCPBridgeViewController> weak = panel;
    panel->setIsVisible(false);
    EXPECT_FALSE(panel->syncTimer());
    // A tick under way may still finish; none follows. The stand-in sees the link end only after
    // every call sent before it.
    ASSERT_TRUE(spinMainLoopUntil([&] { return !client->isConnected(); }));
    const auto count = model->record().count();
    spinMainLoop(0.1);
    EXPECT_EQ(model->record().count(), count);
    // Nothing the timer handed out keeps the panel alive.
    window->panelWindow()->close();
    window.reset();
    panel.reset();
    EXPECT_TRUE(spinMainLoopUntil([&] { return weak.expired(); }, 20));
}

// While the main application plays, the windows redraw only what each tick changed (the playhead's
// strips, the times shown); what they paint afterwards must be what a full drawing gives.
TEST_F(PanelBehaviour, AfterPlayingTheWindowsPaintWhatAFullDrawingGives)
{
    connect(CMTime::make(1001, 30000));
    const double start = panel->timelineScrubberView->time();
    model->timeline().playAt(20);
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->timelineScrubberView->time() > start + 1.5; }, 10));
    model->timeline().stop();
    // The last reply carries the stopped time; its redraw reaches the screen on a later paint.
    const double stopped = model->timeline().playheadTime();
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->timelineScrubberView->time() == stopped; }));
    drainHostCallbacks();
    const auto paintedAsDrawn = [](Window& shown) {
        const auto painted = shown.surface() ? shown.surface()->grabPainted() : std::nullopt;
        const auto full = shown.renderContent();
        return painted && full && platform::test::differingPixels(*painted, full->bitmap()) == 0;
    };
    // A stale strip would stay; the wait only lets the last changes reach the windows.
    spinMainLoopUntil(
        [&] { return paintedAsDrawn(*window->panelWindow()) && paintedAsDrawn(*window->timelineWindow()); });
    for (const auto& shown : { window->panelWindow(), window->timelineWindow() }) {
        ASSERT_NE(shown->surface(), nullptr);
        const auto painted = shown->surface()->grabPainted();
        const auto full = shown->renderContent();
        ASSERT_TRUE(painted && full);
        const qt::Bitmap& drawn = full->bitmap();
        ASSERT_EQ(painted->width(), drawn.width());
        ASSERT_EQ(painted->height(), drawn.height());
        EXPECT_EQ(platform::test::differingPixels(*painted, drawn), 0) << shown->title();
    }
}

// Every label of the panel shows its whole text in each state the panel can be in.
TEST_F(PanelBehaviour, EveryLabelShowsItsWholeTextInEveryState)
{
    ASSERT_TRUE(session.show());
    auto expectWhole = [&](const std::string& state) {
        for (const auto& label : test::labelsCutShort(*panel->view()))
            ADD_FAILURE() << state << ": " << label;
    };
    // What else the status line says: a main application connected, why none can connect, one of another
    // version refused, a drop read.
    // What else the status line says: a main application connected, why none can connect, a drop read.
    for (const char* status : { "MUV is connected", "MUV is disconnected", "Another panel has the link to MUV",
             "Cannot link: Read-only file system", "Cannot link: the runtime folder is not private to this user",
             MUVFCPBridgeViewController::otherVersionStatus, MUVFCPBridgeViewController::cannotOpenMUVStatus,
             "Reading the dropped XML…" }) {
        panel->statusField->setStringValue(status);
        expectWhole(status);
    }
    // The version text of the extension's bundle in each build flavour (a test program has no bundle
    // name, so it shows none of its own), with a build number of four digits.
    for (auto config : QRVKUtils::allBuildConfigs()) {
        panel->versionField->setStringValue(
            "MUV Audio Zuvavu 1.0.0 " + QRVKUtils::description(config) + " (Build 1234)");
        expectWhole(panel->versionField->stringValue());
    }
    for (const auto& tile : { panel->importProjectView, panel->reconformProjectView, panel->bounceProjectView }) {
        for (auto mode : { Mode::idle, Mode::loading, Mode::draggable, Mode::dragging }) {
            tile->controller()->setMode(mode);
            expectWhole(tile->controller()->title());
        }
        // Back at rest, so that a failure names only the tile and mode that cut the text.
        tile->controller()->setMode(Mode::idle);
    }
    // What the panel says over itself when a drop cannot be sent.
    for (const char* refusal : { "The dropped XML is too large (at most 127.9 MiB)", "The XML source stopped sending",
             "The XML source went away", "The XML source refused the drop", "Could not read the dropped XML" }) {
        VURIV::StatusDialog::showQuickInformation(refusal, 3.0, nullptr, panel->view(), nullptr);
        expectWhole(refusal);
        VURIV::StatusDialog::close();
    }
}

// A second panel cannot publish the link's name while the first holds it: it says so on its status line
// instead of sitting silently disconnected, logs it once however often it tries again, and takes the
// name once the first panel closes.
TEST_F(PanelBehaviour, ASecondPanelSaysWhyItIsNotConnectedAndConnectsOnceTheFirstCloses)
{
    ASSERT_TRUE(session.show());
    ASSERT_TRUE(panel->xpcHost() && panel->xpcHost()->host());
    test::LogCapture log;
    auto second = std::make_shared<MUVFCPBridgeViewController>();
    auto secondWindow = presentPrincipalViewController(second);
    ASSERT_TRUE(secondWindow);
    ASSERT_TRUE(second->isVisible());
    // Not over the first, where it would hide it.
    const Point cascaded { Window::cascadeOffset, -Window::cascadeOffset };
    EXPECT_EQ(secondWindow->panelWindow()->frame().origin, window->panelWindow()->frame().origin + cascaded);
    // Whether a main application is linked to the first panel is not known to the second.
    EXPECT_EQ(second->hostUnavailableReason(), "Another panel has the link to MUV");
    EXPECT_EQ(second->statusField->stringValue(), "Another panel has the link to MUV");
    EXPECT_NE(second->statusField->toolTip().find("MUV cannot connect to this panel"), std::string::npos);
    // The logo says the same of the link.
    EXPECT_EQ(second->muvRemoteStatusButton->toolTip(), "Another panel has the link to MUV");
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is disconnected");
    // While it waits, what would be sent to MUV cannot be used: the search field and its buttons too.
    const auto& search = *second->searchActionView->controller();
    for (const auto& control :
        { std::static_pointer_cast<Control>(search.searchField), std::static_pointer_cast<Control>(search.searchButton),
            std::static_pointer_cast<Control>(search.searchModeButton),
            std::static_pointer_cast<Control>(search.triggerModeButton) }) {
        ASSERT_TRUE(control);
        EXPECT_FALSE(control->isEnabled()) << control->className();
    }
    // And look so, as the tiles do.
    EXPECT_EQ(second->searchActionView->alphaValue(), second->importProjectView->alphaValue());
    EXPECT_LT(second->searchActionView->alphaValue(), 1);
    // Dragged over, it gives the same reason, not advice it cannot follow.
    auto offered = Pasteboard::withUniqueName();
    offered->declareTypes({ MUVUtils::PasteboardTypes::finalCutType_v10() }, nullptr);
    DraggingInfo info(offered, {}, DragOperation::copy, 1);
    info.setDraggingLocation(secondWindow->panelWindow(), centreInWindow(*second->dragInSendAllView));
    second->dragTarget()->draggingEntered(info);
    EXPECT_EQ(VURIV::StatusDialog::shared()->textField()->stringValue(), "Another panel has the link to MUV");
    EXPECT_TRUE(second->dragInView->isHidden());
    VURIV::StatusDialog::close();

    // Tries go on every few seconds (a marker put off past three of them runs after at least the first
    // retry); the reason is in the log once, as news: waiting is what a second panel is made to do.
    auto passed = std::make_shared<std::atomic<bool>>(false);
    DispatchQueue::main()->asyncAfter(
        DispatchTime::now() + 3 * MUVFCPBridgeViewController::hostRetryInterval + 0.5, [passed] { *passed = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return passed->load(); }, 30));
    EXPECT_TRUE(second->hostUnavailableReason());
    std::vector<std::string> errors, waits;
    for (const auto& entry : log.entries()) {
        if (entry.type == LogType::error)
            errors.push_back(entry.message);
        else if (entry.message.find("a running host holds the name") != std::string::npos)
            waits.push_back(entry.message);
    }
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(waits.size(), 1u) << ::testing::PrintToString(waits);

    // The first panel leaves its window: the second publishes the name and a main application connects.
    panel->setIsVisible(false);
    ASSERT_TRUE(spinMainLoopUntil([&] { return !second->hostUnavailableReason(); }, 10));
    EXPECT_EQ(second->statusField->stringValue(), "MUV is disconnected");
    EXPECT_EQ(second->statusField->toolTip(), "");
    startStandIn();
    ASSERT_TRUE(spinMainLoopUntil([&] { return second->clientConnected(); }, 20));
    EXPECT_EQ(second->statusField->stringValue(), "MUV is connected");

    client->invalidate();
    second->setIsVisible(false);
    secondWindow->panelWindow()->close();
}

// A main application of another build (one of the two updated while the other ran) is refused at
// registration: the panel says so, not "MUV is connected", until one of its own build connects.
TEST_F(PanelBehaviour, AMainApplicationOfAnotherVersionIsRefusedAndThePanelSaysSoUntilOneOfItsOwnConnects)
{
    ASSERT_TRUE(session.show());
    auto listener = XPCListener::anonymousListener();
    listener->resume();
    auto answer = test::registerAsAnotherBuild(
        MUVFCPBridgeViewController::bundleID(), "com.muvola.MUV", std::nullopt, *listener->endpoint());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->find("result")->boolValue(), false);
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return panel->statusField->stringValue() == MUVFCPBridgeViewController::otherVersionStatus; }));
    EXPECT_FALSE(panel->clientConnected());
    EXPECT_NE(panel->statusField->toolTip().find("different versions"), std::string::npos);
    listener->invalidate();

    startStandIn();
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, 20));
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");
    EXPECT_EQ(panel->statusField->toolTip(), "");
    client->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !panel->clientConnected(); }, 20));
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is disconnected");
}

// A runtime folder on a read-only file system: the panel says so on its status line. Read-only binds even
// the superuser, so the test runs itself again in namespaces of its own (a user namespace needs no
// privilege) over a read-only file system mounted there.
// A runtime folder that is not private to the user (here a plain file in its place): the status line
// and the bubble of a drag over the panel say so shortly and whole; where it is, a long path, goes in
// the tooltip and the log.
TEST_F(PanelBehaviour, APanelWhoseRuntimeFolderIsNotPrivateSaysWhyWholeAndWhereInTheTooltip)
{
    test::TestFolder folder;
    folder.write("muvola-xpc", "not a folder");
    const std::string where = (folder.path() / "muvola-xpc").string();
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    test::LogCapture log;
    EXPECT_TRUE(session.show());
    const std::string reason = "Cannot link: the runtime folder is not private to this user";
    EXPECT_EQ(panel->hostUnavailableReason(), reason);
    EXPECT_EQ(panel->statusField->stringValue(), reason);
    EXPECT_EQ(panel->statusField->toolTip(),
        "MUV cannot connect to this panel: the runtime folder is not private to this user (" + where
            + "). It will as soon as it can.");
    EXPECT_TRUE(log.contains(where));
    for (const auto& label : test::labelsCutShort(*panel->view()))
        ADD_FAILURE() << label;

    auto offered = Pasteboard::withUniqueName();
    offered->declareTypes({ MUVUtils::PasteboardTypes::finalCutType_v10() }, nullptr);
    DraggingInfo info(offered, {}, DragOperation::copy, 1);
    info.setDraggingLocation(window->panelWindow(), centreInWindow(*panel->dragInSendAllView));
    panel->dragTarget()->draggingEntered(info);
    auto& bubble = *VURIV::StatusDialog::shared();
    ASSERT_TRUE(bubble.isShown());
    std::string shown = bubble.textField()->stringValue();
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_EQ(shown, reason);
    VURIV::StatusDialog::close();
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

TEST_F(PanelBehaviour, APanelWhoseRuntimeFolderIsReadOnlySaysSo)
{
    constexpr const char* insideKey = "MUV_TEST_READ_ONLY_RUNTIME";
    if (const char* inside = std::getenv(insideKey)) {
        ASSERT_EQ(mount("none", inside, "tmpfs", MS_RDONLY, "mode=0700"), 0) << std::strerror(errno);
        const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
        setenv("XDG_RUNTIME_DIR", inside, 1);
        EXPECT_TRUE(session.show());
        EXPECT_EQ(panel->hostUnavailableReason(), "Cannot link: Read-only file system");
        EXPECT_EQ(panel->statusField->stringValue(), "Cannot link: Read-only file system");
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        return;
    }
    test::TestFolder folder;
    const auto mountPoint = folder.path() / "read-only";
    std::filesystem::create_directories(mountPoint);
    const auto output = folder.path() / "output.txt";
    setenv(insideKey, mountPoint.c_str(), 1);
    test::ChildProcess inside("/usr/bin/unshare",
        { "--user", "--map-root-user", "--mount", std::filesystem::read_symlink("/proc/self/exe").string(),
            "--gtest_filter=PanelBehaviour.APanelWhoseRuntimeFolderIsReadOnlySaysSo", "--gtest_brief=1" },
        output.string());
    unsetenv(insideKey);
    ASSERT_TRUE(inside.started());
    ASSERT_TRUE(spinMainLoopUntil([&] { return inside.hasExited(); }, 120));
    std::ifstream stream(output);
    const std::string text((std::istreambuf_iterator<char>(stream)), {});
    if (text.rfind("unshare:", 0) == 0)
        GTEST_SKIP() << "no user namespace here to mount a read-only file system in: " << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << text;
    EXPECT_TRUE(WIFEXITED(*inside.status()) && WEXITSTATUS(*inside.status()) == 0) << text;
}
