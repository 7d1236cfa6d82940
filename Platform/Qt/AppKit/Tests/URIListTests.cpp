#include "Platform/Qt/AppKit/Detail/MimeDataImpl.hpp"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

} // namespace

TEST(URIListTest, LinesReadOneAtATimeGiveTheToolkitsURLs)
{
    const std::string lists[] = {
        "", "file:///tmp/a.wav\r\nhttps://example.com/b?c=d#e\r\n",
        "file:///tmp/a.wav\nfile:///tmp/b.wav", // no carriage returns, no last line end
        "\r\n\r\n  file:///tmp/a.wav  \r\n\t\r\n", // blank lines and blanks around a URL
        "# a comment\r\nfile:///tmp/a%20b.wav\r\n",
        "file:///tmp/caf\xc3\xa9 d.wav\r\nfile:///tmp/\xff.wav\r\n", // raw UTF-8, and a byte that is not
        "not a url\r\n/tmp/a path\r\n", std::string("file:///tmp/a\0b.wav\r\n", 21),
        std::string("file:///tmp/a.wav\r\nfile:///tmp/b.wav\0", 37), // a last NUL, as X sources may send
    };
    for (auto& list : lists)
        EXPECT_EQ(itemsOf(list), toolkitItems(list)) << list;
}

TEST(URIListTest, AListOfMoreURLsThanTheBoundMakesNoItems)
{
    EXPECT_EQ(urlItemsOfList(lines(maximumURLItems)).size(), maximumURLItems);
    // Blank lines are not URLs and do not count.
    EXPECT_EQ(urlItemsOfList(lines(maximumURLItems) + "\r\n \r\n").size(), maximumURLItems);
    EXPECT_TRUE(urlItemsOfList(lines(maximumURLItems + 1)).empty());
}
