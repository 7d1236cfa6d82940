// The panel as the host runs it in this process, the main application's stand-in as its own program
// in a second process, the two over the real sockets of a private runtime folder. What the stand-in
// received is read from its record file.
#include "PanelFixture.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/ProExtension/FCPXTimeline.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/PeersOfAnotherUser.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/MachXPCService.hpp"
#include "Platform/XPC/XPCListener.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <nlohmann/json.hpp>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

using namespace panelTests;
using namespace platform;
using MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController;
using platform::test::spinMainLoop;
using platform::test::spinMainLoopUntil;

namespace {

constexpr const char* move = "muvRemoteMovePlayheadTo:";
constexpr const char* playheadRequest = "muvRemotePlayheadTimeWithCompletionHandler:";
constexpr const char* fps = "muvRemoteTimelineFPSWithCompletionHandler:";
constexpr const char* duration = "muvRemoteTimelineDurationWithCompletionHandler:";
constexpr const char* summary = "muvRemoteRequestTimelineSummaryWithCompletionHandler:";

// Waits long enough for a stand-in under the sanitizers to start, register and answer.
constexpr double patience = 20;

struct Call {
    std::string selector;
    std::vector<std::string> arguments;
};

// The stand-in program, started for one test with its own record file; killed when it goes.
class StandInProgram {
public:
    explicit StandInProgram(std::vector<std::string> options)
    {
        options.insert(
            options.end(), { "--host", MUVFCPBridgeViewController::bundleID(), "--record", m_folder / "calls.jsonl" });
        m_process = test::ChildProcess(MUV_STANDIN_EXECUTABLE, options, m_folder / "output.txt");
    }

    test::ChildProcess& process() { return m_process; }

    // The calls recorded so far: whole lines only, as the program may be writing the last one.
    std::vector<Call> calls() const
    {
        std::ifstream stream(m_folder / "calls.jsonl");
        const std::string text(std::istreambuf_iterator<char>(stream), {});
        std::vector<Call> calls;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            auto line = nlohmann::json::parse(text.substr(start, end - start));
            calls.push_back({ line.at("selector"), line.at("arguments") });
        }
        return calls;
    }
    std::size_t count() const { return calls().size(); }

    // The selectors from position `mark` on, leaving out the sync timer's steady playhead requests.
    std::vector<std::string> selectorsFrom(std::size_t mark) const
    {
        std::vector<std::string> selectors;
        auto all = calls();
        for (std::size_t i = mark; i < all.size(); ++i)
            if (all[i].selector != playheadRequest)
                selectors.push_back(all[i].selector);
        return selectors;
    }

    // Spins the main loop until a call of `selector` at position `mark` or later is recorded.
    std::optional<Call> awaitCall(const std::string& selector, std::size_t mark = 0) const
    {
        std::optional<Call> found;
        spinMainLoopUntil(
            [&] {
                auto all = calls();
                for (std::size_t i = mark; i < all.size(); ++i)
                    if (all[i].selector == selector) {
                        found = all[i];
                        return true;
                    }
                return false;
            },
            patience);
        return found;
    }

    std::string output() const
    {
        std::ifstream stream(m_folder / "output.txt");
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

private:
    test::TestFolder m_folder;
    test::ChildProcess m_process;
};

class TwoProcessPanel : public PanelTest {
protected:
    // Shows the panel and waits for `standIn` to connect with its regions and frame rate.
    void showConnected(StandInProgram& standIn, std::size_t regions)
    {
        showPanel();
        ASSERT_TRUE(standIn.process().started());
        ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, patience)) << standIn.output();
        ASSERT_TRUE(
            spinMainLoopUntil([&] { return markers(*panel).size() == regions && panel->syncTimer(); }, patience))
            << standIn.output();
        // The first frame-rate reply sets the sync timer while the stand-in may not have written the
        // second frame-rate request yet: a test's count starts after the connection's four requests.
        ASSERT_TRUE(spinMainLoopUntil([&] { return standIn.selectorsFrom(0).size() >= 4; }, patience))
            << ::testing::PrintToString(standIn.selectorsFrom(0));
    }

    // Connects to the panel's named host as a bare socket, as any local program could.
    static int connectToNamedHost()
    {
        const int fd = test::connectToHost(MUVFCPBridgeViewController::bundleID());
        EXPECT_GE(fd, 0) << std::strerror(errno);
        return fd;
    }
};

