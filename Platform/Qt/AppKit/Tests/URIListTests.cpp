#include "Platform/Qt/AppKit/Detail/MimeDataImpl.hpp"

#include "Platform/Foundation/Url.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::qt;

namespace {

// The items of a list as the toolkit's own reading of it gives them: every URL at once.
std::vector<std::pair<std::string, std::string>> toolkitItems(const std::string& list)
{
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), QByteArray(list.data(), qsizetype(list.size())));
    std::vector<std::pair<std::string, std::string>> items;
    for (auto& url : data.urls())
        items.emplace_back(url.isLocalFile() ? "public.file-url" : "public.url",
            url.toString(QUrl::FullyEncoded).toUtf8().toStdString());
    return items;
}

std::vector<std::pair<std::string, std::string>> itemsOf(const std::string& list)
{
    std::vector<std::pair<std::string, std::string>> items;
    for (auto& item : urlItemsOfList(list)) {
        EXPECT_EQ(item.values.size(), 1u);
        for (auto& [identifier, bytes] : item.values)
            items.emplace_back(identifier, std::string(bytes.begin(), bytes.end()));
    }
    return items;
}

std::string lines(std::size_t count)
{
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += "file:///media/take-" + std::to_string(i) + ".wav\r\n";
    return list;
}

// The refusals' logs are the process's, paced: here each line is written at once, so that none is
// left held back to be written in a later test.
class URIListTest : public testing::Test {
    test::ScopedBackend<test::HastyPacing> m_pacing { std::make_shared<test::HastyPacing>() };
};

} // namespace

TEST_F(URIListTest, LinesReadOneAtATimeGiveTheToolkitsURLs)
{
    const std::string lists[] = {
        "", "file:///tmp/a.wav\r\nhttps://example.com/b?c=d#e\r\n",
        "file:///tmp/a.wav\nfile:///tmp/b.wav", // no carriage returns, no last line end
        "\r\n\r\n  file:///tmp/a.wav  \r\n\t\r\n", // blank lines and blanks around a URL
        "# a comment\r\nfile:///tmp/a%20b.wav\r\n",
        "file:///tmp/caf\xc3\xa9 d.wav\r\nFILE:///tmp/a\"<>\\^`{|}b[c]#d#e\r\n", // raw UTF-8; what a URL escapes
        "not a url\r\n/tmp/a path\r\n", std::string("file:///tmp/a\0b.wav\r\n", 21),
        std::string("file:///tmp/a.wav\r\nfile:///tmp/b.wav\0", 37), // a last NUL, as X sources may send
    };
    for (auto& list : lists)
        EXPECT_EQ(itemsOf(list), toolkitItems(list)) << list;
}

// Where the toolkit's text would name another file, or reads otherwise than the line.
TEST_F(URIListTest, AURLKeepsItsLinesBytesAndNamesTheSameFile)
{
    const struct Case {
        std::string line;
        std::string url;
        std::string path; // what the URL names
    } cases[] = {
        // Bytes that are not UTF-8 (Latin-1 names on an old disk): each kept as itself.
        { "file:///tmp/\xff.wav", "file:///tmp/%FF.wav", "/tmp/\xff.wav" },
        { "file:///home/user/caf\xe9 d\xe9j\xe0.wav", "file:///home/user/caf%E9%20d%E9j%E0.wav",
            "/home/user/caf\xe9 d\xe9j\xe0.wav" },
        { "file:///tmp/\xc3\xa9\xc3.wav", "file:///tmp/%C3%A9%C3.wav", "/tmp/\xc3\xa9\xc3.wav" },
        // A '%' that starts no escape is itself; escapes are kept as written.
        { "file:///tmp/100%25%2e%7e%zz%", "file:///tmp/100%25%2e%7e%25zz%25", "/tmp/100%.~%zz%" },
    };
    for (auto& test : cases) {
        const auto items = itemsOf(test.line + "\r\n");
        ASSERT_EQ(items.size(), 1u) << test.line;
        EXPECT_EQ(items[0], std::make_pair(std::string("public.file-url"), test.url));
        const auto url = Url::fromString(items[0].second);
        ASSERT_TRUE(url) << items[0].second;
        EXPECT_EQ(url->path(), test.path);
    }
}

TEST_F(URIListTest, AListOfMoreURLsThanTheBoundMakesNoItems)
{
    EXPECT_EQ(urlItemsOfList(lines(maximumURLItems)).size(), maximumURLItems);
    // Blank lines are not URLs and do not count.
    EXPECT_EQ(urlItemsOfList(lines(maximumURLItems) + "\r\n \r\n").size(), maximumURLItems);
    EXPECT_TRUE(urlItemsOfList(lines(maximumURLItems + 1)).empty());
}

TEST_F(URIListTest, AListWhoseURLsWouldHoldMoreThanTheBoundMakesNoItems)
{
    // A line of `bytes` bytes that a URL writes as three each: its URL holds 3 × bytes + 12 bytes
    // ("file:///", ".wav") of the list's bytes + 14 (and its line end), which is the bound where
    // bytes = 2 × 14 - 12 + the bound's MiB.
    const auto list = [](std::size_t bytes, char byte) { return "file:///" + std::string(bytes, byte) + ".wav\r\n"; };
    const std::size_t atTheBound = 16 + maximumURLBytes(0);
    const auto items = urlItemsOfList(list(atTheBound, '\xff'));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].values[0].second.size(), maximumURLBytes(list(atTheBound, '\xff').size()));
    EXPECT_TRUE(urlItemsOfList(list(atTheBound + 1, '\xff')).empty());
    // Bytes a URL holds as they are cost nothing past the list's own.
    EXPECT_EQ(urlItemsOfList(list(2 * atTheBound, 'a')).size(), 1u);
    // Lines count together: two at the bound alone are past it (the MiB is the list's, not a line's).
    EXPECT_TRUE(urlItemsOfList(list(atTheBound, ' ') + list(atTheBound, '\xff')).empty());
}

TEST_F(URIListTest, WhatAnotherProgramOffersAndIsRefusedIsLoggedAsInformationPaced)
{
    const struct Case {
        std::function<void()> refuse;
        std::string line;
    } cases[] = {
        { [] { urlItemsOfList(lines(maximumURLItems + 1)); },
            "Could not read the URI list: its 10001 URLs are more than the 10000 taken from one list" },
        { [] { urlItemsOfList("file:///" + std::string(maximumURLBytes(0) + 17, ' ') + ".wav"); },
            "Could not read the URI list: its URLs would hold 3145791 bytes, more than the 3145786 taken "
            "from a list of 1048605" },
        { [] {
             QMimeData data;
             data.setData(QStringLiteral("application/x-document"), QByteArray(11, 'x'));
             MimeDataSource(data).load("application/x-document", 10, [](auto, auto) {});
         },
            "Could not read the dropped application/x-document: its 11 bytes are more than the 10 a drop may hold" },
    };
    for (auto& test : cases) {
        test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
        test::LogCapture log;
        // Another program may offer it as often as it likes.
        for (int time = 0; time < 3; ++time)
            test.refuse();
        ASSERT_EQ(log.entries().size(), 1u) << test.line;
        EXPECT_EQ(log.entries()[0].message, test.line);
        EXPECT_EQ(log.entries()[0].type, LogType::info);
        pacing->advance(std::chrono::seconds(1));
        pacing->fire();
        ASSERT_EQ(log.entries().size(), 2u) << test.line;
        EXPECT_EQ(log.entries()[1].message, test.line + " (2 like it since the last such line)");
        EXPECT_EQ(log.entries()[1].type, LogType::info);
    }
}
