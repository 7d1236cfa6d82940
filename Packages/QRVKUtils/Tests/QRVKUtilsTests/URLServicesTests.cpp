/*
 * Checks the URL helpers against real files and links made in a TestFolder, then the small
 * Foundation helpers for rounding, merging, error conversion, geometry and HTML text. Each test
 * makes its own folder, so no test sees another's files. The table tests pair an input with its
 * expected answers and stream the input into every expectation, so a failing row names itself.
 * Where a helper reads HOME or XDG_DATA_HOME, the test sets that variable through
 * ScopedEnvironment.
 */
#include "QRVKUtils/Extensions/Foundation/FoundationObjectHelpers.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include "Platform/Foundation/Base64.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include "Platform/Testing/TestFolder.hpp"
using namespace platform::test;

#include <gtest/gtest.h>

#include <unistd.h>

using namespace QRVKUtils;
using platform::Url;

// The rows fix which forms pass. isRemote holds only for lower-case http and https, not for ftp.
// isValidForNetworkLookup accepts bare .com, .co.uk and .com.au names, with or without a trailing
// slash, and the full https address. It rejects a three-label name without a scheme, a query, a
// port and .info.
TEST(URLServices, WebAddressKinds)
{
    struct Case {
        const char* text;
        bool remote;
        bool networkLookup;
    };
    const Case cases[] = {
        { "https://www.example.com/path/to_file-1.html", true, true },
        { "HTTPS://example.com", true, false }, // the pattern takes the scheme in lower case only
        { "example.com", false, true },
        { "example.com/", false, true },
        { "example.co.uk", false, true },
        { "example.com.au", false, true },
        { "shop.example.com", false, false },
        { "http://example.com/?q=1", true, false },
        { "http://example.com:8080", true, false },
        { "example.info", false, false },
        { "ftp://example.com", false, false },
    };
    for (const auto& c : cases) {
        auto url = Url::fromString(c.text);
        // ASSERT ends the test on a string that does not parse, because the lines below
        // dereference the result.
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(isRemote(*url), c.remote) << c.text;
        EXPECT_EQ(isValidForNetworkLookup(*url), c.networkLookup) << c.text;
    }
    // File URLs fail both checks, even when the path ends in a host-like name.
    EXPECT_FALSE(isValidForNetworkLookup(Url::fileURLWithPath("/tmp/example.com", false)));
    EXPECT_FALSE(isRemote(Url::fileURLWithPath("/tmp/x", false)));
}

// Builds a file, an empty .app folder, a link to the file and a link to a missing target. The rows
// show that exists and isDirectory follow links. A dangling link still yields a type, while a path
// with nothing at it yields none. The .app folder counts as both a directory and a package.
TEST(URLServices, FileItemKinds)
{
    TestFolder folder;
    auto file = folder.write("a file.txt");
    std::filesystem::create_directories(folder / "Tool.app");
    ::symlink(file.c_str(), (folder / "link").c_str());
    ::symlink("missing", (folder / "dangling").c_str());
    struct Case {
        std::string name;
        bool exists;
        bool isDirectory;
        bool isPackage;
        bool hasType;
    };
    const Case cases[] = {
        { "a file.txt", true, false, false, true },
        { "Tool.app", true, true, true, true },
        { "link", true, false, false, true },
        { "dangling", false, false, false, true },
        { "missing", false, false, false, false },
    };
    for (const auto& c : cases) {
        auto url = Url::fileURLWithPath(folder / c.name);
        EXPECT_EQ(exists(url), c.exists) << c.name;
        EXPECT_EQ(isDirectory(url), c.isDirectory) << c.name;
        EXPECT_EQ(isPackage(url), c.isPackage) << c.name;
        EXPECT_EQ(isDirectoryOrPackage(url), c.isDirectory || c.isPackage) << c.name;
        EXPECT_EQ(utType(url).has_value(), c.hasType) << c.name;
    }
    // contains looks in the decoded path, so the space matches as written and its escaped form
    // does not.
    EXPECT_TRUE(contains(Url::fileURLWithPath(file), "a file"));
    EXPECT_FALSE(contains(Url::fileURLWithPath(file), "a%20file"));
    // The dangling link's target is resolved against the link's folder, even though nothing is
    // there.
    EXPECT_EQ(resolveSymbolicLink(Url::fileURLWithPath(folder / "dangling"))->path(), folder / "missing");
    EXPECT_EQ(resolveAlias(Url::fileURLWithPath(folder / "link"))->path(), file);
    // A plain file is not an alias, so the result is empty.
    EXPECT_FALSE(resolveAlias(Url::fileURLWithPath(file)));
}

