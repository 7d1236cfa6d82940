/*
 * Tests the XML and property-list helpers and the Serializable and TypeDescribable protocols,
 * reading and writing files in a TestFolder. errorText turns a thrown platform::Error into its
 * message, so failures are compared as text. ImportOptions is a two-field Serializable type whose
 * encode and fromData must agree on keys for the base64 round trip.
 */
#include "QRVKUtils/Extensions/Foundation/PlistUtilities.hpp"
#include "QRVKUtils/Extensions/Foundation/XMLDocumentModelExtensions.hpp"
#include "QRVKUtils/Protocols/Serializable.hpp"
#include "QRVKUtils/Protocols/TypeDescribable.hpp"

#include "Platform/Testing/LogCapture.hpp"

#include "Platform/Testing/TestFolder.hpp"
using namespace platform::test;

#include <gtest/gtest.h>

using namespace QRVKUtils;
using platform::Url;
using platform::Value;
using platform::ValueDictionary;

namespace {

// Returns the message of the platform::Error the body throws, or "<no error>" when it returns
// normally; other exception types are not caught.
std::string errorText(const std::function<void()>& body)
{
    try {
        body();
    } catch (const platform::Error& error) {
        return error.localizedDescription();
    }
    return "<no error>";
}

// Gives typeName a template type declared outside any named namespace.
template <class T> struct Box {
    T value;
};

struct ImportOptions : Serializable<ImportOptions> {
    std::string name;
    bool includeMarkers = false;

    void encode(platform::Encoder& encoder) const
    {
        auto container = encoder.container();
        container.encode("name", name);
        container.encode("includeMarkers", includeMarkers);
    }
    // Reads back the two keys written by encode, so a key renamed in one must be renamed in the
    // other.
    static ImportOptions fromData(const platform::Data& data)
    {
        auto tree = platform::PropertyListDecoder::parse(data);
        auto container = platform::Decoder(tree).container();
        ImportOptions options;
        options.name = container.decode<std::string>("name");
        options.includeMarkers = container.decode<bool>("includeMarkers");
        return options;
    }
};

} // namespace

// Newlines, tabs and carriage returns are removed from the space between elements, from inside
// text and from attribute values.
TEST(XMLDocumentConveniences, ControlCharactersAreRemovedEverywhere)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "<a>\n\t<b>x</b>\r\n</a>", "<a><b>x</b></a>" }, { "<a>one\ntwo</a>", "<a>onetwo</a>" },
        { "<a v=\"x\ty\"/>", "<a v=\"xy\"/>" },
        { "\xef\xbb\xbf<a>z\xe2\x80\x8bw</a>", "<a>zw</a>" }, // byte-order mark, zero-width space
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmlDocumentFromString(c.text).rootElement()->xmlString(), c.expected) << c.text;
}

// UTF-16 content fails with the same message by path and by URL, whereas a missing file keeps its
// POSIX ENOENT error.
TEST(XMLDocumentConveniences, FilesMustBeUTF8)
{
    TestFolder folder;
    auto utf16 = folder.write("utf16.xml", std::string("\xff\xfe<\0a\0/\0>\0", 10));
    EXPECT_EQ(errorText([&] { xmlDocumentFromPath(utf16); }), "Failed to parse url for xml");
    EXPECT_EQ(errorText([&] { xmlDocumentFromURL(Url::fileURLWithPath(utf16)); }), "Failed to parse url for xml");
    try {
        xmlDocumentFromPath(folder / "missing.xml");
        ADD_FAILURE();
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.domain(), platform::NSPOSIXErrorDomain);
        EXPECT_EQ(error.code(), ENOENT);
    }
}

