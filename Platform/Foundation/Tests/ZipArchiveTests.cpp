// Archives as common tools write them, made byte by byte here so that each layout is exactly the one
// meant: zip64 blocks in place of the table's sizes, the longest archive comment, 65,535 entries, and
// compression methods that are not read.
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/ZipArchive.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;
using platform::test::TestFolder;
namespace fs = std::filesystem;

namespace {

void append(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i)));
}

struct Item {
    std::string name;
    std::string contents;
    // Stored (0) and deflated (8) entries are written so; any other method holds the contents as they are.
    int method = 0;
};

struct Layout {
    // The table gives each unpacked size as zip64's placeholder, the size being in a zip64 block, as
    // Info-ZIP's `zip -fz` writes it; with `packedInZip64`, the packed size too. The local headers then
    // give both sizes so.
    bool zip64Sizes = false;
    bool packedInZip64 = false;
    // Bytes cut from the end of each zip64 block of the table.
    std::size_t zip64Shortfall = 0;
    std::size_t comment = 0;
    // The counts in zip64's end records, the end record holding 0xFFFF (as Python's zipfile writes
    // 65,535 entries and more).
    bool zip64End = false;
};

std::string deflated(const std::string& contents)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(contents.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contents.data()));
    stream.avail_in = uInt(contents.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string archiveBytes(const std::vector<Item>& items, const Layout& layout = {})
{
    constexpr std::uint64_t placeholder = 0xFFFFFFFF;
    std::string out, directory;
    for (const auto& item : items) {
        const auto crc
            = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(item.contents.data()), uInt(item.contents.size())));
        const auto data = item.method == 8 ? deflated(item.contents) : item.contents;
        std::string localExtra, extra;
        if (layout.zip64Sizes) {
            append(localExtra, 1, 2);
            append(localExtra, 16, 2);
            append(localExtra, item.contents.size(), 8);
            append(localExtra, data.size(), 8);
            std::string sizes;
            append(sizes, item.contents.size(), 8);
            if (layout.packedInZip64)
                append(sizes, data.size(), 8);
            sizes.resize(sizes.size() - layout.zip64Shortfall);
            append(extra, 1, 2);
            append(extra, sizes.size(), 2);
            extra += sizes;
        }
        const auto offset = std::uint32_t(out.size());
        append(out, 0x04034b50, 4);
        append(out, layout.zip64Sizes ? 45 : 20, 2);
        append(out, 0, 2); // flags
        append(out, std::uint32_t(item.method), 2);
        append(out, 0, 4); // time and date
        append(out, crc, 4);
        append(out, layout.zip64Sizes ? placeholder : data.size(), 4);
        append(out, layout.zip64Sizes ? placeholder : item.contents.size(), 4);
        append(out, item.name.size(), 2);
        append(out, localExtra.size(), 2);
        out += item.name + localExtra + data;
        append(directory, 0x02014b50, 4);
        append(directory, 0x031E, 2); // made by: Unix
        append(directory, layout.zip64Sizes ? 45 : 20, 2);
        append(directory, 0, 2);
        append(directory, std::uint32_t(item.method), 2);
        append(directory, 0, 4);
        append(directory, crc, 4);
        append(directory, layout.packedInZip64 ? placeholder : data.size(), 4);
        append(directory, layout.zip64Sizes ? placeholder : item.contents.size(), 4);
        append(directory, item.name.size(), 2);
        append(directory, extra.size(), 2);
        append(directory, 0, 2); // comment
        append(directory, 0, 4); // disk, internal attributes
        append(directory, (item.name.back() == '/' ? 040755u : 0100644u) << 16, 4);
        append(directory, offset, 4);
        directory += item.name + extra;
    }
    const auto directoryOffset = out.size();
    out += directory;
    const auto count = items.size();
    if (layout.zip64End) {
        const auto record = out.size();
        append(out, 0x06064b50, 4);
        append(out, 44, 8); // the record's size after this field
        append(out, 0x031E, 2);
        append(out, 45, 2);
        append(out, 0, 8); // this disk, the directory's disk
        append(out, count, 8);
        append(out, count, 8);
        append(out, directory.size(), 8);
        append(out, directoryOffset, 8);
        append(out, 0x07064b50, 4);
        append(out, 0, 4);
        append(out, record, 8);
        append(out, 1, 4); // disks
    }
    append(out, 0x06054b50, 4);
    append(out, 0, 4);
    append(out, layout.zip64End ? 0xFFFF : count, 2);
    append(out, layout.zip64End ? 0xFFFF : count, 2);
    append(out, directory.size(), 4);
    append(out, directoryOffset, 4);
    append(out, layout.comment, 2);
    return out + std::string(layout.comment, 'c');
}

std::string read(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(stream), {} };
}

// Every item below `root`, relative, sorted; nothing where it does not exist.
std::vector<std::string> tree(const fs::path& root)
{
    std::vector<std::string> result;
    if (!fs::exists(root))
        return result;
    for (const auto& item : fs::recursive_directory_iterator(root))
        result.push_back(fs::relative(item.path(), root).string());
    std::sort(result.begin(), result.end());
    return result;
}

void unzip(const TestFolder& folder, const std::string& bytes, const ZipArchive::Limits& limits = {})
{
    folder.write("archive.zip", bytes);
    ZipArchive::unzipFile(Url::fileURLWithPath(folder / "archive.zip"), Url::fileURLWithPath(folder / "out", true),
        true, std::nullopt, nullptr, nullptr, limits);
}

