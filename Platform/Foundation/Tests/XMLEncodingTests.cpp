#include "Platform/Foundation/Detail/XMLTextDecoding.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/XMLConformance.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::XMLDocumentModel;

namespace {

// `text` in UTF-16, little-endian or big-endian; the text is ASCII but for "\u00E9".
std::string utf16(const std::string& text, bool littleEndian)
{
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char16_t unit = static_cast<unsigned char>(text[at]);
        if (text.compare(at, 2, "\xC3\xA9") == 0) {
            unit = 0xE9;
            ++at;
        }
        char high = char(unit >> 8), low = char(unit & 0xFF);
        out += littleEndian ? std::string { low, high } : std::string { high, low };
    }
    return out;
}

const std::string cafe = "caf\xC3\xA9";

} // namespace

// A document is read in the encoding its byte-order mark or declaration names, or refused with a
// reason; its bytes are never taken as UTF-8 under another label.
TEST(XMLDocumentModel, ReadsATextInTheEncodingItDeclaresOrRefusesIt)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> read; // the attribute read, or nothing when refused
        const char* reason = nullptr; // words of the refusal
    };
    const std::string body = "<a n=\"" + cafe + "\"/>";
    const Case cases[] = {
        { "UTF-8 without a declaration", body, cafe },
        { "Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"caf\xE9\"/>", cafe },
        { "Latin-1 by another name", "<?xml version='1.0' encoding='latin1'?><a n=\"caf\xE9\"/>", cafe },
        { "UTF-8 bytes under a Latin-1 label", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body,
            "caf\xC3\x83\xC2\xA9" },
        { "UTF-16 with a byte-order mark",
            "\xFF\xFE" + utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, true), cafe },
        { "UTF-16 big-endian without a mark", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, false),
            cafe },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + body, cafe },
        { "labelled UTF-16, written in 8-bit text", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, std::nullopt,
            "labelled \u201CUTF-16\u201D but is written in 8-bit text" },
        { "a UTF-8 mark under a Latin-1 label", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body,
            std::nullopt, "UTF-8 byte-order mark" },
        { "UTF-16 labelled Latin-1", "\xFF\xFE" + utf16("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", true),
            std::nullopt, "written in UTF-16LE" },
        { "an unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such-thing\"?><a/>", std::nullopt,
            "cannot be read here" },
        { "a byte the encoding lacks", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a n=\"caf\xE9\"/>", std::nullopt,
            "not valid US-ASCII text" },
        { "not UTF-8 without a declaration", "<a n=\"caf\xE9\"/>", std::nullopt, "UTF-8" },
        { "not UTF-8 under a loosely named declaration", "<?xml version=\"1.0\" encoding=\"ut-f8\"?><a n=\"\xFF\"/>",
            std::nullopt, "UTF-8" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            auto root = XMLDocumentModel::parse(c.text).rootElement();
            EXPECT_EQ(root->attributeValue("n"), c.read);
        } catch (const platform::Error& error) {
            EXPECT_EQ(c.read, std::nullopt) << error.localizedDescription();
            if (c.reason) {
                EXPECT_NE(error.localizedDescription().find(c.reason), std::string::npos)
                    << error.localizedDescription();
            }
        }
    }
}

// Every reader of outside XML refuses a document labelled UTF-16 but written in 8-bit text, as a
// conforming reader does.
TEST(XMLDocumentModel, EveryReaderRefusesA16BitLabelOver8BitText)
{
    const std::string text
        = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\"><string>" + cafe + "</string></plist>";
    EXPECT_THROW(XMLDocumentModel::parse(text), platform::Error);
    EXPECT_THROW(XMLDocumentModel::rootElementName(text), platform::Error);
    EXPECT_TRUE(platform::xmlConformanceProblem(text));
    EXPECT_THROW(platform::PropertyList::read(std::string_view(text)), platform::Error);
    // Without the label the same text is read.
    const std::string unlabelled = "<plist version=\"1.0\"><string>" + cafe + "</string></plist>";
    EXPECT_EQ(platform::PropertyList::read(std::string_view(unlabelled)), platform::Value(cafe));
}

// Decoded text is held in a copy of exactly its length, whether decoding makes it longer (Latin-1 with
// a character of two bytes in UTF-8) or shorter (UTF-16 of ASCII): what a reader reckons it holds.
TEST(XMLTextDecoding, TheDecodedCopyHoldsExactlyItsText)
{
    const std::string body = "<r>" + std::string(200'000, 'x') + "</r>";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        { "Latin-1 that grows", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xE9" + body },
        { "UTF-16 of ASCII", "\xFF\xFE" + utf16("<?xml version=\"1.0\"?>" + body, true) },
    };
    for (const auto& item : cases) {
        platform::detail::XMLTextDecoding decoded(item.text);
        ASSERT_FALSE(decoded.problem()) << item.name;
        EXPECT_EQ(decoded.heldBytes(), decoded.utf8().size() + 1) << item.name;
    }
}
