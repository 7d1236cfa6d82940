// The panel's side of the link against local processes that misuse its public host socket, with the
// main application's stand-in linked over the real link:
// - churn: threads pinned to two cores connect to the host socket, write part of a registration and
//   close, as fast as they can, under the desktop's usual limit of 1,024 descriptors. Reported: the
//   playhead calls a second the link answers (one awaited at a time, on a 30 Hz tick, as the panel's
//   sync sends them) beside the same calls before the churn, and this process's peak descriptors,
//   resident memory and threads while it lasts.
// - a registration met with no descriptor to spare: the stand-in registers while this process can make
//   two more descriptors, then the limit is raised again; reported: the calls a second after that.
// - registrations that cannot stand: 4 threads register as the main application, as fast as the host
//   answers, with listeners they closed (10 s), then with listeners full of connections they never read
//   (10 s). Reported: the playhead calls a second during each and in the 5 s after, how often the live
//   link changed hands, and the lines the host wrote.
#include "StandInProgram.hpp"

#include "MUVXPC/ServiceHost.hpp"

#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Testing/OtherBuildRegistration.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* hostName = "com.muvola.bench.host-churn";
constexpr rlim_t desktopDescriptorLimit = 1024;

std::size_t openDescriptors()
{
    std::size_t count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (auto* entry = readdir(folder))
            count += entry->d_name[0] != '.';
        closedir(folder);
        --count; // the folder's own
    }
    return count;
}

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::size_t threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoul(line.substr(8));
    return 0;
}

// Sets this process's soft descriptor limit for the life of the object.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(limit, m_saved.rlim_max);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit m_saved {};
};

// A limit that lets this process make `more` descriptors beyond those it holds.
rlim_t limitAllowing(int more)
{
    std::vector<int> probes;
    for (int i = 0; i < more; ++i)
        probes.push_back(dup(0));
    const int highest = *std::max_element(probes.begin(), probes.end());
    for (int fd : probes)
        close(fd);
    return rlim_t(highest + 1);
}

// The stand-in's program under the desktop's limit, whatever this process's is now.
class LimitedStandIn : public StandInProgram {
public:
    LimitedStandIn()
        : StandInProgram({ "--host", hostName, "--regions", "10", "--fixtures", MUV_STANDIN_FIXTURES },
            long(desktopDescriptorLimit))
    {
    }
};

