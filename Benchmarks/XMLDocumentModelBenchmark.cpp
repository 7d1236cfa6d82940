// Reading XML through the document model, which first checks the text with a conforming parser, beside
// the lenient parser alone on the same text (the baseline) and the check alone.
#include "Platform/Foundation/XMLConformance.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <exception>
#include <string>
#include <utility>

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

// A hostile document of about 2 MB: one element with `attributes` attributes (its readers refuse it
// for their number), or elements with `attributes` each, as many as make 2 MB.
const std::string& manyAttributes(int attributes, bool oneElement)
{
    static std::string text;
    static std::pair<int, bool> made { -1, false };
    if (made != std::pair { attributes, oneElement }) {
        std::string element = "<e";
        for (int i = 0; i < attributes; ++i)
            element += " a" + std::to_string(i) + "=\"\"";
        element += "/>";
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.10\">";
        if (oneElement) {
            text += element;
        } else {
            while (text.size() < 2'000'000)
                text += element;
        }
        text += "</fcpxml>";
        made = { attributes, oneElement };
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

// The document model on the hostile documents, beside `documentModel` on an ordinary one of the same
// size (Arg 10000, 2 MB).
void documentModelManyAttributes(benchmark::State& state)
{
    const auto& text = manyAttributes(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(platform::XMLDocumentModel::parse(text));
        } catch (const std::exception&) {
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// The check alone on them.
void conformanceCheckManyAttributes(benchmark::State& state)
{
    const auto& text = manyAttributes(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::xmlConformanceProblem(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

} // namespace

// About 200 KB and 20 MB (the size of a large drop).
BENCHMARK(pugixmlAlone)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(conformanceCheck)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(documentModel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// One element with 200,000 attributes; elements with as many attributes as readers take (256); as
// many attributes in the same bytes, one to an element (what any number of attributes costs).
BENCHMARK(documentModelManyAttributes)
    ->Args({ 200000, 1 })
    ->Args({ 256, 0 })
    ->Args({ 1, 0 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(conformanceCheckManyAttributes)
    ->Args({ 200000, 1 })
    ->Args({ 256, 0 })
    ->Args({ 1, 0 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
