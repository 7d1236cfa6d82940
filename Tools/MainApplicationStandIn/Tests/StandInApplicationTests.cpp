// The stand-in over the real link: in this process through its application object, and as its own
// program in a second process, with this test process playing the panel's host.
#include "MainApplicationStandIn/StandInApplication.hpp"

#include "MUVXPC/MUVRemoteResponse.hpp"
#include "MUVXPC/MUVRemoteTransport.hpp"
#include "MUVXPC/ServiceHost.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Base64.hpp"
#include "Platform/Foundation/Bookmark.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Testing/CaseObjects.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/NoNewThreads.hpp"
#include "Platform/Testing/OtherBuildRegistration.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCConnection.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

using namespace MainApplicationStandIn;
using MUVXPC::ServiceHost;
using platform::Data;
using platform::test::caseObjects;
using platform::test::ReplyBox;
using platform::test::spinMainLoopUntil;

namespace {

struct HostCounters {
    std::atomic<int> connected { 0 }, invalidated { 0 };
};

// The host's clock of how long each client held the link, standing still until the case moves it on:
// who gives way then does not hang on how fast the machine runs.
struct HeldHoldClock : ServiceHost::HoldClock {
    using Clock = MUVXPC::ReplacedClients::Clock;
    Clock::time_point now() const override { return Clock::time_point(Clock::duration(ticks.load())); }
    void advance(Clock::duration by) { ticks += by.count(); }
    std::atomic<Clock::duration::rep> ticks { 0 };
};

// The stand-ins, hosts and named hosts of a case end with it: a stand-in's client let go on a thread
// of the link after its case would write its last lines into the next case's log, which counts them.
class StandInApplicationTest : public platform::test::CaseObjectsTest { };
class StandInProgramTest : public platform::test::CaseObjectsTest { };

std::shared_ptr<StandInApplication> makeApplication(
    const StandInOptions& options, double retrySeconds = StandInApplication::retryInterval)
{
    auto application = caseObjects().keep(StandInApplication::make(options, retrySeconds),
        "stand-in " + options.identifier, std::function([](StandInApplication& standIn) { standIn.stop(); }));
    caseObjects().keep(application->client(), "client of the stand-in " + options.identifier);
    return application;
}

std::shared_ptr<platform::MachXPCHost> keepNamedHost(std::shared_ptr<platform::MachXPCHost> named)
{
    return caseObjects().keep(
        std::move(named), "named host", std::function([](platform::MachXPCHost& host) { host.dispose(); }));
}

std::shared_ptr<ServiceHost> startHost(const std::string& name, const std::shared_ptr<HostCounters>& counters)
{
    auto host = caseObjects().keep(ServiceHost::make(name), "host " + name, std::function([](ServiceHost& host) {
        if (host.host())
            host.dispose();
    }));
    host->setConnectionHandler([counters] { ++counters->connected; });
    host->setInvalidationHandler([counters] { ++counters->invalidated; });
    host->start();
    return host;
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream stream(path);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

} // namespace

TEST_F(StandInApplicationTest, KeepsRegisteringUntilAHostTakesItAndAgainAfterTheLinkEnds)
{
    platform::test::LogCapture log;
    platform::test::PrivateRuntimeFolder runtime;
    StandInOptions options;
    options.hostName = "com.muvola.test.StandInApplication";
    options.fixturesFolder = MUV_STANDIN_FIXTURES;
    options.play = true;
    auto application = makeApplication(options);
    application->start();
    EXPECT_EQ(application->model()->timeline().playState(), MUVXPC::MUVRemotePlayState::playing);
    // No host yet: it waits for one, saying so once, without failed registrations.
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return log.contains("Waiting for the panel's host com.muvola.test.StandInApplication"); }, 10));
    const auto errors = [&] {
        auto entries = log.entries();
        return std::count_if(
            entries.begin(), entries.end(), [](const auto& entry) { return entry.type == platform::LogType::error; });
    };

    auto counters = std::make_shared<HostCounters>();
    auto host = startHost(options.hostName, counters);
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1; }, 10));
    EXPECT_EQ(errors(), 0);
    EXPECT_FALSE(log.contains("Client connected: false"));
    ReplyBox<double> duration;
    host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return duration.has(); }, 10));
    EXPECT_EQ(duration.value(), 300);

    // The panel goes away and comes back: the stand-in registers with the new host.
    host->dispose();
    auto again = std::make_shared<HostCounters>();
    auto second = startHost(options.hostName, again);
    ASSERT_TRUE(spinMainLoopUntil([&] { return again->connected == 1; }, 10));
    // The host connects back as soon as it takes the registration; the client learns of it a moment later.
    EXPECT_TRUE(spinMainLoopUntil([&] { return application->isConnected(); }, 10));

    application->stop();
    EXPECT_TRUE(spinMainLoopUntil([&] { return again->invalidated == 1; }, 10));
    second->dispose();
}