// Registers an anonymous listener with the panel's named host from this process; gives the answer.
std::optional<bool> registerWithPanel()
{
    auto answer = std::make_shared<test::ReplyBox<bool>>();
    MachXPCService::registerListener(XPCListener::anonymousListener(), "com.muvola.test.late",
        MUVFCPBridgeViewController::bundleID(),
        [answer](const MachXPCService::Result& result) { answer->set(result.taken()); });
    if (!spinMainLoopUntil([&] { return answer->has(); }, patience))
        return std::nullopt;
    return answer->value();
}

} // namespace

TEST_F(TwoProcessPanel, StartsDisconnectedThenTheStandInConnectsAndAnswersTheFirstRequests)
{
    test::LogCapture quiet;
    showPanel();
    EXPECT_FALSE(panel->clientConnected());
    expectControlsEnabled(*panel, false);
    EXPECT_TRUE(markers(*panel).empty());

    // Started after the panel, as a person may start it.
    StandInProgram standIn({ "--duration", "120", "--regions", "5", "--frame-duration", "1/25" });
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, patience)) << standIn.output();
    expectControlsEnabled(*panel, true);
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return markers(*panel).size() == 5 && panel->timelineScrubberView->duration() == 120; }, patience));
    EXPECT_EQ(markers(*panel)[4].name, "Region 5");
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->syncTimer() != nullptr; }, patience));
    EXPECT_NEAR(panel->syncTimer()->timeInterval(), 0.04, 1e-9);

    // The first requests: the timeline, then the frame rate once more for the sync timer.
    std::vector<std::string> selectors;
    ASSERT_TRUE(spinMainLoopUntil([&] { return (selectors = standIn.selectorsFrom(0)).size() >= 4; }, patience))
        << ::testing::PrintToString(selectors);
    EXPECT_EQ(std::vector<std::string>(selectors.begin(), selectors.begin() + 4),
        (std::vector<std::string> { duration, summary, fps, fps }));
    keepScreenshot(*window->panelWindow(), "TwoProcessConnected");
}

// As the run command starts them: the stand-in first, standing still partway into its timeline. It waits
// for the panel without an error, logs no line per playhead request, and the editor's playhead goes to
// where the stand-in stands as soon as the two are connected.
TEST_F(TwoProcessPanel, AStandInStartedFirstWaitsQuietlyAndTheEditorJoinsItsStandingPlayhead)
{
    test::LogCapture quiet;
    StandInProgram standIn({ "--duration", "600", "--sequence-start", "3600", "--playhead", "42", "--regions", "3",
        "--frame-duration", "1/25" });
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return standIn.output().find("Waiting for the panel's host") != std::string::npos; }, patience))
        << standIn.output();
    showConnected(standIn, 3);
    EXPECT_TRUE(
        spinMainLoopUntil([&] { return timeline->playheadTime() == CMTime::makeWithSeconds(3642, 2400); }, patience))
        << timeline->playheadTime();
    EXPECT_TRUE(spinMainLoopUntil(
        [&] { return panel->timelineScrubberView->duration() == timeline->sequenceTimeRange().duration.seconds(); },
        patience));
    ASSERT_TRUE(standIn.awaitCall(playheadRequest));
    const auto output = standIn.output();
    EXPECT_EQ(output.find("<Error>"), std::string::npos) << output;
    EXPECT_EQ(output.find(playheadRequest), std::string::npos) << output;
}

