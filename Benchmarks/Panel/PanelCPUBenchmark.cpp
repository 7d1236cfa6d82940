// The extension process's CPU share and its main thread's wake-ups, read from /proc over ten seconds:
// the panel shown (offscreen) with the stand-in standing, or playing while the panel's scrubber follows
// its playhead. The stand-in's own program runs in a process of its own, so only the panel's side is
// counted. The baseline is the same panel with nothing linked, in the same run.
// Beside it, the playhead request's round trip as deployed, the stand-in in its own process (the panel
// benchmark runs both ends in one), against a raw socket ping-pong of the same messages, the same
// ping-pong with a child process on the other end, and an sd-bus call to a child process; and the time
// from a request to the start of its reply handler, which is what the panel's sync pays, beside the
// same for sd-bus.
#include "PanelBenchmarkMain.hpp"
#include "ContextSwitches.hpp"
#include "ProcessCPUTime.hpp"
#include "RawSocketPingPong.hpp"
#include "SdBusPeerCall.hpp"
#include "StandInProcess.hpp"
#include "TwoProcessPingPong.hpp"
#include "Waiter.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ServiceHost.hpp"

#include "PanelHarness/ConnectedPanel.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/Dispatch/RunLoop.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using PanelHarness::ConnectedPanel;

namespace {

constexpr double measuredSeconds = 10;

// User and system CPU seconds this process has used, from /proc/self/stat.
double cpuSecondsFromProcStat()
{
    std::ifstream file("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields counted here follow its closing parenthesis.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index >= 14)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How often the main thread has gone to sleep and been woken so far: its voluntary context switches,
// from /proc (the main thread's task id is the process id).
double mainThreadWakeUps()
{
    std::ifstream file("/proc/self/task/" + std::to_string(getpid()) + "/status");
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    while (std::getline(file, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size()));
    return 0;
}

enum class StandIn { absent, standing, playing };

// The panel shown for ten seconds, offscreen, once settled: with no main application (the baseline),
// or with the stand-in's own program linked to it, standing or playing with `state.range(0)` regions.
// The extension process's CPU share and its main thread's wake-ups a second, read from /proc.
void measurePanel(benchmark::State& state, StandIn standIn)
{
    const auto regionCount = standIn == StandIn::absent ? 0 : static_cast<std::size_t>(state.range(0));
    double share = 0;
    double wakeUps = 0;
    double processWakeUps = 0;
    for (auto _ : state) {
        ConnectedPanel session;
        if (!session.show()) {
            state.SkipWithError("the panel has no window");
            return;
        }
        std::optional<StandInProcess> process;
        if (standIn != StandIn::absent) {
            process.emplace(MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController::bundleID(), regionCount,
                standIn == StandIn::playing);
            if (!process->started()) {
                state.SkipWithError("the stand-in's program did not start");
                return;
            }
        }
        auto& panel = *session.panel;
        auto& scrubber = *panel.timelineScrubberView;
        const bool shown = RunLoop::main().runUntil(
            [&] {
                return standIn == StandIn::absent
                    || (panel.clientConnected()
                        && scrubber.scrubberLayer()->eventsLayer()->sublayers().size() == regionCount);
            },
            30);
        if (!shown) {
            state.SkipWithError("the panel did not show the stand-in's regions");
            return;
        }
        // Settled first: the regions' first drawing is not part of playing.
        RunLoop::main().runFor(1);
        const double timeBefore = scrubber.time();
        const double cpuBefore = cpuSecondsFromProcStat();
        const double wakeUpsBefore = mainThreadWakeUps();
        const auto switchesBefore = bench::ContextSwitches::of();
        const auto start = std::chrono::steady_clock::now();
        RunLoop::main().runFor(measuredSeconds);
        const double wall = secondsSince(start);
        const double cpu = cpuSecondsFromProcStat() - cpuBefore;
        wakeUps = (mainThreadWakeUps() - wakeUpsBefore) / wall;
        processWakeUps = (bench::ContextSwitches::of() - switchesBefore).voluntary / wall;
        state.SetIterationTime(wall);
        share = cpu / wall;
        if (standIn == StandIn::playing)
            state.counters["playheadMoved_s"] = scrubber.time() - timeBefore;
    }
    state.counters["regions"] = double(regionCount);
    state.counters["cpu_percent"] = share * 100;
    state.counters["main_wakeups_per_s"] = wakeUps;
    // Every thread of the extension's process: the link's, the timers', the workers'.
    state.counters["wakeups_per_s"] = processWakeUps;
}

// The baseline of the same run: the panel alone, nothing linked.
void cpuWithNoMainApplication(benchmark::State& state)
{
    measurePanel(state, StandIn::absent);
}
BENCHMARK(cpuWithNoMainApplication)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Linked and at rest: the goal is a main thread woken at most a few times a second.
void cpuWhileStandInStands(benchmark::State& state)
{
    measurePanel(state, StandIn::standing);
}
BENCHMARK(cpuWhileStandInStands)->Arg(12)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The goals: at most 2 % of a core with the stand-in's few regions on a quiet machine, within 5 % with
// 10,000 regions.
void cpuWhileStandInPlays(benchmark::State& state)
{
    measurePanel(state, StandIn::playing);
}
BENCHMARK(cpuWhileStandInPlays)->Arg(12)->Arg(10'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The panel shown and the stand-in's own program connected to it, with nothing else on the link.
class PanelLinkedToStandInProcess {
public:
    // The panel's proxy of the stand-in once it has connected, with the timeline sync off and a tick
    // under way let finish; nothing, the benchmark skipped with the reason, where it cannot be had.
    std::shared_ptr<MUVXPC::MUVRemoteModelProxy> remoteClientProxy(benchmark::State& state)
    {
        if (!m_session.show()) {
            state.SkipWithError("the panel has no window");
            return nullptr;
        }
        m_standIn.emplace(MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController::bundleID(), 12);
        auto& panel = *m_session.panel;
        if (!m_standIn->started() || !RunLoop::main().runUntil([&] { return panel.clientConnected(); }, 30)) {
            state.SkipWithError("the stand-in's program did not connect");
            return nullptr;
        }
        panel.setTimelineSync(false);
        RunLoop::main().runFor(0.5);
        return panel.xpcHost()->remoteClientProxy();
    }
    pid_t standInPid() const { return m_standIn ? m_standIn->pid() : -1; }

private:
    ConnectedPanel m_session;
    // Ends before the panel closes.
    std::optional<StandInProcess> m_standIn;
};

// The wake-ups a round trip costs each side: the voluntary context switches of every thread of the
// calling process and of its peer over the blocks of calls, per call, for the link and for sd-bus.
struct SwitchesPerCall {
    bench::ContextSwitches caller, peer;
    void add(pid_t peerPid, const std::function<void()>& calls)
    {
        const auto callerBefore = bench::ContextSwitches::of();
        const auto peerBefore = bench::ContextSwitches::of(peerPid);
        calls();
        peer += bench::ContextSwitches::of(peerPid) - peerBefore;
        caller += bench::ContextSwitches::of() - callerBefore;
    }
    void report(benchmark::State& state, const std::string& prefix, double calls) const
    {
        state.counters[prefix + "_caller_wakeups"] = caller.voluntary / calls;
        state.counters[prefix + "_peer_wakeups"] = peer.voluntary / calls;
        state.counters[prefix + "_switches"] = (caller.voluntary + caller.involuntary + peer.voluntary
                                                   + peer.involuntary)
            / calls;
    }
};

void playheadRequestAcrossProcesses(benchmark::State& state)
{
    PanelLinkedToStandInProcess linked;
    const auto proxy = linked.remoteClientProxy(state);
    if (!proxy)
        return;
    bench::RawSocketPingPong raw(
        bench::frameBytes({ XPCMessage::Type::call, "muvRemotePlayheadTimeWithCompletionHandler:", 1, {} }),
        bench::frameBytes({ XPCMessage::Type::reply, "", 1, { 12.5, std::int64_t { 0 } } }));
    const double rawSeconds = raw.secondsPerExchange(2000);
    const double rawTwoCoresSeconds = raw.secondsPerExchangeOnTwoCores(2000);

    // A blocking request, as sd-bus's: the caller waits for the reply and reads it itself.
    bool answered = true;
    auto request = [&] { answered = proxy->askPlayheadTime([](double, std::int64_t) {}, nullptr, 5).settled() && answered; };
    for (int i = 0; i < 200; ++i)
        request();

    // The peers across processes, taken in alternating blocks with the request so that load coming and
    // going on the machine weighs on all three alike.
    bench::TwoProcessPingPong rawProcesses(
        bench::frameBytes({ XPCMessage::Type::call, "muvRemotePlayheadTimeWithCompletionHandler:", 1, {} }),
        bench::frameBytes({ XPCMessage::Type::reply, "", 1, { 12.5, std::int64_t { 0 } } }));
    bench::SdBusPeerCall sdBus;
    constexpr int blocks = 10;
    constexpr int perBlock = 200;
    double rawProcessesSeconds = rawProcesses.secondsPerExchange(perBlock);
    double sdBusSeconds = sdBus.secondsPerCall(perBlock);
    if (rawProcessesSeconds <= 0 || sdBusSeconds <= 0) {
        state.SkipWithError("a peer process did not answer");
        return;
    }
    double blockSeconds = 0;
    rawProcessesSeconds = 0;
    sdBusSeconds = 0;
    // The calling process's CPU time on each side of the comparison.
    double blockCPU = 0;
    double sdBusCPU = 0;
    SwitchesPerCall linkSwitches, sdBusSwitches;
    for (int block = 0; block < blocks; ++block) {
        // Each side's time and CPU are taken inside the count of its wake-ups, whose reading of /proc
        // is no part of a call.
        linkSwitches.add(linked.standInPid(), [&] {
            const double cpu = bench::processCPUSeconds();
            const auto blockStart = std::chrono::steady_clock::now();
            for (int i = 0; i < perBlock; ++i)
                request();
            blockSeconds += secondsSince(blockStart) / perBlock;
            blockCPU += bench::processCPUSeconds() - cpu;
        });
        sdBusSwitches.add(sdBus.pid(), [&] {
            const double cpu = bench::processCPUSeconds();
            sdBusSeconds += sdBus.secondsPerCall(perBlock);
            sdBusCPU += bench::processCPUSeconds() - cpu;
        });
        rawProcessesSeconds += rawProcesses.secondsPerExchange(perBlock);
    }
    const double startCPU = bench::processCPUSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        request();
    if (!answered) {
        state.SkipWithError("the stand-in did not answer in time");
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["raw_us"] = rawSeconds * 1e6;
    // The goal: within twice the raw ping-pong.
    const double mean = secondsSince(start) / iterations;
    state.counters["vs_raw"] = mean / rawSeconds;
    // Beside it, the ping-pong with its two ends on two cores, as the panel's and the stand-in's
    // threads are when both are awake.
    if (rawTwoCoresSeconds > 0) {
        state.counters["raw_two_cores_us"] = rawTwoCoresSeconds * 1e6;
        state.counters["vs_raw_two_cores"] = mean / rawTwoCoresSeconds;
    }
    // The goals across processes: no slower than sd-bus, within 1.5 times the two-process ping-pong.
    state.counters["sdbus_us"] = sdBusSeconds / blocks * 1e6;
    state.counters["vs_sdbus"] = blockSeconds / sdBusSeconds;
    state.counters["blocks_cpu_us"] = blockCPU / (blocks * perBlock) * 1e6;
    state.counters["sdbus_cpu_us"] = sdBusCPU / (blocks * perBlock) * 1e6;
    linkSwitches.report(state, "link", blocks * perBlock);
    sdBusSwitches.report(state, "sdbus", blocks * perBlock);
    state.counters["raw_two_processes_us"] = rawProcessesSeconds / blocks * 1e6;
    state.counters["vs_raw_two_processes"] = blockSeconds / rawProcessesSeconds;
    // The panel's side only: the stand-in's CPU is its own process's.
    state.counters["cpu_us"] = (bench::processCPUSeconds() - startCPU) / iterations * 1e6;
}
BENCHMARK(playheadRequestAcrossProcesses)->UseRealTime()->Iterations(4000)->Unit(benchmark::kMicrosecond);

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * double(values.size())))];
}

// Each sample runs from the send to the first instruction of the reply's handler. The sd-bus peer's
// call is sent without blocking and its handler run by the thread that sent it, which waits on the bus
// and dispatches; the link's the same way, the sender waiting for the call (XPCPendingCall::wait) and
// reading the reply itself. Beside them, the panel's own form ("loop"): the request sent and the
// reply's handler run on the link's thread, which a tick's thread does not wait for. The argument:
// milliseconds between requests (0: back to back; a sync tick finds the link's threads asleep).
// Blocks alternate between the three, so that load coming and going weighs on all alike.
void playheadRequestToReplyHandlerAcrossProcesses(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    PanelLinkedToStandInProcess linked;
    const auto proxy = linked.remoteClientProxy(state);
    if (!proxy)
        return;
    bench::SdBusPeerCall sdBus;
    const auto pause = std::chrono::milliseconds(state.range(0));
    const int perBlock = pause.count() > 0 ? 100 : 200;

    Waiter waiter;
    Clock::time_point handledAt;
    bool answered = true;
    auto linkRequest = [&](bool waitHere) {
        const auto start = Clock::now();
        auto call = proxy->askPlayheadTime(
            [&](double, std::int64_t) {
                handledAt = Clock::now();
                if (!waitHere)
                    waiter.signal();
            },
            nullptr, waitHere ? std::optional<double>(5) : std::nullopt);
        if (waitHere)
            answered = call.settled() && answered;
        else
            waiter.wait();
        return std::chrono::duration<double>(handledAt - start).count();
    };
    for (int i = 0; i < 200; ++i)
        linkRequest(i % 2 == 0);
    std::uint64_t value = 0;
    for (int i = 0; i < 200; ++i)
        if (sdBus.secondsToReplyHandler(++value) < 0) {
            state.SkipWithError("the sd-bus peer did not answer");
            return;
        }

    std::vector<double> link, loop, viaSdBus;
    // The pause's own sleep is one wake-up of the caller on every side.
    SwitchesPerCall linkSwitches, loopSwitches, sdBusSwitches;
    for (auto _ : state) {
        double blockSeconds = 0;
        linkSwitches.add(linked.standInPid(), [&] {
            for (int i = 0; i < perBlock; ++i) {
                std::this_thread::sleep_for(pause);
                link.push_back(linkRequest(true));
                blockSeconds += link.back();
            }
        });
        state.SetIterationTime(blockSeconds / perBlock);
        loopSwitches.add(linked.standInPid(), [&] {
            for (int i = 0; i < perBlock; ++i) {
                std::this_thread::sleep_for(pause);
                loop.push_back(linkRequest(false));
            }
        });
        sdBusSwitches.add(sdBus.pid(), [&] {
            for (int i = 0; i < perBlock && answered; ++i) {
                std::this_thread::sleep_for(pause);
                const double seconds = sdBus.secondsToReplyHandler(++value);
                answered = seconds >= 0;
                viaSdBus.push_back(seconds);
            }
        });
        if (!answered) {
            state.SkipWithError("a peer did not answer");
            return;
        }
    }
    linkSwitches.report(state, "link", double(link.size()));
    loopSwitches.report(state, "loop", double(loop.size()));
    sdBusSwitches.report(state, "sdbus", double(viaSdBus.size()));
    state.counters["link_median_us"] = percentile(link, 0.5) * 1e6;
    state.counters["link_p99_us"] = percentile(link, 0.99) * 1e6;
    state.counters["loop_median_us"] = percentile(loop, 0.5) * 1e6;
    state.counters["loop_p99_us"] = percentile(loop, 0.99) * 1e6;
    state.counters["sdbus_median_us"] = percentile(viaSdBus, 0.5) * 1e6;
    state.counters["sdbus_p99_us"] = percentile(viaSdBus, 0.99) * 1e6;
    state.counters["vs_sdbus_median"] = percentile(link, 0.5) / percentile(viaSdBus, 0.5);
    state.counters["vs_sdbus_p99"] = percentile(link, 0.99) / percentile(viaSdBus, 0.99);
    state.counters["loop_vs_sdbus_median"] = percentile(loop, 0.5) / percentile(viaSdBus, 0.5);
}
BENCHMARK(playheadRequestToReplyHandlerAcrossProcesses)
    ->Arg(0)
    ->Arg(5)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runPanelBenchmarks(argc, argv, "com.muvola.bench.cpu");
}
