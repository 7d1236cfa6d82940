/*
 * Builds zip archives with minizip, including ones with false sizes, chosen Unix modes, large
 * extra fields and hand-made end records. It runs two unpackers on them: ZipSession, which settles
 * name clashes by trashing or renaming and reports progress, and platform::ZipArchive::unzipFile,
 * which it is built over. Each test gets a fixture with a fresh folder, a Trash redirected into it
 * through XDG_DATA_HOME, and a log capture. get() on the value unzip returns either gives the
 * top-level items moved in or throws platform::Error. Checks compare whole destination trees, so a
 * stray temporary folder or a half-written file fails them.
 */
#include "MUVUtils/FileSystem/ZipSession.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/ZipArchive.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/Testing/Unprivileged.hpp"

#include <minizip/zip.h>
#include <zlib.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace MUVUtils;
using platform::Url;
using platform::test::LogCapture;
using platform::test::ScopedEnvironment;
using platform::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// Describes one entry for writeZip. mode uses st_mode bits: 0100644 is a regular file, 040755 a
// folder, and 0120777 a symbolic link whose contents are its target.
struct ZipEntry {
    std::string name;
    std::string contents;
    // Unix mode for the entry's external attributes; 0 leaves the type unset.
    unsigned mode = 0100644;
    // When set, the header declares this unpacked size instead of the real one.
    std::optional<std::uint64_t> declaredSize;
    // The extra field of the entry in the table of contents.
    std::string extra;
};

// Computes, bit by bit, the CRC-32 that zip headers carry, which writeZip must supply itself for
// raw entries. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is XORed in only then, without a branch.
std::uint32_t checksum(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes an archive with minizip. Entries with a declared size are stored uncompressed and raw,
// so that their header can claim any size.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    // Create mode starts a new archive file at path.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info {};
        // The Unix mode goes in the high 16 bits of the external attributes, for example 0100644
        // << 16.
        info.external_fa = static_cast<uLong>(entry.mode) << 16;
        // Raw entries skip deflate and have their sizes and checksum given at close, which is how
        // a header can state a false size.
        int raw = entry.declaredSize ? 1 : 0;
        // Version made by: Unix (3), so the mode is read.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0,
                      entry.extra.empty() ? nullptr : entry.extra.data(), static_cast<uInt>(entry.extra.size()),
                      nullptr, raw ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, raw, -MAX_WBITS, DEF_MEM_LEVEL,
                      Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8, 0, 1),
            ZIP_OK);
        ASSERT_EQ(
            zipWriteInFileInZip(zip, entry.contents.data(), static_cast<unsigned>(entry.contents.size())), ZIP_OK);
        // For raw entries the declared size is written with the real CRC-32, for example 10 bytes
        // declared for 100000 bytes of data.
        if (raw)
            ASSERT_EQ(zipCloseFileInZipRaw64(zip, *entry.declaredSize, checksum(entry.contents)), ZIP_OK);
        else
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // zipClose writes the table of contents that readers use to find the entries.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::string read(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return { std::istreambuf_iterator<char>(stream), {} };
}

std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> result;
    for (const auto& item : fs::directory_iterator(folder))
        result.push_back(item.path().filename().string());
    // Sorting keeps comparisons independent of directory iteration order.
    std::sort(result.begin(), result.end());
    return result;
}

// Every item below `root`, relative, sorted.
std::vector<std::string> tree(const fs::path& root)
{
    std::vector<std::string> result;
    // Items in subfolders appear with their relative path, such as sub/c.txt.
    for (const auto& item : fs::recursive_directory_iterator(root))
        result.push_back(fs::relative(item.path(), root).string());
    std::sort(result.begin(), result.end());
    return result;
}

Url folderURL(const fs::path& path)
{
    // The true flag marks the URL as a folder.
    return Url::fileURLWithPath(path.string(), true);
}

// Members are built in declaration order, so folder exists before data uses its path. They are
// destroyed in reverse, so the environment variable is restored first.
class ZipSessionTest : public ::testing::Test {
protected:
    TestFolder folder;
    // Replaced items go to a trash inside the test folder.
    ScopedEnvironment data { "XDG_DATA_HOME", folder / "data" };
    LogCapture log;

