// The extension process's CPU share while the stand-in plays, read from /proc over ten seconds: the
// panel shown (offscreen) and syncing, its scrubber following the playing playhead. The stand-in's
// own program runs in a process of its own, so only the panel's side is counted. The baseline is the
// same panel with the stand-in's few regions, in the same run.
#include "PanelBenchmarkMain.hpp"
#include "StandInProcess.hpp"

#include "PanelHarness/ConnectedPanel.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/Dispatch/RunLoop.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using namespace platform;
using PanelHarness::ConnectedPanel;

namespace {

constexpr double measuredSeconds = 10;

// User and system CPU seconds this process has used, from /proc/self/stat.
double processCPUSeconds()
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

void cpuWhileStandInPlays(benchmark::State& state)
{
    const auto regionCount = static_cast<std::size_t>(state.range(0));
    double share = 0;
    for (auto _ : state) {
        ConnectedPanel session;
        if (!session.show()) {
            state.SkipWithError("the panel has no window");
            return;
        }
        StandInProcess standIn(MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController::bundleID(), regionCount, true);
        if (!standIn.started()) {
            state.SkipWithError("the stand-in's program did not start");
            return;
        }
        auto& panel = *session.panel;
        auto& scrubber = *panel.timelineScrubberView;
        const bool shown = RunLoop::main().runUntil(
            [&] {
                return panel.clientConnected()
                    && scrubber.scrubberLayer()->eventsLayer()->sublayers().size() == regionCount;
            },
            30);
        if (!shown) {
            state.SkipWithError("the panel did not show the stand-in's regions");
            return;
        }
        // Settled first: the regions' first drawing is not part of playing.
        RunLoop::main().runFor(1);
        const double timeBefore = scrubber.time();
        const double cpuBefore = processCPUSeconds();
        const auto start = std::chrono::steady_clock::now();
        RunLoop::main().runFor(measuredSeconds);
        const double wall = secondsSince(start);
        const double cpu = processCPUSeconds() - cpuBefore;
        state.SetIterationTime(wall);
        share = cpu / wall;
        state.counters["playheadMoved_s"] = scrubber.time() - timeBefore;
    }
    state.counters["regions"] = double(regionCount);
    // The goal: within 5 % of a core with 10,000 regions.
    state.counters["cpu_percent"] = share * 100;
}
BENCHMARK(cpuWhileStandInPlays)->Arg(12)->Arg(10'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return runPanelBenchmarks(argc, argv, "com.muvola.bench.cpu");
}