// The run command starts the stand-in before the panel: it registers when the host's socket appears,
// not at its next timed try (here an hour away).
TEST_F(StandInApplicationTest, RegistersAsSoonAsThePanelPublishesItsHost)
{
    platform::test::LogCapture log;
    platform::test::PrivateRuntimeFolder runtime;
    StandInOptions options;
    options.hostName = "com.muvola.test.StandInApplication.published";
    options.fixturesFolder = MUV_STANDIN_FIXTURES;
    auto application = makeApplication(options, 3600);
    application->start();
    ASSERT_TRUE(
        spinMainLoopUntil([&] { return log.contains("Waiting for the panel's host " + options.hostName); }, 10));

    auto counters = std::make_shared<HostCounters>();
    auto host = startHost(options.hostName, counters);
    EXPECT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1; }, 10));
    application->stop();
    host->dispose();
}

// A panel that was killed leaves its host's socket, which refuses connections: no host, waited for as
// quietly as a missing one (one line, then tries that say nothing), until a panel publishes again.
TEST_F(StandInApplicationTest, WaitsQuietlyOnTheSocketOfAPanelThatDied)
{
    platform::test::LogCapture log;
    platform::test::PrivateRuntimeFolder runtime;
    StandInOptions options;
    options.hostName = "com.muvola.test.StandInApplication.died";
    options.fixturesFolder = MUV_STANDIN_FIXTURES;
    ASSERT_TRUE(platform::test::leaveDeadHostSocket(options.hostName)) << std::strerror(errno);

    auto application = makeApplication(options, 0.02);
    application->start();
    ASSERT_TRUE(
        spinMainLoopUntil([&] { return log.contains("Waiting for the panel's host " + options.hostName); }, 10));
    // Some fifty tries, each saying nothing.
    spinMainLoopUntil([] { return false; }, 0.5);
    const auto said = log.messages().size();
    spinMainLoopUntil([] { return false; }, 1);
    auto messages = log.messages();
    EXPECT_EQ(messages.size(), said);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Waiting for the panel's host " + options.hostName), 1);
    auto entries = log.entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                  [](const auto& entry) { return entry.type == platform::LogType::error; }),
        0);
    EXPECT_FALSE(log.contains("Client connected: false"));

    auto counters = std::make_shared<HostCounters>();
    auto host = startHost(options.hostName, counters);
    EXPECT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1; }, 10));
    application->stop();
    host->dispose();
}

