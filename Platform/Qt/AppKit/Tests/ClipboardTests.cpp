/*
 * Tests the bridge between outgoing items (a list of identifiers and a callback that makes each
 * value) and Qt's clipboard. Identifiers travel as MIME types and come back as identifiers. A
 * value is made only when its format is read, and plain text is offered only by an item that has
 * some. What another program copies comes back as items, once. The `item` helper logs every
 * identifier its callback is asked for, so a test can tell which values were made and when.
 */
#include "Platform/Qt/AppKit/Clipboard.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform::qt;

namespace {

// The range leaves out the string's terminator, so these bytes equal the values the clipboard
// hands back.
Bytes bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The callback answers the value for each identifier in `values` and nothing for any other, and
// logs every request, known or not, in `asked`. `asked` is a raw pointer, so the caller's vector
// must outlive the clipboard's use of the item.
OutgoingItem item(std::vector<std::pair<std::string, std::string>> values, std::vector<std::string>* asked)
{
    OutgoingItem out;
    for (auto& [identifier, text] : values)
        out.identifiers.push_back(identifier);
    // `values` is copied into the callback, so it stays usable after `item` returns.
    out.data = [values, asked](const std::string& identifier) -> std::optional<Bytes> {
        asked->push_back(identifier);
        for (auto& [id, text] : values)
            if (id == identifier)
                return bytes(text);
        // An identifier that is listed but has no value ends here. The plain-text test relies on
        // this: the text is asked for once and then not offered.
        return std::nullopt;
    };
    return out;
}

} // namespace

TEST(MimeMappingTest, IdentifiersTravelAsMIMETypes)
{
    struct Case {
        const char* identifier;
        const char* mimeType;
    };
    // The three public identifiers map to standard MIME types. Any other identifier travels
    // unchanged, as a MIME type of the same name.
    const Case cases[] = {
        { "public.file-url", "text/uri-list" },
        { "public.utf8-plain-text", "text/plain;charset=utf-8" },
        { "public.png", "image/png" },
        { "com.apple.finalcutpro.xml.v1-10", "com.apple.finalcutpro.xml.v1-10" },
        { "NSFilenamesPboardType", "NSFilenamesPboardType" },
    };
    for (auto& c : cases) {
        EXPECT_EQ(mimeTypeForIdentifier(c.identifier), c.mimeType);
        EXPECT_EQ(identifierForMimeType(c.mimeType), c.identifier);
    }
    // Bare "text/plain" also maps back to the UTF-8 text identifier, though no identifier maps to
    // it, so the reverse mapping is not one-to-one.
    EXPECT_EQ(identifierForMimeType("text/plain"), "public.utf8-plain-text");
}

TEST(ClipboardTest, ItemsReachQtLazilyAndForeignContentsComeBackAsItems)
{
    ASSERT_TRUE(ensureApplication());
    auto* clipboard = QGuiApplication::clipboard();
    std::vector<std::string> asked;
    setClipboardItems({ item({ { "public.file-url", "file:///tmp/a.wav" }, { "public.utf8-plain-text", "a" },
                                 { "com.apple.finalcutpro.xml", "<fcpxml/>" } },
                            &asked),
        item({ { "public.file-url", "file:///tmp/b.wav" } }, &asked) });
    // Handing the items over makes no value yet.
    EXPECT_TRUE(asked.empty());
    // While the clipboard holds our own items, nothing counts as foreign.
    EXPECT_FALSE(takeForeignClipboardItems()); // still ours

    const QMimeData* data = clipboard->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data("com.apple.finalcutpro.xml"), QByteArray("<fcpxml/>"));
    // Reading one format makes that value alone: only the XML was asked for.
    EXPECT_EQ(asked, std::vector<std::string> { "com.apple.finalcutpro.xml" });
    EXPECT_EQ(data->text(), QStringLiteral("a"));
    // The URLs of both items are joined into one list in item order, so b.wav comes second.
    ASSERT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->urls()[1], QUrl("file:///tmp/b.wav"));

    // Another program copies two URLs and some text.
    auto* foreign = new QMimeData;
    foreign->setUrls({ QUrl("file:///tmp/c.wav"), QUrl("https://example.com/") });
    foreign->setText("copied");
    clipboard->setMimeData(foreign);
    // Two URLs become two items. The text rides with the first, and the https URL becomes
    // "public.url" rather than a file URL.
    auto items = takeForeignClipboardItems();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].values[0], (std::pair<std::string, Bytes>("public.file-url", bytes("file:///tmp/c.wav"))));
    EXPECT_EQ((*items)[1].values[0].first, "public.url");
    // The text's place among the first item's values is not fixed, so it is found by a scan.
    bool hasText = false;
    for (auto& [identifier, value] : (*items)[0].values)
        hasText |= identifier == "public.utf8-plain-text" && value == bytes("copied");
    EXPECT_TRUE(hasText);
    EXPECT_FALSE(takeForeignClipboardItems()); // taken once
}

