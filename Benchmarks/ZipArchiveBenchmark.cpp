// Unpacking archives whose table of contents is read a few bytes at a time, beside an ordinary archive
// of the same size (the baseline): entries with extra fields of 64 KB, whose headers of four bytes are
// read one after another at each look at an entry, and a field said to run past the archive's end.
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/ZipArchive.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void append(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i)));
}

// `entries` stored entries of `contents`, each with `extra` as its extra field in the table of contents,
// whose length the table gives as `claimedExtra` when that is set.
std::string storedArchive(int entries, const std::string& contents, const std::string& extra, int claimedExtra = -1)
{
    const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(contents.data()), uInt(contents.size())));
    std::string out, directory;
    for (int i = 0; i < entries; ++i) {
        const auto name = "f" + std::to_string(i);
        const auto offset = std::uint32_t(out.size());
        append(out, 0x04034b50, 4);
        append(out, 20, 2); // version needed
        append(out, 0, 4); // flags, stored
        append(out, 0, 4); // time and date
        append(out, crc, 4);
        append(out, std::uint32_t(contents.size()), 4);
        append(out, std::uint32_t(contents.size()), 4);
        append(out, std::uint32_t(name.size()), 2);
        append(out, 0, 2);
        out += name + contents;
        append(directory, 0x02014b50, 4);
        append(directory, 0x031E, 2); // made by: Unix
        append(directory, 20, 2);
        append(directory, 0, 4);
        append(directory, 0, 4);
        append(directory, crc, 4);
        append(directory, std::uint32_t(contents.size()), 4);
        append(directory, std::uint32_t(contents.size()), 4);
        append(directory, std::uint32_t(name.size()), 2);
        append(directory, std::uint32_t(claimedExtra >= 0 ? claimedExtra : int(extra.size())), 2);
        append(directory, 0, 2); // comment
        append(directory, 0, 4); // disk, internal attributes
        append(directory, 0100644u << 16, 4); // external attributes: a regular file
        append(directory, offset, 4);
        directory += name + extra;
    }
    const auto directoryOffset = std::uint32_t(out.size());
    out += directory;
    append(out, 0x06054b50, 4);
    append(out, 0, 4);
    append(out, std::uint32_t(entries), 2);
    append(out, std::uint32_t(entries), 2);
    append(out, std::uint32_t(directory.size()), 4);
    append(out, directoryOffset, 4);
    append(out, 0, 2);
    return out;
}

enum Shape { longExtraFields, ordinary, extraPastTheEnd };

void unzip(benchmark::State& state)
{
    std::string emptyHeaders;
    for (int i = 0; i < 16'383; ++i)
        emptyHeaders += std::string("\xFE\xCA\0\0", 4);
    std::string bytes;
    switch (Shape(state.range(0))) {
    case longExtraFields:
        // 64 entries: 4 MB.
        bytes = storedArchive(64, "x", emptyHeaders);
        break;
    case ordinary:
        bytes = storedArchive(64, std::string(emptyHeaders.size(), 'x'), "");
        break;
    case extraPastTheEnd:
        bytes = storedArchive(1, "x", "", 0xFD00);
        break;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("muv-zip-benchmark-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto archive = (folder / "archive.zip").string();
    std::ofstream(archive, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const auto destination = platform::Url::fileURLWithPath((folder / "out").string(), true);
    bool refused = false;
    for (auto _ : state) {
        std::filesystem::remove_all(folder / "out");
        try {
            platform::ZipArchive::unzipFile(
                platform::Url::fileURLWithPath(archive), destination, true, std::nullopt, nullptr, nullptr);
        } catch (const platform::Error&) {
            refused = true;
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["input_KB"] = double(bytes.size()) / 1e3;
    state.counters["refused"] = refused ? 1 : 0;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

} // namespace

BENCHMARK(unzip)->Arg(longExtraFields)->Arg(ordinary)->Arg(extraPastTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