// Started where it can start no thread, the stand-in could not be stopped by its signals (they are
// taken by a thread of its own): it ends at once, with status 1 and the reason.
TEST_F(StandInProgramTest, EndsWithItsReasonWhereItCannotStartTheThreadThatTakesItsStopSignals)
{
    platform::test::TestFolder folder;
    const std::string outputPath = (folder.path() / "output.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (output < 0 || ::dup2(output, STDERR_FILENO) < 0 || !platform::test::refuseNewThreads())
            ::_exit(100);
        ::execl(MUV_STANDIN_EXECUTABLE, "MainApplicationStandIn", "--host", "com.muvola.test.NoThreads", nullptr);
        ::_exit(101);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = spinMainLoopUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    std::ifstream file(outputPath);
    const std::string output((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ended) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << output;
    if (!platform::journalAvailable())
        EXPECT_NE(output.find("Could not start a thread for the stop signals"), std::string::npos) << output;
}

TEST_F(StandInProgramTest, AnswersTheHostOverTheLinkRecordsTheCallsAndStopsCleanlyOnSIGTERM)
{
    platform::test::LogCapture quiet;
    platform::test::PrivateRuntimeFolder runtime;
    platform::test::TestFolder folder;
    const std::string hostName = "com.muvola.test.StandInProgram";
    auto recordPath = folder.path() / "calls.jsonl";
    auto outputPath = folder.path() / "output.txt";

    // Started before the host exists, as a person may start it.
    platform::test::ChildProcess standIn(MUV_STANDIN_EXECUTABLE,
        { "--host", hostName, "--duration", "120", "--regions", "3", "--frame-duration", "1/25", "--record",
            recordPath.string() },
        outputPath.string());
    ASSERT_TRUE(standIn.started());
    auto counters = std::make_shared<HostCounters>();
    auto host = startHost(hostName, counters);
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1; }, 20)) << fileText(outputPath);
    EXPECT_EQ(host->remoteClientIdentifier(), "com.muvola.MUV");
    auto proxy = host->remoteClientProxy();
    ASSERT_TRUE(proxy);

    ReplyBox<double> duration;
    ReplyBox<platform::CMTime> fps;
    ReplyBox<std::optional<Data>> summary, bounce, badBounce;
    ReplyBox<std::pair<double, std::int64_t>> playhead;
    proxy->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
    proxy->muvRemoteTimelineFPSWithCompletionHandler([&](platform::CMTime t) { fps.set(t); });
    proxy->muvRemoteRequestTimelineSummaryWithCompletionHandler([&](std::optional<Data> d) { summary.set(d); });
    proxy->muvRemoteSetInPointAt(10);
    proxy->muvRemoteSetOutPointAt(20);
    proxy->muvRemoteBounceAudioWithExportSettings(
        std::make_shared<MUVXPC::MUVRemoteExportSettings>(), [&](std::optional<Data> d) { bounce.set(d); });
    auto bad = std::make_shared<MUVXPC::MUVRemoteExportSettings>();
    bad->setSampleRate(0);
    proxy->muvRemoteBounceAudioWithExportSettings(bad, [&](std::optional<Data> d) { badBounce.set(d); });
    proxy->muvRemoteSeekToEnd();
    proxy->muvRemotePlayheadTimeWithCompletionHandler([&](double t, std::int64_t s) { playhead.set({ t, s }); });
    ASSERT_TRUE(spinMainLoopUntil(
        [&] {
            return duration.has() && fps.has() && summary.has() && bounce.has() && badBounce.has() && playhead.has();
        },
        20));
    EXPECT_EQ(duration.value(), 120);
    EXPECT_EQ(fps.value(), platform::CMTime::make(1, 25));
    auto summaryData = summary.value();
    ASSERT_TRUE(summaryData);
    auto regions = platform::XMLDocumentModel::parse(std::string(summaryData->begin(), summaryData->end()))
                       .rootElement()
                       ->children();
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[2].attributeValue("name"), "Region 3");
    EXPECT_EQ(playhead.value(), std::make_pair(120.0, std::int64_t(0)));

    auto properties = MUVXPC::MUVRemoteResponse::parse(*bounce.value());
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->at("startTime"), "10");
    EXPECT_EQ(properties->at("endTime"), "20");
    auto bounced = platform::Bookmark::resolve(*platform::Base64::decode(properties->at("bookmarkData"))).url;
    EXPECT_TRUE(std::filesystem::is_regular_file(bounced.fileSystemPath()));
    EXPECT_THROW(MUVXPC::MUVRemoteResponse::parse(*badBounce.value()), platform::Error);

    // SIGTERM: a clean exit, the link ends, the rendered files go with the temporary folder.
    standIn.sendSignal(SIGTERM);
    ASSERT_TRUE(spinMainLoopUntil([&] { return standIn.hasExited(); }, 20));
    EXPECT_TRUE(WIFEXITED(*standIn.status()) && WEXITSTATUS(*standIn.status()) == 0) << fileText(outputPath);
    EXPECT_TRUE(spinMainLoopUntil([&] { return counters->invalidated == 1; }, 20));
    EXPECT_FALSE(std::filesystem::exists(bounced.fileSystemPath()));

    std::vector<std::string> selectors;
    std::ifstream record(recordPath);
    for (std::string line; std::getline(record, line);)
        selectors.push_back(nlohmann::json::parse(line).at("selector"));
    EXPECT_EQ(selectors,
        (std::vector<std::string> {
            "muvRemoteTimelineDurationWithCompletionHandler:", "muvRemoteTimelineFPSWithCompletionHandler:",
            "muvRemoteRequestTimelineSummaryWithCompletionHandler:", "muvRemoteSetInPointAt:",
            "muvRemoteSetOutPointAt:", "muvRemoteBounceAudioWithExportSettings:completionHandler:",
            "muvRemoteBounceAudioWithExportSettings:completionHandler:", "muvRemoteSeekToEnd",
            "muvRemotePlayheadTimeWithCompletionHandler:" }));
    // The log entries of the last calls, written off the answering path, went out before the exit;
    // the playhead request has none without --verbose.
    if (!platform::journalAvailable()) {
        const auto output = fileText(outputPath);
        EXPECT_NE(output.find("<Info> muvRemoteSeekToEnd"), std::string::npos) << output;
        EXPECT_EQ(output.find("muvRemotePlayheadTimeWithCompletionHandler:"), std::string::npos) << output;
        // Started before the host, it waited for it rather than fail a registration.
        EXPECT_EQ(output.find("registration of"), std::string::npos) << output;
    }
    host->dispose();
}

