#include "XPCTestSupport.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/OtherBuildRegistration.hpp"
#include "Platform/Testing/PeersOfAnotherUser.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/MachXPCService.hpp"
#include "Platform/XPC/XPCListener.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>

using namespace platform;
using namespace xpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;

namespace {

struct Registrations {
    std::mutex mutex;
    std::vector<std::string> identifiers;
    std::vector<std::shared_ptr<XPCEndpoint>> endpoints;
    // What the handler answers: whether it took the registration.
    std::atomic<bool> take { true };
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return identifiers.size();
    }
};

std::shared_ptr<MachXPCHost> publish(const std::string& name, const std::shared_ptr<Registrations>& registrations,
    double registrationTimeout = MachXPCHost::defaultRegistrationTimeout)
{
    try {
        return MachXPCHost::initWithName(
            name,
            [registrations](const std::string& identifier, auto endpoint) {
                std::lock_guard lock(registrations->mutex);
                registrations->identifiers.push_back(identifier);
                registrations->endpoints.push_back(std::move(endpoint));
                return registrations->take.load() ? MachXPCHost::Answer::taken()
                                                  : MachXPCHost::Answer::refused("this host takes none now");
            },
            registrationTimeout);
    } catch (const Error&) {
        return nullptr;
    }
}

struct Result {
    std::atomic<int> calls { 0 };
    std::atomic<bool> value { false };
    // Written before calls is counted.
    std::string reason;
};

std::shared_ptr<Result> registerWith(const std::string& host, const std::string& identifier,
    std::shared_ptr<XPCListener> listener = XPCListener::anonymousListener())
{
    auto result = std::make_shared<Result>();
    MachXPCService::registerListener(listener, identifier, host, [result](const MachXPCService::Result& answer) {
        result->value = answer.taken();
        result->reason = answer.reason;
        ++result->calls;
    });
    return result;
}

// The sockets the process holds, each by its descriptor and the socket it names. The host lets go of
// what a registration brought (its connection, the listener's endpoint it refused) on its own threads
// after it answered, and the registration's side lets its listener go after its completion: a case
// that starves the process waits until those are closed, as any closed once the process is starved
// would give room.
std::set<std::string> openSockets()
{
    std::set<std::string> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        auto target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:", 0) == 0)
            sockets.insert(entry.path().filename().string() + " " + target);
    }
    return sockets;
}

// How many of the sockets open now were not open in `before`.
std::size_t socketsOpenedSince(const std::set<std::string>& before)
{
    auto now = openSockets();
    return static_cast<std::size_t>(
        std::count_if(now.begin(), now.end(), [&](const std::string& socket) { return !before.contains(socket); }));
}

// Each case ends with the sockets it opened closed. The link closes them on its own threads after their
// owners let go (a host's connections once it is disposed, a registration's listener after its
// completion): one closed during a later case that starves the process would give that case room.
class MachXPCHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useTemporaryRuntimeFolder();
        m_sockets = openSockets();
    }
    void TearDown() override
    {
        EXPECT_TRUE(spinMainLoopUntil([&] { return socketsOpenedSince(m_sockets) == 0; }))
            << socketsOpenedSince(m_sockets) << " sockets of the case still open";
    }
    std::set<std::string> m_sockets;
    // Tests read the line of each refusal; their pace is a test of its own.
    test::ScopedBackend<test::HastyPacing> hastyPacing { std::make_shared<test::HastyPacing>() };
};

} // namespace