    std::string archive(const std::vector<ZipEntry>& entries, const std::string& name = "archive.zip")
    {
        auto path = folder / name;
        // Parent folders are made so that names such as sub/archive.zip work.
        fs::create_directories(fs::path(path).parent_path());
        writeZip(path, entries);
        return path;
    }
};

} // namespace

TEST_F(ZipSessionTest, DefaultOptionsReplaceAnExistingItemAndLeaveNoTemporaryFolder)
{
    // The folder entry carries a directory mode, so it unpacks as a folder rather than as an empty
    // file.
    auto zip = archive({ { "a.txt", "new" }, { "folder/", "", 040755 }, { "folder/b.txt", "b" } });
    auto destination = fs::path(folder / "out");
    fs::create_directories(destination);
    std::ofstream(destination / "a.txt") << "old";

    // Default options overwrite clashing items.
    auto result = ZipSession().unzip(Url::fileURLWithPath(zip), folderURL(destination)).get();

    // Only top-level items are returned, sorted; folder/b.txt is not listed on its own.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].path(), (destination / "a.txt").string());
    EXPECT_EQ(result[1].path(), (destination / "folder").string());
    EXPECT_EQ(read(destination / "a.txt"), "new");
    EXPECT_EQ(read(destination / "folder" / "b.txt"), "b");
    // No Temp_ folder is left beside the unpacked items.
    EXPECT_EQ(names(destination), (std::vector<std::string> { "a.txt", "folder" }));
    EXPECT_TRUE(log.contains("overwrite: Removing existing path at"));
    // The old item went to the Trash, not into nothing, and a restore puts it back where it was.
    auto trash = fs::path(folder / "data") / "Trash";
    // The Trash keeps the file under files and a .trashinfo under info, whose Path line is the
    // original path percent-encoded with its slashes kept.
    EXPECT_EQ(read(trash / "files" / "a.txt"), "old");
    EXPECT_NE(read(trash / "info" / "a.txt.trashinfo")
                  .find("\nPath=" + Url::percentEncode((destination / "a.txt").string(), "/") + "\n"),
        std::string::npos)
        << read(trash / "info" / "a.txt.trashinfo");
}

TEST_F(ZipSessionTest, WithoutOverwriteTheItemTakesTheNextFreeName)
{
    auto zip = archive({ { "a.txt", "new" } });
    auto destination = fs::path(folder / "out");
    fs::create_directories(destination);
    std::ofstream(destination / "a.txt") << "old";
    std::ofstream(destination / "a_1.txt") << "older";

    // An empty option set turns overwriting off.
    auto result
        = ZipSession(std::set<ZipSession::Option> {}).unzip(Url::fileURLWithPath(zip), folderURL(destination)).get();

    ASSERT_EQ(result.size(), 1u);
    // a.txt and a_1.txt are both taken, so the counter goes on to 2, inserted before the
    // extension.
    EXPECT_EQ(result[0].lastPathComponent(), "a_2.txt");
    EXPECT_EQ(read(destination / "a.txt"), "old");
    EXPECT_EQ(read(destination / "a_2.txt"), "new");
    EXPECT_TRUE(log.contains("creating nextAvailableURL, existing path at"));
}

TEST_F(ZipSessionTest, WithoutADestinationTheArchiveUnpacksBesideItself)
{
    auto zip = archive({ { "a.txt", "x" } }, "sub/archive.zip");
    // With no destination, the folder holding the archive is used.
    auto result = ZipSession().unzip(Url::fileURLWithPath(zip)).get();
    ASSERT_EQ(result.size(), 1u);
    // Only the archive and its one item remain, with no temporary folder.
    EXPECT_EQ(names(fs::path(zip).parent_path()), (std::vector<std::string> { "a.txt", "archive.zip" }));
}