// createDirectory makes every missing parent and accepts a directory that is already there, but
// throws when a plain file is at the path. deleteItem removes a non-empty tree and throws when
// there is nothing left to delete.
TEST(URLServices, CreateDirectoryRefusesAFileInTheWay)
{
    TestFolder folder;
    createDirectory(Url::fileURLWithPath(folder / "x/y/z", true));
    EXPECT_TRUE(isDirectory(Url::fileURLWithPath(folder / "x/y/z")));
    createDirectory(Url::fileURLWithPath(folder / "x/y/z", true));
    auto file = folder.write("plain");
    EXPECT_THROW(createDirectory(Url::fileURLWithPath(file)), platform::Error);
    deleteItem(Url::fileURLWithPath(folder / "x"));
    EXPECT_FALSE(exists(Url::fileURLWithPath(folder / "x")));
    EXPECT_THROW(deleteItem(Url::fileURLWithPath(folder / "x")), platform::Error);
}

// Pointing XDG_DATA_HOME into the folder puts the trash that the default file manager uses under
// it. isReadable is false for an item in the trash.
TEST(URLServices, ReadableExcludesTheTrash)
{
    TestFolder folder;
    ScopedEnvironment data("XDG_DATA_HOME", folder / "data");
    auto file = Url::fileURLWithPath(folder.write("take.wav"));
    EXPECT_TRUE(isReadable(file));
    auto trashed = platform::FileManager::defaultManager().trashItem(file);
    EXPECT_TRUE(isInTrash(platform::FileManager::defaultManager(), trashed));
    EXPECT_FALSE(isReadable(trashed));
    EXPECT_FALSE(isInTrash(platform::FileManager::defaultManager(), file)); // gone
}

// Tilde expands only as the leading component: "~" and "~/Music/a~b" become the home path with the
// inner tilde kept, and "/tmp/~x" is left alone. Query strings join pairs with "&", write a
// nullopt value as "key=", keep spaces unescaped and give an empty string for no pairs. Appending
// to a URL that ends in "?" leaves a single "?".
TEST(URLServices, PathsAndQueries)
{
    ScopedEnvironment home("HOME", "/home/tester");
    EXPECT_EQ(fileURLWithPathResolvingHome("~").path(), "/home/tester");
    EXPECT_EQ(fileURLWithPathResolvingHome("~/Music/a~b").path(), "/home/tester/Music/a~b");
    EXPECT_EQ(fileURLWithPathResolvingHome("/tmp/~x").path(), "/tmp/~x");
    // An upper-case scheme is still read as a network URL, while a host containing a space gives
    // no URL.
    EXPECT_TRUE(fileOrNetworkURLWithPath("HTTP://example.com")->scheme());
    EXPECT_FALSE(fileOrNetworkURLWithPath("http://bad host"));
    EXPECT_TRUE(fileOrNetworkURLWithPath("/tmp/x")->isFileURL());
    EXPECT_EQ(queryString({}), "");
    EXPECT_EQ(queryString({ { "a", "1" }, { "flag", std::nullopt }, { "b", "x y" } }), "a=1&flag=&b=x y");
    EXPECT_EQ(appendingBackwardsCompatible(*Url::fromString("https://e.com/p?"), { { "a", "1" } })->absoluteString(),
        "https://e.com/p?a=1");
}

TEST(URLServices, BookmarkStrings)
{
    TestFolder folder;
    auto path = folder.write("bounce.wav");
    auto url = Url::fileURLWithPath(path);
    // The bookmark string has no line breaks and resolves back to the same URL. No bookmark is
    // made for a missing file.
    auto text = toBookmarkString(url);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_EQ(urlFromBase64EncodedBookmarkString(*text), url);
    EXPECT_FALSE(toBookmarkString(Url::fileURLWithPath(folder / "missing")));

    // Replaced (new inode): stale, still resolves.
    auto other = folder.write("other.wav");
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(urlFromBase64EncodedBookmarkString(*text), url);

    {
        platform::test::LogCapture capture;
        // A line break inside the text and base64 of bytes that are not a bookmark both fail, but
        // only one message is logged between them.
        auto broken = text->substr(0, 8) + "\n" + text->substr(8);
        EXPECT_FALSE(urlFromBase64EncodedBookmarkString(broken));
        EXPECT_FALSE(urlFromBase64EncodedBookmarkString(platform::Base64::encode(std::string_view("not a bookmark"))));
        auto messages = capture.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Failed to resolve data string"), std::string::npos);
    }

    // With a path: the path wins while it exists; otherwise the bookmark's item, if it exists.
    EXPECT_EQ(fileURLWithPath(path, std::string("garbage")), url);
    auto moved = folder / "moved.wav";
    auto movedText = toBookmarkString(url);
    ::unlink(path.c_str());
    // Once the file is unlinked, the bookmark resolves to nothing. Because moved.wav is never
    // created, both calls below give no URL.
    EXPECT_FALSE(urlFromBase64EncodedBookmarkString(*movedText));
    EXPECT_FALSE(fileURLWithPath(moved, movedText, platform::BookmarkResolutionOptions::withSecurityScope));
    EXPECT_FALSE(fileURLWithPath(moved, std::nullopt));
}

