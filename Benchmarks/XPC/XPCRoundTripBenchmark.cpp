// A call with a reply over the link, beside a raw socket ping-pong of the same bytes, in the same run;
// and a reply of 8 MB both ways, each also with the caller waiting and reading its reply itself. The raw ping-pong is
// the floor: the link's goal is twice that. Also what a peer's frames that the link drops cost its threads, per frame:
// frames too short to be a message and calls with an argument of another kind, beside calls of a selector that is not
// exported; and what the link costs beside handlers slower than its reading, which it stops and starts again.
// Across processes: answered calls sent back to back, then all their replies awaited, beside a lone round trip
// and sd-bus's calls sent back to back, in the same run.
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"
#include "Platform/XPC/XPCListener.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include "LocalLink.hpp"
#include "ProcessCPUTime.hpp"
#include "RawSocketPingPong.hpp"
#include "SdBusPeerCall.hpp"
#include "SocketIO.hpp"
#include "Waiter.hpp"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace platform;

namespace {

// The CPU time of every thread of the process over the timed loop, per iteration: on a loaded machine
// the wall time mostly measures how long the threads wait for a core.
struct ProcessCPU {
    benchmark::State& state;
    double start = bench::processCPUSeconds();
    ~ProcessCPU()
    {
        if (state.iterations() > 0)
            state.counters["process_cpu_us"] = (bench::processCPUSeconds() - start) / double(state.iterations()) * 1e6;
    }
};

constexpr std::size_t kLargeReply = 8u * 1024 * 1024;

std::shared_ptr<const XPCInterface> interface()
{
    using K = XPCArgumentKind;
    static auto table = std::make_shared<const XPCInterface>("Bench",
        std::vector<XPCMethod> {
            { "ping:", { { K::double_ } }, std::vector<XPCArgument> { { K::double_ }, { K::int64 } } },
            { "large", {}, std::vector<XPCArgument> { { K::optionalData } } },
            { "slow:", { { K::double_ } }, std::nullopt },
        });
    return table;
}

struct Answerer : XPCExportedObject {
    // Shared, as a sender that answers the same bytes again would keep them: the raw baseline too writes
    // its reply from one buffer.
    XPCSharedData large = std::make_shared<const Data>(kLargeReply, 'x');
    void handleCall(const XPCMethod& method, std::vector<XPCArgumentValue> arguments, XPCReply reply) override
    {
        if (method.selector == "slow:") {
            // A handler's work, on the processor: a sleep would let the reader keep up.
            const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
            while (std::chrono::steady_clock::now() < end) { }
            return;
        }
        if (method.selector == "ping:")
            reply({ std::get<double>(arguments[0]), std::int64_t { 1 } });
        else
            reply({ large });
    }
};

struct Link : bench::LocalLink {
    Link()
        : LocalLink(interface(), std::make_shared<Answerer>())
    {
    }
};

// This program, started again as the peer of the rows across processes: it connects to the endpoint it
// is given as descriptor 3 and answers there until the connection ends. Started rather than forked: the
// link's threads of this process would not be in a forked child.
constexpr const char* kAnswerOnDescriptor3 = "--answer-on-descriptor-3";

int answerOnDescriptor3()
{
    auto endpoint = XPCEndpoint::fromDescriptor(UniqueFd(3));
    if (!endpoint)
        return 1;
    auto connection = XPCConnection::make(endpoint);
    Waiter ended;
    connection->setExportedInterface(interface());
    connection->setExportedObject(std::make_shared<Answerer>());
    connection->setInvalidationHandler([&] { ended.signal(); });
    connection->resume();
    ended.wait();
    return 0;
}

// A connection of this process's listener to a peer process that answers on it (answerOnDescriptor3);
// the peer ends with the connection.
class PeerProcessLink {
public:
    PeerProcessLink()
    {
        m_listener->setDelegate(m_acceptor);
        m_listener->resume();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, m_listener->endpoint()->descriptor(), 3);
        char program[] = "/proc/self/exe";
        std::string argument = kAnswerOnDescriptor3;
        char* arguments[] = { program, argument.data(), nullptr };
        if (posix_spawn(&m_pid, program, &actions, nullptr, arguments, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (m_pid > 0)
            proxy = m_acceptor->proxy(std::chrono::seconds(10));
    }
    ~PeerProcessLink()
    {
        if (auto connection = m_acceptor->connection())
            connection->invalidate();
        m_listener->invalidate();
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    PeerProcessLink(const PeerProcessLink&) = delete;
    PeerProcessLink& operator=(const PeerProcessLink&) = delete;

    // None when the peer did not connect.
    std::shared_ptr<XPCProxy> proxy;

private:
    struct Acceptor : XPCListenerDelegate {
        bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> accepted) override
        {
            std::lock_guard lock(mutex);
            if (connectionMade)
                return false;
            accepted->setRemoteObjectInterface(interface());
            accepted->resume();
            connectionMade = std::move(accepted);
            connected.notify_all();
            return true;
        }
        std::shared_ptr<XPCProxy> proxy(std::chrono::seconds within)
        {
            std::unique_lock lock(mutex);
            if (!connected.wait_for(lock, within, [&] { return connectionMade != nullptr; }))
                return nullptr;
            return connectionMade->remoteObjectProxy();
        }
        std::shared_ptr<XPCConnection> connection()
        {
            std::lock_guard lock(mutex);
            return connectionMade;
        }
        std::mutex mutex;
        std::condition_variable connected;
        std::shared_ptr<XPCConnection> connectionMade;
    };
    std::shared_ptr<Acceptor> m_acceptor = std::make_shared<Acceptor>();
    std::shared_ptr<XPCListener> m_listener = XPCListener::anonymousListener();
    pid_t m_pid = -1;
};

// 200 answered calls sent back to back through the proxy to a peer process, then all their replies
// awaited; the time a call. Beside it, in alternating blocks so that load coming and going weighs on each
// alike, a lone round trip to the same peer and sd-bus's calls sent back to back to a child of its own.
// The goal: a call of the pipeline at most 0.6 times a lone round trip.
void pipelinedCallsAcrossProcesses(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int calls = 200;
    PeerProcessLink link;
    if (!link.proxy)
        return state.SkipWithError("the peer process did not connect");
    bench::SdBusPeerCall sdBus;
    Waiter waiter;
    std::atomic<int> replies { 0 };
    auto pipeline = [&] {
        replies = 0;
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            link.proxy->send("ping:", { 1.5 }, [&](std::vector<XPCArgumentValue>) {
                if (++replies == calls)
                    waiter.signal();
            });
        waiter.wait();
        return std::chrono::duration<double>(Clock::now() - start).count() / calls;
    };
    auto roundTrips = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            link.proxy->send("ping:", { 1.5 }, [&](std::vector<XPCArgumentValue>) { waiter.signal(); });
            waiter.wait();
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / calls;
    };
    // Warmed, each side, and the sd-bus peer known to answer.
    pipeline();
    roundTrips();
    if (sdBus.secondsPerCallSentBackToBack(calls) <= 0)
        return state.SkipWithError("the sd-bus peer did not answer");
    double pipelined = 0, lone = 0, sdBusPipelined = 0;
    for (auto _ : state) {
        const double seconds = pipeline();
        state.SetIterationTime(seconds);
        pipelined += seconds;
        lone += roundTrips();
        sdBusPipelined += sdBus.secondsPerCallSentBackToBack(calls);
    }
    const double blocks = double(state.iterations());
    state.counters["us_per_call"] = pipelined / blocks * 1e6;
    state.counters["round_trip_us"] = lone / blocks * 1e6;
    state.counters["vs_round_trip"] = pipelined / lone;
    state.counters["sdbus_us_per_call"] = sdBusPipelined / blocks * 1e6;
    state.counters["vs_sdbus"] = pipelined / sdBusPipelined;
}

void BM_LinkCallRoundTrip(benchmark::State& state)
{
    Link link;
    Waiter waiter;
    ProcessCPU cpu { state };
    for (auto _ : state) {
        link.proxy->send("ping:", { 1.5 }, [&](std::vector<XPCArgumentValue>) { waiter.signal(); });
        waiter.wait();
    }
}

// The same, the caller waiting for its reply and reading it itself (XPCProxy::sendAndWait).
void BM_LinkCallRoundTripWaiting(benchmark::State& state)
{
    Link link;
    ProcessCPU cpu { state };
    for (auto _ : state)
        if (!link.proxy->sendAndWait("ping:", { 1.5 }, nullptr, nullptr, 5).settled()) {
            state.SkipWithError("no reply");
            return;
        }
}

void BM_LinkReply8MB(benchmark::State& state)
{
    Link link;
    Waiter waiter;
    ProcessCPU cpu { state };
    for (auto _ : state) {
        link.proxy->send("large", {}, [&](std::vector<XPCArgumentValue> reply) {
            benchmark::DoNotOptimize(reply);
            waiter.signal();
        });
        waiter.wait();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeReply));
}

