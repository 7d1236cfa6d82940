/*
 * Exercises the file-system helpers against real temporary folders: byte-count parsing and
 * formatting, directory listing and sorting, sizes on disk, file attributes, name numbering, query
 * and volume lookups, recursive scans, empty-folder cleanup and the folder picker. Most tests
 * build a tree in a TestFolder and compare names or root-relative paths, so the listed order is
 * part of what is checked. Environment overrides, log capture and the installed panel runner are
 * scoped objects that restore their state when a test ends. Tests that touch the trash or the
 * recently-used list first point XDG_DATA_HOME into the test folder, so nothing outside it
 * changes.
 */
#include "QRVKUtils/Extensions/Foundation/URLDirectoryExtensions.hpp"
#include "QRVKUtils/FileSystem/ByteCount.hpp"
#include "QRVKUtils/FileSystem/FileSystem.hpp"

#include "Platform/AppKit/ModalRunner.hpp"
#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace QRVKUtils;
using platform::Url;
using platform::test::LogCapture;
using platform::test::ScopedEnvironment;
using platform::test::TestFolder;

namespace {

Url fileURL(const std::string& path)
{
    return Url::fileURLWithPath(path);
}

// Keeps only last path components, so entries from different depths can look alike; relative() is
// used where that matters.
std::vector<std::string> names(const std::vector<Url>& urls)
{
    std::vector<std::string> out;
    for (const auto& url : urls)
        out.push_back(url.lastPathComponent());
    return out;
}

// Paths below `root`, for trees whose order matters.
std::vector<std::string> relative(const std::vector<Url>& urls, const TestFolder& root)
{
    std::vector<std::string> out;
    for (const auto& url : urls)
        out.push_back(std::filesystem::relative(url.path(), root.path()).string());
    return out;
}

// create_directories makes every missing parent, so "sub/deeper" also creates "sub".
void makeFolder(const TestFolder& root, const std::string& name)
{
    std::filesystem::create_directories(root / name);
}

} // namespace

