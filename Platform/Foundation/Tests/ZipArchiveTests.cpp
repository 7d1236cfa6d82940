// Archives as common tools write them, made byte by byte (test::ZipWriter) so that each layout is exactly
// the one meant: zip64 blocks in place of the table's sizes and offsets, the longest archive comment, 65,535 entries,
// counts that wrap, local headers that disagree with the table, and compression methods that are not read.
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/ZipArchive.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/Testing/ZipWriter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using platform::test::TestFolder;
using platform::test::ZipEntry;
using platform::test::ZipLayout;
using platform::test::ZipWriter;
namespace fs = std::filesystem;

namespace {

// As Unix tools write them, folders with a folder's mode.
std::string archiveBytes(const std::vector<ZipEntry>& entries, const ZipLayout& layout = {})
{
    ZipWriter writer(layout);
    for (auto entry : entries) {
        if (entry.name.back() == '/')
            entry.mode = 040755;
        writer.add(entry);
    }
    return writer.finish();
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
std::vector<ZipEntry> sameFolder(std::size_t entries)
{
    std::vector<ZipEntry> items(entries - 1, ZipEntry { "d/", "" });
    items.push_back({ "d/last.txt", "last", 8 });
    return items;
}

} // namespace

TEST(ZipArchiveLayouts, ArchivesThatCommonToolsWriteUnpack)
{
    struct Case {
        const char* label;
        std::vector<ZipEntry> items;
        ZipLayout layout;
    };
    const std::vector<ZipEntry> mixed
        = { { "sub/", "" }, { "sub/text.txt", text, 8 }, { "noise.bin", noise, 0 }, { "empty", "", 0 } };
    const Case cases[] = {
        { "unpacked sizes in zip64 blocks", mixed, { .zip64Sizes = true } },
        { "both sizes in zip64 blocks", mixed, { .zip64Sizes = true, .packedInZip64 = true } },
        { "the local headers' offsets in zip64 blocks", mixed, { .offsetInZip64 = true } },
        { "the unpacked sizes and offsets in zip64 blocks", mixed, { .zip64Sizes = true, .offsetInZip64 = true } },
        { "sizes and offsets in zip64 blocks", mixed,
            { .zip64Sizes = true, .packedInZip64 = true, .offsetInZip64 = true } },
        { "local zip64 blocks of both sizes, only the packed size a placeholder", mixed,
            { .zip64Sizes = true, .packedInZip64 = true, .localUnpackedPlaceholder = false } },
        { "local zip64 blocks of both sizes, only the unpacked size a placeholder", mixed,
            { .zip64Sizes = true, .packedInZip64 = true, .localPackedPlaceholder = false } },
        { "zip64 sizes in the table, the real ones in local headers without a block", mixed,
            { .zip64Sizes = true,
                .packedInZip64 = true,
                .localZip64Blocks = false,
                .localUnpackedPlaceholder = false,
                .localPackedPlaceholder = false } },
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
// anything is written; so are a zip64 block too short for the values the table leaves to it and an entry
// larger than the 4 GiB less a byte that minizip reads of one.
TEST(ZipArchiveLayouts, WhatIsNotReadIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* label;
        std::uint16_t method;
        ZipLayout layout;
        ZipArchive::ErrorCode code;
        const char* reason;
        // The packed size the table's zip64 block gives a.txt, where it is not its data's.
        std::optional<std::uint64_t> packedSize = {};
    };
    const Case cases[] = {
        { "bzip2", 12, {}, ZipArchive::ErrorCode::unsupportedMethod, "compressed with bzip2 (method 12)" },
        { "LZMA", 14, {}, ZipArchive::ErrorCode::unsupportedMethod, "compressed with LZMA (method 14)" },
        { "Zstandard", 93, {}, ZipArchive::ErrorCode::unsupportedMethod, "compressed with Zstandard (method 93)" },
        { "a method without a name", 77, {}, ZipArchive::ErrorCode::unsupportedMethod,
            "compressed with method 77, which is not supported" },
        { "a zip64 block cut short", 0, { .zip64Sizes = true, .zip64Shortfall = 1 }, ZipArchive::ErrorCode::damaged,
            "zip64 block too short" },
        { "a zip64 block cut short of the offset", 0, { .zip64Shortfall = 1, .offsetInZip64 = true },
            ZipArchive::ErrorCode::damaged, "has a zip64 block too short for the offset its header leaves to it" },
        { "an entry of 4 GiB packed", 0, { .zip64Sizes = true, .packedInZip64 = true }, ZipArchive::ErrorCode::tooLarge,
            "The entry \"a.txt\" is larger than 4294967295 bytes, which the system's zip reader does not unpack",
            std::uint64_t { 1 } << 32 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        try {
            unzip(folder,
                archiveBytes(
                    { { "first.txt", text, 8 },
                        { .name = "a.txt", .contents = text, .method = c.method, .packedSize = c.packedSize } },
                    c.layout));
            ADD_FAILURE() << "unpacked";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), std::int64_t(c.code)) << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(c.reason), std::string::npos) << error.localizedDescription();
        }
        EXPECT_EQ(tree(folder.path() / "out"), std::vector<std::string> {});
    }
}