TEST_F(ZipSessionTest, HiddenTopLevelItemsAreMovedInAndAnEmptyArchiveCompletes)
{
    auto hidden = archive({ { ".config", "h" }, { "b.txt", "b" } }, "hidden.zip");
    auto destination = fs::path(folder / "out");
    auto result = ZipSession().unzip(Url::fileURLWithPath(hidden), folderURL(destination)).get();
    // Names starting with a dot are unpacked like any other.
    EXPECT_EQ(result.size(), 2u);
    EXPECT_EQ(names(destination), (std::vector<std::string> { ".config", "b.txt" }));

    auto empty = archive({}, "empty.zip");
    auto emptyDestination = fs::path(folder / "empty");
    EXPECT_TRUE(ZipSession().unzip(Url::fileURLWithPath(empty), folderURL(emptyDestination)).get().empty());
    // names() needs the folder to exist, so an empty run still creates its destination but leaves
    // it empty.
    EXPECT_TRUE(names(emptyDestination).empty());
}

TEST_F(ZipSessionTest, ProgressStaysBelowOneAndNamesTheLatestFile)
{
    auto zip = archive({ { "a.txt", std::string(1000, 'a') }, { "b.txt", std::string(1000, 'b') },
        { "c.txt", std::string(1000, 'c') } });
    std::vector<ZipProgress> reports;
    auto destination = fs::path(folder / "out");
    ZipSession()
        .unzip(Url::fileURLWithPath(zip), folderURL(destination), [&](const ZipProgress& p) { reports.push_back(p); })
        .get();
    // Three entries give two reports, rising and short of 1, and the later one names the second
    // file.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_LT(reports[0].progress, reports[1].progress);
    EXPECT_LT(reports[1].progress, 1.0);
    ASSERT_TRUE(reports[1].url);
    EXPECT_EQ(reports[1].url->lastPathComponent(), "b.txt");
}

TEST_F(ZipSessionTest, BadDestinationsAndBrokenArchivesFail)
{
    auto file = folder.write("plain", "x");
    auto zip = archive({ { "a.txt", "x" } });
    try {
        ZipSession().unzip(Url::fileURLWithPath(zip), Url::fileURLWithPath(file)).get();
        FAIL() << "a plain file is no destination";
    } catch (const platform::Error& error) {
        // The message names the destination path itself.
        EXPECT_EQ(error.localizedDescription(), file + " isn't the correct format or doesn't exist");
    }

    auto broken = folder.write("broken.zip", "not a zip");
    auto destination = fs::path(folder / "out");
    // An unreadable archive throws, and its destination is present but empty.
    EXPECT_THROW(ZipSession().unzip(Url::fileURLWithPath(broken), folderURL(destination)).get(), platform::Error);
    EXPECT_TRUE(names(destination).empty());
}

TEST_F(ZipSessionTest, AFailedMoveIsAnErrorAndRemovesTheTemporaryFolder)
{
    // A free name one character longer than a file name may be: the move into it fails.
    std::string longest(251, 'n');
    // 251 + 4 makes the clashing name 255 characters long, which the folder still accepts.
    longest += ".txt";
    auto zip = archive({ { longest, "new" } });
    auto destination = fs::path(folder / "out");
    fs::create_directories(destination);
    std::ofstream(destination / longest) << "old";

    EXPECT_THROW(
        ZipSession(std::set<ZipSession::Option> {}).unzip(Url::fileURLWithPath(zip), folderURL(destination)).get(),
        platform::Error);
    // Only the old file remains, unchanged, and the temporary folder is gone.
    EXPECT_EQ(names(destination), (std::vector<std::string> { longest }));
    EXPECT_EQ(read(destination / longest), "old");
}