TEST(ByteCounts, UnitsAndTexts)
{
    // Only exact unit sizes map to a unit: 1024 is a kilobyte and 2^60 an exabyte, while 0, 1000
    // and 2048 have none.
    EXPECT_EQ(byteCountFromRawValue(1024), ByteCount::kilobyte);
    EXPECT_EQ(byteCountFromRawValue(1ull << 60), ByteCount::exabyte);
    for (std::uint64_t other : { 0ull, 1000ull, 2048ull })
        EXPECT_FALSE(byteCountFromRawValue(other)) << other;

    struct Case {
        const char* text;
        std::optional<std::uint64_t> count;
    };
    // Units are binary and case-insensitive: "1.5 GB" is 1.5 × 1024³ = 1610612736, and "1.1 KB" is
    // 1126.4, kept as 1126. The unit needs a space before it, and more spaces are allowed, but a
    // tab, a leading or trailing space, a bare number, B or PB fail. "0x10 KB" reads as 16 × 1024
    // = 16384 and "3 of 4 MB" as 3 MB. "-0.0005 KB" becomes 0, while "-2 KB", inf, nan and an
    // overflowing value fail.
    const Case cases[] = {
        { "1.5 GB", 1610612736 },
        { "1.5 gb", 1610612736 },
        { "2 kb", 2048 },
        { "0.5 KB", 512 },
        { "1.1 KB", 1126 },
        { "1024", std::nullopt },
        { "KB", std::nullopt },
        { "1.5GB", std::nullopt },
        { "1.5  GB", 1610612736 },
        { "1.5 GB ", std::nullopt },
        { " 1.5 GB", std::nullopt },
        { "3 of 4 MB", 3145728 },
        { "1 B", std::nullopt },
        { "1 PB", std::nullopt },
        { "1\tKB", std::nullopt },
        { "0x10 KB", 16384 },
        { "-0.0005 KB", 0 },
        { "-2 KB", std::nullopt },
        { "inf TB", std::nullopt },
        { "nan MB", std::nullopt },
        { "1e30 TB", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSystem::stringToByteCount(c.text), c.count) << '"' << c.text << '"';

    struct Text {
        std::int64_t count;
        const char* text;
    };
    // Formatting uses decimal units instead: 1499 is still "1 KB", 999999 rounds up to "1 MB",
    // 1234567890 shows two decimals as "1.23 GB", and zero is spelled "Zero KB".
    const Text texts[] = {
        { 0, "Zero KB" },
        { 1, "1 byte" },
        { 999, "999 bytes" },
        { 1000, "1 KB" },
        { 1499, "1 KB" },
        { 999999, "1 MB" },
        { 1500000, "1.5 MB" },
        { 1234567890, "1.23 GB" },
        { 2000000000000, "2 TB" },
    };
    for (const auto& t : texts)
        EXPECT_EQ(FileSystem::byteCountToString(t.count), t.text) << t.count;
}

TEST(DirectoryListing, OrderHiddenItemsAndErrors)
{
    TestFolder folder;
    for (auto name : { "track 10.wav", "Track 2.wav", ".hidden", "b" })
        folder.write(name);
    makeFolder(folder, "sub/deeper");
    folder.write("sub/inner.txt");

    auto url = fileURL(folder.path());
    // The default listing skips dot files and orders names ignoring case and reading digits as
    // numbers, so "Track 2" precedes "track 10"; passing 0 as options keeps ".hidden".
    EXPECT_EQ(names(listDirectory(url)), (std::vector<std::string> { "b", "sub", "Track 2.wav", "track 10.wav" }));
    EXPECT_EQ(names(listDirectory(url, 0u)),
        (std::vector<std::string> { ".hidden", "b", "sub", "Track 2.wav", "track 10.wav" }));
    // sortedByFileName compares character by character without case, so '1' < '2' puts "track
    // 10.wav" first.
    EXPECT_EQ(names(sortedByFileName(listDirectory(url))),
        (std::vector<std::string> { "b", "sub", "track 10.wav", "Track 2.wav" }));
    EXPECT_TRUE(sortCompareFileName(fileURL(folder / "a"), fileURL(folder / "B")));
    // Names equal apart from case compare false both ways, as a strict ordering requires.
    EXPECT_FALSE(sortCompareFileName(fileURL(folder / "a"), fileURL(folder / "A")));

    struct Failure {
        std::string path;
        std::string description;
    };
    // Both failures carry code 1 and the path in their text; directoryContents reports the same
    // failures as an empty optional instead of throwing.
    const Failure failures[] = {
        { folder / "missing", folder / "missing" + " doesn't exist" },
        { folder / "b", folder / "b" + " isn't a directory" },
    };
    for (const auto& f : failures) {
        try {
            listDirectory(fileURL(f.path));
            ADD_FAILURE() << f.path;
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.localizedDescription(), f.description);
            EXPECT_EQ(error.code(), 1);
        }
        EXPECT_FALSE(directoryContents(fileURL(f.path)));
    }

    // hiddenFiles gives an empty list for a folder without dot files and nothing at all for a
    // missing one.
    EXPECT_EQ(names(*hiddenFiles(url)), std::vector<std::string> { ".hidden" });
    EXPECT_EQ(hiddenFiles(fileURL(folder / "sub"))->size(), 0u);
    EXPECT_FALSE(hiddenFiles(fileURL(folder / "missing")));
    EXPECT_TRUE(isHidden(fileURL(folder / ".hidden")));
    EXPECT_FALSE(isHidden(fileURL(folder / "b")));
}

TEST(DirectoryListing, EmptinessOfFoldersFilesAndPackages)
{
    TestFolder folder;
    folder.write("onlyHidden/.secret");
    makeFolder(folder, "Empty.app");
    folder.write("full/item");
    folder.write("file");
    // Dot files don't count as content, and a package folder can be empty; a plain file is not
    // reported empty.
    EXPECT_TRUE(isEmpty(fileURL(folder / "onlyHidden")));
    EXPECT_TRUE(isEmpty(fileURL(folder / "Empty.app")));
    EXPECT_FALSE(isEmpty(fileURL(folder / "full")));
    EXPECT_FALSE(isEmpty(fileURL(folder / "file")));
}

