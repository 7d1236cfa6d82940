// A drop from another program of a URI list of many short lines, beside an ordinary drop of the same
// size (the baseline): one document's bytes. Each iteration makes the drag's pasteboard from the drop
// as a window does at the drop, then reads it as its destination would: the list's texts
// (toStringArray), the document's bytes (loadDataForType). Besides the time, each row reports the peak
// of the heap over what was live before ("peak_MB": every block of the program, the toolkit's included),
// what the pasteboard still holds after the read ("held_MB"), and the items it made.
#include "HeapCount.hpp"
#include "MUVUtils/Extensions/AppKit/DraggingInfoExtensions.hpp"
#include "Platform/AppKit/Detail/IncomingItems.hpp"
#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/Qt/AppKit/MimePayload.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace platform;

constexpr std::size_t lineBytes = 30;

// `lines` file URLs of 30 bytes each, one a line as a file manager writes them.
std::string uriList(std::size_t lines)
{
    std::string list;
    list.reserve(lines * (lineBytes + 2));
    char line[lineBytes + 3];
    for (std::size_t i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "file:///media/take-%07zu.wav\r\n", i % 10'000'000);
        list.append(line, lineBytes + 2);
    }
    return list;
}

// A drop from another program as its reader hands it over: the bytes of one type, read afresh at
// each ask, and a URI list read as the X drop reads the one it was handed.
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
        return m_identifier == PasteboardType::fileURL.rawValue ? qt::urlItemsOfList(m_bytes)
                                                                : std::vector<qt::IncomingItem> {};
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
    std::size_t held = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        const auto before = bench::startHeapPeak();
        {
            auto pasteboard = Pasteboard::withUniqueName();
            auto reading = std::make_shared<const qt::IncomingSource*>(&source);
            detail::offerDroppedData(*pasteboard, source, reading);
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
    state.counters["held_MB"] = double(held) / 1e6;
    state.counters["items"] = double(items);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}

// range(0): the list's lines; range(1): 1 for the baseline, a document of the list's size.
void drop(benchmark::State& state)
{
    const auto lines = std::size_t(state.range(0));
    const bool isBaseline = state.range(1) != 0;
    if (isBaseline) {
        const PasteboardType type("application/x-dropped-document");
        const DroppedBytes source(type.rawValue, std::string(lines * (lineBytes + 2), 'x'));
        measureDrops(state, source, [&](const std::shared_ptr<Pasteboard>& pasteboard) {
            auto item = pasteboard->pasteboardItems().front();
            item->loadDataForType(type, std::size_t(1) << 30,
                [](std::shared_ptr<const Data> bytes, std::optional<PasteboardReadFailure>) {
                    benchmark::DoNotOptimize(bytes);
                });
        });
    } else {
        const DroppedBytes source(PasteboardType::fileURL.rawValue, uriList(lines));
        measureDrops(state, source, [](const std::shared_ptr<Pasteboard>& pasteboard) {
            const DraggingInfo info(pasteboard, {}, DragOperation::copy, 1);
            benchmark::DoNotOptimize(MUVUtils::toStringArray(info));
        });
    }
}

} // namespace

BENCHMARK(drop)
    ->ArgNames({ "lines", "baseline" })
    ->ArgsProduct({ { 10'000, 1'000'000 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