TEST_F(MachXPCHostTest, RegistrationReachesTheHandlerWithAWorkingEndpoint)
{
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.register", registrations);
    ASSERT_TRUE(host);
    EXPECT_NE(host->debugDescription().find("com.example.register"), std::string::npos);
    struct stat info { };
    ASSERT_EQ(stat(MachXPCHost::socketPath("com.example.register").parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    host->resume();

    auto listener = XPCListener::anonymousListener();
    struct Delegate : XPCListenerDelegate {
        std::atomic<int> accepted { 0 };
        bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> connection) override
        {
            connection->setExportedInterface(testInterface());
            connection->setExportedObject(std::make_shared<Recorder>());
            // Counted before it resumes: a test that sees an answer finds it counted.
            ++accepted;
            connection->resume();
            return true;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    listener->setDelegate(delegate);
    listener->resume();
    auto result = registerWith("com.example.register", "client-1", listener);
    ASSERT_TRUE(spinMainLoopUntil([&] { return result->calls == 1 && registrations->count() == 1; }));
    EXPECT_TRUE(result->value);
    EXPECT_EQ(registrations->identifiers[0], "client-1");

    // The host side connects back through the endpoint it received.
    auto connection = XPCConnection::make(registrations->endpoints[0]);
    connection->setRemoteObjectInterface(testInterface());
    connection->resume();
    std::atomic<std::int64_t> answer { 0 };
    connection->remoteObjectProxy()->send(
        "ping:", { std::int64_t { 1 } }, [&](auto reply) { answer = std::get<std::int64_t>(reply[0]); });
    EXPECT_TRUE(spinMainLoopUntil([&] { return answer == 2; }));
    EXPECT_EQ(delegate->accepted, 1);
    connection->invalidate();
    host->dispose();
}

TEST_F(MachXPCHostTest, ALiveNameCannotBePublishedTwiceButADeadHostsSocketIsReplaced)
{
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto first = publish("com.example.twice", registrations);
    ASSERT_TRUE(first);
    EXPECT_FALSE(publish("com.example.twice", registrations));
    // Publishing logs nothing and throws the reason.
    try {
        MachXPCHost::initWithName("com.example.twice", nullptr);
        ADD_FAILURE() << "a held name must not be published";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), MachXPCHost::nameHeldCode);
        EXPECT_EQ(error.localizedDescription(), "a running host holds the name");
    }
    first->dispose();
    EXPECT_FALSE(std::filesystem::exists(MachXPCHost::socketPath("com.example.twice")));

    // A socket file nobody listens on, as a crashed host leaves it.
    auto path = MachXPCHost::socketPath("com.example.stale");
    ASSERT_TRUE(test::leaveDeadHostSocket("com.example.stale")) << std::strerror(errno);
    ASSERT_TRUE(std::filesystem::exists(path));
    auto replaced = publish("com.example.stale", registrations);
    ASSERT_TRUE(replaced);
    replaced->resume();
    auto result = registerWith("com.example.stale", "after-crash");
    EXPECT_TRUE(spinMainLoopUntil([&] { return result->calls == 1 && registrations->count() == 1; }));
    EXPECT_TRUE(result->value);
    replaced->dispose();
}

// A host that is going away cannot take a registration that reaches it: the client must hear so, not
// wait for a connection that never comes.
TEST_F(MachXPCHostTest, ARegistrationTheHandlerDoesNotTakeIsAnsweredAsRefused)
{
    auto registrations = std::make_shared<Registrations>();
    registrations->take = false;
    auto host = publish("com.example.not-taken", registrations);
    ASSERT_TRUE(host);
    host->resume();
    auto refused = registerWith("com.example.not-taken", "refused");
    ASSERT_TRUE(spinMainLoopUntil([&] { return refused->calls == 1; }));
    EXPECT_EQ(registrations->count(), 1u);
    EXPECT_FALSE(refused->value);
    EXPECT_EQ(refused->reason, "the host refused it: this host takes none now");

    registrations->take = true;
    auto taken = registerWith("com.example.not-taken", "taken");
    ASSERT_TRUE(spinMainLoopUntil([&] { return taken->calls == 1; }));
    EXPECT_TRUE(taken->value);
    host->dispose();
}

// A client tells a host that is not there (no socket, or a socket a host that died left, which refuses
// connections) from one that refused it, which says why: the first it waits for quietly, the second it
// registers with again.
TEST_F(MachXPCHostTest, NoHostIsToldApartFromARefusalWithItsReason)
{
    using Kind = MachXPCService::Result::Kind;
    struct Answer {
        std::mutex mutex;
        std::optional<MachXPCService::Result> result;
    };
    auto registerAndWait = [](const std::string& host) {
        auto answer = std::make_shared<Answer>();
        MachXPCService::registerListener(
            XPCListener::anonymousListener(), "client", host, [answer](const MachXPCService::Result& result) {
                std::lock_guard lock(answer->mutex);
                answer->result = result;
            });
        EXPECT_TRUE(spinMainLoopUntil([&] {
            std::lock_guard lock(answer->mutex);
            return answer->result.has_value();
        }));
        std::lock_guard lock(answer->mutex);
        return answer->result.value_or(MachXPCService::Result {});
    };
    // A host that died: its socket stays, bound to nothing.
    ASSERT_TRUE(test::leaveDeadHostSocket("com.example.died")) << std::strerror(errno);
    auto host = MachXPCHost::initWithName("com.example.refusing",
        [](const std::string&, auto) { return MachXPCHost::Answer::refused("no socket to spare"); });
    host->resume();
    // A handler that gives no reason still has the client told one.
    auto silent = MachXPCHost::initWithName(
        "com.example.refusing-silently", [](const std::string&, auto) { return MachXPCHost::Answer::refused({}); });
    silent->resume();
    // Nor can a plain flag pass for an answer: a refusal is made with its reason.
    static_assert(!std::is_convertible_v<bool, MachXPCHost::Answer>);
    static_assert(!std::is_constructible_v<MachXPCHost::Answer, bool>);

    LogCapture log;
    struct Case {
        std::string host;
        Kind kind;
        std::string reason;
    };
    for (const auto& [name, kind, reason] : std::vector<Case> {
             { "com.example.never-published", Kind::noHost, std::strerror(ENOENT) },
             { "com.example.died", Kind::noHost, std::strerror(ECONNREFUSED) },
             { "com.example.refusing", Kind::refused, "the host refused it: no socket to spare" },
             { "com.example.refusing-silently", Kind::refused, "the host refused it: no reason given" },
         }) {
        const auto result = registerAndWait(name);
        EXPECT_EQ(result.kind, kind) << name;
        EXPECT_NE(result.reason.find(reason), std::string::npos) << name << ": " << result.reason;
    }
    // The caller says what it must.
    EXPECT_TRUE(log.messages().empty());
    host->dispose();
    silent->dispose();
}

// A host that stopped taking connections, its queue of them full, must not hold the registering thread
// for good: connecting is bounded by the registration's time-out as the rest of it is.
TEST_F(MachXPCHostTest, AHostWhoseQueueOfConnectionsIsFullFailsTheRegistrationInTime)
{
    const std::string name = "com.example.backlog-full";
    sockaddr_un address;
    ASSERT_TRUE(test::hostAddress(name, address));
    UniqueFd stuck(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(bind(stuck.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(listen(stuck.get(), 0), 0);
    // Connections it never accepts, until its queue takes no more.
    std::vector<UniqueFd> queued;
    for (;;) {
        UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
            break;
        }
        queued.push_back(std::move(fd));
        ASSERT_LT(queued.size(), 1024u);
    }

    auto result = registerWith(name, "client");
    // The time-out, with room for a busy machine; never answered before the fix.
    const double patience = 4 * MachXPCHost::defaultRegistrationTimeout;
    ASSERT_TRUE(spinMainLoopUntil([&] { return result->calls == 1; }, patience));
    EXPECT_FALSE(result->value);
    EXPECT_NE(result->reason.find("the host took no connection in time"), std::string::npos) << result->reason;
    unlink(MachXPCHost::socketPath(name).c_str());
}

TEST_F(MachXPCHostTest, SuspendHoldsRegistrationsAndDisposeSilencesTheHandler)
{
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.suspend", registrations);
    ASSERT_TRUE(host);
    auto held = registerWith("com.example.suspend", "held");
    host->resume();
    ASSERT_TRUE(spinMainLoopUntil([&] { return held->calls == 1; }));
    EXPECT_EQ(registrations->count(), 1u);

    host->suspend();
    auto waiting = registerWith("com.example.suspend", "waiting");
    // The registration is read but not delivered; disposing now must drop it without a handler call.
    ASSERT_TRUE(spinMainLoopUntil([&] { return host->debugDescription().find("suspended") != std::string::npos; }));
    host->dispose();
    ASSERT_TRUE(spinMainLoopUntil([&] { return waiting->calls == 1; }));
    EXPECT_FALSE(waiting->value);
    EXPECT_EQ(registrations->count(), 1u);
    host->resume(); // nothing after dispose
    EXPECT_EQ(registrations->count(), 1u);

    auto absent = registerWith("com.example.suspend", "too-late");
    ASSERT_TRUE(spinMainLoopUntil([&] { return absent->calls == 1; }));
    EXPECT_FALSE(absent->value);
}

TEST_F(MachXPCHostTest, BadNamesAndForeignPeersAreRefused)
{
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    for (std::string name :
        { std::string(), std::string("../escape"), std::string("a/b"), std::string(".hidden"), std::string(200, 'x') })
        EXPECT_FALSE(publish(name, registrations)) << name;

    auto host = publish("com.example.foreign", registrations);
    ASSERT_TRUE(host);
    host->resume();
    test::PeersOfAnotherUser foreign;
    auto result = registerWith("com.example.foreign", "intruder");
    ASSERT_TRUE(spinMainLoopUntil([&] { return result->calls == 1; }));
    EXPECT_FALSE(result->value);
    EXPECT_EQ(registrations->count(), 0u);
    EXPECT_TRUE(log.contains("peer user id"));
    host->dispose();
}

// Peers that connect to the named host and then misbehave.
namespace {

// Whether the host has closed its end: a read finds the end of the stream (or a reset).
bool closedByHost(int fd)
{
    char byte;
    auto received = recv(fd, &byte, 1, MSG_DONTWAIT);
    return received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Registers again and again, as the main application does, until the host takes it; gives up after
// `seconds`, not after a count of tries: a loaded machine may take many before the host frees a place.
bool registersWithin(const std::string& host, const std::string& identifier, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        auto result = registerWith(host, identifier);
        if (!spinMainLoopUntil([&] { return result->calls == 1; }))
            return false;
        if (result->value)
            return true;
        test::spinMainLoop(0.1); // the application's pace between tries
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void runOnlyOn(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

} // namespace

// The main application watches the runtime folder and connects as soon as the host's name appears:
// the name must not appear before the host listens, or that first try is refused. The host publishes
// from a thread of the lowest niceness, as a busy machine may stop it at any step, and the client
// shares its processor: woken by the name, it runs at once. With the name published before the host
// listened, most rounds were refused. (Not SCHED_IDLE: on a processor that something else keeps busy,
// such a thread barely runs.)
TEST_F(MachXPCHostTest, AClientConnectingTheMomentTheNameAppearsIsNeverRefused)
{
    const std::string name = "com.example.appearing";
    const auto path = MachXPCHost::socketPath(name);
    const auto fileName = path.filename().string();
    sockaddr_un address;
    ASSERT_TRUE(test::hostAddress(name, address));
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed))
        ++cpu;
    // The link's threads, which last as long as the process, start here: started by the publisher
    // below, they would inherit its processor and its niceness.
    MachXPCHost::initWithName(name, nullptr)->dispose();
    const int ownNiceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::map<std::string, int> failures;
    for (int round = 0; round < 20; ++round) {
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, path.parent_path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        // Told once the publisher is done, when the name's event, if any, is already in the watch: a
        // publisher at the lowest niceness may be kept from running for many seconds on a busy machine.
        const int published = eventfd(0, EFD_CLOEXEC);
        ASSERT_GE(published, 0);
        std::string outcome = "the name never appeared";
        std::latch watching(1);
        std::thread client([&] {
            runOnlyOn(cpu);
            watching.count_down();
            alignas(inotify_event) char buffer[4096];
            pollfd ready[] { { watch, POLLIN, 0 }, { published, POLLIN, 0 } };
            while (poll(ready, 2, -1) > 0) {
                if (!(ready[0].revents & POLLIN)) {
                    if (ready[1].revents & POLLIN)
                        return;
                    continue;
                }
                const auto length = read(watch, buffer, sizeof buffer);
                for (auto at = buffer; length > 0 && at < buffer + length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(at);
                    if (event->len > 0 && fileName == event->name) {
                        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                        outcome = connected ? "" : std::strerror(errno);
                        return;
                    }
                    at += sizeof(inotify_event) + event->len;
                }
            }
        });
        watching.wait();
        std::shared_ptr<MachXPCHost> host;
        std::thread publisher([&] {
            runOnlyOn(cpu);
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
            host = MachXPCHost::initWithName(name, nullptr);
        });
        publisher.join();
        const std::uint64_t done = 1;
        EXPECT_EQ(write(published, &done, sizeof done), static_cast<ssize_t>(sizeof done));
        client.join();
        close(published);
        close(fd);
        close(watch);
        ASSERT_TRUE(host);
        if (!outcome.empty())
            ++failures[outcome];
        host->dispose();
    }
    for (const auto& [why, count] : failures)
        ADD_FAILURE() << count << " of the clients failed: " << why;
    // No thread that outlives the test was left at the lowest niceness, to slow the tests after it.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(std::stoi(task.path().filename().string()))), ownNiceness)
            << task.path();
}

// A name that cannot be taken (here a folder stands in the socket's place) fails with the system's
// reason and leaves nothing of the attempt in the runtime folder.
TEST_F(MachXPCHostTest, AHostThatCannotTakeItsNameLeavesNoSocketBehind)
{
    const auto path = MachXPCHost::socketPath("com.example.blocked");
    ASSERT_TRUE(std::filesystem::create_directory(path));
    auto sockets = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
            if (entry.is_socket())
                found.push_back(entry.path().filename().string());
        return found;
    };
    const auto before = sockets();
    try {
        MachXPCHost::initWithName("com.example.blocked", nullptr);
        ADD_FAILURE() << "a name held by a folder must not be published";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), EISDIR) << error.localizedDescription();
    }
    EXPECT_EQ(sockets(), before);
    std::filesystem::remove(path);
}

TEST_F(MachXPCHostTest, SilentConnectionsAreClosedAfterTheTimeOutWhileARealRegistrationGetsThrough)
{
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.silent", registrations, 0.5);
    ASSERT_TRUE(host);
    host->resume();
    std::vector<int> silent;
    for (int i = 0; i < 64; ++i)
        silent.push_back(test::connectToHost("com.example.silent"));
    ASSERT_EQ(std::count(silent.begin(), silent.end(), -1), 0);

    EXPECT_TRUE(registersWithin("com.example.silent", "main-application", 30));
    EXPECT_EQ(registrations->count(), 1u);
    EXPECT_TRUE(spinMainLoopUntil([&] { return std::all_of(silent.begin(), silent.end(), closedByHost); }));
    EXPECT_TRUE(log.contains("sent no registration in time"));
    for (int fd : silent)
        close(fd);
    host->dispose();
}

namespace {

// Another process of the same user that opens more silent connections than the host holds and
// re-opens each as soon as the host closes it. Runs in a forked child: system calls only. Says on
// `ready` once all its connections are open.
[[noreturn]] void crowdTheHost(const sockaddr_un& address, int ready)
{
    constexpr int count = 80;
    pollfd fds[count];
    auto open = [&] {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            fd = -1;
        }
        return fd;
    };
    for (auto& entry : fds)
        entry = { open(), POLLIN, 0 };
    (void)!write(ready, "r", 1);
    for (;;) {
        if (poll(fds, count, 100) < 0)
            continue;
        for (auto& entry : fds) {
            if (entry.fd >= 0 && !(entry.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char byte;
            if (entry.fd >= 0 && recv(entry.fd, &byte, 1, MSG_DONTWAIT) > 0)
                continue;
            if (entry.fd >= 0)
                close(entry.fd);
            entry.fd = open();
        }
    }
}

} // namespace

TEST_F(MachXPCHostTest, ARegistrationGetsThroughWhileAnotherProcessReopensEverySilentConnection)
{
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.crowded", registrations);
    ASSERT_TRUE(host);
    host->resume();
    sockaddr_un address;
    ASSERT_TRUE(test::hostAddress("com.example.crowded", address));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t crowd = fork();
    ASSERT_GE(crowd, 0);
    if (crowd == 0)
        crowdTheHost(address, ready[1]);
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // The host has taken all of the crowd's connections once it refuses or evicts for the next.
    ASSERT_TRUE(spinMainLoopUntil([&] { return log.contains("XPC: host com.example.crowded"); }))
        << "the crowd never filled the host";

    // The first try gets through: a host that refused it would reset the connection at once.
    auto result = registerWith("com.example.crowded", "main-application");
    EXPECT_TRUE(spinMainLoopUntil([&] { return result->calls == 1; }));
    EXPECT_TRUE(result->value);
    EXPECT_EQ(registrations->count(), 1u);
    kill(crowd, SIGKILL);
    waitpid(crowd, nullptr, 0);
    host->dispose();
}

TEST_F(MachXPCHostTest, UnfinishedFramesOfUnregisteredPeersKeepTheHostsMemorySmall)
{
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.slow", registrations);
    ASSERT_TRUE(host);
    host->resume();
    const double before = residentMegabytes();

    // Eight peers announce the largest frame the link allows and send most of it.
    constexpr std::size_t announced = XPCFrame::maximumPayloadSize, sent = 120u << 20;
    const Data chunk(1u << 20, 0);
    std::vector<int> peers;
    for (int i = 0; i < 8; ++i) {
        int fd = test::connectToHost("com.example.slow");
        ASSERT_GE(fd, 0);
        auto header = XPCFrame::header(announced);
        ASSERT_EQ(send(fd, header.data(), header.size(), MSG_NOSIGNAL), 4);
        peers.push_back(fd);
    }
    std::vector<std::thread> writers;
    for (int fd : peers)
        writers.emplace_back([fd, &chunk] {
            for (std::size_t total = 0; total < sent;) {
                auto written = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (written <= 0)
                    return; // the host closed it
                total += static_cast<std::size_t>(written);
            }
        });
    for (auto& writer : writers)
        writer.join();
    EXPECT_LT(residentMegabytes() - before, 100) << "a generous bound: the peers offered 960 MB";
    EXPECT_TRUE(log.contains("refused a frame of " + std::to_string(announced) + " bytes"));

    // Peers that stay under the frame cap share one small budget: with forty of them, some are closed.
    std::vector<int> under;
    const Data almost(60u << 10, 0);
    for (int i = 0; i < 40; ++i) {
        int fd = test::connectToHost("com.example.slow");
        ASSERT_GE(fd, 0);
        auto header = XPCFrame::header(almost.size() + 1);
        send(fd, header.data(), header.size(), MSG_NOSIGNAL);
        send(fd, almost.data(), almost.size(), MSG_NOSIGNAL);
        under.push_back(fd);
    }
    EXPECT_TRUE(spinMainLoopUntil([&] { return log.contains("than its budget allows"); }));
    for (int fd : peers)
        close(fd);
    for (int fd : under)
        close(fd);
    EXPECT_TRUE(registersWithin("com.example.slow", "main-application", 30));
    host->dispose();
}

namespace {

// Lets the process open only `spare` (at least one) more descriptors, the lowest free ones; gives the
// limit to put back.
rlimit allowOnly(int spare)
{
    rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    std::vector<int> free;
    for (int i = 0; i < spare; ++i)
        free.push_back(::dup(0));
    for (int fd : free)
        ::close(fd);
    rlimit starving = saved;
    starving.rlim_cur = static_cast<rlim_t>(*std::max_element(free.begin(), free.end()) + 1);
    ::setrlimit(RLIMIT_NOFILE, &starving);
    return saved;
}

// Run in a process of its own, where the link's loop has not started yet. Gives 0 when a host and a
// listener that the loop cannot watch (it has no descriptor to start with) fail with the reason, with
// nothing published, and both work when tried again with descriptors to spare; another value names
// the step that went wrong.
int publishWhereTheLoopCannotWatch()
{
    LogCapture log;
    const std::string name = "com.example.unwatched";
    const auto path = MachXPCHost::socketPath(name);
    // The undefined-behaviour checker's type checks need a pipe for a type they have not met yet, which
    // they cannot make while descriptors run short: they meet the types of a failed publish and of a
    // listener first, where the loop does not start (a name held, a listener never resumed).
    const int held = ::open((path.parent_path() / "com.example.held.lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (held < 0 || ::flock(held, LOCK_EX) != 0)
        return 10;
    try {
        MachXPCHost::initWithName("com.example.held", nullptr);
        return 11;
    } catch (const Error& error) {
        if (error.code() != MachXPCHost::nameHeldCode)
            return 12;
    }
    ::close(held);
    XPCListener::anonymousListener()->invalidate();
    // The lock and the socket, and nothing for the loop.
    auto saved = allowOnly(2);
    try {
        MachXPCHost::initWithName(name, nullptr);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        return 1;
    } catch (const Error& error) {
        ::setrlimit(RLIMIT_NOFILE, &saved);
        if (error.code() != EMFILE || error.localizedDescription() != std::strerror(EMFILE))
            return 2;
    }
    if (std::filesystem::exists(path))
        return 3;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        if (entry.is_socket())
            return 4;
    if (!log.contains("XPC: cannot start the IO loop: Too many open files"))
        return 5;

    // The listener's pair, and nothing for the loop: a registration of it fails.
    saved = allowOnly(2);
    auto unwatched = XPCListener::anonymousListener();
    unwatched->resume();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    if (!unwatched->isInvalidated() || !log.contains("XPC: a listener cannot be watched"))
        return 6;

    // Tried again: published, and a registration of a new listener is served.
    auto registrations = std::make_shared<Registrations>();
    auto host = publish(name, registrations);
    if (!host)
        return 7;
    host->resume();
    auto listener = XPCListener::anonymousListener();
    listener->resume();
    auto refused = registerWith(name, "unwatched", unwatched);
    auto result = registerWith(name, "client", listener);
    if (!spinMainLoopUntil([&] { return refused->calls == 1 && result->calls == 1; }))
        return 8;
    if (refused->value || !result->value || registrations->count() != 1)
        return 9;
    host->dispose();
    return 0;
}

} // namespace

// The listener of a registration comes as a descriptor, which the system drops unseen when the host
// cannot make one: a host that accepted the connection but has no room for what a registration needs is
// the one to say so, unread, rather than close it with a wrong reason (or none) for the peer to guess at.
TEST_F(MachXPCHostTest, ARegistrationTheHostHasNoDescriptorToReceiveIsRefusedWithThatReason)
{
    const std::string name = "com.example.no-room";
    auto registrations = std::make_shared<Registrations>();
    auto host = publish(name, registrations);
    ASSERT_TRUE(host);
    host->resume();
    const auto sockets = openSockets();
    // What the sanitizers meet first they meet with descriptors to spare: a registration taken, and one
    // refused with a line.
    auto first = registerWith(name, "first");
    ASSERT_TRUE(spinMainLoopUntil([&] { return first->calls == 1 && first->value; }));
    {
        LogCapture quiet;
        auto listener = XPCListener::anonymousListener();
        ASSERT_TRUE(test::registerAsAnotherBuild(name, "warm-up", std::nullopt, *listener->endpoint()));
        listener->invalidate();
    }
    // Beside the host's handler, which keeps the endpoint it took.
    ASSERT_TRUE(spinMainLoopUntil([&] { return socketsOpenedSince(sockets) == 1; })) << socketsOpenedSince(sockets);

    // The registrant's own descriptors are made first: its socket and its listener's pair.
    sockaddr_un address;
    ASSERT_TRUE(test::hostAddress(name, address));
    UniqueFd client(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    UniqueFd listening(pair[0]), endpoint(pair[1]);
    const Data payload = PropertyList::write(Value(ValueDictionary {
        { "type", "register" }, { "identifier", "starved" }, { "version", Value(MachXPCHost::linkVersion) } }));
    std::optional<Value> answer;
    LogCapture log;
    {
        // Room for the host to accept the connection, and none for what follows.
        auto saved = allowOnly(1);
        const bool connected = connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const int code = errno;
        // The host may have answered and closed before it is sent, as a host short of descriptors
        // does: its answer is there to read all the same.
        if (connected)
            test::sendFrameWithDescriptor(client.get(), payload, endpoint.get());
        // Held until the host has answered or closed.
        pollfd answered { client.get(), POLLIN, 0 };
        if (connected)
            ::poll(&answered, 1, 20'000);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        ASSERT_TRUE(connected) << std::strerror(code);
    }
    answer = test::readOneFrame(client.get());
    ASSERT_TRUE(answer) << "closed without an answer";
    auto* result = answer->find("result");
    auto* reason = answer->find("reason");
    EXPECT_FALSE(result && result->boolValue().value_or(false));
    ASSERT_TRUE(reason && reason->stringValue());
    EXPECT_EQ(
        *reason->stringValue(), "the host has no descriptor to spare to receive the listener: Too many open files");
    EXPECT_FALSE(log.contains("passed too many descriptors"));
    EXPECT_TRUE(log.contains("XPC: host com.example.no-room refused a registration: the host has no descriptor to "
                             "spare to receive the listener: Too many open files"));
    EXPECT_EQ(registrations->count(), 1u);

    // With room again, it registers.
    auto again = registerWith(name, "again");
    ASSERT_TRUE(spinMainLoopUntil([&] { return again->calls == 1; }));
    EXPECT_TRUE(again->value) << again->reason;
    host->dispose();
}

// A host out of descriptors cannot accept the connection waiting, and its socket stays ready: it pauses
// rather than try again at once (a core spent for as long as the want lasts), and accepts once some
// are given back.
TEST_F(MachXPCHostTest, AHostOutOfDescriptorsPausesAcceptingAndAcceptsOnceSomeAreFree)
{
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.no-descriptor", registrations);
    ASSERT_TRUE(host);
    host->resume();
    const auto sockets = openSockets();
    // What the sanitizers meet first they meet with descriptors to spare (their type checks need a
    // pipe): a registration, a channel's end and the timer of a later try.
    auto first = registerWith("com.example.no-descriptor", "first");
    std::atomic<bool> timed { false };
    DispatchQueue::global()->asyncAfter(DispatchTime::now() + 0.01, [&] { timed = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return first->calls == 1 && timed; }));
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::close(pair[1]);
    detail::XPCChannel::make(UniqueFd(pair[0]), "warm-up").reset();
    // Beside the host's handler, which keeps the endpoint it took.
    ASSERT_TRUE(spinMainLoopUntil([&] { return socketsOpenedSince(sockets) == 1; })) << socketsOpenedSince(sockets);
    LogCapture log;
    auto saved = allowOnly(1);
    const int waiting = test::connectToHost("com.example.no-descriptor");
    // However late its loop thread comes to the connection, the host tries once; its tries are counted
    // over half a second from then.
    const bool tried = waiting >= 0
        && spinMainLoopUntil([&] { return log.contains("cannot accept a connection: Too many open files"); });
    spinMainLoopUntil([] { return false; }, 0.5);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_GE(waiting, 0);
    EXPECT_TRUE(tried) << "the host never tried to accept";
    const auto messages = log.messages();
    const auto tries = std::count_if(messages.begin(), messages.end(), [](const std::string& line) {
        return line.find("cannot accept a connection: Too many open files") != std::string::npos;
    });
    EXPECT_GE(tries, 1);
    EXPECT_LE(tries, 10);
    auto result = registerWith("com.example.no-descriptor", "client");
    EXPECT_TRUE(spinMainLoopUntil([&] { return result->calls == 1; }));
    EXPECT_TRUE(result->value);
    ::close(waiting);
    host->dispose();
}

// Any process of the user can connect to the host and close mid-frame as fast as it can: the host's
// descriptors for connections in progress stay within their bound (those open, and as many closed and
// not yet given back), however many it has accepted. The process is let open no more than that bound
// beside what it held and what the churners hold, so the system checks it at every descriptor made: a
// host that went past it would be short at its next accept, and say so.
TEST_F(MachXPCHostTest, ChurnOnTheHostSocketHoldsAtMostItsBoundOfDescriptors)
{
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.churn", registrations);
    ASSERT_TRUE(host);
    host->resume();
    // What the sanitizers and the loop make once they meet with room to spare: a registration, a
    // channel's end, the timer of a later try.
    auto first = registerWith("com.example.churn", "first");
    std::atomic<bool> timed { false };
    DispatchQueue::global()->asyncAfter(DispatchTime::now() + 0.01, [&] { timed = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return first->calls == 1 && timed; }));
    LogCapture log;
    constexpr std::size_t churnerCount = 16;
    // Open and closing connections, the one being accepted and what a registration needs beside it,
    // one socket for each churner, and a few for the rest of the process (a worker's timer).
    constexpr std::size_t allowed = 2 * MachXPCHost::maximumConnectionsInProgress + 1
        + MachXPCHost::descriptorsForARegistration + churnerCount + 4;
    struct Limit {
        rlimit saved = allowOnly(static_cast<int>(allowed));
        ~Limit() { ::setrlimit(RLIMIT_NOFILE, &saved); }
    };
    std::optional<Limit> limit(std::in_place);
    std::atomic<bool> stop { false };
    std::atomic<std::size_t> connections { 0 };
    const auto frame = XPCFrame::header(400);
    std::vector<std::thread> churners;
    for (std::size_t i = 0; i < churnerCount; ++i)
        churners.emplace_back([&] {
            while (!stop) {
                const int fd = test::connectToHost("com.example.churn");
                if (fd < 0)
                    continue;
                [[maybe_unused]] auto sent = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                ::close(fd);
                ++connections;
            }
        });
    constexpr std::size_t target = 8 * MachXPCHost::maximumConnectionsInProgress;
    auto shortOfDescriptors
        = [&] { return log.contains("cannot accept a connection") || log.contains("no descriptor to spare"); };
    const bool churned
        = spinMainLoopUntil([&] { return connections >= target || shortOfDescriptors(); }) && !shortOfDescriptors();
    stop = true;
    // A host that stopped accepting leaves churners in connect(): its end lets them go.
    if (!churned)
        host->dispose();
    for (auto& churner : churners)
        churner.join();
    limit.reset();
    EXPECT_TRUE(churned) << connections << " connections";
    EXPECT_EQ(log.count("cannot accept a connection"), 0u);
    EXPECT_EQ(log.count("no descriptor to spare"), 0u);
    if (!churned)
        return;
    auto result = registerWith("com.example.churn", "client");
    EXPECT_TRUE(spinMainLoopUntil([&] { return result->calls == 1; }));
    EXPECT_TRUE(result->value);
    host->dispose();
}

// A host or listener the link's loop cannot watch would take connections nobody answers: each fails,
// saying why, and works when tried again.
TEST_F(MachXPCHostTest, AHostOrListenerTheLoopCannotWatchFailsWithTheReasonAndWorksWhenTriedAgain)
{
    // The loop starts once per process: this one must find it not started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(publishWhereTheLoopCannotWatch()), ::testing::ExitedWithCode(0), "");
}

// A main application and a panel of different builds (one updated while the other runs) must not
// link and then drop every message: each refuses the other at registration, saying why.
TEST_F(MachXPCHostTest, ARegistrationOfAnotherVersionOfTheLinkIsRefusedWithTheReasonAndTheOwnerIsTold)
{
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.versions", registrations);
    ASSERT_TRUE(host);
    struct Told {
        std::mutex mutex;
        std::vector<std::string> identifiers;
        std::size_t count()
        {
            std::lock_guard lock(mutex);
            return identifiers.size();
        }
    };
    auto told = std::make_shared<Told>();
    host->setOtherVersionHandler([told](const std::string& identifier) {
        std::lock_guard lock(told->mutex);
        told->identifiers.push_back(identifier);
    });
    auto listener = XPCListener::anonymousListener();
    listener->resume();

    struct Case {
        const char* identifier;
        std::optional<Value> version;
        std::string reason;
    };
    const Case cases[] = {
        { "before-versions", std::nullopt, "it speaks no version of the link (a build from before versions)" },
        { "older", Value(MachXPCHost::linkVersion - 1),
            "it speaks version " + std::to_string(MachXPCHost::linkVersion - 1) + " of the link" },
        { "newer", Value(MachXPCHost::linkVersion + 1),
            "it speaks version " + std::to_string(MachXPCHost::linkVersion + 1) + " of the link" },
        { "text", Value(std::to_string(MachXPCHost::linkVersion)),
            "it speaks a version of the link that is not a number" },
        { "past 64-bit", Value(9223372036854775808ull), "it speaks a version of the link out of range" },
    };
    // The first while the host is suspended: its owner is told once the host is resumed.
    bool resumed = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto answer
            = test::registerAsAnotherBuild("com.example.versions", c.identifier, c.version, *listener->endpoint());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->find("result")->boolValue(), false);
        EXPECT_EQ(answer->find("version")->integerValue(), MachXPCHost::linkVersion);
        const std::string expected = c.reason + ", this host version " + std::to_string(MachXPCHost::linkVersion)
            + "; both ends must come from the same build";
        EXPECT_EQ(*answer->find("reason")->stringValue(), expected);
        EXPECT_TRUE(log.contains("XPC: host com.example.versions dropped a registration: " + expected));
        if (!resumed) {
            EXPECT_EQ(told->count(), 0u);
            host->resume();
            resumed = true;
        }
        ASSERT_TRUE(spinMainLoopUntil([&] {
            std::lock_guard lock(told->mutex);
            return !told->identifiers.empty() && told->identifiers.back() == c.identifier;
        }));
    }
    EXPECT_EQ(registrations->count(), 0u);

    // A registration of this build is taken, and told as nothing else.
    const auto toldBefore = told->count();
    auto result = registerWith("com.example.versions", "this-build");
    ASSERT_TRUE(spinMainLoopUntil([&] { return result->calls == 1; }));
    EXPECT_TRUE(result->value);
    EXPECT_EQ(registrations->count(), 1u);
    EXPECT_EQ(told->count(), toldBefore);
    host->dispose();
}

// Any process of the user can register wrongly again and again: the refusals are logged about once a
// second, with a count, and those after the last line are told once the second has passed, or when the
// host goes.
TEST_F(MachXPCHostTest, RefusedRegistrationsAreLoggedAboutOnceASecondWithACount)
{
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.refusals", registrations);
    ASSERT_TRUE(host);
    host->resume();
    auto listener = XPCListener::anonymousListener();
    listener->resume();
    auto refuse = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto answer = test::registerAsAnotherBuild(
                "com.example.refusals", "other", Value(MachXPCHost::linkVersion + 1), *listener->endpoint());
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->find("result")->boolValue(), false);
        }
    };
    const std::string line = "XPC: host com.example.refusals dropped a registration: it speaks version "
        + std::to_string(MachXPCHost::linkVersion + 1);
    refuse(5);
    EXPECT_EQ(log.count(line), 1u);
    pacing->advance(std::chrono::seconds(1));
    pacing->fire();
    EXPECT_EQ(log.count(line), 2u);
    EXPECT_EQ(log.count("(4 like it since the last such line)"), 1u);
    refuse(3);
    EXPECT_EQ(log.count(line), 2u);
    host->dispose();
    EXPECT_EQ(log.count(line), 3u);
    EXPECT_EQ(log.count("(3 like it since the last such line)"), 1u);
    EXPECT_EQ(registrations->count(), 0u);
}

