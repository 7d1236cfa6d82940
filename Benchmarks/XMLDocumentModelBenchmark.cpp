// Reading XML through the document model, which first checks the text with a conforming parser, beside
// the lenient parser alone on the same text (the baseline) and the check alone.
#include "Platform/Foundation/XMLConformance.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace {

// A timeline-like document of about `clips` × 200 bytes.
const std::string& document(int clips)
{
    static std::string text;
    static int made = -1;
    if (made != clips) {
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\"><spine>";
        for (int i = 0; i < clips; ++i)
            text += "<asset-clip ref=\"r" + std::to_string(i) + "\" name=\"Clip &amp; take " + std::to_string(i)
                + "\" offset=\"" + std::to_string(i * 1001)
                + "/30000s\" duration=\"1001/30000s\" audioRole=\"dialogue\"/>";
        text += "</spine></fcpxml>";
        made = clips;
    }
    return text;
}

void pugixmlAlone(benchmark::State& state)
{
    const auto& text = document(int(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document parsed;
        benchmark::DoNotOptimize(parsed.load_buffer(text.data(), text.size()));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void conformanceCheck(benchmark::State& state)
{
    const auto& text = document(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::xmlConformanceProblem(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void documentModel(benchmark::State& state)
{
    const auto& text = document(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::XMLDocumentModel::parse(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

} // namespace

// About 200 KB and 20 MB (the size of a large drop).
BENCHMARK(pugixmlAlone)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(conformanceCheck)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(documentModel)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