TEST_F(TwoProcessPanel, PlayheadFollowsBothWaysAndTransportCommandsArriveInOrder)
{
    test::LogCapture quiet;
    StandInProgram standIn(
        { "--duration", "120", "--regions", "3", "--frame-duration", "1/25", "--sequence-start", "3600" });
    showConnected(standIn, 3);

    // The host's move reaches the stand-in as seconds from the sequence start.
    auto mark = standIn.count();
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3601.5, 2400));
    auto moved = standIn.awaitCall(move, mark);
    ASSERT_TRUE(moved) << standIn.output();
    EXPECT_EQ(moved->arguments, std::vector<std::string> { "1.5" });

    // Play: the stand-in plays in real time and the host's playhead follows it.
    mark = standIn.count();
    panel->playButton->performClick();
    ASSERT_TRUE(standIn.awaitCall("muvRemotePlayAt:", mark));
    ASSERT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime().seconds() > 3602; }, patience))
        << timeline->playheadTime();
    panel->playButton->performClick();
    panel->stepForwardButton->performClick();
    panel->seekToEndButton->performClick();
    // The stand-in's jump to its end reaches the host.
    ASSERT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime().seconds() == 3720; }, patience))
        << timeline->playheadTime();
    panel->seekToStartButton->performClick();
    ASSERT_TRUE(spinMainLoopUntil([&] { return timeline->playheadTime().seconds() == 3600; }, patience))
        << timeline->playheadTime();

    auto selectors = standIn.selectorsFrom(mark);
    std::vector<std::string> transport;
    std::copy_if(selectors.begin(), selectors.end(), std::back_inserter(transport),
        [](const std::string& selector) { return selector != move; });
    EXPECT_EQ(transport,
        (std::vector<std::string> { "muvRemotePlayAt:", "muvRemoteStop", "muvRemoteStepForward", "muvRemoteSeekToEnd",
            "muvRemoteSeekToStart" }));
    // While the stand-in plays, the host's reports of the moves it made are not sent back: the only
    // move between play and stop is the one the stop sends first.
    const auto played = std::find(selectors.begin(), selectors.end(), "muvRemotePlayAt:");
    const auto stopped = std::find(selectors.begin(), selectors.end(), "muvRemoteStop");
    ASSERT_LT(played, stopped);
    EXPECT_LE(std::count(played, stopped, move), 1) << ::testing::PrintToString(selectors);
}

TEST_F(TwoProcessPanel, AKilledStandInDisconnectsThePanelAndARestartedOneConnectsAgain)
{
    test::LogCapture quiet;
    auto first = std::make_unique<StandInProgram>(std::vector<std::string> { "--regions", "4" });
    showConnected(*first, 4);

    first->process().sendSignal(SIGKILL);
    ASSERT_TRUE(spinMainLoopUntil([&] { return first->process().hasExited(); }, patience));
    ASSERT_TRUE(spinMainLoopUntil([&] { return !panel->clientConnected(); }, patience));
    expectControlsEnabled(*panel, false);
    EXPECT_TRUE(markers(*panel).empty());
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is disconnected");
    first.reset();

    StandInProgram second({ "--regions", "6" });
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, patience)) << second.output();
    ASSERT_TRUE(spinMainLoopUntil([&] { return markers(*panel).size() == 6; }, patience));
    expectControlsEnabled(*panel, true);
    ASSERT_TRUE(second.awaitCall(summary));
}

TEST_F(TwoProcessPanel, TeardownWithdrawsTheNamedHostAndNoHandlerRunsAfterwards)
{
    test::LogCapture log;
    StandInProgram standIn({ "--regions", "2" });
    // Connected with the connection's first requests all in: none is taken for a call after the teardown.
    showConnected(standIn, 2);

    window->close();
    window.reset();
    EXPECT_FALSE(panel->syncTimer());
    log.clear();
    const auto recorded = standIn.count();

    // The name is gone: a further registration is not answered with a connection.
    EXPECT_EQ(registerWithPanel(), false);
    EXPECT_FALSE(std::filesystem::exists(MachXPCHost::socketPath(MUVFCPBridgeViewController::bundleID())));

    // The stand-in, still registering in vain, stops cleanly; nothing of the torn-down panel runs.
    standIn.process().sendSignal(SIGTERM);
    ASSERT_TRUE(spinMainLoopUntil([&] { return standIn.process().hasExited(); }, patience));
    EXPECT_TRUE(WIFEXITED(*standIn.process().status()) && WEXITSTATUS(*standIn.process().status()) == 0)
        << standIn.output();
    spinMainLoop(0.1);
    // A playhead request already on its way when the window closed may still be recorded; nothing
    // else may follow the teardown.
    EXPECT_TRUE(standIn.selectorsFrom(recorded).empty()) << ::testing::PrintToString(standIn.selectorsFrom(0));
    EXPECT_LE(standIn.count(), recorded + 2);
    EXPECT_FALSE(log.contains("invalidationHandler"));
    EXPECT_FALSE(log.contains("interruptionHandler"));
    EXPECT_FALSE(log.contains("connectionHandler"));
}