TEST(XMLDocumentConveniences, WriteThenLoadKeepsTheTree)
{
    TestFolder folder;
    auto document = xmlDocumentFromString("<root a=\"1\" empty=\"\"><child>text</child><child/></root>");
    auto root = *document.rootElement();
    // An empty attribute reads as absent, the same as a missing one.
    EXPECT_FALSE(root.attribute("empty"));
    EXPECT_FALSE(root.attribute("missing"));
    auto url = Url::fileURLWithPath(folder / "out.xml");
    write(root, url);
    std::ifstream stream(url.path());
    std::string firstLine;
    std::getline(stream, firstLine);
    // write starts the file with a declaration naming utf-8 and standalone="no", and reloading
    // gives the same tree text.
    EXPECT_EQ(firstLine, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>");
    EXPECT_EQ(xmlDocumentFromURL(url).rootElement()->xmlString(), root.xmlString());
}

TEST(PlistUtilities, DictionariesSurviveTheDocumentModel)
{
    ValueDictionary dictionary {
        { "empty", platform::Data {} },
        { "bytes", platform::Data(100, 7) }, // long enough for the writer to break the base64 into lines
        { "tabbed", "a\tb" },
        { "padded", "  kept inside  " },
        { "number", 3 },
        { "nested", ValueDictionary { { "flag", true } } },
    };
    auto document = PlistUtilities::dictionaryToPlist(dictionary);
    auto root = *document.rootElement();
    EXPECT_EQ(root.name(), "plist");
    auto back = PlistUtilities::plistToDictionary(root);
    EXPECT_EQ(back.at("empty"), Value(platform::Data {}));
    EXPECT_EQ(back.at("bytes"), dictionary.at("bytes"));
    EXPECT_EQ(back.at("tabbed"), Value("a\tb")); // tabs are removed only inside data
    EXPECT_EQ(back.at("padded"), Value("kept inside")); // the model trims text
    EXPECT_EQ(back.at("nested"), dictionary.at("nested"));

    platform::XMLElementModel outer("envelope");
    outer.addChild("header");
    outer.addChild(root);
    // plistToDictionary finds the plist beneath an enclosing element, even after an unrelated
    // sibling.
    EXPECT_EQ(PlistUtilities::plistToDictionary(outer), back);
}

TEST(PlistUtilities, ReportsTheirFailures)
{
    TestFolder folder;
    auto array = xmlDocumentFromString("<plist version=\"1.0\"><array><string>x</string></array></plist>");
    // A plist whose top element is an array rather than a dict is refused.
    EXPECT_EQ(errorText([&] { PlistUtilities::plistToDictionary(*array.rootElement()); }),
        "Failed to convert propertyList to KeyValueDictionary");
    // Text that is not UTF-8 can only come from an element built in code.
    platform::XMLElementModel built("plist");
    built.addChild("dict").addChild("key", "caf\xe9");
    EXPECT_EQ(errorText([&] { PlistUtilities::plistToDictionary(built); }), "Failed to convert string to data");
    // The same byte read from a file fails earlier, at XML parsing.
    auto latin1 = folder.write("latin1.plist", "<plist><dict><key>caf\xe9</key><string/></dict></plist>");
    EXPECT_EQ(
        errorText([&] { PlistUtilities::dictionary(Url::fileURLWithPath(latin1)); }), "Failed to parse url for xml");
    auto good = folder.write("good.plist",
        "<?xml version=\"1.0\"?>\n<plist "
        "version=\"1.0\">\n<dict>\n\t<key>k</key>\n\t<integer>4</integer>\n</dict>\n</plist>\n");
    // Whitespace between the elements of a file is dropped, and the integer comes back as 4.
    EXPECT_EQ(PlistUtilities::dictionary(Url::fileURLWithPath(good)), (ValueDictionary { { "k", 4 } }));
}

TEST(Serializable, TravelsAsBase64AndRefusesLooseText)
{
    ImportOptions options;
    options.name = "Timeline";
    options.includeMarkers = true;
    auto text = options.base64EncodedString();
    ASSERT_TRUE(text);
    auto back = ImportOptions::fromBase64EncodedString(*text);
    EXPECT_EQ(back.name, "Timeline");
    EXPECT_TRUE(back.includeMarkers);
    // plistRepresentation is XML text with the name inside a string element.
    EXPECT_NE(options.plistRepresentation()->find("<string>Timeline</string>"), std::string::npos);

    // A line break inside the text is not skipped: decoding throws with code 1.
    auto broken = text->substr(0, 4) + "\n" + text->substr(4);
    try {
        ImportOptions::fromBase64EncodedString(broken);
        ADD_FAILURE();
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.localizedDescription(), "Failed to parse string");
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.domain(), ""); // a test executable's main bundle has no identifier
    }
}

TEST(TypeDescribable, NamesTypesWithoutTheirNamespaces)
{
    // Namespaces are dropped from the name, as Url shows, and template arguments are kept. The
    // value form names the value's type.
    EXPECT_EQ(typeName<Box<int>>(), "Box<int>");
    EXPECT_EQ(typeName(ImportOptions {}), "ImportOptions");
    EXPECT_EQ(typeName<platform::Url>(), "Url");
}