namespace {

// A raw peer of the stand-in's listener that writes a batch of playhead calls, reads their replies, and
// again, until stopped or the stand-in goes.
class BatchCaller {
public:
    static constexpr std::size_t callsABatch = 64;

    explicit BatchCaller(int connector)
        : m_fd(platform::test::connectRawPeer(connector))
    {
        for (std::uint64_t id = 1; id <= callsABatch; ++id) {
            const auto payload = platform::XPCMessageCoder::encode(
                { platform::XPCMessage::Type::call, "muvRemotePlayheadTimeWithCompletionHandler:", id, {} });
            const auto header = platform::XPCFrame::header(payload.size());
            m_batch.insert(m_batch.end(), header.begin(), header.end());
            m_batch.insert(m_batch.end(), payload.begin(), payload.end());
        }
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~BatchCaller()
    {
        m_stop = true;
        if (m_fd >= 0)
            shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool connected() const { return m_fd >= 0; }
    std::size_t batches() const { return m_batches.load(); }

private:
    bool transfer(bool writing, std::uint8_t* bytes, std::size_t count)
    {
        while (count > 0) {
            const auto done = writing ? send(m_fd, bytes, count, MSG_NOSIGNAL) : recv(m_fd, bytes, count, 0);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return false;
            bytes += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }
    void run()
    {
        std::uint8_t header[platform::XPCFrame::headerSize];
        Data payload;
        while (!m_stop && transfer(true, m_batch.data(), m_batch.size())) {
            for (std::size_t i = 0; i < callsABatch; ++i) {
                if (!transfer(false, header, sizeof header))
                    return;
                payload.resize(header[0] | header[1] << 8 | header[2] << 16 | std::size_t(header[3]) << 24);
                if (!transfer(false, payload.data(), payload.size()))
                    return;
            }
            ++m_batches;
        }
    }

    int m_fd;
    Data m_batch;
    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_batches { 0 };
    std::thread m_thread;
};

} // namespace

// Peers that keep every thread of the stand-in's link answering calls when it is told to stop: it ends
// at once and cleanly, its static objects never destroyed under a call still being answered.
TEST_F(StandInProgramTest, StopsCleanlyOnSIGTERMWhilePeersKeepItsLinkBusy)
{
    platform::test::LogCapture quiet;
    platform::test::PrivateRuntimeFolder runtime;
    platform::test::TestFolder folder;
    const std::string hostName = "com.muvola.test.StandInUnderBatches";
    const auto outputPath = folder.path() / "output.txt";
    std::mutex mutex;
    std::shared_ptr<platform::XPCEndpoint> endpoint;
    auto host = keepNamedHost(platform::MachXPCHost::initWithName(
        hostName, [&](const std::string&, std::shared_ptr<platform::XPCEndpoint> received) {
            std::lock_guard lock(mutex);
            endpoint = std::move(received);
            return platform::MachXPCHost::Answer::taken();
        }));
    ASSERT_TRUE(host);
    host->resume();
    platform::test::ChildProcess standIn(MUV_STANDIN_EXECUTABLE, { "--host", hostName }, outputPath.string());
    ASSERT_TRUE(standIn.started());
    auto registered = [&] {
        std::lock_guard lock(mutex);
        return endpoint != nullptr;
    };
    ASSERT_TRUE(spinMainLoopUntil(registered, 20)) << fileText(outputPath);

    std::vector<std::unique_ptr<BatchCaller>> callers;
    for (int i = 0; i < 16; ++i) {
        callers.push_back(std::make_unique<BatchCaller>(endpoint->descriptor()));
        ASSERT_TRUE(callers.back()->connected());
    }
    // Every peer answered at least twice: the link's threads and the queues have calls in hand.
    ASSERT_TRUE(spinMainLoopUntil(
        [&] {
            return std::all_of(callers.begin(), callers.end(), [](auto& caller) { return caller->batches() >= 2; });
        },
        60))
        << fileText(outputPath);

    standIn.sendSignal(SIGTERM);
    ASSERT_TRUE(spinMainLoopUntil([&] { return standIn.hasExited(); }, 20)) << fileText(outputPath);
    const auto output = fileText(outputPath);
    EXPECT_TRUE(WIFEXITED(*standIn.status()) && WEXITSTATUS(*standIn.status()) == 0) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    // Its link came to rest once invalidated, rather than run on until the end's patience ran out.
    EXPECT_EQ(output.find("background work still running at exit"), std::string::npos) << output;
    callers.clear();
    host->dispose();
}

namespace {

// Runs the main loop until every task the stand-ins may have put off for a registration try has had
// its turn: a marker put off longer than their retry interval runs after them.
bool spinPastRegistrationRetries()
{
    auto passed = std::make_shared<std::atomic<bool>>(false);
    platform::DispatchQueue::main()->asyncAfter(
        platform::DispatchTime::now() + 3 * StandInApplication::retryInterval, [passed] { *passed = true; });
    return spinMainLoopUntil([&] { return passed->load(); }, 20);
}

// A panel's host and two main applications on it, the newer started once the older holds the link,
// so that it takes the link and the older waits, replaced.
struct ReplacedStandIn {
    explicit ReplacedStandIn(const std::string& hostName)
    {
        options.hostName = hostName;
        options.fixturesFolder = MUV_STANDIN_FIXTURES;
        host = startHost(hostName, counters);
    }

    // False where the older did not take the link or the newer did not take it from the older.
    bool start()
    {
        options.identifier = "com.muvola.MUV.older";
        older = makeApplication(options);
        older->start();
        if (!spinMainLoopUntil([&] { return counters->connected == 1 && older->isConnected(); }, 10))
            return false;
        options.identifier = "com.muvola.MUV.newer";
        newer = makeApplication(options);
        newer->start();
        return spinMainLoopUntil(
            [&] { return counters->connected == 2 && older->wasReplaced() && newer->isConnected(); }, 10);
    }

    StandInOptions options;
    std::shared_ptr<HostCounters> counters = std::make_shared<HostCounters>();
    std::shared_ptr<ServiceHost> host;
    std::shared_ptr<StandInApplication> older, newer;
};

} // namespace

// Two main applications: the newer registration takes the link, and the one it replaced is told so and
// does not take it back while the newer one runs (which made the two take it from each other in turn),
// but does once the newer one goes.
TEST_F(StandInApplicationTest, AReplacedStandInLeavesTheLinkToTheNewerOneAndTakesItBackWhenThatGoes)
{
    platform::test::LogCapture log;
    platform::test::PrivateRuntimeFolder runtime;
    ReplacedStandIn two("com.muvola.test.TwoStandIns");
    ASSERT_TRUE(two.start());
    // Heard on the main thread after the client's state changed.
    EXPECT_TRUE(spinMainLoopUntil([&] {
        return log.contains("Replaced by another main application on com.muvola.test.TwoStandIns; "
                            "waiting for it to go");
    }));
    EXPECT_FALSE(log.contains("The link to the panel ended"));

    ASSERT_TRUE(spinPastRegistrationRetries());
    platform::test::spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(two.counters->connected, 2);
    EXPECT_EQ(two.counters->invalidated, 0);
    EXPECT_EQ(two.host->remoteClientIdentifier(), "com.muvola.MUV.newer");
    EXPECT_TRUE(two.newer->isConnected());
    EXPECT_FALSE(two.older->isConnected());
    EXPECT_FALSE(two.newer->wasReplaced());

    two.newer->stop();
    ASSERT_TRUE(spinMainLoopUntil([&] { return two.counters->connected == 3 && !two.older->wasReplaced(); }, 10));
    EXPECT_EQ(two.host->remoteClientIdentifier(), "com.muvola.MUV.older");
    EXPECT_TRUE(two.older->isConnected());
    EXPECT_TRUE(spinMainLoopUntil([&] {
        return log.contains("Took the link to com.muvola.test.TwoStandIns back from the main application that "
                            "replaced this one");
    }));
    ReplyBox<double> duration;
    two.host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return duration.has(); }, 10));
    two.older->stop();
    two.host->dispose();
}