TEST(DirectoryListing, AllocatedSizesCountEveryRegularFile)
{
    TestFolder folder;
    makeFolder(folder, "empty");
    EXPECT_EQ(allocatedSizeOfDirectory(fileURL(folder / "empty")), 0u);

    std::string block(10000, 'x');
    auto top = folder.write("tree/a", block);
    folder.write("tree/.hidden/b", block);
    folder.write("tree/Kit.app/Contents/c", block);
    auto fileSizeOnDisk = regularFileAllocatedSize(fileURL(top));
    ASSERT_TRUE(fileSizeOnDisk);
    EXPECT_GT(*fileSizeOnDisk, 0u);
    // The walk counts hidden folders and package contents too, so three equal 10000-byte files
    // total three times one file's allocation.
    EXPECT_EQ(allocatedSizeOfDirectory(fileURL(folder / "tree")), *fileSizeOnDisk * 3);

    // A directory size asked of a file gives nothing; a regular-file size gives 0 for a folder and
    // nothing for a missing path; fileSize is the logical 10000 bytes, not the allocation.
    EXPECT_FALSE(allocatedSizeOfDirectory(fileURL(top)));
    EXPECT_EQ(regularFileAllocatedSize(fileURL(folder / "tree")), 0u);
    EXPECT_FALSE(regularFileAllocatedSize(fileURL(folder / "missing")));
    EXPECT_EQ(fileSize(fileURL(top)), 10000);
    EXPECT_FALSE(fileSize(fileURL(folder / "tree")));
}