TEST_F(ZipSessionTest, AnOverwriteWhoseMoveFailsKeepsTheOldItem)
{
    // The move is made to fail by a temporary folder that nothing may be moved out of, which only
    // holds for a user other than the superuser.
    if (!platform::test::runsUnprivileged())
        return;
    auto zip = archive({ { "Samples/", "", 040755 }, { "Samples/a.wav", "new" }, { "Samples/b.wav", "new" } });
    auto destination = fs::path(folder / "out");
    fs::create_directories(destination);
    folder.write("out/Samples/old.wav", "old");
    // No Trash either: a replaced item could only be deleted.
    folder.write("no trash", "");
    // XDG_DATA_HOME now names a plain file, so no Trash folder can be made under it.
    ScopedEnvironment noTrash { "XDG_DATA_HOME", folder / "no trash" };

    fs::path temporary;
    // The progress callback finds the Temp_ folder among the destination's items and takes away
    // its write permission, so nothing can be moved out of it.
    auto lockTemporaryFolder = [&](const ZipProgress&) {
        for (const auto& item : fs::directory_iterator(destination))
            if (item.path().filename().string().starts_with("Temp_"))
                temporary = item.path();
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_exec);
    };
    EXPECT_THROW(ZipSession().unzip(Url::fileURLWithPath(zip), folderURL(destination), lockTemporaryFolder).get(),
        platform::Error);
    // Confirms the callback ran and found the folder, then gives write permission back so the
    // folder can be removed.
    ASSERT_FALSE(temporary.empty());
    fs::permissions(temporary, fs::perms::owner_all);
    fs::remove_all(temporary);

    // The failed overwrite leaves the old Samples folder holding only its old file.
    EXPECT_EQ(tree(destination), (std::vector<std::string> { "Samples", "Samples/old.wav" }));
    EXPECT_EQ(read(destination / "Samples" / "old.wav"), "old");
}

TEST_F(ZipSessionTest, ItemsAreMovedInFileBrowserOrder)
{
    // Ordering ignores case and compares digit runs by value: a comes before B, and take2 before
    // take10.
    auto zip = archive({ { "take10.wav", "x" }, { "B.txt", "x" }, { "take2.wav", "x" }, { "a.txt", "x" } });
    auto result = ZipSession().unzip(Url::fileURLWithPath(zip), folderURL(fs::path(folder / "out"))).get();
    std::vector<std::string> order;
    for (const auto& url : result)
        order.push_back(url.lastPathComponent());
    EXPECT_EQ(order, (std::vector<std::string> { "a.txt", "B.txt", "take2.wav", "take10.wav" }));
}

TEST_F(ZipSessionTest, AClashingFolderTakesTheNextFreeNameAfterItsWholeName)
{
    auto zip = archive({ { "Samples.v2/", "", 040755 }, { "Samples.v2/a.wav", "new" } });
    auto destination = fs::path(folder / "out");
    fs::create_directories(destination / "Samples.v2");
    auto result
        = ZipSession(std::set<ZipSession::Option> {}).unzip(Url::fileURLWithPath(zip), folderURL(destination)).get();
    ASSERT_EQ(result.size(), 1u);
    // The counter follows the whole name; the dot in a folder's name is not treated as the start
    // of an extension.
    EXPECT_EQ(result[0].lastPathComponent(), "Samples.v2_1");
}

// Each hostile archive is refused, nothing lands outside the destination and nothing is left in it.
TEST_F(ZipSessionTest, HostileArchivesAreRefusedWithNothingWritten)
{
    struct Case {
        const char* label;
        std::vector<ZipEntry> entries;
        const char* reason;
    };
    // 200 levels of d/ make a 400-character path prefix.
    std::string deep;
    for (int level = 0; level < 200; ++level)
        deep += "d/";
    // In cases that start with ok.txt, an entry that is fine by itself must not be left behind
    // when a later entry is refused. The bomb is 3 MiB of zero bytes, which deflate packs small,
    // set against the 1 MiB cap below.
    const Case cases[] = {
        { "absolute path", { { "ok.txt", "x" }, { "/tmp/muv-zip-escape.txt", "x" } }, "absolute path" },
        { "parent folder", { { "ok.txt", "x" }, { "../escape.txt", "x" } }, "leads outside" },
        { "nested parent folder", { { "ok.txt", "x" }, { "a/../../escape.txt", "x" } }, "leads outside" },
        { "symbolic link", { { "link", "/etc/passwd", 0120777 }, { "link/escape.txt", "x" } }, "symbolic link" },
        { "size smaller than the data", { { "ok.txt", "x" }, { "liar.txt", std::string(100000, 'z'), 0100644, 10 } },
            "size or checksum" },
        { "size larger than the data", { { "liar.txt", "short", 0100644, 500 } }, "size or checksum" },
        { "bomb over the cap", { { "ok.txt", "x" }, { "bomb.bin", std::string(3 << 20, '\0') } }, "more than" },
        { "deep nesting", { { deep + "bomb.txt", "x" } }, "nested too deep" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder scratch;
        auto zip = scratch / "hostile.zip";
        writeZip(zip, c.entries);
        // The destination sits two levels down, so an entry escaping by one or two levels would
        // show up in inner or in scratch.
        auto destination = scratch.path() / "inner" / "out";
        fs::create_directories(destination);
        ZipSession session;
        // 1 << 20 is 1 MiB.
        session.limits.maximumUnpackedSize = 1 << 20;

        try {
            session.unzip(Url::fileURLWithPath(zip), folderURL(destination)).get();
            ADD_FAILURE() << "unpacked";
        } catch (const platform::Error& error) {
            EXPECT_NE(error.localizedDescription().find(c.reason), std::string::npos) << error.localizedDescription();
        }

        EXPECT_TRUE(tree(destination).empty());
        EXPECT_EQ(names(scratch.path()), (std::vector<std::string> { "hostile.zip", "inner" }));
        EXPECT_EQ(names(scratch.path() / "inner"), (std::vector<std::string> { "out" }));
    }
    // The absolute entry must not have reached /tmp.
    EXPECT_FALSE(fs::exists("/tmp/muv-zip-escape.txt"));
}

// Sets the process's umask for the scope.
class ScopedUmask {
public:
    // umask returns the previous mask, which is kept so it can be restored on destruction.
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_previous); }
    // A copy would restore the mask a second time.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

