/*
 * Exercises FileManager inside a temporary TestFolder. It covers existence checks and symbolic
 * links, directory creation with parents, copying, moving and removing trees, resource values, the
 * home trash, and user folders resolved from XDG variables, plus UTType lookup by extension and
 * MIME type. Failures surface as Error exceptions whose code is a POSIX errno. errorCode extracts
 * that code so each case can be compared with EEXIST, ENOENT and the like.
 */
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"

#include "Platform/Testing/TestFolder.hpp"
using namespace platform::test;

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace platform;

namespace {

FileManager& files()
{
    return FileManager::defaultManager();
}

// Returns the code of the Error that body throws, or 0 when body completes. An exception of any
// other type propagates and fails the test.
int errorCode(const std::function<void()>& body)
{
    try {
        body();
    } catch (const Error& error) {
        return static_cast<int>(error.code());
    }
    return 0;
}

} // namespace

TEST(FileManager, ExistenceFollowsSymbolicLinks)
{
    TestFolder folder;
    auto file = folder.write("file.txt");
    ::symlink(file.c_str(), (folder / "link").c_str());
    ::symlink((folder / "missing").c_str(), (folder / "dangling").c_str());
    bool isDirectory = true;
    // fileExists follows the link, so isDirectory describes the target file, and a dangling link
    // counts as absent.
    EXPECT_TRUE(files().fileExists(folder / "link", &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(files().fileExists(folder / "dangling"));
    EXPECT_EQ(files().destinationOfSymbolicLink(folder / "link"), file);
    // Asking for the destination of a regular file, which is no link, fails with EINVAL.
    EXPECT_EQ(errorCode([&] { files().destinationOfSymbolicLink(file); }), EINVAL);
}

TEST(FileManager, CreateDirectoryMakesParentsAndRefusesFilesInTheWay)
{
    TestFolder folder;
    auto nested = Url::fileURLWithPath(folder / "a/b/c", true);
    files().createDirectory(nested, true);
    files().createDirectory(nested, true); // an existing folder is fine
    EXPECT_TRUE(files().fileExists(folder / "a/b/c"));
    folder.write("file");
    // With parents allowed, a file at the target gives EEXIST and a file where a parent should be
    // gives ENOTDIR. Without parents, even an existing folder gives EEXIST.
    EXPECT_EQ(errorCode([&] { files().createDirectory(Url::fileURLWithPath(folder / "file"), true); }), EEXIST);
    EXPECT_EQ(errorCode([&] { files().createDirectory(Url::fileURLWithPath(folder / "file/inner"), true); }), ENOTDIR);
    EXPECT_EQ(errorCode([&] { files().createDirectory(nested, false); }), EEXIST);
}

TEST(FileManager, CopyMoveAndRemoveWholeTrees)
{
    TestFolder folder;
    folder.write("tree/one.txt", "1");
    folder.write("tree/sub/two.txt", "2");
    auto tree = Url::fileURLWithPath(folder / "tree");
    auto copy = Url::fileURLWithPath(folder / "copy", true);
    files().copyItem(tree, copy);
    EXPECT_EQ(files().contents(folder / "copy/sub/two.txt"), Data { '2' });
    // copyItem does not overwrite: copying onto an existing destination fails with EEXIST.
    EXPECT_EQ(errorCode([&] { files().copyItem(tree, copy); }), EEXIST);
    auto moved = Url::fileURLWithPath(folder / "moved", true);
    files().moveItem(copy, moved);
    EXPECT_FALSE(files().fileExists(folder / "copy"));
    files().removeItem(moved);
    EXPECT_FALSE(files().fileExists(folder / "moved"));
    // Removing an item that is already gone is an error (ENOENT), not a no-op.
    EXPECT_EQ(errorCode([&] { files().removeItem(moved); }), ENOENT);
}

TEST(FileManager, ResourceValuesDescribeTheItemItself)
{
    TestFolder folder;
    auto wav = folder.write("take.WAV", std::string(1000, 'x'));
    folder.write(".hidden");
    std::filesystem::create_directories(folder / "Tool.app");
    ::symlink(wav.c_str(), (folder / "link").c_str());
    using Key = URLResourceKey;
    std::set<Key> all { Key::isDirectory, Key::isRegularFile, Key::isSymbolicLink, Key::isHidden, Key::isPackage,
        Key::fileSize, Key::contentType, Key::contentModificationDate };
    auto file = files().resourceValues(Url::fileURLWithPath(wav), all);
    EXPECT_EQ(file.isRegularFile, true);
    EXPECT_EQ(file.fileSize, 1000u);
    ASSERT_TRUE(file.contentType);
    // The contents are only "x" bytes, yet the upper-case WAV name still yields a type that
    // conforms to audio and also to the generic data type.
    EXPECT_TRUE(file.contentType->conforms(UTType::audio())) << file.contentType->identifier();
    EXPECT_TRUE(file.contentType->conforms(UTType::data()));
    EXPECT_TRUE(file.contentModificationDate);
    EXPECT_EQ(files().resourceValues(Url::fileURLWithPath(folder / ".hidden"), all).isHidden, true);
    auto package = files().resourceValues(Url::fileURLWithPath(folder / "Tool.app"), all);
    EXPECT_EQ(package.isDirectory, true);
    // A directory named with the .app suffix counts as a package.
    EXPECT_EQ(package.isPackage, true);
    auto link = files().resourceValues(Url::fileURLWithPath(folder / "link"), all);
    EXPECT_EQ(link.isSymbolicLink, true);
    // The values describe the link itself rather than its target: it is a symbolic link and not a
    // regular file.
    EXPECT_EQ(link.isRegularFile, false);
    EXPECT_EQ(errorCode([&] { files().resourceValues(Url::fileURLWithPath(folder / "none"), all); }), ENOENT);
}

TEST(FileManager, TrashedItemsLandInTheHomeTrashWithARecord)
{
    TestFolder folder;
    // Pointing XDG_DATA_HOME into the test folder puts the trash under data/Trash, with files and
    // info subfolders.
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder / "data");
    auto first = folder.write("work/song.wav");
    auto trashed = files().trashItem(Url::fileURLWithPath(first));
    EXPECT_EQ(trashed.path(), folder / "data/Trash/files/song.wav");
    EXPECT_FALSE(files().fileExists(first));
    std::ifstream record(folder / "data/Trash/info/song.wav.trashinfo");
    std::stringstream text;
    text << record.rdbuf();
    // The record starts with its header, then the original path percent-encoded with slashes kept,
    // then a DeletionDate line whose value is not checked.
    EXPECT_EQ(text.str().rfind("[Trash Info]\nPath=" + Url::percentEncode(first, "/") + "\nDeletionDate=", 0), 0u)
        << text.str();

    // A second item of the same name gets a name of its own.
    auto second = folder.write("work/song.wav");
    // The clash is settled by putting " 2" before the extension.
    EXPECT_EQ(files().trashItem(Url::fileURLWithPath(second)).lastPathComponent(), "song 2.wav");

    // A trashed item is contained by the trash, a folder outside it relates as other, and a
    // missing path throws ENOENT.
    EXPECT_EQ(files().trashRelationship(trashed), URLRelationship::contains);
    EXPECT_EQ(files().trashRelationship(Url::fileURLWithPath(folder / "work")), URLRelationship::other);
    EXPECT_EQ(errorCode([&] { files().trashRelationship(Url::fileURLWithPath(folder / "gone")); }), ENOENT);
}

TEST(FileManager, UserFoldersFollowTheXDGVariables)
{
    TestFolder folder;
    ScopedEnvironment home("HOME", folder.path().string());
    ScopedEnvironment cache("XDG_CACHE_HOME", folder / "cache");
    ScopedEnvironment config("XDG_CONFIG_HOME", folder / "config");
    // A relative XDG_DATA_HOME is ignored, so application support falls back to HOME/.local/share.
    ScopedEnvironment data("XDG_DATA_HOME", "relative/is/ignored");
    // user-dirs.dirs is read from XDG_CONFIG_HOME, skipping comment lines and expanding $HOME
    // inside quoted values.
    folder.write("config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(files().urls(SearchPathDirectory::caches).at(0).path(), folder / "cache");
    EXPECT_EQ(files().urls(SearchPathDirectory::documents).at(0).path(), folder / "Docs");
    EXPECT_EQ(files().urls(SearchPathDirectory::applicationSupport).at(0).path(), folder / ".local/share");
    // Music has no entry in user-dirs.dirs and defaults to HOME/Music.
    EXPECT_EQ(files().urls(SearchPathDirectory::music).at(0).path(), folder / "Music");
}

TEST(UTType, LooksUpExtensionsAndMIMETypes)
{
    auto wav = UTType::fromFilenameExtension("wav");
    ASSERT_TRUE(wav);
    EXPECT_TRUE(wav->conforms(UTType::audio()));
    EXPECT_FALSE(wav->conforms(UTType::movie()));
    // Extension lookup ignores letter case.
    EXPECT_EQ(UTType::fromFilenameExtension("WAV"), wav);
    EXPECT_EQ(UTType("audio/x-wav").preferredFilenameExtension(), "wav");
    EXPECT_FALSE(UTType::fromFilenameExtension("no-such-extension-here"));
    // The directory type does not conform to data.
    EXPECT_FALSE(UTType::directory().conforms(UTType::data()));
    auto xml = UTType::fromFilenameExtension("xml");
    ASSERT_TRUE(xml);
    // The xml type conforms to plain text.
    EXPECT_TRUE(xml->conforms(UTType::plainText()));
}