TEST(ClipboardTest, PlainTextIsOfferedOnlyByAnItemThatHasSome)
{
    ASSERT_TRUE(ensureApplication());
    auto* clipboard = QGuiApplication::clipboard();
    std::vector<std::string> asked;
    // Like a drag-out: plain text among the types, but no text for it.
    auto noText = item({ { "com.apple.finalcutpro.xml", "<fcpxml/>" } }, &asked);
    noText.identifiers.push_back("public.utf8-plain-text");
    setClipboardItems({ noText });
    const QMimeData* data = clipboard->mimeData();
    ASSERT_TRUE(data);
    // Only the XML is listed. The listed but empty plain text was asked for once to learn that it
    // has none, and the XML was not made.
    EXPECT_EQ(data->formats(), QStringList { "com.apple.finalcutpro.xml" });
    EXPECT_FALSE(data->hasText());
    EXPECT_EQ(asked, std::vector<std::string> { "public.utf8-plain-text" }); // asked once, XML not made

    setClipboardItems(
        { item({ { "com.apple.finalcutpro.xml", "<fcpxml/>" }, { "public.utf8-plain-text", "a" } }, &asked) });
    // An item that has text offers it under both text types, after its own XML.
    EXPECT_EQ(clipboard->mimeData()->formats(),
        (QStringList { "com.apple.finalcutpro.xml", "text/plain;charset=utf-8", "text/plain" }));
}

// A drag-out's text is made on request, and its maker logs an error when it has none: listing the
// formats must not make it, and an unmade text is not offered, so no reader receives an empty one.
TEST(ClipboardTest, PlainTextMadeOnRequestIsNeitherMadeNorOffered)
{
    ASSERT_TRUE(ensureApplication());
    std::vector<std::string> asked;
    auto promised = item({ { "com.apple.finalcutpro.xml", "<fcpxml/>" } }, &asked);
    promised.identifiers.push_back("public.utf8-plain-text");
    // Every identifier counts as promised, so listing the formats must not call the data callback.
    promised.isPromised = [](const std::string&) { return true; };
    setClipboardItems({ promised });
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), (QStringList { "com.apple.finalcutpro.xml" }));
    EXPECT_FALSE(data->hasText());
    // The streamed `front()` is evaluated only when the expectation fails, that is, when `asked`
    // is not empty.
    EXPECT_TRUE(asked.empty()) << asked.front();
    // Read, it is made then.
    EXPECT_EQ(data->data("com.apple.finalcutpro.xml"), QByteArray("<fcpxml/>"));
    EXPECT_EQ(asked, std::vector<std::string> { "com.apple.finalcutpro.xml" });
}

// A type declared first and given its text after (as a copy to the general pasteboard does) is
// offered with that text, though the clipboard was handed the item while the text was promised.
TEST(ClipboardTest, PromisedTextThatIsSetLaterIsOffered)
{
    ASSERT_TRUE(ensureApplication());
    // Shared, so both callbacks see the same text and the test can set it after the item is handed
    // over.
    auto text = std::make_shared<std::optional<std::string>>();
    OutgoingItem declared;
    declared.identifiers = { "public.utf8-plain-text" };
    declared.data = [text](const std::string&) -> std::optional<Bytes> {
        return *text ? std::optional<Bytes>(bytes(**text)) : std::nullopt;
    };
    // Promised only while no text is set.
    declared.isPromised = [text](const std::string&) { return !*text; };
    setClipboardItems({ declared });
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->hasText());

    *text = "copied";
    // The formats, listed after the text was set, now offer it under both text types.
    EXPECT_EQ(data->formats(), (QStringList { "text/plain;charset=utf-8", "text/plain" }));
    EXPECT_EQ(data->text(), QStringLiteral("copied"));
}
