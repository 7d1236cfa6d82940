// The timeline scrubber with a long region list: building one marker layer per region, and drawing
// the scrubber with its markers at scale 2, beside drawing the bare strip (no markers) in the same
// run, which is the floor for the strip's area.
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/Graphics/LayerRenderer.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace platform;
using namespace VURIV;

namespace {

constexpr int regionCount = 10'000;
constexpr double width = 1200;
constexpr double duration = 3600;

std::vector<TimelineScrubberEventLayer::Event> regions()
{
    std::vector<TimelineScrubberEventLayer::Event> events;
    events.reserve(regionCount);
    for (int i = 0; i < regionCount; ++i)
        events.push_back({ "Region", i * duration / regionCount, 2, Color::calibratedHSB((i % 31) / 31.0, 0.7, 0.9) });
    return events;
}

std::shared_ptr<TimelineScrubberView> makeScrubber()
{
    QRVKUtils::Log::setBuildConfig(QRVKUtils::BuildConfig::release);
    auto view = std::make_shared<TimelineScrubberView>(Rect(0, 0, width, 20));
    view->setDuration(duration);
    view->setLoopStart(600);
    view->setLoopEnd(900);
    return view;
}

void buildMarkers10000(benchmark::State& state)
{
    auto view = makeScrubber();
    const auto events = regions();
    for (auto _ : state) {
        view->setEvents(events);
        benchmark::DoNotOptimize(view->scrubberLayer()->eventsLayer()->sublayers().data());
    }
    state.SetItemsProcessed(state.iterations() * regionCount);
}
BENCHMARK(buildMarkers10000)->Unit(benchmark::kMillisecond);

void drawScrubberWith10000MarkersAtScale2(benchmark::State& state)
{
    auto view = makeScrubber();
    view->setEvents(regions());
    for (auto _ : state) {
        auto bitmap = LayerRenderer::render(*view->layer(), 2);
        benchmark::DoNotOptimize(bitmap.bits());
    }
}
BENCHMARK(drawScrubberWith10000MarkersAtScale2)->Unit(benchmark::kMillisecond);

// Baseline: the same strip, band and playhead without markers.
void drawBareStripAtScale2(benchmark::State& state)
{
    auto view = makeScrubber();
    for (auto _ : state) {
        auto bitmap = LayerRenderer::render(*view->layer(), 2);
        benchmark::DoNotOptimize(bitmap.bits());
    }
}
BENCHMARK(drawBareStripAtScale2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
