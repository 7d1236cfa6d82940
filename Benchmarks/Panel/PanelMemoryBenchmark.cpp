// The extension process's peak resident size while connected with 10,000 regions. The panel runs
// here and the stand-in's own program in a process of its own, so the figures count only the panel's
// side; beside them, the same process's peak before the panel was shown. A program of its own: the
// peak never goes down, so anything measured before it in the same process would be counted too.
#include "PanelBenchmarkMain.hpp"
#include "PanelHarness/ConnectedPanel.hpp"
#include "StandInProcess.hpp"

#include "QRVKUtils/Logging/Log.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/ImageRep.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform;
using PanelHarness::ConnectedPanel;

namespace {

constexpr std::size_t regionCount = 10'000;

// A "VmHWM:"-style line of /proc/self/status, in MB.
double statusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024;
    return 0;
}

void peakResidentSizeConnectedWith10000Regions(benchmark::State& state)
{
    const double beforePanel = statusMegabytes("VmHWM");
    double connectSeconds = 0;
    for (auto _ : state) {
        ConnectedPanel session;
        if (!session.show()) {
            state.SkipWithError("the panel has no window");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        StandInProcess standIn(MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController::bundleID(), regionCount);
        if (!standIn.started()) {
            state.SkipWithError("the stand-in's program did not start");
            return;
        }
        auto& panel = *session.panel;
        const bool shown = RunLoop::main().runUntil(
            [&] {
                return panel.clientConnected()
                    && panel.timelineScrubberView->scrubberLayer()->eventsLayer()->sublayers().size() == regionCount;
            },
            20);
        if (!shown) {
            state.SkipWithError("the panel did not show the stand-in's regions");
            return;
        }
        connectSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(connectSeconds);
        // Drawn once at scale 2 as a person would see it, then connected and syncing for a while.
        auto window = session.window->panelWindow();
        window->setBackingScaleFactor(2);
        benchmark::DoNotOptimize(window->renderContent());
        RunLoop::main().runFor(0.5);
    }
    state.counters["peak_MB"] = statusMegabytes("VmHWM");
    state.counters["resident_MB"] = statusMegabytes("VmRSS");
    state.counters["beforePanel_MB"] = beforePanel;
    state.counters["connect_s"] = connectSeconds;
}
BENCHMARK(peakResidentSizeConnectedWith10000Regions)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runPanelBenchmarks(argc, argv, "com.muvola.bench.memory");
}
