// A live connection's calls while local processes register with a named host of the same process
// again and again, each registration a small binary list of shared references (what the host reads
// on the link's threads). Each call is timed to its reply; the median, 90th percentile and worst are
// set beside the same calls with no registrant, measured in the same run ("vs_idle": the medians'
// ratio). The host refuses every registration, so nothing is linked to it.
#include "Platform/Testing/OtherBuildRegistration.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include "LocalLink.hpp"

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* hostName = "com.muvola.bench.registration-flood";

std::shared_ptr<const XPCInterface> interface()
{
    using K = XPCArgumentKind;
    static auto table = std::make_shared<const XPCInterface>("Bench",
        std::vector<XPCMethod> { { "ping:", { { K::double_ } }, std::vector<XPCArgument> { { K::double_ } } } });
    return table;
}

struct Answerer : XPCExportedObject {
    void handleCall(const XPCMethod&, std::vector<XPCArgumentValue> arguments, XPCReply reply) override
    {
        reply({ std::get<double>(arguments[0]) });
    }
};

// A connection in this process to a listener of its own, beside a named host that refuses everyone.
struct LiveLinkBesideHost {
    bench::LocalLink link { interface(), std::make_shared<Answerer>() };
    std::shared_ptr<XPCProxy> proxy = link.proxy;
    std::shared_ptr<MachXPCHost> host;
    LiveLinkBesideHost()
    {
        host = MachXPCHost::initWithName(hostName, [](const std::string&, std::shared_ptr<XPCEndpoint>) {
            return MachXPCHost::Answer::refused("not taking registrations");
        });
        host->resume();
    }
    // The host goes before the link.
    ~LiveLinkBesideHost() { host->dispose(); }
};

// A local process that registers again and again: connects, sends `registration` with a listener's
// descriptor beside it, reads the answer (or the end), and again.
class Registrant {
public:
    Registrant(const Data& registration, int passed)
        : m_thread([this, &registration, passed] {
            while (!m_stop.load(std::memory_order_relaxed)) {
                const int fd = test::connectToHost(hostName);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                if (test::sendFrameWithDescriptor(fd, registration, passed)) {
                    test::readOneFrame(fd);
                    m_sent.fetch_add(1, std::memory_order_relaxed);
                }
                close(fd);
            }
        })
    {
    }
    ~Registrant()
    {
        m_stop = true;
        m_thread.join();
    }
    std::size_t sent() const { return m_sent.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_sent { 0 };
    std::thread m_thread;
};

struct Delays {
    double median = 0;
    double p90 = 0;
    double worst = 0;
    std::size_t unanswered = 0;
};

// Calls "ping:" every 5 ms for `seconds`, one at a time, each timed to its reply (one not there in
// 3 s counts as unanswered).
Delays timeCalls(XPCProxy& proxy, double seconds)
{
    struct Reply {
        std::mutex mutex;
        std::condition_variable came;
        bool answered = false;
    };
    std::vector<double> delays;
    Delays result;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        auto reply = std::make_shared<Reply>();
        const auto start = Clock::now();
        proxy.send("ping:", { 1.5 }, [reply](std::vector<XPCArgumentValue>) {
            std::lock_guard lock(reply->mutex);
            reply->answered = true;
            reply->came.notify_one();
        });
        std::unique_lock lock(reply->mutex);
        if (reply->came.wait_for(lock, std::chrono::seconds(3), [&] { return reply->answered; }))
            delays.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        else
            ++result.unanswered;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (delays.empty())
        return result;
    std::sort(delays.begin(), delays.end());
    result.median = delays[delays.size() / 2];
    result.p90 = delays[std::min(delays.size() - 1, delays.size() * 9 / 10)];
    result.worst = delays.back();
    return result;
}

void liveCallBesideRegistrants(benchmark::State& state)
{
    const auto registrants = static_cast<std::size_t>(state.range(0));
    LiveLinkBesideHost link;
    auto endpointOwner = XPCListener::anonymousListener();
    endpointOwner->resume();
    // The second argument 1: plain registrations of another version instead, refused as soon as read.
    const Data registration = state.range(1)
        ? PropertyList::write(
            Value(ValueDictionary { { "type", "register" }, { "identifier", "com.muvola.bench.registrant" } }))
        : test::registrationOfSharedReferences("com.muvola.bench.registrant");

    const Delays idle = timeCalls(*link.proxy, 2);
    Delays loaded;
    std::size_t sent = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Registrant>> peers;
        for (std::size_t i = 0; i < registrants; ++i)
            peers.push_back(std::make_unique<Registrant>(registration, endpointOwner->endpoint()->descriptor()));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        loaded = timeCalls(*link.proxy, 4);
        for (auto& peer : peers)
            sent += peer->sent();
        state.SetIterationTime(loaded.median);
    }
    state.counters["median_ms"] = loaded.median * 1e3;
    state.counters["p90_ms"] = loaded.p90 * 1e3;
    state.counters["max_ms"] = loaded.worst * 1e3;
    state.counters["unanswered"] = double(loaded.unanswered);
    state.counters["idle_median_ms"] = idle.median * 1e3;
    state.counters["vs_idle"] = idle.median > 0 ? loaded.median / idle.median : 0;
    state.counters["registrations"] = double(sent);
    endpointOwner->invalidate();
}
BENCHMARK(liveCallBesideRegistrants)
    ->Args({ 16, 0 })
    ->Args({ 64, 0 })
    ->Args({ 64, 1 })
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
