/*
 * Exercises bookmarks of files. Creating one for an existing file gives a binary property list
 * with version, path, device and inode entries. Resolving it finds the item by its path, flags it
 * stale once a different file has taken that path, and throws an Error when the item is gone. A
 * name that is not UTF-8 is stored as raw bytes under version 2, and data that is not a
 * well-formed bookmark is refused with an error in NSCocoaErrorDomain.
 */
#include "Platform/Foundation/Bookmark.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"

#include "Platform/Testing/TestFolder.hpp"
using namespace platform::test;

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace platform;

TEST(Bookmark, ResolvesByPathAndMarksReplacedItemsStale)
{
    TestFolder folder;
    auto path = folder.write("bounce.wav", "first");
    auto data = Bookmark::create(Url::fileURLWithPath(path));
    auto resolved = Bookmark::resolve(data);
    EXPECT_EQ(resolved.url.path(), path);
    EXPECT_FALSE(resolved.isStale);

    // Replacing the file gives it a new inode: still found, but stale.
    auto replacement = folder.write("replacement", "second");
    // rename puts a different file at the bookmarked path, so the path still resolves but the item
    // behind it is no longer the one recorded.
    ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);
    resolved = Bookmark::resolve(data);
    EXPECT_EQ(resolved.url.path(), path);
    EXPECT_TRUE(resolved.isStale);

    ::unlink(path.c_str());
    // A gone item surfaces as an Error whose code is the POSIX ENOENT, and creating a new bookmark
    // for that path throws as well.
    try {
        Bookmark::resolve(data);
        ADD_FAILURE() << "a gone item resolved";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
    EXPECT_THROW(Bookmark::create(Url::fileURLWithPath(path)), Error);
}

TEST(Bookmark, WritesTheDocumentedInterchangeFormat)
{
    TestFolder folder;
    auto path = folder.write("a.txt");
    // read reports through the pointer which serialization it found, and bookmarks are expected in
    // the binary one.
    PropertyList::Format format;
    auto root = PropertyList::read(Bookmark::create(Url::fileURLWithPath(path)), &format);
    EXPECT_EQ(format, PropertyList::Format::binary);
    EXPECT_EQ(*root.find("version"), Value(1));
    EXPECT_EQ(*root.find("path"), Value(path));
    EXPECT_TRUE(root.find("device")->isInteger());
    EXPECT_TRUE(root.find("inode")->isInteger());
}

// Linux file names are bytes: a name that is not UTF-8 is bookmarked and resolved byte for byte.
TEST(Bookmark, KeepsAFileNameThatIsNotUTF8Exactly)
{
    TestFolder folder;
    const std::string name = "take\xFF\xFE\xC3.wav";
    auto path = folder.write(name, "bytes");
    ASSERT_TRUE(std::filesystem::exists(path));
    auto data = Bookmark::create(Url::fileURLWithPath(path));
    auto root = PropertyList::read(data);
    // Version 2 marks a path stored as Data rather than as a string, which keeps a name with
    // invalid UTF-8 byte for byte.
    EXPECT_EQ(*root.find("version"), Value(2));
    EXPECT_EQ(*root.find("path"), Value(Data(path.begin(), path.end())));
    auto resolved = Bookmark::resolve(data);
    EXPECT_EQ(resolved.url.path(), path);
    EXPECT_FALSE(resolved.isStale);
}

TEST(Bookmark, RefusesDataThatIsNoBookmark)
{
    // Wraps a dictionary into a binary property list, so the malformed cases built with it are
    // well-formed lists that fail only as bookmarks.
    auto binary = [](ValueDictionary dictionary) { return PropertyList::write(Value(std::move(dictionary))); };
    const std::pair<const char*, Data> cases[] = {
        { "empty", {} },
        { "not a property list", Data { 'h', 'e', 'l', 'l', 'o' } },
        { "too large", Data(Bookmark::maximumSize + 1, 0) },
        { "XML form", PropertyList::write(Value(ValueDictionary { { "version", 1 } }), PropertyList::Format::xml) },
        { "array", PropertyList::write(Value(ValueArray { Value(1) })) },
        { "future version", binary({ { "version", 3 }, { "path", "/" }, { "device", 1 }, { "inode", 1 } }) },
        { "relative path", binary({ { "version", 1 }, { "path", "tmp" }, { "device", 1 }, { "inode", 1 } }) },
        { "path of wrong type", binary({ { "version", 1 }, { "path", 5 }, { "device", 1 }, { "inode", 1 } }) },
        { "path as data in version 1",
            binary({ { "version", 1 }, { "path", Data { '/' } }, { "device", 1 }, { "inode", 1 } }) },
        { "no inode", binary({ { "version", 1 }, { "path", "/" }, { "device", 1 } }) },
    };
    // Every malformed input is refused with an Error in NSCocoaErrorDomain, unlike the ENOENT code
    // of a missing file above.
    for (const auto& [why, data] : cases) {
        try {
            Bookmark::resolve(data);
            ADD_FAILURE() << why;
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), NSCocoaErrorDomain) << why;
        }
    }
}
