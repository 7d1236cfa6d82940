#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"

#include <gtest/gtest.h>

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
    EXPECT_EQ(readXML("<plist version=\"1.0\"><array><string>&amp;&#233;</string><string> </string></array></plist>"),
        Value(ValueArray { Value("&\xC3\xA9"), Value(" ") }));
}
