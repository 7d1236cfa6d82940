// Unpacking archives whose shape costs more than its size suggests, beside ordinary archives of the same
// size (the baselines): entries with extra fields of 64 KB, whose headers of four bytes are read one after
// another at each look at an entry (in the table of contents, and in the local headers too), a field said
// to run past the archive's end, many empty entries (5,000, and the default limit of 100,000), and names
// nested to the depth limit under a long first folder, the last entry refused once all are checked,
// entries that each make their own chain of 60 folders (1,000 of them; 10,000, past the folders' limit)
// and files 59 folders deep. Each row gives the most heap a run held (`heap_peak_MB`).
#include "HeapCount.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/ZipArchive.hpp"
#include "Platform/Testing/ZipWriter.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Layout {
    // The extra field of each entry in the table of contents and in its local header.
    std::string extra;
    std::string localExtra;
    // The entries' names, when not "f0", "f1", …
    std::vector<std::string> names;
};

// `entries` stored entries of `contents`; past 65,535 entries the counts are in zip64's end records.
std::string storedArchive(int entries, const std::string& contents, const Layout& layout = {})
{
    platform::test::ZipWriter writer;
    platform::test::ZipEntry entry { .contents = contents, .localExtra = layout.localExtra, .extra = layout.extra };
    for (int i = 0; i < entries; ++i) {
        entry.name = layout.names.empty() ? "f" + std::to_string(i) : layout.names[std::size_t(i)];
        writer.add(entry);
    }
    return writer.finish();
}

enum Shape {
    longExtraFields,
    longLocalExtraFields,
    ordinary,
    extraPastTheEnd,
    entries5000,
    entries100000,
    ordinaryOfEntries100000,
    deepNames,
    ordinaryOfDeepNames,
    ownFolderChains1000,
    ordinaryOfOwnFolderChains1000,
    ownFolderChains10000,
    deepFiles10000,
    ordinaryOfDeepFiles10000,
};

// 1,000 entries, each named by a folder of 4,000 bytes of its own and 63 more components, then one that
// leads outside the destination: refused after the whole table of contents is checked.
std::string deepNamesArchive()
{
    std::vector<std::string> names;
    for (int i = 0; i < 1'000; ++i) {
        names.push_back(std::to_string(i) + std::string(4'000, 'd'));
        for (int level = 0; level < 63; ++level)
            names.back() += "/d";
    }
    names.push_back("../outside");
    return storedArchive(int(names.size()), "", { .names = names });
}

// `entries` folder entries, each of its own chain of 60 folders ("N/d00/…/d58/"), or as many empty files
// in one folder 59 deep ("d00/…/d58/fN").
std::string deepArchive(int entries, bool ownChains)
{
    std::string chain;
    for (int level = 0; level < 59; ++level)
        chain += (level < 10 ? "d0" : "d") + std::to_string(level) + "/";
    std::vector<std::string> names;
    for (int i = 0; i < entries; ++i)
        names.push_back(ownChains ? std::to_string(i) + "/" + chain : chain + "f" + std::to_string(i));
    return storedArchive(entries, "", { .names = names });
}

// An ordinary archive of about `size` bytes: entries of 64 KB.
std::string ordinaryArchive(std::size_t size)
{
    constexpr std::size_t contents = 65'532;
    return storedArchive(int((size + contents / 2) / contents), std::string(contents, 'x'));
}

void unzip(benchmark::State& state)
{
    std::string emptyHeaders;
    for (int i = 0; i < 16'383; ++i)
        emptyHeaders += std::string("\xFE\xCA\0\0", 4);
    std::string bytes;
    switch (Shape(state.range(0))) {
    case longExtraFields:
        // 64 entries: 4 MB.
        bytes = storedArchive(64, "x", { .extra = emptyHeaders });
        break;
    case longLocalExtraFields:
        // The same headers in the local headers too: 8 MB.
        bytes = storedArchive(64, "x", { .extra = emptyHeaders, .localExtra = emptyHeaders });
        break;
    case ordinary:
        bytes = storedArchive(64, std::string(emptyHeaders.size(), 'x'));
        break;
    case extraPastTheEnd:
        // The table's entry says (30 bytes in) that its extra field runs 0xFD00 bytes, past the archive's end.
        bytes = storedArchive(1, "x");
        bytes.replace(bytes.find("PK\1\2") + 30, 2, "\x00\xFD", 2);
        break;
    case entries5000:
        bytes = storedArchive(5'000, "");
        break;
    case entries100000:
        bytes = storedArchive(100'000, "");
        break;
    case ordinaryOfEntries100000:
        bytes = ordinaryArchive(storedArchive(100'000, "").size());
        break;
    case deepNames:
        bytes = deepNamesArchive();
        break;
    case ordinaryOfDeepNames:
        bytes = ordinaryArchive(deepNamesArchive().size());
        break;
    case ownFolderChains1000:
        bytes = deepArchive(1'000, true);
        break;
    case ordinaryOfOwnFolderChains1000:
        bytes = ordinaryArchive(deepArchive(1'000, true).size());
        break;
    case ownFolderChains10000:
        bytes = deepArchive(10'000, true);
        break;
    case deepFiles10000:
        bytes = deepArchive(10'000, false);
        break;
    case ordinaryOfDeepFiles10000:
        bytes = ordinaryArchive(deepArchive(10'000, false).size());
        break;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("muv-zip-benchmark-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto archive = (folder / "archive.zip").string();
    std::ofstream(archive, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const auto destination = platform::Url::fileURLWithPath((folder / "out").string(), true);
    bool refused = false;
    std::size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder / "out");
        const auto before = bench::startHeapPeak();
        state.ResumeTiming();
        try {
            platform::ZipArchive::unzipFile(
                platform::Url::fileURLWithPath(archive), destination, true, std::nullopt, nullptr, nullptr);
        } catch (const platform::Error&) {
            refused = true;
        }
        peak = std::max(peak, bench::heapPeak() - before);
    }
    std::filesystem::remove_all(folder);
    state.counters["input_KB"] = double(bytes.size()) / 1e3;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["heap_peak_MB"] = double(peak) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

} // namespace

BENCHMARK(unzip)
    ->Arg(longExtraFields)
    ->Arg(longLocalExtraFields)
    ->Arg(ordinary)
    ->Arg(extraPastTheEnd)
    ->Arg(entries5000)
    ->Arg(entries100000)
    ->Arg(ordinaryOfEntries100000)
    ->Arg(deepNames)
    ->Arg(ordinaryOfDeepNames)
    ->Arg(ownFolderChains1000)
    ->Arg(ordinaryOfOwnFolderChains1000)
    ->Arg(ownFolderChains10000)
    ->Arg(deepFiles10000)
    ->Arg(ordinaryOfDeepFiles10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
