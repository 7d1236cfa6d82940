// A valid connection's calls to the main application's stand-in while other connections keep it busy:
// - validCallsBesideFullSockets: each of N raw peers writes small frames the stand-in drops, again and
//   again, so that its socket never drains;
// - validCallsBesideBatchWriters: each of N raw peers writes 64 calls the stand-in answers at once, reads
//   the 64 answers, and again, so that every thread of its link finds whole turns of calls to run.
// The playhead request, sent every 10 ms on a connection of its own, is timed to its reply; its median
// and 99th percentile are set beside the same calls with no other peer, measured in the same run.
// MUV_STANDIN_PROGRAM names another build's stand-in (the sanitizer build's, where a call's handling is
// slow enough to show a link thread kept from the quiet connection).
#include "PanelBenchmarkMain.hpp"
#include "RawSocketPingPong.hpp"
#include "SocketIO.hpp"
#include "StandInProcess.hpp"
#include "Waiter.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCConnection.hpp"

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* hostName = "com.muvola.bench.full-sockets";
constexpr const char* playheadSelector = "muvRemotePlayheadTimeWithCompletionHandler:";

// The stand-in's listener, as its registration hands it over.
class RegisteredStandIn {
public:
    RegisteredStandIn()
    {
        // A name that cannot be published leaves no host: the rows then say the stand-in did not register.
        try {
            m_host = MachXPCHost::initWithName(
                hostName, [this](const std::string&, std::shared_ptr<XPCEndpoint> endpoint) {
                    std::lock_guard lock(m_mutex);
                    m_endpoint = std::move(endpoint);
                    m_registered.notify_all();
                    return MachXPCHost::Answer::taken();
                });
        } catch (const Error&) {
            return;
        }
        m_host->resume();
    }
    ~RegisteredStandIn()
    {
        if (m_host)
            m_host->dispose();
    }
    std::shared_ptr<XPCEndpoint> endpoint(double seconds)
    {
        std::unique_lock lock(m_mutex);
        m_registered.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_endpoint != nullptr; });
        return m_endpoint;
    }

private:
    std::shared_ptr<MachXPCHost> m_host;
    std::mutex m_mutex;
    std::condition_variable m_registered;
    std::shared_ptr<XPCEndpoint> m_endpoint;
};

// A raw connection to a listener on which a thread takes turns (`turn` writes, and reads if it wants)
// until stopped or until a turn fails. The thread is joined before the connection closes; what a turn
// refers to must outlive the writer.
class RawWriter {
public:
    using Turn = std::function<bool(int fd)>;

