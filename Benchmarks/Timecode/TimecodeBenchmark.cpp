// Writing and reading one million timecodes at 29.97 drop-frame (the costliest counting), beside a
// bare snprintf (and sscanf) of the four numbers of the same frame counts, which is the floor any
// timecode text pays.
#include "Timecode/Timecode.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace timecode;

namespace {

constexpr std::int64_t kCount = 1'000'000;
const Properties kProperties { FrameRate::_29_97_drop, 100, UpperLimit::max24Hours };

// One million frame counts spread over the day, so every field changes.
const std::vector<std::int64_t>& frameCounts()
{
    static const std::vector<std::int64_t> counts = [] {
        std::vector<std::int64_t> out(kCount);
        for (std::int64_t i = 0; i < kCount; ++i)
            out[static_cast<std::size_t>(i)] = (i * 104'729) % 2'589'408;
        return out;
    }();
    return counts;
}

const std::vector<std::string>& texts()
{
    static const std::vector<std::string> out = [] {
        std::vector<std::string> texts;
        texts.reserve(kCount);
        for (auto frames : frameCounts())
            texts.push_back(Timecode::fromFrameCount({ frames, 0, 100 }, kProperties).stringValue());
        return texts;
    }();
    return out;
}

void formatTimecodes(benchmark::State& state)
{
    const auto& counts = frameCounts();
    for (auto _ : state) {
        for (auto frames : counts) {
            auto text = Timecode::fromFrameCount({ frames, 0, 100 }, kProperties).stringValue();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void parseTimecodes(benchmark::State& state)
{
    const auto& all = texts();
    for (auto _ : state) {
        for (const auto& text : all) {
            auto timecode = Timecode::fromString(text, kProperties);
            benchmark::DoNotOptimize(timecode);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Baseline: split the frame count by plain division and print the four numbers.
void snprintfFourNumbers(benchmark::State& state)
{
    const auto& counts = frameCounts();
    for (auto _ : state) {
        for (auto frames : counts) {
            char buffer[32];
            int length = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d:%02d", int(frames / 108000),
                int(frames / 1800 % 60), int(frames / 30 % 60), int(frames % 30));
            std::string text(buffer, static_cast<std::size_t>(length));
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Baseline for reading: sscanf of the four numbers.
void sscanfFourNumbers(benchmark::State& state)
{
    const auto& all = texts();
    for (auto _ : state) {
        for (const auto& text : all) {
            int h = 0, m = 0, s = 0, f = 0;
            char separator = 0;
            std::sscanf(text.c_str(), "%d:%d:%d%c%d", &h, &m, &s, &separator, &f);
            benchmark::DoNotOptimize(h + m + s + f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

} // namespace

BENCHMARK(formatTimecodes)->Unit(benchmark::kMillisecond);
BENCHMARK(snprintfFourNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(parseTimecodes)->Unit(benchmark::kMillisecond);
BENCHMARK(sscanfFourNumbers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