mode_t permissions(const fs::path& path)
{
    struct stat status { };
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    // lstat does not follow a link. The 07777 mask keeps the permission and special bits and drops
    // the file type.
    return status.st_mode & 07777;
}

TEST_F(ZipSessionTest, UnpackedItemsTakeTheUsersUmask)
{
    struct Case {
        mode_t umask;
        mode_t file;
        mode_t executable;
        mode_t folder;
    };
    // The entry modes 0644 and 0755 are masked by the umask: with 027, 0644 & ~027 = 0640 and 0755
    // & ~027 = 0750.
    const Case cases[] = {
        { 077, 0600, 0700, 0700 },
        { 027, 0640, 0750, 0750 },
        { 022, 0644, 0755, 0755 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.umask);
        TestFolder scratch;
        auto zip = scratch / "modes.zip";
        writeZip(zip,
            { { "a.txt", "a" }, { "tool", "#!/bin/sh\n", 0100755 }, { "folder/", "", 040755 },
                { "folder/b.txt", "b" } });
        auto destination = scratch.path() / "out";
        fs::create_directories(destination);
        // A file replaced in place takes the umask too.
        std::ofstream(destination / "a.txt") << "old";
        ::chmod((destination / "a.txt").c_str(), 0666);

        // Set after the archive and folders exist, so it applies only to the unpacking.
        ScopedUmask mask { c.umask };
        ZipSession().unzip(Url::fileURLWithPath(zip), folderURL(destination)).get();

        EXPECT_EQ(permissions(destination / "a.txt"), c.file);
        EXPECT_EQ(permissions(destination / "tool"), c.executable);
        EXPECT_EQ(permissions(destination / "folder"), c.folder);
        EXPECT_EQ(permissions(destination / "folder" / "b.txt"), c.file);
    }
}

// The unpacker itself, writing into a folder that already holds the user's files.
using ZipArchiveTest = ZipSessionTest;

TEST_F(ZipArchiveTest, AFailedRunLeavesEveryEarlierFileAsItWas)
{
    auto destination = fs::path(folder / "user");
    folder.write("user/a.txt", "mine");
    folder.write("user/liar.txt", "mine too");
    folder.write("user/sub/c.txt", "deep");
    // a.txt and sub/c.txt are complete and would replace the user's files; liar.txt then fails.
    auto zip = archive({ { "a.txt", "new" }, { "sub/c.txt", "new" }, { "fresh.txt", "new" },
        { "liar.txt", std::string(100000, 'z'), 0100644, 10 } });
    // The true argument turns overwriting on, as the false run in the next test shows by failing.
    EXPECT_THROW(platform::ZipArchive::unzipFile(
                     Url::fileURLWithPath(zip), folderURL(destination), true, std::nullopt, nullptr, nullptr),
        platform::Error);
    // fresh.txt never appears, and no temporary folder remains.
    EXPECT_EQ(tree(destination), (std::vector<std::string> { "a.txt", "liar.txt", "sub", "sub/c.txt" }));
    EXPECT_EQ(read(destination / "a.txt"), "mine");
    EXPECT_EQ(read(destination / "liar.txt"), "mine too");
    EXPECT_EQ(read(destination / "sub" / "c.txt"), "deep");
}