// The file type in an entry's Unix mode: `zip` records what it read from a pipe as a named pipe, which
// unzip and zipfile unpack as a file of its bytes; links, devices and sockets are refused by name.
TEST(ZipArchiveLayouts, ANamedPipesEntryIsAFileAndOtherSpecialFilesAreRefused)
{
    struct Case {
        const char* label;
        std::uint32_t mode;
        // Empty where the entry unpacks.
        const char* refusal;
    };
    const Case cases[] = {
        { "a named pipe", 010600, "" },
        { "a symbolic link", 0120777, "is a symbolic link" },
        { "a character device", 020644, "is not a regular file or folder" },
        { "a block device", 060644, "is not a regular file or folder" },
        { "a socket", 0140644, "is not a regular file or folder" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        try {
            unzip(folder,
                archiveBytes(
                    { { "first.txt", "first" }, { .name = "-", .contents = text, .method = 8, .mode = c.mode } }));
            EXPECT_EQ(*c.refusal, '\0') << "unpacked";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path() / "out/-")));
            EXPECT_EQ(read(folder.path() / "out/-"), text);
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), std::int64_t(ZipArchive::ErrorCode::unsafeEntry)) << error.localizedDescription();
            EXPECT_NE(*c.refusal, '\0') << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(c.refusal), std::string::npos) << error.localizedDescription();
            EXPECT_EQ(tree(folder.path() / "out"), std::vector<std::string> {});
        }
    }
}

// The folders the names make are counted together, each once, against their limit; a run that fails
// (here on a checksum) takes away each folder it made, however deep, and nothing it did not.
TEST(ZipArchiveLayouts, FoldersAreBoundedAndAFailedRunRemovesThoseItMade)
{
    struct Case {
        const char* label;
        std::vector<ZipEntry> items;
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
    auto items = std::vector<ZipEntry> { { "a/b/c/f", "f" }, { "a/b/d/", "" }, { "a/e/g/h", "h" }, { "i/j/", "" },
        { "a/mine.txt", "new" }, { "a/b/c/k", "k" } };
    // With the sizes in zip64 blocks, where minizip does not check the checksum.
    auto bytes = archiveBytes(items, { .zip64Sizes = true });
    // The last entry's data no longer matches its checksum.
    bytes[bytes.find("k", bytes.find("a/b/c/k") + 7)] = 'K';
    EXPECT_THROW(unzip(folder, bytes), Error);
    EXPECT_EQ(tree(folder.path() / "out"), (std::vector<std::string> { "a", "a/mine.txt" }));
    EXPECT_EQ(read(folder.path() / "out/a/mine.txt"), "mine");
}

// The table of contents is read as far as its size says, and the end record's count only checks it: a
// count that is not the entries' is refused naming both, but for the table's count modulo 65,536, or
// 0xFFFF past 65,534 entries, without zip64's end records. A record within the table that is not an
// entry is damage, also after 65,535 entries.
TEST(ZipArchiveLayouts, TheTableIsReadAsFarAsItsSizeSays)
{
    struct Case {
        const char* label;
        std::size_t entries;
        ZipLayout layout;
        // Empty where the archive unpacks.
        const char* refusal;
    };
    const Case cases[] = {
        { "5 entries counted as 3", 5, { .count = 3 }, "end record counts 3 entries, its table of contents holds 5" },
        { "3 entries counted as 5", 3, { .count = 5 }, "end record counts 5 entries, its table of contents holds 3" },
        { "3 entries counted as 0xFFFF", 3, { .count = 0xFFFF },
            "counts 65535 entries, its table of contents holds 3" },
        { "3 entries counted as 65,539 in zip64's records", 3, { .zip64End = true, .count = 65'539 },
            "counts 65539 entries, its table of contents holds 3" },
        { "65,536 entries counted as 0, modulo 65,536", 65'536, { .count = 65'536 }, "" },
        { "65,536 entries counted as 0xFFFF", 65'536, { .count = 0xFFFF }, "" },
        { "a record that is not an entry after 65,535", 65'535, { .afterTable = std::string(46, 'x') },
            "holds a record that is not an entry after 65535 entries" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        try {
            unzip(folder, archiveBytes(sameFolder(c.entries), c.layout));
            EXPECT_EQ(*c.refusal, '\0') << "unpacked";
            EXPECT_EQ(read(folder.path() / "out/d/last.txt"), "last");
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), std::int64_t(ZipArchive::ErrorCode::damaged)) << error.localizedDescription();
            EXPECT_NE(*c.refusal, '\0') << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(c.refusal), std::string::npos) << error.localizedDescription();
            EXPECT_EQ(tree(folder.path() / "out"), std::vector<std::string> {});
        }
    }
}

