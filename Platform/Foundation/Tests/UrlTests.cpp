/*
 * Tests Url: file URLs built from paths with percent-encoding and directory marking, relative
 * paths resolved against a base, text parsed into scheme, host and path with malformed input
 * refused, query items encoded and decoded, and two percent-encoding rules.
 */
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
    // The space and the '#' are encoded in the string, and path() decodes them again.
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/c%23d.wav");
    EXPECT_EQ(url.path(), "/tmp/a b/c#d.wav");
    EXPECT_EQ(url.lastPathComponent(), "c#d.wav");
    EXPECT_EQ(url.pathExtension(), "wav");
    EXPECT_EQ(url.pathComponents(), (std::vector<std::string> { "/", "tmp", "a b", "c#d.wav" }));
    // Dropping the last component leaves a URL that ends in a slash.
    EXPECT_EQ(url.deletingLastPathComponent().absoluteString(), "file:///tmp/a%20b/");
    EXPECT_EQ(url.deletingPathExtension().path(), "/tmp/a b/c#d");
    EXPECT_EQ(url.deletingPathExtension().appendingPathExtension("aif").lastPathComponent(), "c#d.aif");

    TestFolder folder;
    // No directory flag is passed, and the URL is marked as a folder; the test folder exists as a
    // directory.
    auto directory = Url::fileURLWithPath(folder.path().string());
    EXPECT_TRUE(directory.hasDirectoryPath());
    // path() gives the folder without a trailing slash.
    EXPECT_EQ(directory.path(), folder.path().string());
    EXPECT_EQ(Url::fileURLWithPath("/").absoluteString(), "file:///");
}

TEST(Url, RelativePathsResolveAgainstTheBase)
{
    auto file = Url::fileURLWithPath("/music/set/list.txt", false);
    // A relative path resolves against the base file's folder, and an absolute one ignores the
    // base.
    EXPECT_EQ(Url::fileURLWithPath("other.txt", file).path(), "/music/set/other.txt");
    EXPECT_EQ(Url::fileURLWithPath("/abs/x", file).path(), "/abs/x");
    auto folder = Url::fileURLWithPath("/music/set", true);
    // A base marked as a folder keeps its last component.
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
    // Valid texts must round-trip exactly, and a scheme keeps its case. Text with no scheme is all
    // path, and escapes in the path are decoded. A space in the host, a bad escape, a port with
    // letters, empty text and a non-ASCII host are each refused.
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

TEST(Url, PercentEncodingKeepsEachRulesBytes)
{
    // The reference rule hands encoded runs to a callback; joined here, they give the whole
    // encoded text.
    const auto reference = [](std::string_view text) {
        std::string out;
        Url::percentEncodeReferenceRuns(text, [&](std::string_view run) { out += run; });
        return out;
    };
    struct Case {
        std::string_view text, component, reference;
    };
    const Case cases[] = {
        { "a-b._~Z9", "a-b._~Z9", "a-b._~Z9" },
        { "/a b/é", "/a%20b/%C3%A9", "/a%20b/%C3%A9" },
        { "x?y=[1]&z", "x%3Fy%3D%5B1%5D%26z", "x?y=[1]&z" },
        // A reference keeps a written escape, encodes a stray '%' (one cut short too) and any '#' past the first.
        { "%41%zz%4", "%2541%25zz%254", "%41%25zz%254" },
        { "a#b#c", "a%23b%23c", "a#b%23c" },
        { std::string_view("\xff\0\n", 3), "%FF%00%0A", "%FF%00%0A" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        // The second argument lists bytes the component rule leaves unencoded, here '/'.
        EXPECT_EQ(Url::percentEncode(c.text, "/"), c.component) << c.text;
        EXPECT_EQ(reference(c.text), c.reference) << c.text;
    }
}