namespace {

// Another process registering under the main application's name, with a listener that never takes a
// connection; it leaves when released.
struct SilentRegistrant {
    explicit SilentRegistrant(const std::string& hostName)
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return;
        listening = platform::UniqueFd(pair[0]);
        auto endpoint = std::make_shared<platform::XPCEndpoint>(platform::UniqueFd(pair[1]));
        std::atomic<int> answered { 0 };
        // Joined, so that nothing of it outlives its case; its wait for the answer is bounded by the
        // registration's time-out.
        std::thread registrant([&] {
            auto answer = platform::test::registerAsAnotherBuild(
                hostName, "com.muvola.MUV", platform::Value(platform::MachXPCHost::linkVersion), *endpoint);
            auto* result = answer ? answer->find("result") : nullptr;
            answered = result && result->boolValue().value_or(false) ? 1 : -1;
        });
        taken = spinMainLoopUntil([&] { return answered != 0; }, 20) && answered == 1;
        registrant.join();
    }
    platform::UniqueFd listening;
    bool taken = false;
};

} // namespace

// A main application replaced moments after it linked, then registrants that each hold the link
// longer, until the host has no place left for it to be given the link back: the host tells it so,
// and the stand-in registers again rather than wait for good.
TEST_F(StandInApplicationTest, AReplacedStandInThatLosesItsPlaceRegistersAgain)
{
    platform::test::LogCapture log;
    platform::test::PrivateRuntimeFolder runtime;
    auto clock = std::make_shared<HeldHoldClock>();
    platform::test::ScopedBackend holdClock(clock);
    ReplacedStandIn two("com.muvola.test.LosesItsPlace");
    ASSERT_TRUE(two.start());
    clock->advance(std::chrono::milliseconds(500)); // the newer holds the link longer than the older did
    // The older, the newer and seven of these fill the eight places; the eighth takes the older's.
    std::vector<std::unique_ptr<SilentRegistrant>> others;
    for (int i = 0; i < 8; ++i) {
        others.push_back(std::make_unique<SilentRegistrant>(two.options.hostName));
        ASSERT_TRUE(others.back()->taken);
        clock->advance(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(log.contains("☎️ Client com.muvola.MUV.older lost its place to take the link back on "
                             "com.muvola.test.LosesItsPlace; told to register again"));
    EXPECT_TRUE(spinMainLoopUntil(
        [&] { return two.older->isConnected() && two.host->remoteClientIdentifier() == "com.muvola.MUV.older"; }, 10));
    EXPECT_TRUE(two.newer->wasReplaced());
    others.clear();
    two.older->stop();
    two.newer->stop();
    two.host->dispose();
}

// Registrants that each held the link longer came before it, so the main application gives way at the
// very registration that replaces it: the end of its link says so (never a link that broke, nor one
// given back), and the stand-in registers again and has the link.
TEST_F(StandInApplicationTest, AStandInThatGivesWayAsItIsReplacedRegistersAgain)
{
    platform::test::LogCapture log;
    platform::test::PrivateRuntimeFolder runtime;
    StandInOptions options;
    options.hostName = "com.muvola.test.GivesWayAtOnce";
    options.fixturesFolder = MUV_STANDIN_FIXTURES;
    auto clock = std::make_shared<HeldHoldClock>();
    platform::test::ScopedBackend holdClock(clock);
    auto counters = std::make_shared<HostCounters>();
    auto host = startHost(options.hostName, counters);
    std::vector<std::unique_ptr<SilentRegistrant>> others;
    for (int i = 0; i < 8; ++i) {
        others.push_back(std::make_unique<SilentRegistrant>(options.hostName));
        ASSERT_TRUE(others.back()->taken);
        clock->advance(std::chrono::milliseconds(200));
    }
    auto standIn = makeApplication(options);
    standIn->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return standIn->isConnected(); }, 10));
    others.push_back(std::make_unique<SilentRegistrant>(options.hostName));
    EXPECT_TRUE(spinMainLoopUntil(
        [&] {
            return log.contains("No longer kept to take the link to com.muvola.test.GivesWayAtOnce back; "
                                "registering again")
                && standIn->isConnected() && !standIn->wasReplaced();
        },
        10));
    EXPECT_FALSE(log.contains("The link to the panel ended"));
    EXPECT_FALSE(log.contains("Replaced by another main application"));
    standIn->stop();
    others.clear();
    host->dispose();
}

