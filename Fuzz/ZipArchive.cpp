// Fuzz target for archive tables of contents and entries: each input is unpacked from a file into an
// empty folder under small limits. Refusals are platform::Error; anything else (a crash, a sanitizer
// report, a file written outside the folder) is a finding.
#include "Fuzz/Seeds.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/ZipArchive.hpp"
#include "Platform/Testing/ZipWriter.hpp"

#include <cstdlib>

#include <unistd.h>

using namespace platform;

namespace {

// A zip archive of stored (uncompressed) entries, written byte by byte so that the seeds need no tool;
// `extra` is each entry's extra field in the table of contents. With `zip64Sizes`, both headers give the sizes as
// zip64's placeholder, the sizes being in a zip64 block; `method` is the method the headers name, and
// `comment` the archive comment's length.
std::string storedArchive(const std::vector<std::pair<std::string, std::string>>& entries,
    const std::string& extra = {}, bool zip64Sizes = false, std::uint16_t method = 0, std::size_t comment = 0)
{
    test::ZipWriter writer({ .zip64Sizes = zip64Sizes, .packedInZip64 = zip64Sizes, .comment = comment });
    for (const auto& [name, contents] : entries)
        writer.add({ .name = name, .contents = contents, .method = method, .extra = extra });
    return writer.finish();
}

// Entries as `entries` are, written with `layout`: end records, local headers and sizes that disagree.
std::string archiveOf(const std::vector<test::ZipEntry>& entries, const test::ZipLayout& layout)
{
    test::ZipWriter writer(layout);
    for (const auto& entry : entries)
        writer.add(entry);
    return writer.finish();
}

// Eight bytes before a zip64 end locator naming `offset` as where its end record is, then an end record
// counting `entries`: minizip seeks straight to the offset the locator names.
std::string locatorNaming(std::uint64_t offset, std::uint16_t entries = 0)
{
    std::string out(8, '\0');
    test::appendLittleEndian(out, 0x07064b50, 4);
    test::appendLittleEndian(out, 0, 4); // the record's disk
    test::appendLittleEndian(out, offset, 8);
    test::appendLittleEndian(out, 1, 4); // disks
    test::appendLittleEndian(out, 0x06054b50, 4);
    test::appendLittleEndian(out, 0, 4);
    test::appendLittleEndian(out, entries, 2);
    test::appendLittleEndian(out, entries, 2);
    out.append(10, '\0');
    return out;
}

// `count` empty extra-field blocks.
std::string emptyBlocks(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        test::appendLittleEndian(out, 0xCAFE, 4);
    return out;
}

std::filesystem::path g_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize({
        { "two files", storedArchive({ { "a.txt", "hello" }, { "folder/b.txt", "world" } }) },
        { "folder entry", storedArchive({ { "folder/", "" }, { "folder/c", "x" } }) },
        { "escaping name", storedArchive({ { "../evil", "x" } }) },
        { "same name twice", storedArchive({ { "a", "1" }, { "a", "2" } }) },
        // Offsets no file position can be, and one past the end.
        { "locator at 2^63", locatorNaming(0x8000000000000000) },
        { "locator at 2^64-1", locatorNaming(0xFFFFFFFFFFFFFFFF) },
        { "locator at 2^63-1", locatorNaming(0x7FFFFFFFFFFFFFFF) },
        { "locator past the end", locatorNaming(4096) },
        { "locator at 2^63, counted in zip64", locatorNaming(0x8000000000000000, 0xFFFF) },
        { "64 extra blocks", storedArchive({ { "a", "1" }, { "b", "2" } }, emptyBlocks(64)) },
        { "65 extra blocks", storedArchive({ { "a", "1" }, { "b", "2" } }, emptyBlocks(65)) },
        { "sizes in zip64 blocks", storedArchive({ { "a", "hello" }, { "b/c", "world" } }, {}, true) },
        { "a bzip2 entry", storedArchive({ { "a", "1" }, { "b", "2" } }, {}, false, 12) },
        { "a comment", storedArchive({ { "a", "1" } }, {}, false, 0, 1000) },
        { "3 entries counted as 1", archiveOf({ { "a", "1" }, { "b", "2" }, { "c", "3" } }, { .count = 1 }) },
        { "3 entries counted as 0xFFFF", archiveOf({ { "a", "1" }, { "b", "2" }, { "c", "3" } }, { .count = 0xFFFF }) },
        { "a record after the table",
            archiveOf({ { "a", "1" }, { "b", "2" } }, { .afterTable = std::string(46, 'x') }) },
        { "another local name",
            archiveOf({ { "a", "1" }, { .name = "xx/b", .contents = "2", .localName = "../b" } }, {}) },
        { "another local packed size", archiveOf({ { .name = "a", .contents = "hello", .packedSize = 3 } }, {}) },
        { "a zip64 packed size short of the data",
            archiveOf({ { .name = "a", .contents = "hello", .packedSize = 3 } },
                { .zip64Sizes = true, .packedInZip64 = true, .localZip64Blocks = false }) },
        { "sizes and offsets in zip64 blocks",
            archiveOf(
                { { "a", "1" }, { "b", "2" } }, { .zip64Sizes = true, .packedInZip64 = true, .offsetInZip64 = true }) },
        { "local zip64 blocks of both sizes, the packed one a placeholder",
            archiveOf({ { "a", "hello" } },
                { .zip64Sizes = true, .packedInZip64 = true, .localUnpackedPlaceholder = false }) },
        { "a named pipe's entry", archiveOf({ { .name = "-", .contents = "piped", .mode = 010600 } }, {}) },
    });
    const char* temporary = std::getenv("TMPDIR");
    g_folder = std::filesystem::path(temporary && *temporary ? temporary : "/tmp")
        / ("muv-zip-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_folder);
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(g_folder, error);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const auto archive = g_folder / "input.zip";
    const auto destination = g_folder / "out";
    std::filesystem::remove_all(destination);
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    ZipArchive::Limits limits;
    limits.maximumUnpackedSize = 1 << 20;
    limits.maximumEntryCount = 64;
    limits.maximumDepth = 8;
    limits.maximumFolderCount = 64;
    try {
        ZipArchive::unzipFile(Url::fileURLWithPath(archive.string()), Url::fileURLWithPath(destination.string()), true,
            std::nullopt, nullptr, nullptr, limits);
    } catch (const Error&) {
    }
    // Nothing may land beside the destination.
    for (const auto& entry : std::filesystem::directory_iterator(g_folder))
        if (entry.path() != archive && entry.path() != destination)
            std::abort();
    return 0;
}
