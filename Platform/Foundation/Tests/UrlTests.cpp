#include "Platform/Foundation/Url.hpp"

#include "Platform/Testing/TestFolder.hpp"
using namespace platform::test;

#include <gtest/gtest.h>

using platform::Url;
using platform::URLQueryItem;

TEST(Url, FileURLsEncodeTheirPathAndMarkFolders)
{
    auto url = Url::fileURLWithPath("/tmp/a b/c#d.wav", false);
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/c%23d.wav");
    EXPECT_EQ(url.path(), "/tmp/a b/c#d.wav");
    EXPECT_EQ(url.lastPathComponent(), "c#d.wav");
    EXPECT_EQ(url.pathExtension(), "wav");
    EXPECT_EQ(url.pathComponents(), (std::vector<std::string> { "/", "tmp", "a b", "c#d.wav" }));
    EXPECT_EQ(url.deletingLastPathComponent().absoluteString(), "file:///tmp/a%20b/");
    EXPECT_EQ(url.deletingPathExtension().path(), "/tmp/a b/c#d");
    EXPECT_EQ(url.deletingPathExtension().appendingPathExtension("aif").lastPathComponent(), "c#d.aif");

    TestFolder folder;
    auto directory = Url::fileURLWithPath(folder.path().string());
    EXPECT_TRUE(directory.hasDirectoryPath());
    EXPECT_EQ(directory.path(), folder.path().string());
    EXPECT_EQ(Url::fileURLWithPath("/").absoluteString(), "file:///");
}

TEST(Url, RelativePathsResolveAgainstTheBase)
{
    auto file = Url::fileURLWithPath("/music/set/list.txt", false);
    EXPECT_EQ(Url::fileURLWithPath("other.txt", file).path(), "/music/set/other.txt");
    EXPECT_EQ(Url::fileURLWithPath("/abs/x", file).path(), "/abs/x");
    auto folder = Url::fileURLWithPath("/music/set", true);
    EXPECT_EQ(Url::fileURLWithPath("inner/x", folder).path(), "/music/set/inner/x");
}

TEST(Url, ParsesTextIntoComponents)
{
    struct Case {
        const char* text;
        bool valid;
        const char* scheme;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        { "https://www.example.com/a/b?x=1#top", true, "https", "www.example.com", "/a/b" },
        { "HTTP://example.com", true, "HTTP", "example.com", "" },
        { "http://example.com:8080/", true, "http", "example.com", "/" },
        { "example.com/path", true, nullptr, nullptr, "example.com/path" },
        { "file:///tmp/x%20y", true, "file", nullptr, "/tmp/x y" },
        { "http://exa mple.com", false, nullptr, nullptr, nullptr },
        { "http://example.com/%zz", false, nullptr, nullptr, nullptr },
        { "http://example.com:80a/", false, nullptr, nullptr, nullptr },
        { "", false, nullptr, nullptr, nullptr },
        { "http://例え.jp", false, nullptr, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        auto url = Url::fromString(c.text);
        ASSERT_EQ(url.has_value(), c.valid) << c.text;
        if (!url)
            continue;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme().value_or("<none>"), c.scheme ? c.scheme : "<none>") << c.text;
        EXPECT_EQ(url->host().value_or("<none>"), c.host ? c.host : "<none>") << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
    }
    EXPECT_EQ(Url::fromString("http://example.com:8080/")->port(), 8080);
}

TEST(Url, QueryItemsAreEncodedAndDecoded)
{
    auto url = Url::fromString("https://example.com/find")
                   ->appending({ { "q", "a&b=c d" }, { "flag", std::nullopt }, { "empty", "" } });
    EXPECT_EQ(url.absoluteString(), "https://example.com/find?q=a%26b%3Dc%20d&flag&empty=");
    EXPECT_EQ(url.queryItems(),
        (std::vector<URLQueryItem> { { "q", "a&b=c d" }, { "flag", std::nullopt }, { "empty", "" } }));
    EXPECT_EQ(
        Url::fromString("https://e.com/?a=1")->appending({ { "b", "2" } }).absoluteString(), "https://e.com/?a=1&b=2");
}