// A large reply read by the waiting caller: its frame comes in many reads.
void BM_LinkReply8MBWaiting(benchmark::State& state)
{
    Link link;
    ProcessCPU cpu { state };
    for (auto _ : state)
        if (!link.proxy
                 ->sendAndWait(
                     "large", {}, [](std::vector<XPCArgumentValue> reply) { benchmark::DoNotOptimize(reply); }, nullptr,
                     5)
                 .settled()) {
            state.SkipWithError("no reply");
            return;
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeReply));
}

// A peer that writes frames straight to the listener: each iteration a batch of frames the link drops
// or takes without answering, then a call whose reply says that all before it were read. Reports the
// process's CPU time per frame of the batch.
void droppedFrames(benchmark::State& state, const Data& dropped)
{
    constexpr int kBatch = 1000;
    Link link;
    int peer = test::connectRawPeer(link.listener().endpoint()->descriptor());
    if (peer < 0)
        return state.SkipWithError("cannot reach the listener");
    Data batch;
    for (int i = 0; i < kBatch; ++i)
        batch.insert(batch.end(), dropped.begin(), dropped.end());
    auto ping = bench::frameBytes({ XPCMessage::Type::call, "ping:", 1, { 1.5 } });
    batch.insert(batch.end(), ping.begin(), ping.end());
    Data reply(bench::frameBytes({ XPCMessage::Type::reply, "", 1, { 1.5, std::int64_t { 1 } } }).size());
    const double start = bench::processCPUSeconds();
    for (auto _ : state) {
        if (!bench::writeAll(peer, batch.data(), batch.size()) || !bench::readExactly(peer, reply.data(), reply.size()))
            return state.SkipWithError("the link ended the connection");
    }
    if (state.iterations() > 0)
        state.counters["cpu_us_per_frame"]
            = (bench::processCPUSeconds() - start) / double(state.iterations() * kBatch) * 1e6;
    close(peer);
}

