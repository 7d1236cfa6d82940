#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <algorithm>

using namespace platform;

namespace {

Value readXML(const std::string& body)
{
    return PropertyList::read(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        + body));
}

} // namespace

// The XML form is read as every reader of outside XML reads: text a conforming reader refuses is
// refused, never read as some other list.
TEST(PropertyList, TheXMLReaderRefusesWhatAConformingReaderRefuses)
{
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        { "two roots", "<plist version=\"1.0\"><true/></plist><plist version=\"1.0\"><false/></plist>" },
        { "a repeated attribute", "<plist version=\"1.0\" version=\"1.0\"><true/></plist>" },
        { "an undefined entity", "<plist version=\"1.0\"><string>&undefined;</string></plist>" },
        { "a document type that declares an entity",
            "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist version=\"1.0\"><string>&e;</string></plist>" },
        { "elements inside a leaf", "<plist version=\"1.0\"><integer>1<string>2</string></integer></plist>" },
        { "an element inside a key", "<plist version=\"1.0\"><dict><key>a<b/></key><true/></dict></plist>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            auto value = readXML(c.body);
            ADD_FAILURE() << "read as " << value.description();
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), NSCocoaErrorDomain);
            EXPECT_EQ(error.code(), 3840);
        }
    }
    // The predefined entities, character references and a string of blanks are still read.
    EXPECT_EQ(readXML("<plist version=\"1.0\"><array><string>&amp;&#233;</string><string> </string>"
                      "<string>&#9;&#32;</string></array></plist>"),
        Value(ValueArray { Value("&\xC3\xA9"), Value(" "), Value("\t ") }));
    // As many different names as any reader takes, the declaration's "xml" not among them: plist,
    // version, array, true and 9,996 attributes.
    std::string names = "<plist version=\"1.0\"><array>";
    for (int i = 0; i < 9'996; i += 252) {
        names += "<true";
        for (int j = i; j < std::min(i + 252, 9'996); ++j)
            names += " a" + std::to_string(j) + "=\"\"";
        names += "/>";
    }
    const auto list = readXML(names + "</array></plist>");
    ASSERT_TRUE(list.arrayValue());
    EXPECT_EQ(list.arrayValue()->size(), 40u);
}

// A list the XML reader refuses says why, after the format error's own sentence.
TEST(PropertyList, TheXMLReaderSaysWhyItRefusesText)
{
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    };
    const std::string list = "<plist version=\"1.0\"><true/></plist>";
    const Case cases[] = {
        { "a reference in the document type's own part", "<!DOCTYPE plist [%e;]>" + list,
            "own part holds more than comments" },
        { "a processing instruction there", "<!DOCTYPE plist [<?p?>]>" + list, "own part holds more than comments" },
        { "a declaration there", "<!DOCTYPE plist [<!ENTITY e \"x\">]>" + list, "declares a document type" },
        { "two roots", list + list, "not well-formed" },
        { "blanks before the root past the limit", std::string(10'000'001, ' ') + list,
            "beyond what XML readers accept" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            auto value = PropertyList::read(std::string_view(c.text));
            ADD_FAILURE() << "read as " << value.description();
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), 3840);
            const auto description = error.localizedDescription();
            EXPECT_TRUE(description.starts_with("The data couldn’t be read because it isn’t in the correct format. "))
                << description;
            EXPECT_NE(description.find(c.why), std::string::npos) << description;
        }
    }
}

// Text that no XML reader accepts is refused when written in XML, with a reason; the binary form
// keeps it. A carriage return is written so that it reads back as one.
TEST(PropertyList, TheXMLWriterRefusesTextNoXMLReaderAccepts)
{
    struct Case {
        const char* name;
        Value value;
    };
    const Case refused[] = {
        { "a control character", Value("bell\x07") },
        { "a NUL", Value(std::string("a\0b", 3)) },
        { "a control character in a key", Value(ValueDictionary { { "esc\x1B", Value(1) } }) },
        { "U+FFFF", Value("\xEF\xBF\xBF") },
        { "text that is not UTF-8", Value("caf\xE9") },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            PropertyList::write(c.value, PropertyList::Format::xml);
            ADD_FAILURE() << "written";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), 3851);
            EXPECT_NE(error.localizedDescription().find("Property list invalid for format:"), std::string::npos);
        }
    }
    EXPECT_EQ(PropertyList::read(PropertyList::write(refused[0].value)), refused[0].value);

    // Tab, line feed and carriage return come back as they went, also through a conforming reader.
    const Value kept("a\tb\nc\rd\r\ne");
    auto xml = PropertyList::write(kept, PropertyList::Format::xml);
    EXPECT_EQ(PropertyList::read(xml), kept);
    auto document = xmlReadMemory(reinterpret_cast<const char*>(xml.data()), int(xml.size()), nullptr, nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_TRUE(document);
    auto text = xmlNodeGetContent(xmlDocGetRootElement(document));
    EXPECT_NE(std::string(reinterpret_cast<const char*>(text)).find("a\tb\nc\rd\r\ne"), std::string::npos);
    xmlFree(text);
    xmlFreeDoc(document);
}