// A host that tells the stand-in at once, again and again, that it keeps it no more: the stand-in
// registers again each time, and the lines of each round, its own and its client's, are paced.
TEST_F(StandInApplicationTest, AHostThatTellsItAtOnceAgainAndAgainHasItsLinesPaced)
{
    platform::test::ScopedBackend pacing(std::make_shared<platform::test::HeldPacing>());
    platform::test::LogCapture log;
    platform::test::PrivateRuntimeFolder runtime;
    StandInOptions options;
    options.hostName = "com.muvola.test.TellsAtOnce";
    options.fixturesFolder = MUV_STANDIN_FIXTURES;
    auto registrations = std::make_shared<std::atomic<int>>(0);
    auto named = keepNamedHost(platform::MachXPCHost::initWithName(
        options.hostName, [registrations](const std::string&, std::shared_ptr<platform::XPCEndpoint> endpoint) {
            ++*registrations;
            platform::XPCConnection::make(std::move(endpoint))->invalidate(MUVXPC::unplacedEndReason);
            return platform::MachXPCHost::Answer::taken();
        }));
    ASSERT_TRUE(named);
    named->resume();
    auto standIn = makeApplication(options);
    standIn->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return *registrations >= 20; }));
    for (const auto* line : { "No longer kept to take the link to com.muvola.test.TellsAtOnce back; registering again",
             "☎️🧑🦰 Client connected: true", "Registered with com.muvola.test.TellsAtOnce" })
        EXPECT_LE(log.count(line), 1u) << line << " of " << registrations->load() << " registrations";
    standIn->stop();
    named->dispose();
}