namespace {

// Folders nested below `path` until their full path is longer than the system allows, so a walk
// cannot open the deepest one; made and removed through descriptors, as paths cannot reach it.
class TooDeepFolder {
public:
    // Each pass makes one 200-character folder inside the last open one and moves the descriptor
    // down. The length grows by the name plus a slash, and the loop ends once it passes PATH_MAX +
    // 300 or an open fails, leaving m_depth as the number of passes.
    explicit TooDeepFolder(const std::string& path)
        : m_path(path)
    {
        std::filesystem::create_directories(path);
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
        for (std::size_t length = path.size(); length <= PATH_MAX + 300 && fd >= 0; length += m_name.size() + 1) {
            ::mkdirat(fd, m_name.c_str(), 0755);
            int next = ::openat(fd, m_name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            ++m_depth;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Teardown also goes through descriptors, starting from the base path, which is still short
    // enough to open.
    ~TooDeepFolder() { removeBelow(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY), m_depth); }

private:
    // Recurses to the deepest level first, then removes each child through its parent's
    // descriptor, so every folder is empty when unlinkat reaches it; a failed open ends the
    // descent there.
    void removeBelow(int fd, int depth)
    {
        if (fd < 0)
            return;
        if (depth > 0) {
            removeBelow(::openat(fd, m_name.c_str(), O_RDONLY | O_DIRECTORY), depth - 1);
            ::unlinkat(fd, m_name.c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }

    std::string m_path;
    // Every level reuses this one name.
    std::string m_name = std::string(200, 'n');
    int m_depth = 0;
};

} // namespace

TEST(DirectoryListing, AllocatedSizeKeepsWhatWasCountedBeforeAnUnopenableFolder)
{
    TestFolder folder;
    auto counted = folder.write("tree/a/file", std::string(5000, 'x'));
    TooDeepFolder deep(folder / "tree/b");
    folder.write("tree/c/file", std::string(5000, 'x'));
    // The walk stops at the folder it cannot open: a/file is counted, c/file is never reached.
    EXPECT_EQ(allocatedSizeOfDirectory(fileURL(folder / "tree")), regularFileAllocatedSize(fileURL(counted)));
}

TEST(DirectoryListing, FileAttributes)
{
    TestFolder folder;
    auto file = folder.write("take.wav");
    folder.write("README");
    folder.write("loop.caf");
    ::symlink(file.c_str(), (folder / "link").c_str());

    // The MIME type follows the extension; a name without one falls back to
    // application/octet-stream.
    EXPECT_EQ(mimeType(fileURL(folder / "README")), "application/octet-stream");
    EXPECT_EQ(mimeType(fileURL(file)), "audio/x-wav");
    EXPECT_EQ(mimeType(fileURL(folder / "loop.caf")), "audio/x-caf");
    EXPECT_TRUE(documentKind(fileURL(file)));
    EXPECT_TRUE(modificationDate(fileURL(file)));
    EXPECT_FALSE(modificationDate(fileURL(folder / "missing")));
    // A symbolic link counts as an alias.
    EXPECT_TRUE(isAlias(fileURL(folder / "link")));
    EXPECT_FALSE(isAlias(fileURL(file)));
    // Some file systems keep no creation time, so it is checked only when present, and then must
    // be within an hour of now.
    if (auto created = creationDate(fileURL(file))) {
        EXPECT_LT(std::abs(created->timeIntervalSince(platform::Date::now())), 3600);
    }
}

TEST(DirectoryListing, LastOpenedComesFromTheRecentlyUsedList)
{
    TestFolder folder;
    auto file = folder.write("My Song.wav");
    folder.write("other.wav");
    // lastOpened reads recently-used.xbel under XDG_DATA_HOME, so this override keeps the real
    // list out of the test.
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder / "data");
    // The href percent-encodes the space in "My Song.wav" and keeps the slashes.
    folder.write("data/recently-used.xbel",
        "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n"
        "<bookmark href=\"file://"
            + Url::percentEncode(file, "/") + "\" added=\"2024-03-01T10:00:00Z\" visited=\"2024-03-01T10:20:30.5Z\"/>\n"
            + "</xbel>\n");
    auto opened = lastOpened(fileURL(file));
    ASSERT_TRUE(opened);
    // The result comes from the visited attribute, not from added, and keeps its half second.
    EXPECT_DOUBLE_EQ(opened->timeIntervalSince1970(), 1709288430.5);
    // A file with no bookmark has no last-opened date.
    EXPECT_FALSE(lastOpened(fileURL(folder / "other.wav")));
}

TEST(FileSystemQueries, NextAvailableURL)
{
    TestFolder folder;
    folder.write("Song.wav");
    folder.write("Song_1.wav");
    makeFolder(folder, "Takes");
    makeFolder(folder, "Project.kit");
    folder.write("Mix.tar.gz");
    folder.write("README");
    struct Case {
        std::string name;
        std::string delimiter;
        std::string suffix;
        std::string expected;
    };
    // Numbering goes before the last extension: Song.wav and Song_1.wav exist, so the next is
    // Song_2.wav, and a free name is returned unchanged. Folders, Project.kit included, take the
    // number after the whole name, and Mix.tar.gz splits only at its last dot. With a suffix the
    // count starts at 1 even though "Song copy.wav" is free.
    const Case cases[] = {
        { "Song.wav", "_", "", "Song_2.wav" },
        { "Missing.wav", "_", "", "Missing.wav" },
        { "Takes", "_", "", "Takes_1" },
        { "Project.kit", "_", "", "Project.kit_1" },
        { "Mix.tar.gz", "_", "", "Mix.tar_1.gz" },
        { "README", "_", "", "README_1" },
        { "Song.wav", " ", " copy", "Song copy 1.wav" },
    };
    for (const auto& c : cases) {
        auto next = FileSystem::nextAvailableURL(fileURL(folder / c.name), c.delimiter, c.suffix);
        EXPECT_EQ(next.path(), folder / c.expected) << c.name;
    }
}

TEST(FileSystemQueries, QueryParametersAndVolumes)
{
    const std::string url = "https://example.com/x?a=1&b&a=3&c=%20d";
    // The first of the repeated "a" wins, keys are case-sensitive, a key without "=" yields
    // nothing, and values are percent-decoded.
    EXPECT_EQ(FileSystem::getQueryStringParameter(url, "a"), "1");
    EXPECT_FALSE(FileSystem::getQueryStringParameter(url, "A"));
    EXPECT_FALSE(FileSystem::getQueryStringParameter(url, "b"));
    EXPECT_EQ(FileSystem::getQueryStringParameter(url, "c"), " d");
    EXPECT_FALSE(FileSystem::getQueryStringParameter("https://example.com/x", "a"));
    EXPECT_FALSE(FileSystem::getQueryStringParameter("not a url", "a"));

    std::vector<Url> volumes { Url::fileURLWithPath("/", true), Url::fileURLWithPath("/media/Data", true),
        Url::fileURLWithPath("/media/Data2", true) };
    // The deepest volume containing the path wins, so /media/Data2 beats /, and /media/Data
    // doesn't count although its string is a prefix; a path under no volume gives nothing.
    EXPECT_EQ(FileSystem::volumeURL(fileURL("/media/Data2/song.wav"), volumes)->path(), "/media/Data2");
    EXPECT_EQ(FileSystem::volumeURL(fileURL("/media/Data/song.wav"), volumes)->path(), "/media/Data");
    EXPECT_EQ(FileSystem::volumeURL(fileURL("/home/me/song.wav"), volumes)->path(), "/");
    EXPECT_FALSE(FileSystem::volumeURL(fileURL("/x"), { Url::fileURLWithPath("/media", true) }));

    auto mounted = FileSystem::getMountedVolumes();
    ASSERT_FALSE(mounted.empty());
    // Without a list, volumeURL uses the mounted volumes, which here must cover /proc.
    EXPECT_TRUE(FileSystem::volumeURL(fileURL("/proc/self/status")));

    TestFolder folder;
    // value_or(0) turns a missing size into a failed comparison.
    EXPECT_GT(FileSystem::getSystemSizeInBytes(folder.path()).value_or(0), 0u);
    EXPECT_TRUE(FileSystem::getSystemFreeSizeDescription(folder.path()));
    EXPECT_FALSE(FileSystem::getSystemFreeSizeInBytes(folder / "missing"));
    EXPECT_FALSE(FileSystem::getSystemSizeDescription(folder / "missing"));
}

namespace {

// A/B/C, A/D, A/.hidden/E, A/Tool.app/Contents, A/Song.proj, A/D/Other.PROJ, A/loop -> A (a link
// back to an ancestor), files at several depths.
void makeTree(const TestFolder& root)
{
    // Both spellings are registered, so Song.proj and Other.PROJ count as packages like Tool.app;
    // the loop link points back at A to show that scans don't follow it.
    platform::FileManager::registerPackageExtension("proj");
    platform::FileManager::registerPackageExtension("PROJ");
    makeFolder(root, "A/B/C");
    makeFolder(root, "A/D");
    makeFolder(root, "A/.hidden/E");
    makeFolder(root, "A/Tool.app/Contents");
    makeFolder(root, "A/Song.proj");
    makeFolder(root, "A/D/Other.PROJ");
    root.write("A/Take 10.wav");
    root.write("A/B/Take 2.WAV");
    root.write("A/B/notes.txt");
    root.write("A/Tool.app/Contents/inner.wav");
    root.write("A/Song.proj/audio.wav");
    ::symlink((root / "A").c_str(), (root / "A/loop").c_str());
}

} // namespace

TEST(DirectoryScanning, DirectoriesInPreOrderWithoutPackagesOrLoops)
{
    TestFolder root;
    makeTree(root);
    auto a = fileURL(root / "A");
    // Folders come parent before children, with the start folder last; packages and the loop link
    // never appear. true, true goes down into B and leaves out .hidden, while false, false stays
    // at the top level and keeps .hidden.
    EXPECT_EQ(relative(FileSystem::getDirectories(a, true, true), root),
        (std::vector<std::string> { "A/B", "A/B/C", "A/D", "A" }));
    EXPECT_EQ(relative(FileSystem::getDirectories(a, false, false), root),
        (std::vector<std::string> { "A/.hidden", "A/B", "A/D", "A" }));
    EXPECT_EQ(FileSystem::searchRecursivelyForFolder("C", a)->path(), root / "A/B/C");
    // E lives under .hidden, which the folder search doesn't enter.
    EXPECT_FALSE(FileSystem::searchRecursivelyForFolder("E", a));

    LogCapture log;
    // Each scan of a missing folder returns empty and logs exactly one message, three in all.
    EXPECT_TRUE(FileSystem::getDirectories(fileURL(root / "missing"), true, true).empty());
    EXPECT_TRUE(FileSystem::getPackages(fileURL(root / "missing"), std::nullopt, true, true).empty());
    EXPECT_TRUE(FileSystem::getFileURLs(fileURL(root / "missing"), std::nullopt, true, {}, true, false, false).empty());
    EXPECT_EQ(log.messages().size(), 3u);
    EXPECT_TRUE(log.contains(fileURL(root / "missing").absoluteString() + " doesn't exist"));
}

TEST(DirectoryScanning, PackagesAndFiles)
{
    TestFolder root;
    makeTree(root);
    auto a = fileURL(root / "A");
    // The extension filter ignores case, so "proj" also finds Other.PROJ.
    EXPECT_EQ(relative(FileSystem::getPackages(a, "proj", true, true), root),
        (std::vector<std::string> { "A/D/Other.PROJ", "A/Song.proj" }));
    EXPECT_EQ(relative(FileSystem::getPackages(a, std::nullopt, false, true), root),
        (std::vector<std::string> { "A/Song.proj", "A/Tool.app" }));

    struct Case {
        const char* title;
        std::optional<std::string> extension;
        bool recursive;
        std::vector<std::string> allowed;
        bool skipPackages;
        bool sorted;
        std::vector<std::string> expected;
    };
    // Unless packages are skipped, a package is one item whatever the filter. The top-level case
    // also lists plain folders and the start folder last. An allowed extension lets the scan enter
    // Song.proj at the top level, but not Other.PROJ one level down, nor Tool.app.
    const Case cases[] = {
        { "wav at every depth, packages as items", "wav", true, {}, false, false,
            { "A/B/Take 2.WAV", "A/D/Other.PROJ", "A/Song.proj", "A/Take 10.wav", "A/Tool.app" } },
        { "top level, no filter", std::nullopt, false, {}, false, false,
            { "A/B", "A/D", "A/Song.proj", "A/Take 10.wav", "A/Tool.app", "A" } },
        { "packages skipped", "wav", true, {}, true, false, { "A/B/Take 2.WAV", "A/Take 10.wav" } },
        { "allowed top-level package entered", "wav", true, { "proj" }, false, false,
            { "A/B/Take 2.WAV", "A/D/Other.PROJ", "A/Song.proj/audio.wav", "A/Take 10.wav", "A/Tool.app" } },
        { "sorted", "wav", true, {}, true, true, { "A/B/Take 2.WAV", "A/Take 10.wav" } },
    };
    for (const auto& c : cases) {
        auto found = FileSystem::getFileURLs(a, c.extension, c.recursive, c.allowed, true, c.skipPackages, c.sorted);
        EXPECT_EQ(relative(found, root), c.expected) << c.title;
    }
}

TEST(DirectoryScanning, CleanUpMovesEmptyFoldersToTheTrashBottomUp)
{
    TestFolder root;
    ScopedEnvironment dataHome("XDG_DATA_HOME", root / "data");
    makeFolder(root, "start/a/b/c");
    // .DS_Store files don't stop a folder from being empty, but another dot file, like
    // keep/.hidden, does.
    root.write("start/a/.DS_Store");
    root.write("start/a/b/.DS_Store");
    makeFolder(root, "start/keep/empty");
    root.write("start/keep/.hidden");
    root.write("start/.DS_Store");

    LogCapture log;
    FileSystem::deleteEmptyDirectories(fileURL(root / "start"));

    // The start folder itself stays even when everything in it is removed.
    EXPECT_TRUE(std::filesystem::exists(root / "start"));
    EXPECT_FALSE(std::filesystem::exists(root / "start/a"));
    EXPECT_FALSE(std::filesystem::exists(root / "start/keep/empty"));
    EXPECT_TRUE(std::filesystem::exists(root / "start/keep/.hidden"));
    auto trashed = platform::FileManager::defaultManager().contentsOfDirectory(root / "data/Trash/files");
    std::sort(trashed.begin(), trashed.end());
    // Each empty folder is trashed on its own, so c, b and a arrive as separate items under the
    // overridden data folder.
    EXPECT_EQ(trashed, (std::vector<std::string> { "a", "b", "c", "empty" }));
    // Deepest first: c, then b, then a.
    auto messages = log.messages();
    // Returns messages.size() when no message matches, so the last check also proves that a was
    // logged.
    auto position = [&](const std::string& suffix) {
        for (std::size_t i = 0; i < messages.size(); ++i) {
            auto folder = Url::fileURLWithPath(root / suffix, true).absoluteString();
            if (messages[i].ends_with("🗑 Deleted Empty Directory: " + folder))
                return i;
        }
        return messages.size();
    };
    EXPECT_LT(position("start/a/b/c"), position("start/a/b"));
    EXPECT_LT(position("start/a/b"), position("start/a"));
    EXPECT_LT(position("start/a"), messages.size());

    // A missing start folder is ignored without throwing.
    FileSystem::deleteEmptyDirectories(fileURL(root / "missing"));
}

namespace {

// Answers every panel with `answer` (nothing: cancelled) and notes what the panel asked.
class PanelAnswerer : public platform::ModalRunner {
public:
    std::string title;
    std::optional<Url> start;
    bool foldersOnly = false;
    std::optional<Url> answer;

    // Records what the panel asked before answering; foldersOnly is true only for an open panel
    // that picks a single directory and no files.
    platform::ModalResponse runPanel(platform::SavePanel& panel) override
    {
        title = panel.title();
        start = panel.directoryURL();
        const auto* open = dynamic_cast<const platform::OpenPanel*>(&panel);
        foldersOnly
            = open && open->canChooseDirectories() && !open->canChooseFiles() && !open->allowsMultipleSelection();
        // With no answer the panel is cancelled and its chosen URLs are left unset.
        if (!answer)
            return platform::ModalResponse::cancel;
        panel.setChosenURLs({ *answer });
        return platform::ModalResponse::OK;
    }
};

} // namespace

TEST(FileSystemQueries, RequestDirectoryAsksForOneFolder)
{
    auto runner = std::make_shared<PanelAnswerer>();
    // ScopedBackend sends panels to this runner until the test ends.
    platform::test::ScopedBackend installed(runner);
    runner->answer = Url::fileURLWithPath("/tmp/chosen", true);
    // With no title the default prompt is used, and the panel starts in the given folder.
    EXPECT_EQ(FileSystem::requestDirectory(std::nullopt, Url::fileURLWithPath("/tmp", true)), runner->answer);
    EXPECT_EQ(runner->title, "Please select a directory");
    EXPECT_EQ(runner->start, Url::fileURLWithPath("/tmp", true));
    EXPECT_TRUE(runner->foldersOnly);

    runner->answer.reset();
    // A cancelled panel yields nothing, and leaving out the start leaves the panel's folder unset.
    EXPECT_FALSE(FileSystem::requestDirectory("Where do the takes go?"));
    EXPECT_EQ(runner->title, "Where do the takes go?");
    EXPECT_FALSE(runner->start);
}