// A registration is a binary list: one written as XML is refused before any XML reader sees it.
TEST_F(MachXPCHostTest, ARegistrationWrittenAsXMLIsRefused)
{
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.xml-registration", registrations);
    ASSERT_TRUE(host);
    host->resume();
    auto listener = XPCListener::anonymousListener();
    listener->resume();
    auto answer = test::registerAsAnotherBuild("com.example.xml-registration", "xml", Value(MachXPCHost::linkVersion),
        *listener->endpoint(), PropertyList::Format::xml);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->find("result")->boolValue(), false);
    EXPECT_EQ(*answer->find("reason")->stringValue(), "it is not a binary property list");
    EXPECT_TRUE(log.contains(
        "XPC: host com.example.xml-registration dropped a registration: it is not a binary property list"));
    EXPECT_EQ(registrations->count(), 0u);
    host->dispose();
}

// A registration is three short values: one whose list shares references past a small multiple of its
// size is refused, though a stored list's allowance would read it.
TEST_F(MachXPCHostTest, ARegistrationOfSharedReferencesIsRefusedForItsSize)
{
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.shared-registration", registrations);
    ASSERT_TRUE(host);
    host->resume();
    auto listener = XPCListener::anonymousListener();
    listener->resume();
    const Data payload = test::registrationOfSharedReferences("shared");
    auto stored = PropertyList::ReadBudget::forInput(payload.size());
    ASSERT_NO_THROW(PropertyList::readBinary(payload.data(), payload.size(), stored));

    const int fd = test::connectToHost("com.example.shared-registration");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(test::sendFrameWithDescriptor(fd, payload, listener->endpoint()->descriptor()));
    auto answer = test::readOneFrame(fd);
    close(fd);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->find("result")->boolValue(), false);
    EXPECT_EQ(*answer->find("reason")->stringValue(), "it holds more than its size allows");
    EXPECT_TRUE(log.contains(
        "XPC: host com.example.shared-registration dropped a registration: it holds more than its size allows"));
    EXPECT_EQ(registrations->count(), 0u);
    host->dispose();
}