// A local header that names its entry otherwise than the table, or gives it other sizes, refuses the
// archive naming the disagreement before any file is written. Where the local header leaves the packed
// size to a zip64 block it does not have, data longer than the table's zip64 packed size is read as far
// as that size and fails its checksum.
TEST(ZipArchiveLayouts, RecordsThatDisagreeAreRefused)
{
    struct Case {
        const char* label;
        ZipEntry entry;
        ZipLayout layout;
        std::string reason;
        std::size_t filesWritten;
    };
    const auto shortBy5 = [](const std::string& contents) {
        ZipWriter writer;
        writer.add({ "x", contents, 8 });
        const auto bytes = writer.finish();
        // The packed size of the only entry, 18 bytes into its local header.
        return std::uint64_t(std::uint8_t(bytes[18])) + (std::uint64_t(std::uint8_t(bytes[19])) << 8) - 5;
    };
    const std::string sentence = "A sentence that deflates to more than five bytes. ";
    const auto packed = shortBy5(sentence);
    const Case cases[] = {
        { "another name", { .name = "a.txt", .contents = text, .localName = "b.txt" }, {},
            "The entry \"a.txt\" is named \"b.txt\" in its local header", 0 },
        { "a name leading outside, of the same length", { .name = "xx/a", .contents = text, .localName = "../a" }, {},
            "The entry \"xx/a\" is named \"../a\" in its local header", 0 },
        { "another packed size", { .name = "a.txt", .contents = sentence, .method = 8, .packedSize = packed }, {},
            ("has a packed size of " + std::to_string(packed + 5) + " bytes in its local header and "
                + std::to_string(packed) + " in the table of contents"),
            0 },
        { "another packed size in the zip64 blocks",
            { .name = "a.txt", .contents = sentence, .method = 8, .packedSize = packed },
            { .zip64Sizes = true, .packedInZip64 = true }, "has a packed size of", 0 },
        { "a zip64 packed size shorter than the data, the local header leaving it",
            { .name = "a.txt", .contents = sentence, .method = 8, .packedSize = packed },
            { .zip64Sizes = true, .packedInZip64 = true, .localZip64Blocks = false },
            "within the " + std::to_string(packed) + " packed bytes its zip64 block gives", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder;
        std::size_t written = 0;
        try {
            folder.write("archive.zip", archiveBytes({ { "first.txt", text, 8 }, c.entry }, c.layout));
            ZipArchive::unzipFile(Url::fileURLWithPath(folder / "archive.zip"),
                Url::fileURLWithPath(folder / "out", true), true, std::nullopt, nullptr,
                [&](const Url&) { ++written; });
            ADD_FAILURE() << "unpacked";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), std::int64_t(ZipArchive::ErrorCode::damaged)) << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(c.reason), std::string::npos) << error.localizedDescription();
        }
        EXPECT_EQ(written, c.filesWritten);
        EXPECT_EQ(tree(folder.path() / "out"), std::vector<std::string> {});
    }
}