    RawWriter(const XPCEndpoint& endpoint, Turn turn)
        : m_turn(std::move(turn))
    {
        m_fd = platform::test::connectRawPeer(endpoint.descriptor());
        if (m_fd < 0)
            return;
        m_writer = std::thread([this] {
            while (!m_stop.load(std::memory_order_relaxed)) {
                if (!m_turn(m_fd))
                    return;
                m_turns.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    ~RawWriter()
    {
        m_stop = true;
        if (m_fd >= 0)
            shutdown(m_fd, SHUT_RDWR);
        if (m_writer.joinable())
            m_writer.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    // The turns taken whole so far.
    std::size_t turns() const { return m_turns.load(std::memory_order_relaxed); }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_turns { 0 };
    Turn m_turn;
    std::thread m_writer;
};

// A raw connection that writes `block` until stopped, so that its socket never drains.
std::unique_ptr<RawWriter> fullSocket(const XPCEndpoint& endpoint, const Data& block)
{
    return std::make_unique<RawWriter>(
        endpoint, [&block](int fd) { return send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0; });
}

// `calls` playhead requests, which the stand-in answers at once, numbered from 1: a batch written in one
// piece.
Data playheadRequests(std::uint64_t calls)
{
    Data batch;
    for (std::uint64_t id = 1; id <= calls; ++id) {
        const auto frame = bench::frameBytes({ XPCMessage::Type::call, playheadSelector, id, {} });
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    return batch;
}

// A raw connection that writes `batch` (calls, `calls` of them) and reads as many replies, a batch a
// turn.
std::unique_ptr<RawWriter> batchWriter(const XPCEndpoint& endpoint, const Data& batch, std::size_t calls)
{
    return std::make_unique<RawWriter>(endpoint, [&batch, calls, payload = Data()](int fd) mutable {
        if (!bench::writeAll(fd, batch.data(), batch.size()))
            return false;
        std::uint8_t header[4];
        for (std::size_t i = 0; i < calls; ++i) {
            if (!bench::readExactly(fd, header, sizeof header))
                return false;
            payload.resize(header[0] | header[1] << 8 | header[2] << 16 | std::size_t(header[3]) << 24);
            if (!bench::readExactly(fd, payload.data(), payload.size()))
                return false;
        }
        return true;
    });
}

struct Delays {
    double median = 0;
    double p99 = 0;
    std::size_t unanswered = 0;
};

// Sends the playhead request every 10 ms for `seconds`, one at a time, each timed to its reply (a
// reply not there in 3 s counts as unanswered).
Delays timePlayheadRequests(XPCProxy& proxy, double seconds)
{
    std::vector<double> delays;
    Delays result;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        auto waiter = std::make_shared<Waiter>();
        const auto start = Clock::now();
        proxy.send(playheadSelector, {}, [answered, waiter](std::vector<XPCArgumentValue>) {
            *answered = true;
            waiter->signal();
        });
        std::thread timeout([answered, waiter] {
            const auto limit = Clock::now() + std::chrono::seconds(3);
            while (!*answered && Clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!*answered)
                waiter->signal();
        });
        waiter->wait();
        timeout.join();
        if (*answered)
            delays.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        else
            ++result.unanswered;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (delays.empty())
        return result;
    std::sort(delays.begin(), delays.end());
    result.median = delays[delays.size() / 2];
    result.p99 = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    return result;
}

// The stand-in's program, registered with our host, and a connection to its listener that calls it;
// the connection ends before the program does.
struct LinkedStandIn {
    LinkedStandIn()
    {
        if (!standIn.started() || !endpoint)
            return;
        connection = XPCConnection::make(endpoint);
        connection->setRemoteObjectInterface(MUVXPC::MUVRemoteModelInterface());
        connection->resume();
        proxy = connection->remoteObjectProxy();
    }
    ~LinkedStandIn()
    {
        if (connection)
            connection->invalidate();
    }
    bool linked() const { return proxy != nullptr; }

    RegisteredStandIn host;
    StandInProcess standIn { hostName, 10 };
    std::shared_ptr<XPCEndpoint> endpoint = host.endpoint(10);
    std::shared_ptr<XPCConnection> connection;
    std::shared_ptr<XPCProxy> proxy;
};

// A quiet connection's delays under load, beside the same connection's at rest.
void reportDelays(benchmark::State& state, const Delays& loaded, const Delays& idle)
{
    state.counters["median_ms"] = loaded.median * 1e3;
    state.counters["p99_ms"] = loaded.p99 * 1e3;
    state.counters["unanswered"] = double(loaded.unanswered);
    state.counters["idle_median_ms"] = idle.median * 1e3;
    state.counters["idle_p99_ms"] = idle.p99 * 1e3;
}

void validCallsBesideFullSockets(benchmark::State& state)
{
    const auto fullSockets = static_cast<std::size_t>(state.range(0));
    LinkedStandIn link;
    if (!link.linked()) {
        state.SkipWithError("the stand-in did not register");
        return;
    }
    // Replies to no call: each costs the stand-in a read, a decode and a drop.
    Data block;
    const auto frame = bench::frameBytes({ XPCMessage::Type::reply, "", 77, {} });
    while (block.size() < 1024 * 1024)
        block.insert(block.end(), frame.begin(), frame.end());

    const Delays idle = timePlayheadRequests(*link.proxy, 2);
    Delays loaded;
    for (auto _ : state) {
        std::vector<std::unique_ptr<RawWriter>> sockets;
        for (std::size_t i = 0; i < fullSockets; ++i)
            sockets.push_back(fullSocket(*link.endpoint, block));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        loaded = timePlayheadRequests(*link.proxy, 8);
        state.SetIterationTime(loaded.median);
    }
    reportDelays(state, loaded, idle);
    state.counters["vs_idle"] = idle.median > 0 ? loaded.median / idle.median : 0;
}
BENCHMARK(validCallsBesideFullSockets)
    ->Arg(1)
    ->Arg(16)
    ->Arg(24)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void validCallsBesideBatchWriters(benchmark::State& state)
{
    const auto writers = static_cast<std::size_t>(state.range(0));
    constexpr std::size_t callsABatch = 64;
    LinkedStandIn link;
    if (!link.linked()) {
        state.SkipWithError("the stand-in did not register");
        return;
    }
    const Data batch = playheadRequests(callsABatch);

    const Delays idle = timePlayheadRequests(*link.proxy, 2);
    Delays loaded;
    std::size_t batches = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<RawWriter>> peers;
        for (std::size_t i = 0; i < writers; ++i)
            peers.push_back(batchWriter(*link.endpoint, batch, callsABatch));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        loaded = timePlayheadRequests(*link.proxy, 8);
        for (auto& peer : peers)
            batches += peer->turns();
        state.SetIterationTime(loaded.median);
    }
    reportDelays(state, loaded, idle);
    state.counters["batches"] = double(batches);
}
BENCHMARK(validCallsBesideBatchWriters)->Arg(16)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A figure of /proc/<pid>/status, in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
double statusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atof(line.c_str() + field.size() + 1);
    }
    return 0;
}

void validCallsBesideUnreadReplies(benchmark::State& state)
{
    const auto seconds = static_cast<double>(state.range(0));
    constexpr std::size_t peers = 4;
    constexpr std::size_t callsABatch = 64;
    LinkedStandIn link;
    if (!link.linked()) {
        state.SkipWithError("the stand-in did not register");
        return;
    }
    const Data batch = playheadRequests(callsABatch);

    const Delays idle = timePlayheadRequests(*link.proxy, 2);
    const double residentBefore = statusKilobytes(link.standIn.pid(), "VmRSS");
    Delays loaded;
    std::size_t batches = 0;
    double peak = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<RawWriter>> writers;
        for (std::size_t i = 0; i < peers; ++i)
            writers.push_back(std::make_unique<RawWriter>(
                *link.endpoint, [&batch](int fd) { return bench::writeAll(fd, batch.data(), batch.size()); }));
        loaded = timePlayheadRequests(*link.proxy, seconds);
        peak = statusKilobytes(link.standIn.pid(), "VmHWM");
        for (auto& writer : writers)
            batches += writer->turns();
        state.SetIterationTime(loaded.median);
    }
    reportDelays(state, loaded, idle);
    state.counters["batches"] = double(batches);
    state.counters["resident_before_mb"] = residentBefore / 1024;
    state.counters["grew_mb"] = (peak - residentBefore) / 1024;
}
BENCHMARK(validCallsBesideUnreadReplies)->Arg(60)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runPanelBenchmarks(argc, argv, "com.muvola.bench.full-sockets");
}