TEST_F(ZipArchiveTest, ACompleteRunReplacesTheUsersFilesAndLeavesNothingElse)
{
    auto destination = fs::path(folder / "user");
    folder.write("user/a.txt", "mine");
    folder.write("user/keep.txt", "kept");
    auto zip = archive({ { "a.txt", "new" }, { "b.txt", "b" } });
    platform::ZipArchive::unzipFile(
        Url::fileURLWithPath(zip), folderURL(destination), true, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(tree(destination), (std::vector<std::string> { "a.txt", "b.txt", "keep.txt" }));
    EXPECT_EQ(read(destination / "a.txt"), "new");
    EXPECT_EQ(read(destination / "keep.txt"), "kept");

    // Without overwriting, a file in the way fails the run and stays as it is.
    auto again = archive({ { "c.txt", "c" }, { "a.txt", "newer" } }, "again.zip");
    // With false, the clashing a.txt fails the run, and c.txt is not written either, though it is
    // listed first.
    EXPECT_THROW(platform::ZipArchive::unzipFile(
                     Url::fileURLWithPath(again), folderURL(destination), false, std::nullopt, nullptr, nullptr),
        platform::Error);
    EXPECT_EQ(tree(destination), (std::vector<std::string> { "a.txt", "b.txt", "keep.txt" }));
    EXPECT_EQ(read(destination / "a.txt"), "new");
}

namespace {

// How many reads this process has asked of the system so far; nothing where procfs is missing.
std::optional<std::uint64_t> readCalls()
{
    // /proc/self/io holds key-value pairs; syscr: counts read calls.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    // Pairs are read until syscr: is found; a missing file or key gives nullopt.
    while (io >> key >> value)
        if (key == "syscr:")
            return value;
    return std::nullopt;
}

} // namespace

// Extra-field blocks of `size` bytes of data each.
std::string extraBlocks(int count, int size)
{
    std::string blocks;
    for (int i = 0; i < count; ++i)
        blocks += std::string("\xFE\xCA", 2) + char(size & 0xFF) + char(size >> 8) + std::string(size, 'e');
    return blocks;
}

// The archive is read through a buffer, its table of contents a few bytes at a time: entries whose
// extra fields fill their 64 KB, contents larger than the buffer (deflated and stored) and a field said
// to run past the archive's end, which is refused without a read of the system for each of its bytes.
TEST_F(ZipArchiveTest, ArchivesAreReadWholeThroughTheBufferAndADamagedOneCheaply)
{
    // As many blocks as an entry may have, filling the field.
    const auto emptyHeaders = extraBlocks(64, 1019);
    // A fixed seed gives the same 300000 noise bytes on each run; random bytes hardly shrink when
    // deflated.
    std::mt19937 random(7);
    std::string noise(300'000, '\0');
    for (auto& byte : noise)
        byte = static_cast<char>(random());
    const std::string stored(150'001, 's');
    // Each entry's extra field is 64 × (4 + 1019) = 65472 bytes, under the 65535 that its 16-bit
    // length allows. stored.txt is written raw with its true size, so it stays stored.
    auto zip = archive({ { "a.txt", "a", 0100644, std::nullopt, emptyHeaders },
        { "noise.bin", noise, 0100644, std::nullopt, emptyHeaders },
        { "stored.txt", stored, 0100644, stored.size(), emptyHeaders } });
    auto destination = fs::path(folder / "out");
    platform::ZipArchive::unzipFile(
        Url::fileURLWithPath(zip), folderURL(destination), true, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(tree(destination), (std::vector<std::string> { "a.txt", "noise.bin", "stored.txt" }));
    EXPECT_EQ(read(destination / "a.txt"), "a");
    EXPECT_EQ(read(destination / "noise.bin"), noise);
    EXPECT_EQ(read(destination / "stored.txt"), stored);

    // Two stored entries; the table's first says its extra field has 0xFD00 bytes, past the end.
    const unsigned char damaged[] = { 0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xb7, 0xeb, 0xdc, 0x83, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x61,
        0x31, 0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0d, 0xbe, 0xd5,
        0x1a, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x61, 0x32, 0x50, 0x4b, 0x01,
        0x02, 0x1e, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xb7, 0xef, 0xdc, 0x83, 0x01,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xfd, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xa4, 0x81, 0x00, 0x00, 0x00, 0x00, 0x61, 0x50, 0x4b, 0x01, 0x02, 0x1e, 0x03, 0x14, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0d, 0xbe, 0xd5, 0x1a, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa4, 0x81, 0x20, 0x00, 0x00, 0x00,
        0x61, 0x50, 0x4b, 0x05, 0x06, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x5e, 0x00, 0x00, 0x00, 0x40,
        0x00, 0x00, 0x00, 0x00, 0x00 };
    // The bytes are written as they are, without minizip.
    folder.write("damaged.zip", std::string(reinterpret_cast<const char*>(damaged), sizeof damaged));
    // Read calls are counted before and after the run.
    const auto before = readCalls();
    try {
        platform::ZipArchive::unzipFile(Url::fileURLWithPath(folder / "damaged.zip"), folderURL(folder / "none"), true,
            std::nullopt, nullptr, nullptr);
        ADD_FAILURE() << "unpacked";
    } catch (const platform::Error& error) {
        EXPECT_NE(error.localizedDescription().find("is damaged"), std::string::npos) << error.localizedDescription();
    }
    // Fewer than 100 reads shows the bad field was not walked one byte per read; the check is
    // skipped where procfs is missing.
    if (const auto after = readCalls(); before && after)
        EXPECT_LT(*after - *before, 100u);
    // The destination is never created for a damaged archive.
    EXPECT_FALSE(fs::exists(folder / "none"));
}

// minizip walks an extra field's blocks one read at a time at each look at an entry: an entry with more
// blocks than archive tools write is refused before anything is written, however few bytes they take.
TEST_F(ZipArchiveTest, AnExtraFieldOfManyBlocksIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* label;
        std::string extra;
        bool unpacked;
    };
    // 64 blocks is the limit, and a 65th block is refused even when it is one byte of a cut-short
    // header. 16383 empty 4-byte blocks fill 65532 bytes of field.
    const Case cases[] = {
        { "64 empty blocks", extraBlocks(64, 0), true },
        { "65 empty blocks", extraBlocks(65, 0), false },
        { "a field of empty blocks", extraBlocks(16'383, 0), false },
        { "65 blocks, the last a header cut short", extraBlocks(64, 0) + "\xFE", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder scratch;
        auto zip = scratch / "extra.zip";
        // Only b.txt carries the extra field, so a.txt shows whether anything was written before
        // the refusal.
        writeZip(zip, { { "a.txt", "a" }, { "b.txt", "b", 0100644, std::nullopt, c.extra } });
        auto destination = scratch.path() / "out";
        try {
            platform::ZipArchive::unzipFile(
                Url::fileURLWithPath(zip), folderURL(destination), true, std::nullopt, nullptr, nullptr);
            EXPECT_TRUE(c.unpacked);
            EXPECT_EQ(tree(destination), (std::vector<std::string> { "a.txt", "b.txt" }));
        } catch (const platform::Error& error) {
            EXPECT_FALSE(c.unpacked) << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find("more than 64 blocks"), std::string::npos)
                << error.localizedDescription();
            // The refusal comes before any write, so not even the destination is created.
            EXPECT_FALSE(fs::exists(destination));
        }
    }
}

namespace {

// Eight bytes, then a zip64 end locator naming `offset` as where its end record is, then an end record
// counting `entries` (0xFFFF: the count is in the zip64 record): minizip seeks straight to the offset
// the locator names.
std::string locatorNaming(std::uint64_t offset, std::uint16_t entries)
{
    // Layout: 8 bytes, a 20-byte locator (signature, disk, offset, disk count 1), then a 22-byte
    // end record, 50 bytes in all.
    std::string bytes(8, '\0');
    bytes += "PK\x06\x07" + std::string(4, '\0');
    for (int i = 0; i < 8; ++i)
        bytes.push_back(char(offset >> (8 * i)));
    bytes += std::string("\x01\0\0\0", 4) + "PK\x05\x06" + std::string(4, '\0');
    for (int i = 0; i < 2; ++i)
        bytes += { char(entries & 0xFF), char(entries >> 8) };
    // Ten zero bytes end the record: table size, table offset and comment length.
    return bytes + std::string(10, '\0');
}

} // namespace

// Offsets the archive names that no file position can be, or past its end, are refused as a place to
// seek to, before any arithmetic on them: the archive, whose end records then disagree, is refused as
// damaged, with nothing written.
TEST_F(ZipArchiveTest, ALocatorNamingAnOffsetThatDoesNotFitIsRefused)
{
    struct Case {
        std::uint64_t offset;
        std::uint16_t entries;
    };
    // Offsets with the top bit set fit no signed file position. 0x7FFFFFFFFFFFFFFF fits but lies
    // far past the end, as does 4096 in a 50-byte file. 0xFFFF entries sends the reader to the
    // zip64 record.
    for (const auto c : { Case { 0x8000000000000000, 0 }, Case { 0xFFFFFFFFFFFFFFFF, 0 },
             Case { 0x7FFFFFFFFFFFFFFF, 0 }, Case { 4096, 0 }, Case { 0x8000000000000000, 0xFFFF } }) {
        SCOPED_TRACE(c.offset);
        TestFolder scratch;
        auto zip = scratch / "locator.zip";
        scratch.write("locator.zip", locatorNaming(c.offset, c.entries));
        // Guards the layout: 8 + 20 + 22 = 50 bytes.
        ASSERT_EQ(fs::file_size(zip), 50u);
        auto destination = scratch.path() / "out";
        try {
            platform::ZipArchive::unzipFile(
                Url::fileURLWithPath(zip), folderURL(destination), true, std::nullopt, nullptr, nullptr);
            ADD_FAILURE() << "unpacked";
        } catch (const platform::Error& error) {
            // Either refusal is accepted: the archive cannot be opened, or it is called damaged.
            EXPECT_TRUE(error.code() == std::int64_t(platform::ZipArchive::ErrorCode::damaged)
                || error.code() == std::int64_t(platform::ZipArchive::ErrorCode::cannotOpen))
                << error.localizedDescription();
        }
        // Nothing is written, so the destination is not created.
        EXPECT_FALSE(fs::exists(destination));
    }
}

TEST_F(ZipArchiveTest, TwoEntriesForOneNameAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* label;
        std::vector<ZipEntry> entries;
    };
    // ./sub//a.txt names the same item as sub/a.txt, and a name used as both a file and a folder
    // clashes in either order.
    const Case cases[] = {
        { "the same file twice", { { "a.txt", "first" }, { "a.txt", "second" } } },
        { "the same file under two spellings", { { "sub/a.txt", "first" }, { "./sub//a.txt", "second" } } },
        { "a file, then a folder of its name", { { "a", "file" }, { "a/b.txt", "x" } } },
        { "a folder, then a file of its name", { { "a/b.txt", "x" }, { "a", "file" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder scratch;
        auto zip = scratch / "twice.zip";
        writeZip(zip, c.entries);
        auto destination = scratch.path() / "out";
        fs::create_directories(destination);
        // The first case would overwrite this user file if any entry were written.
        std::ofstream(destination / "a.txt") << "mine";
        try {
            platform::ZipArchive::unzipFile(
                Url::fileURLWithPath(zip), folderURL(destination), true, std::nullopt, nullptr, nullptr);
            ADD_FAILURE() << "unpacked";
        } catch (const platform::Error& error) {
            EXPECT_NE(error.localizedDescription().find("same item as an earlier entry"), std::string::npos)
                << error.localizedDescription();
        }
        // The user's file is unchanged, and nothing else appears.
        EXPECT_EQ(tree(destination), (std::vector<std::string> { "a.txt" }));
        EXPECT_EQ(read(destination / "a.txt"), "mine");
    }
}