// Calls whose handler takes 20 µs, far longer than reading them: the connection's queue holds as many
// as the link lets wait and reading stops until enough have run. What is over 20 µs a frame is the
// link's, the stops and starts of its reading among it.
void BM_LinkCallsSlowerThanTheirReading(benchmark::State& state)
{
    droppedFrames(state, bench::frameBytes({ XPCMessage::Type::call, "slow:", 0, { 1.5 } }));
}

// Four bytes of zeros: a frame with no message in it.
void BM_LinkDropsEmptyFrames(benchmark::State& state)
{
    droppedFrames(state, Data(4, 0));
}

// The baseline: a message that decodes, dropped because nothing exported answers to it.
void BM_LinkDropsCallsOfAnUnknownSelector(benchmark::State& state)
{
    droppedFrames(state, bench::frameBytes({ XPCMessage::Type::call, "launchMissiles", 0, {} }));
}

// A call of an exported selector whose argument is of another kind: refused once its arguments are
// read against their declaration.
void BM_LinkDropsCallsWithAnArgumentOfAnotherKind(benchmark::State& state)
{
    droppedFrames(state, bench::frameBytes({ XPCMessage::Type::call, "ping:", 7, { std::string("x") } }));
}

// The same bytes through a bare socket pair, for as long as the benchmark runs.
void rawPingPong(benchmark::State& state, Data request, Data reply)
{
    bench::RawSocketPingPong pingPong(std::move(request), std::move(reply));
    ProcessCPU cpu { state };
    for (auto _ : state)
        pingPong.exchange();
}