// The client refuses a host of another build too, even one that would take it.
TEST_F(MachXPCHostTest, AHostOfAnotherVersionOfTheLinkIsRefusedByTheClientWithTheReason)
{
    const std::string name = "com.example.other-build";
    const auto path = MachXPCHost::socketPath(name);
    struct Case {
        const char* identifier;
        ValueDictionary answer;
        const char* reason;
    };
    const Case cases[] = {
        { "to-a-host-before-versions", { { "type", "registered" }, { "result", true } },
            "the host speaks no version of the link (a build from before versions), this program version " },
        { "to-a-newer-host",
            { { "type", "registered" }, { "result", true }, { "version", Value(MachXPCHost::linkVersion + 1) } },
            "the host speaks version " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        LogCapture log;
        const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address;
        ASSERT_TRUE(test::hostAddress(name, address));
        unlink(path.c_str());
        ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(server, 1), 0);
        // A host of another build: reads the registration and answers as that build does.
        std::thread otherBuild([&] {
            const int client = accept(server, nullptr, nullptr);
            if (client < 0)
                return;
            test::readOneFrame(client);
            Data payload = PropertyList::write(Value(c.answer));
            auto header = XPCFrame::header(payload.size());
            payload.insert(payload.begin(), header.begin(), header.end());
            [[maybe_unused]] auto written = write(client, payload.data(), payload.size());
            close(client);
        });
        auto result = registerWith(name, c.identifier);
        EXPECT_TRUE(spinMainLoopUntil([&] { return result->calls == 1; }));
        otherBuild.join();
        close(server);
        unlink(path.c_str());
        EXPECT_FALSE(result->value);
        EXPECT_EQ(result->reason.rfind(c.reason, 0), 0u) << result->reason;
    }
}