// The panel closes while one main application waits for the link to come back from another (the host
// tells it, as it goes, that it keeps it no more), and a new panel opens: both register with it, the
// later one taking the link and the other waiting.
TEST_F(StandInApplicationTest, AReplacedStandInRegistersWithTheNextHostWhenItsHostGoes)
{
    platform::test::LogCapture log;
    platform::test::PrivateRuntimeFolder runtime;
    ReplacedStandIn two("com.muvola.test.HostGoesWhileReplaced");
    ASSERT_TRUE(two.start());
    const auto first = two.older, second = two.newer;

    two.host->dispose();
    // Heard by whichever comes first: the host telling it, as it goes, or its socket leaving the folder.
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return log.contains(
                   "No longer kept to take the link to com.muvola.test.HostGoesWhileReplaced back; registering again")
            || log.contains(
                "The host com.muvola.test.HostGoesWhileReplaced that gave the link to another main application went");
    }));
    auto nextCounters = std::make_shared<HostCounters>();
    auto next = startHost(two.options.hostName, nextCounters);
    ASSERT_TRUE(spinMainLoopUntil(
        [&] {
            return nextCounters->connected == 2 && (first->isConnected() != second->isConnected())
                && (first->wasReplaced() != second->wasReplaced());
        },
        20));
    first->stop();
    second->stop();
    next->dispose();
}