void BM_RawSocketPingPong(benchmark::State& state)
{
    auto request = bench::frameBytes({ XPCMessage::Type::call, "ping:", 1, { 1.5 } });
    auto reply = bench::frameBytes({ XPCMessage::Type::reply, "", 1, { 1.5, std::int64_t { 1 } } });
    rawPingPong(state, request, reply);
}

void BM_RawSocket8MB(benchmark::State& state)
{
    auto request = bench::frameBytes({ XPCMessage::Type::call, "large", 1, {} });
    auto reply = bench::frameBytes({ XPCMessage::Type::reply, "", 1, { std::optional<Data>(Data(kLargeReply, 'x')) } });
    rawPingPong(state, request, reply);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeReply));
}

} // namespace

// `payload` as a connection's reader hands it on: the envelope last.
static Data asTheLinkReadsIt(XPCFrameReader& reader, const Data& payload)
{
    auto header = XPCFrame::header(payload.size());
    reader.append(header.data(), header.size());
    reader.append(payload.data(), payload.size());
    return reader.nextFrame().value_or(Data {});
}

// The four codings of one call's round trip (the call and its reply, each written and read as a
// connection reads it), without the sockets: what the link's threads spend on the messages themselves.
void BM_CallAndReplyCoding(benchmark::State& state)
{
    const auto& methods = interface()->methods();
    const auto& ping = methods.front();
    XPCFrameReader reader(XPCFrame::maximumPayloadSize, XPCFrameReader::Envelope::last);
    std::string refusal;
    for (auto _ : state) {
        auto call = XPCMessageCoder::encode({ XPCMessage::Type::call, "ping:", 7, { 12.5 } });
        auto received = XPCMessageCoder::decodeEnvelopeLast(asTheLinkReadsIt(reader, call), refusal);
        auto arguments = XPCMessageCoder::decodeArguments(*received, ping.arguments, refusal);
        auto reply = XPCMessageCoder::encode({ XPCMessage::Type::reply, "", received->replyId,
            { std::get<double>((*arguments)[0]), std::int64_t { 1 } } });
        auto answered = XPCMessageCoder::decodeEnvelopeLast(asTheLinkReadsIt(reader, reply), refusal);
        benchmark::DoNotOptimize(XPCMessageCoder::decodeArguments(*answered, *ping.reply, refusal));
    }
}

BENCHMARK(BM_CallAndReplyCoding);
BENCHMARK(BM_RawSocketPingPong)->UseRealTime();
BENCHMARK(BM_LinkCallRoundTrip)->UseRealTime();
BENCHMARK(BM_LinkCallRoundTripWaiting)->UseRealTime();
BENCHMARK(BM_RawSocket8MB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkReply8MB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkReply8MBWaiting)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkDropsCallsOfAnUnknownSelector)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkCallsSlowerThanTheirReading)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkDropsEmptyFrames)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkDropsCallsWithAnArgumentOfAnotherKind)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(pipelinedCallsAcrossProcesses)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kAnswerOnDescriptor3) == 0)
        return answerOnDescriptor3();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