// A peer that registers again and again, each time sending on the connection made from its endpoint
// what that connection drops: the drop lines are paced across the connections of the host's
// endpoints, with their count, not afresh on each.
TEST_F(MachXPCHostTest, DropsOnTheConnectionsMadeFromOneHostsEndpointsArePacedAcrossThem)
{
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    LogCapture log;
    auto registrations = std::make_shared<Registrations>();
    auto host = publish("com.example.drops", registrations);
    ASSERT_TRUE(host);
    host->resume();
    // Sends a call the host's owner does not take, and ends.
    struct Caller : XPCListenerDelegate {
        bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> connection) override
        {
            connection->setRemoteObjectInterface(testInterface());
            connection->resume();
            connection->remoteObjectProxy()->send("note:", { std::string("unasked") });
            connection->invalidate();
            return true;
        }
    };
    auto caller = std::make_shared<Caller>();
    constexpr std::size_t rounds = 20;
    auto ended = std::make_shared<std::atomic<std::size_t>>(0);
    for (std::size_t i = 0; i < rounds; ++i) {
        auto listener = XPCListener::anonymousListener();
        listener->setDelegate(caller);
        listener->resume();
        auto result = registerWith("com.example.drops", "again", listener);
        ASSERT_TRUE(spinMainLoopUntil([&] { return result->calls == 1 && registrations->count() == i + 1; }));
        std::shared_ptr<XPCEndpoint> endpoint;
        {
            std::lock_guard lock(registrations->mutex);
            endpoint = registrations->endpoints[i];
        }
        auto connection = XPCConnection::make(endpoint);
        connection->setInvalidationHandler([ended] { ++*ended; });
        connection->resume();
        // The call comes before the end, which the invalidation follows.
        ASSERT_TRUE(spinMainLoopUntil([&] { return *ended == i + 1; }));
        listener->invalidate();
    }
    EXPECT_EQ(log.count("nothing is exported"), 1u);
    pacing->advance(std::chrono::seconds(1));
    pacing->fire();
    EXPECT_EQ(log.count("nothing is exported"), 2u);
    EXPECT_EQ(log.count("(" + std::to_string(rounds - 1) + " of its kind since the last such line"), 1u);
    host->dispose();
}