TEST(FoundationObjectHelpers, SmallConversions)
{
    using Rule = FloatingPointRoundingRule;
    // Rounding is to a multiple of the increment. 1.3 / 0.25 = 5.2, nearest 5, so 1.25. 7 / 5 =
    // 1.4, up to 2, so 10. 2.5 to even gives 2. An increment of 0 or below returns the value
    // unchanged.
    EXPECT_DOUBLE_EQ(QRVKUtils::round(1.3, Rule::toNearestOrAwayFromZero, 0.25), 1.25);
    EXPECT_DOUBLE_EQ(QRVKUtils::round(1.3, Rule::toNearestOrAwayFromZero, 0), 1.3);
    EXPECT_DOUBLE_EQ(QRVKUtils::round(1.3, Rule::toNearestOrAwayFromZero, -1), 1.3);
    EXPECT_DOUBLE_EQ(QRVKUtils::round(2.5, Rule::toNearestOrEven, 1), 2.0);
    EXPECT_FLOAT_EQ(QRVKUtils::round(7.0f, Rule::up, 5.0), 10.0f);

    std::map<std::string, int> receiver { { "a", 1 } };
    // Later maps win on a shared key, so b ends as 3.
    merge(receiver, std::map<std::string, int> { { "b", 2 } }, std::map<std::string, int> { { "b", 3 } });
    EXPECT_EQ(receiver, (std::map<std::string, int> { { "a", 1 }, { "b", 3 } }));

    platform::test::LogCapture capture;
    // A non-dictionary value gives nothing and logs a message; an empty dictionary converts to an
    // empty one.
    EXPECT_FALSE(keyValueDictionary(platform::Value(platform::ValueArray {})));
    EXPECT_TRUE(capture.contains("Failed to convert keys to string"));
    EXPECT_EQ(keyValueDictionary(platform::Value(platform::ValueDictionary {})), platform::ValueDictionary {});

    auto plain = error(platform::Exception("Bad", "reason"));
    EXPECT_EQ(plain.domain(), "com.quorvane.exception");
    EXPECT_EQ(plain.code(), 1);
    EXPECT_TRUE(plain.userInfo().empty());
    EXPECT_EQ(error(platform::Exception("Bad", "r", platform::ValueDictionary { { "k", 1 } })).userInfo().size(), 1u);

    EXPECT_EQ(rectEdgeName(0), "minX");
    EXPECT_EQ(rectEdgeName(3), "maxY");
    // An edge number outside the named ones is written as its digits.
    EXPECT_EQ(rectEdgeName(7), "7");

    TestFolder folder;
    auto file = folder.write("f");
    auto& files = platform::FileManager::defaultManager();
    EXPECT_TRUE(modificationDateForFileAtPath(files, file));
    EXPECT_FALSE(modificationDateForFileAtPath(files, folder / "missing"));
    EXPECT_FALSE(creationDateForFileAtPath(files, folder / "missing"));
}

TEST(FoundationObjectHelpers, GeometryFromOneValue)
{
    EXPECT_EQ(equalEdgeInsets(3), (platform::EdgeInsets { 3, 3, 3, 3 }));
    EXPECT_EQ(rectWithSize(platform::Size { 10, 4 }), platform::Rect(0, 0, 10, 4));
    EXPECT_EQ(rectWithSize(7, 2), platform::Rect(0, 0, 7, 2));
    EXPECT_EQ(rectWithSize(7.5, 2.25), platform::Rect(0, 0, 7.5, 2.25));
    EXPECT_EQ(centerPoint(platform::Size { 10, 4 }), (platform::Point { 5, 2 }));
}

TEST(FoundationObjectHelpers, AttributedStringFromHTMLKeepsTextAndLook)
{
    // Markup is dropped from the text, while the bold run's colour, size and weight are kept.
    // Input that fails to parse gives nothing.
    auto styled = attributedString(R"(<p><b style="color:#ff0000; font-size:20pt">Hello</b> world</p>)");
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->string, "Hello world");
    ASSERT_TRUE(styled->attributes.foregroundColor);
    EXPECT_DOUBLE_EQ(styled->attributes.foregroundColor->redComponent(), 1);
    EXPECT_DOUBLE_EQ(styled->attributes.foregroundColor->greenComponent(), 0);
    ASSERT_TRUE(styled->attributes.font);
    EXPECT_DOUBLE_EQ(styled->attributes.font->pointSize(), 20);
    EXPECT_TRUE(styled->attributes.font->isBold());
    EXPECT_EQ(attributedString("plain")->string, "plain");

    EXPECT_FALSE(attributedString("\xff\xfe broken"));
}