// The panel's playhead requests: on a 30 Hz tick, one awaited at a time, one unanswered for 20 ticks
// forgotten. Counts the replies.
class PlayheadTicker {
public:
    explicit PlayheadTicker(std::shared_ptr<MUVXPC::ServiceHost> host)
        : m_host(std::move(host))
        , m_thread([this] { run(); })
    {
    }
    ~PlayheadTicker()
    {
        m_stop = true;
        m_thread.join();
    }
    std::size_t answered() const { return m_state->answered.load(); }

private:
    struct State {
        std::atomic<std::size_t> answered { 0 };
        std::atomic<std::uint64_t> awaited { 0 };
    };
    void run()
    {
        std::uint64_t round = 0;
        int waitedTicks = 0;
        auto next = Clock::now();
        while (!m_stop) {
            next += std::chrono::microseconds(33'333);
            std::this_thread::sleep_until(next);
            if (m_state->awaited.load() != 0 && ++waitedTicks < 20)
                continue;
            auto proxy = m_host->isConnected() ? m_host->remoteClientProxy() : nullptr;
            if (!proxy)
                continue;
            waitedTicks = 0;
            const auto id = ++round;
            m_state->awaited = id;
            proxy->muvRemotePlayheadTimeWithCompletionHandler([state = m_state, id](double, std::int64_t) {
                auto expected = id;
                if (state->awaited.compare_exchange_strong(expected, 0))
                    ++state->answered;
            });
        }
    }

    std::shared_ptr<MUVXPC::ServiceHost> m_host;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// This process's peaks while it lasts, sampled every 20 ms.
class Sampler {
public:
    Sampler()
        : m_thread([this] {
            while (!m_stop) {
                m_descriptors = std::max(m_descriptors.load(), openDescriptors());
                m_resident = std::max(m_resident.load(), residentMegabytes());
                m_threads = std::max(m_threads.load(), threadCount());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    ~Sampler() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::size_t descriptors() const { return m_descriptors; }
    double resident() const { return m_resident; }
    std::size_t threads() const { return m_threads; }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_descriptors { 0 };
    std::atomic<double> m_resident { 0 };
    std::atomic<std::size_t> m_threads { 0 };
    std::thread m_thread;
};

// Connect, write part of a registration frame, close; again and again, pinned to two cores.
class Churn {
public:
    explicit Churn(std::size_t threads)
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        auto frame = XPCFrame::header(400);
        m_part.assign(frame.begin(), frame.end());
        m_part.resize(m_part.size() + 100, 'r');
        for (std::size_t i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                    const int fd = test::connectToHost(hostName);
                    if (fd < 0) {
                        std::this_thread::yield();
                        continue;
                    }
                    [[maybe_unused]] auto sent = send(fd, m_part.data(), m_part.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    close(fd);
                    ++m_connections;
                }
            });
            pthread_setaffinity_np(m_threads.back().native_handle(), sizeof two, &two);
        }
    }
    ~Churn() { stop(); }
    void stop()
    {
        m_stop = true;
        for (auto& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    std::size_t connections() const { return m_connections; }

private:
    std::vector<std::uint8_t> m_part;
    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_connections { 0 };
    std::vector<std::thread> m_threads;
};

std::shared_ptr<MUVXPC::ServiceHost> startHost()
{
    auto host = MUVXPC::ServiceHost::make(hostName);
    try {
        host->start();
    } catch (const Error&) {
        return nullptr;
    }
    return host;
}

bool waitUntilLinked(const MUVXPC::ServiceHost& host, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (host.isConnected() && host.remoteClientProxy())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

double callsPerSecond(const PlayheadTicker& ticker, double seconds)
{
    const auto before = ticker.answered();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return double(ticker.answered() - before) / seconds;
}

void callsBesideHostChurn(benchmark::State& state)
{
    const auto churners = static_cast<std::size_t>(state.range(0));
    auto host = startHost();
    LimitedStandIn standIn;
    if (!host || !standIn.started() || !waitUntilLinked(*host, 10)) {
        state.SkipWithError("the stand-in did not link");
        return;
    }
    PlayheadTicker ticker(host);
    const double idle = callsPerSecond(ticker, 3);
    const auto descriptorsBefore = openDescriptors();
    const double residentBefore = residentMegabytes();
    const auto threadsBefore = threadCount();
    double loaded = 0;
    std::size_t connections = 0;
    Sampler sampler;
    for (auto _ : state) {
        DescriptorLimit limit(desktopDescriptorLimit);
        Churn churn(churners);
        loaded = callsPerSecond(ticker, 10);
        churn.stop();
        connections = churn.connections();
        state.SetIterationTime(loaded > 0 ? 1 / loaded : 1);
    }
    sampler.stop();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    state.counters["calls_per_s"] = loaded;
    state.counters["idle_calls_per_s"] = idle;
    state.counters["connections"] = double(connections);
    state.counters["peak_fds"] = double(sampler.descriptors());
    state.counters["fds_before"] = double(descriptorsBefore);
    state.counters["fds_after_2s"] = double(openDescriptors());
    state.counters["peak_rss_MB"] = sampler.resident();
    state.counters["rss_before_MB"] = residentBefore;
    state.counters["rss_after_2s_MB"] = residentMegabytes();
    state.counters["peak_threads"] = double(sampler.threads());
    state.counters["threads_before"] = double(threadsBefore);
    state.counters["threads_after_2s"] = double(threadCount());
    host->dispose();
}
BENCHMARK(callsBesideHostChurn)->Arg(16)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void callsAfterDescriptorsFreeAgain(benchmark::State& state)
{
    auto host = startHost();
    if (!host) {
        state.SkipWithError("no host");
        return;
    }
    PlayheadTicker ticker(host);
    double after = 0;
    bool linkedWhileShort = false;
    for (auto _ : state) {
        std::unique_ptr<LimitedStandIn> standIn;
        {
            DescriptorLimit limit(limitAllowing(2));
            standIn = std::make_unique<LimitedStandIn>();
            // Its registration comes while the limit holds.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            linkedWhileShort = host->isConnected();
        }
        after = callsPerSecond(ticker, 10);
        state.SetIterationTime(after > 0 ? 1 / after : 1);
    }
    state.counters["calls_per_s_after"] = after;
    state.counters["linked_while_short"] = linkedWhileShort;
    host->dispose();
}
BENCHMARK(callsAfterDescriptorsFreeAgain)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Registrations as the main application whose listener cannot be reached: closed before registering,
// or full of connections never read. Each waits for its answer, then the next.
class UnreachableRegistrations {
public:
    enum class Listener { closed, full };
    UnreachableRegistrations(std::size_t threads, Listener kind)
    {
        for (std::size_t i = 0; i < threads; ++i)
            m_threads.emplace_back([this, kind] {
                while (!m_stop.load(std::memory_order_relaxed))
                    registerOnce(kind);
            });
    }
    ~UnreachableRegistrations() { stop(); }
    void stop()
    {
        m_stop = true;
        for (auto& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    std::size_t answered() const { return m_answered; }
    std::size_t taken() const { return m_taken; }

private:
    void registerOnce(Listener kind)
    {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            std::this_thread::yield();
            return;
        }
        UniqueFd listener(pair[0]);
        XPCEndpoint endpoint { UniqueFd(pair[1]) };
        if (kind == Listener::closed)
            listener.reset();
        else
            while (send(endpoint.descriptor(), "c", 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1) { }
        auto answer
            = test::registerAsAnotherBuild(hostName, "com.muvola.MUV", Value(MachXPCHost::linkVersion), endpoint);
        if (!answer)
            return;
        ++m_answered;
        if (auto* result = answer->find("result"); result && result->boolValue().value_or(false))
            ++m_taken;
    }

    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_answered { 0 };
    std::atomic<std::size_t> m_taken { 0 };
    std::vector<std::thread> m_threads;
};

// The lines this process logs while it lives, counted rather than written.
class LogCount {
public:
    LogCount()
        : m_token(addLogObserver(
            [this](const LogEntry& entry) {
                ++m_lines;
                m_bytes += entry.message.size();
                if (entry.message.find("☎️ Could not connect to client ") != std::string::npos)
                    ++m_unreachable;
                if (entry.message.find("could not tell the peer of") != std::string::npos)
                    ++m_untold;
            },
            LogObserving::instead))
    {
    }
    ~LogCount() { removeLogObserver(m_token); }
    std::size_t lines() const { return m_lines; }
    std::size_t bytes() const { return m_bytes; }
    std::size_t unreachable() const { return m_unreachable; }
    std::size_t untold() const { return m_untold; }

private:
    std::atomic<std::size_t> m_lines { 0 }, m_bytes { 0 }, m_unreachable { 0 }, m_untold { 0 };
    int m_token;
};

// Runs the main queue (where the host tells its owner of each change of the live link) for `seconds`;
// gives the calls a second answered meanwhile.
double callsPerSecondOnMain(const PlayheadTicker& ticker, double seconds)
{
    const auto before = ticker.answered();
    RunLoop::main().runUntil([] { return false; }, seconds);
    return double(ticker.answered() - before) / seconds;
}

void callsBesideUnreachableRegistrations(benchmark::State& state)
{
    const auto registrants = static_cast<std::size_t>(state.range(0));
    auto host = startHost();
    if (!host) {
        state.SkipWithError("no host");
        return;
    }
    auto linkChanges = std::make_shared<std::atomic<std::size_t>>(0);
    host->setConnectionHandler([linkChanges] { ++*linkChanges; });
    LimitedStandIn standIn;
    if (!standIn.started() || !waitUntilLinked(*host, 10)) {
        state.SkipWithError("the stand-in did not link");
        return;
    }
    PlayheadTicker ticker(host);
    const double idle = callsPerSecondOnMain(ticker, 3);
    const auto changesBefore = linkChanges->load();
    double closed = 0, full = 0, after = 0;
    std::size_t answered = 0, taken = 0;
    std::unique_ptr<LogCount> lines;
    for (auto _ : state) {
        lines = std::make_unique<LogCount>();
        for (auto kind : { UnreachableRegistrations::Listener::closed, UnreachableRegistrations::Listener::full }) {
            UnreachableRegistrations flood(registrants, kind);
            const double calls = callsPerSecondOnMain(ticker, 10);
            flood.stop();
            (kind == UnreachableRegistrations::Listener::closed ? closed : full) = calls;
            answered += flood.answered();
            taken += flood.taken();
        }
        after = callsPerSecondOnMain(ticker, 5);
        state.SetIterationTime(std::min(closed, full) > 0 ? 1 / std::min(closed, full) : 1);
    }
    host->dispose();
    state.counters["idle_calls_per_s"] = idle;
    state.counters["closed_calls_per_s"] = closed;
    state.counters["full_calls_per_s"] = full;
    state.counters["after_calls_per_s"] = after;
    state.counters["link_changes"] = double(linkChanges->load() - changesBefore);
    state.counters["registrations"] = double(answered);
    state.counters["taken"] = double(taken);
    state.counters["log_lines"] = double(lines->lines());
    state.counters["log_kB"] = double(lines->bytes()) / 1024;
    state.counters["unreachable_lines"] = double(lines->unreachable());
    state.counters["untold_lines"] = double(lines->untold());
}
BENCHMARK(callsBesideUnreachableRegistrations)->Arg(4)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// The host's socket in a scratch runtime folder, removed at the end.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::string pattern = (std::filesystem::temp_directory_path() / "muv-host-churn-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
