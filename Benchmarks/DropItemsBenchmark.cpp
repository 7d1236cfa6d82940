// A drop from another program of a URI list, beside an ordinary drop of the same size (the baseline):
// one document's bytes. The lists: many short lines, as a file manager writes them; long lines of plain
// text; long lines of which bytes that a URL writes as %XX make half, or all (bytes that are not UTF-8,
// spaces and Latin-1). Each iteration makes the drag's pasteboard from the drop as a window does at the
// drop, then reads it as its destination would: the list's texts (toStringArray), the document's bytes
// (loadDataForType). Besides the time, each row reports the peak of the heap over what was live before
// ("peak_MB": every block of the program, the toolkit's included), that and the processor time of making
// the pasteboard alone ("make_peak_MB", "make_ms": the list's items, as the drop reads them), what the
// pasteboard still holds after the read ("held_MB"), and the items it made.
#include "HeapCount.hpp"
#include "MUVUtils/Extensions/AppKit/DraggingInfoExtensions.hpp"
#include "Platform/AppKit/Detail/IncomingItems.hpp"
#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/Qt/AppKit/MimePayload.hpp"
#include "ProcessCPUTime.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace platform;

// How a list's lines are made: `lineBytes` bytes each, line end included, after a numbered file URL
// prefix, filled with `fill` (repeated).
struct Shape {
    const char* name;
    std::size_t lineBytes;
    std::string_view fill;
};

const Shape shapes[] = {
    { "short", 32, "" }, // file:///media/take-NNNNNNN.wav
    { "long_text", 64 << 10, "a" },
    { "half_not_UTF-8", 64 << 10, "a\xff" },
    { "not_UTF-8", 64 << 10, "\xff" },
    { "spaces_Latin-1", 64 << 10, " \xe9" },
};

// `lines` lines of `shape`, one a line as a file manager writes them.
std::string uriList(const Shape& shape, std::size_t lines)
{
    std::string list;
    list.reserve(lines * shape.lineBytes);
    char prefix[40];
    for (std::size_t i = 0; i < lines; ++i) {
        const auto start = list.size();
        if (shape.fill.empty()) {
            std::snprintf(prefix, sizeof prefix, "file:///media/take-%07zu.wav", i % 10'000'000);
            list += prefix;
        } else {
            std::snprintf(prefix, sizeof prefix, "file:///home/user/%07zu/", i % 10'000'000);
            list += prefix;
            for (std::size_t n = 0; list.size() - start + 2 < shape.lineBytes; ++n)
                list += shape.fill[n % shape.fill.size()];
        }
        list += "\r\n";
    }
    return list;
}

// A drop from another program as its reader hands it over: the bytes of one type, read afresh at
// each ask, and a URI list read as the X drop reads the one it was handed (a copy of its bytes).
class DroppedBytes final : public qt::IncomingSource {
public:
    DroppedBytes(std::string identifier, std::string bytes)
        : m_identifier(std::move(identifier))
        , m_bytes(std::move(bytes))
    {
    }
    std::vector<std::string> identifiers() const override { return { m_identifier }; }
    std::vector<qt::IncomingItem> urlItems() const override
    {
        if (m_identifier != PasteboardType::fileURL.rawValue)
            return {};
        const auto list = data(m_identifier);
        return qt::urlItemsOfList(std::string_view(reinterpret_cast<const char*>(list->data()), list->size()));
    }
    std::optional<qt::Bytes> data(const std::string& identifier) const override
    {
        if (identifier != m_identifier)
            return std::nullopt;
        return qt::Bytes(m_bytes.begin(), m_bytes.end());
    }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::string m_identifier;
    std::string m_bytes;
};

// Makes the drop's pasteboard from `source`, reads it with `readOnce`, and reports what it cost.
template <typename Read> void measureDrops(benchmark::State& state, const DroppedBytes& source, Read readOnce)
{
    std::size_t worst = 0;
    std::size_t worstMaking = 0;
    std::size_t held = 0;
    std::size_t items = 0;
    double making = 0;
    for (auto _ : state) {
        const auto before = bench::startHeapPeak();
        {
            auto pasteboard = Pasteboard::withUniqueName();
            auto reading = std::make_shared<const qt::IncomingSource*>(&source);
            const auto start = bench::processCPUSeconds();
            detail::offerDroppedData(*pasteboard, source, reading);
            making += bench::processCPUSeconds() - start;
            worstMaking = std::max(worstMaking, bench::heapPeak() - before);
            // Read during the drop, as a destination does.
            readOnce(pasteboard);
            *reading = nullptr;
            held = bench::heapHeld() - before;
            items = pasteboard->pasteboardItems().size();
        }
        worst = std::max(worst, bench::heapPeak() - before);
    }
    state.counters["input_MB"] = double(source.size()) / 1e6;
    state.counters["peak_MB"] = double(worst) / 1e6;
    state.counters["make_peak_MB"] = double(worstMaking) / 1e6;
    state.counters["make_ms"] = making * 1e3 / double(state.iterations());
    state.counters["held_MB"] = double(held) / 1e6;
    state.counters["items"] = double(items);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}

// range(0): the list's lines; range(1): 1 for the baseline, a document of the list's size.
void drop(benchmark::State& state, const Shape& shape)
{
    const auto lines = std::size_t(state.range(0));
    const bool isBaseline = state.range(1) != 0;
    if (isBaseline) {
        const PasteboardType type("application/x-dropped-document");
        const DroppedBytes source(type.rawValue, std::string(lines * shape.lineBytes, 'x'));
        measureDrops(state, source, [&](const std::shared_ptr<Pasteboard>& pasteboard) {
            auto item = pasteboard->pasteboardItems().front();
            item->loadDataForType(type, std::size_t(1) << 30,
                [](std::shared_ptr<const Data> bytes, std::optional<PasteboardReadFailure>) {
                    benchmark::DoNotOptimize(bytes);
                });
        });
    } else {
        const DroppedBytes source(PasteboardType::fileURL.rawValue, uriList(shape, lines));
        measureDrops(state, source, [](const std::shared_ptr<Pasteboard>& pasteboard) {
            const DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
            benchmark::DoNotOptimize(MUVUtils::toStringArray(info));
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (auto& shape : shapes) {
        auto* row = benchmark::RegisterBenchmark(
            (std::string("drop/") + shape.name).c_str(), [&shape](benchmark::State& state) { drop(state, shape); });
        row->ArgNames({ "lines", "baseline" })->Unit(benchmark::kMillisecond)->Iterations(3);
        // Long lines: 1,000 of them (65.5 MB), and 4,000 (262 MB, within the bytes a drop may carry).
        // The baseline rows of one size are the same for every shape of that size: made once.
        if (shape.fill.empty())
            row->ArgsProduct({ { 10'000, 1'000'000 }, { 0, 1 } });
        else if (&shape == &shapes[1])
            row->ArgsProduct({ { 1'000, 4'000 }, { 0, 1 } });
        else
            row->Args({ 1'000, 0 })->Args({ 4'000, 0 });
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