TEST_F(TwoProcessPanel, APeerOfAnotherUserIsRefusedUntilItIsOneOfOurs)
{
    test::LogCapture log;
    showPanel();
    // Every peer this process reads is taken for another user's.
    std::optional<test::PeersOfAnotherUser> foreign;
    foreign.emplace();
    StandInProgram standIn({ "--regions", "2" });
    ASSERT_TRUE(spinMainLoopUntil([&] { return log.contains("peer user id"); }, patience)) << standIn.output();
    EXPECT_FALSE(panel->clientConnected());
    EXPECT_EQ(standIn.count(), 0u);

    // The same program, once its user is ours, gets in on its next attempt.
    foreign.reset();
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, patience)) << standIn.output();
    ASSERT_TRUE(spinMainLoopUntil([&] { return markers(*panel).size() == 2; }, patience));
}

TEST_F(TwoProcessPanel, UndecodableFramesOnTheNamedHostsSocketAreDroppedAndTheLinkCarriesOn)
{
    test::LogCapture log;
    StandInProgram standIn({ "--regions", "2", "--sequence-start", "3600" });
    showConnected(standIn, 2);

    struct Case {
        const char* name;
        Data payload;
        const char* logged;
    };
    const Case cases[] = {
        { "bytes", Data { 0xde, 0xad, 0xbe, 0xef }, "not a binary property list" },
        { "a property list of another shape", PropertyList::write(Value("register")), "not a registration" },
        { "a registration without an endpoint",
            PropertyList::write(
                Value(ValueDictionary { { "type", Value("register") }, { "identifier", Value("com.muvola.MUV") } })),
            "carries no endpoint" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const int fd = connectToNamedHost();
        ASSERT_TRUE(test::writeFrame(fd, c.payload));
        EXPECT_TRUE(spinMainLoopUntil([&] { return log.contains(c.logged); }, patience));
        ::close(fd);
    }
    // A length prefix over the limit breaks the stream: the host closes it.
    const int fd = connectToNamedHost();
    ASSERT_TRUE(test::writeFrame(fd, {}, XPCFrame::maximumPayloadSize + 1));
    char byte;
    EXPECT_TRUE(spinMainLoopUntil([&] { return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }, patience));
    ::close(fd);

    // The stand-in's link is untouched: the host's moves still reach it.
    EXPECT_TRUE(panel->clientConnected());
    const auto mark = standIn.count();
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3610, 2400));
    auto moved = standIn.awaitCall(move, mark);
    ASSERT_TRUE(moved) << standIn.output();
    EXPECT_EQ(moved->arguments, std::vector<std::string> { "10" });
}

// The extension program itself, stopped the way a session manager, a script or a terminal stops it.
TEST(ExtensionProgram, StopSignalsEndItAsClosingItsWindowDoesWithThePreferencesSaved)
{
    const auto identifier = Bundle::at(MUV_EXTENSION_BUNDLE)->bundleIdentifier().value_or("");
    ASSERT_FALSE(identifier.empty());
    for (int signal : { SIGTERM, SIGINT }) {
        test::PrivateRuntimeFolder runtime;
        test::TestFolder folder;
        test::ScopedEnvironment preferences("MUV_DEFAULTS_ROOT", (folder.path() / "preferences").string());
        const auto socket = MachXPCHost::socketPath(identifier);
        test::ChildProcess extension(std::string(MUV_EXTENSION_BUNDLE) + "/MUVFCPXWorkflowExtension", {},
            (folder.path() / "output.txt").string());
        ASSERT_TRUE(extension.started());
        ASSERT_TRUE(spinMainLoopUntil([&] { return std::filesystem::exists(socket); }, patience)) << signal;

        extension.sendSignal(signal);
        ASSERT_TRUE(spinMainLoopUntil([&] { return extension.hasExited(); }, patience)) << signal;
        std::ifstream output(folder.path() / "output.txt");
        const std::string text(std::istreambuf_iterator<char>(output), {});
        EXPECT_TRUE(WIFEXITED(*extension.status()) && WEXITSTATUS(*extension.status()) == 0) << signal << "\n" << text;
        // The teardown ran: preferences written, the name withdrawn and its socket removed.
        auto saved = PropertyList::readFile(folder.path() / "preferences" / (identifier + ".plist"));
        EXPECT_TRUE(saved.find("timelineSync")) << saved.description();
        EXPECT_FALSE(std::filesystem::exists(socket)) << signal;
    }
}