// The same with the stand-in programs, as a person runs two main applications beside one panel.
TEST_F(StandInProgramTest, OfTwoProgramsTheNewerKeepsTheLinkUntilItQuitsAndThenTheOlderTakesItBack)
{
    platform::test::LogCapture quiet;
    platform::test::PrivateRuntimeFolder runtime;
    platform::test::TestFolder folder;
    const std::string hostName = "com.muvola.test.TwoStandInPrograms";
    auto counters = std::make_shared<HostCounters>();
    auto host = startHost(hostName, counters);
    auto olderOutput = folder.path() / "older.txt";
    platform::test::ChildProcess older(
        MUV_STANDIN_EXECUTABLE, { "--host", hostName, "--identifier", "older" }, olderOutput.string());
    ASSERT_TRUE(older.started());
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1; }, 20)) << fileText(olderOutput);
    platform::test::ChildProcess newer(MUV_STANDIN_EXECUTABLE, { "--host", hostName, "--identifier", "newer" },
        (folder.path() / "newer.txt").string());
    ASSERT_TRUE(newer.started());
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 2; }, 20));
    EXPECT_EQ(host->remoteClientIdentifier(), "newer");

    // The older program has heard of its link's end (its log says how) before the wait for its retries.
    if (!platform::journalAvailable()) {
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                const auto output = fileText(olderOutput);
                return output.find("Replaced by another main application") != std::string::npos
                    || output.find("The link to the panel ended") != std::string::npos;
            },
            20));
        const auto output = fileText(olderOutput);
        EXPECT_NE(output.find("Replaced by another main application on " + hostName), std::string::npos) << output;
    }
    ASSERT_TRUE(spinPastRegistrationRetries());
    EXPECT_EQ(counters->connected, 2);
    EXPECT_EQ(host->remoteClientIdentifier(), "newer");

    // The newer program quits: the older one takes the link back.
    newer.sendSignal(SIGTERM);
    ASSERT_TRUE(spinMainLoopUntil([&] { return newer.hasExited() && counters->connected == 3; }, 20))
        << fileText(olderOutput);
    EXPECT_EQ(host->remoteClientIdentifier(), "older");
    ReplyBox<double> duration;
    host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return duration.has(); }, 20));
    older.sendSignal(SIGTERM);
    EXPECT_TRUE(spinMainLoopUntil([&] { return older.hasExited(); }, 20));
    host->dispose();
}