const std::string text(100'000, 't');
const std::string noise = [] {
    std::string bytes(70'000, '\0');
    std::uint32_t state = 7;
    for (auto& byte : bytes)
        byte = char((state = state * 1103515245u + 12345u) >> 24);
    return bytes;
}();

// One entry that is named 65,535 times: a folder, one look at the file system for all of them.
std::vector<Item> sameFolder(std::size_t entries)
{
    std::vector<Item> items(entries - 1, Item { "d/", "" });
    items.push_back({ "d/last.txt", "last", 8 });
    return items;
}

} // namespace

TEST(ZipArchiveLayouts, ArchivesThatCommonToolsWriteUnpack)
{
    struct Case {
        const char* label;
        std::vector<Item> items;
        Layout layout;
    };
    const std::vector<Item> mixed
        = { { "sub/", "" }, { "sub/text.txt", text, 8 }, { "noise.bin", noise, 0 }, { "empty", "", 0 } };
    const Case cases[] = {
        { "unpacked sizes in zip64 blocks", mixed, { .zip64Sizes = true } },
        { "both sizes in zip64 blocks", mixed, { .zip64Sizes = true, .packedInZip64 = true } },
        { "a comment of 65,514 bytes", mixed, { .comment = 65'514 } },
        { "a comment of 65,535 bytes", mixed, { .comment = 65'535 } },
        { "65,535 entries", sameFolder(65'535), {} },
        { "65,535 entries, counted in zip64's records", sameFolder(65'535), { .zip64End = true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        try {
            unzip(folder, archiveBytes(c.items, c.layout));
        } catch (const Error& error) {
            ADD_FAILURE() << error.localizedDescription();
            continue;
        }
        for (const auto& item : c.items)
            if (item.name.back() != '/')
                EXPECT_EQ(read(folder.path() / "out" / item.name), item.contents) << item.name;
    }
}

// A method minizip does not read would be written as it is stored: each is refused, naming it, before
// anything is written; so is a zip64 block too short for the sizes the table leaves to it.
TEST(ZipArchiveLayouts, WhatIsNotReadIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* label;
        int method;
        Layout layout;
        ZipArchive::ErrorCode code;
        const char* reason;
    };
    const Case cases[] = {
        { "bzip2", 12, {}, ZipArchive::ErrorCode::unsupportedMethod, "compressed with bzip2 (method 12)" },
        { "LZMA", 14, {}, ZipArchive::ErrorCode::unsupportedMethod, "compressed with LZMA (method 14)" },
        { "Zstandard", 93, {}, ZipArchive::ErrorCode::unsupportedMethod, "compressed with Zstandard (method 93)" },
        { "a method without a name", 77, {}, ZipArchive::ErrorCode::unsupportedMethod,
            "compressed with method 77, which is not supported" },
        { "a zip64 block cut short", 0, { .zip64Sizes = true, .zip64Shortfall = 1 }, ZipArchive::ErrorCode::damaged,
            "zip64 block too short" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        try {
            unzip(folder, archiveBytes({ { "first.txt", text, 8 }, { "a.txt", text, c.method } }, c.layout));
            ADD_FAILURE() << "unpacked";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), std::int64_t(c.code)) << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(c.reason), std::string::npos) << error.localizedDescription();
        }
        EXPECT_EQ(tree(folder.path() / "out"), std::vector<std::string> {});
    }
}

// The folders the names make are counted together, each once, against their limit; a run that fails
// (here on a checksum) takes away each folder it made, however deep, and nothing it did not.
TEST(ZipArchiveLayouts, FoldersAreBoundedAndAFailedRunRemovesThoseItMade)
{
    struct Case {
        const char* label;
        std::vector<Item> items;
        bool unpacked;
    };
    const Case cases[] = {
        { "six folders", { { "a/b/c/f", "" }, { "a/b/d/", "" }, { "a/e/f", "" }, { "g/", "" }, { "a/b/c/g", "" } },
            true },
        { "seven folders", { { "a/b/c/f", "" }, { "a/b/d/", "" }, { "a/e/f", "" }, { "g/h/", "" } }, false },
        { "two chains of four", { { "1/a/b/c/", "" }, { "2/a/b/c/", "" } }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        try {
            unzip(folder, archiveBytes(c.items), { .maximumFolderCount = 6 });
            EXPECT_TRUE(c.unpacked);
        } catch (const Error& error) {
            EXPECT_FALSE(c.unpacked) << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find("more than 6 folders"), std::string::npos)
                << error.localizedDescription();
            EXPECT_FALSE(fs::exists(folder.path() / "out"));
        }
    }

    TestFolder folder;
    folder.write("out/a/mine.txt", "mine");
    auto items = std::vector<Item> { { "a/b/c/f", "f" }, { "a/b/d/", "" }, { "a/e/g/h", "h" }, { "i/j/", "" },
        { "a/mine.txt", "new" }, { "a/b/c/k", "k" } };
    // With the sizes in zip64 blocks, where minizip does not check the checksum.
    auto bytes = archiveBytes(items, { .zip64Sizes = true });
    // The last entry's data no longer matches its checksum.
    bytes[bytes.find("k", bytes.find("a/b/c/k") + 7)] = 'K';
    EXPECT_THROW(unzip(folder, bytes), Error);
    EXPECT_EQ(tree(folder.path() / "out"), (std::vector<std::string> { "a", "a/mine.txt" }));
    EXPECT_EQ(read(folder.path() / "out/a/mine.txt"), "mine");
}
