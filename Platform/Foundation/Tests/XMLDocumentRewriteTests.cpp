#include "Platform/Foundation/XMLConformance.hpp"
#include "Platform/Foundation/XMLDocumentRewrite.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

constexpr std::size_t limit = 16u << 20;

// A root holding `count` different element names in all, without a declaration.
std::string differentNames(int count)
{
    std::string text = "<r>";
    for (int i = 1; i < count; ++i)
        text += "<e" + std::to_string(i) + "/>";
    return text + "</r>";
}

} // namespace

// What the rewrite writes, rewritten, is the same text, and a conforming reader takes it: blank runs
// between elements go whether written as blanks or as references to them, and the declaration the
// rewrite adds is no name.
TEST(XMLDocumentRewrite, WritesTextThatRewritesToItself)
{
    struct Case {
        const char* name;
        std::string text;
        const char* written; // nothing: only checked to rewrite to itself
    };
    const Case cases[] = {
        { "a tab written as a reference between elements", "<fcpxml version=\"1.10\"><a/>&#9;<b/></fcpxml>",
            "<?xml version=\"1.0\"?><fcpxml version=\"1.10\"><a/><b/></fcpxml>" },
        { "blanks and a reference to a space", "<fcpxml version=\"1.10\"><a/>\n  &#32;<b/></fcpxml>",
            "<?xml version=\"1.0\"?><fcpxml version=\"1.10\"><a/><b/></fcpxml>" },
        { "every blank as a reference", "<r><a/>&#x20;&#9;&#xA;&#13;<b/></r>",
            "<?xml version=\"1.0\"?><r><a/><b/></r>" },
        { "a reference to a blank beside text", "<r><a>&#9;x</a> &#32;y</r>",
            "<?xml version=\"1.0\"?><r><a>\tx</a>  y</r>" },
        { "a blank in CDATA", "<r><a/><![CDATA[ ]]><b/></r>", "<?xml version=\"1.0\"?><r><a/><![CDATA[ ]]><b/></r>" },
        { "10,000 names without a declaration", differentNames(10'000), nullptr },
        { "10,000 names with a declaration", "<?xml version=\"1.0\"?>" + differentNames(10'000), nullptr },
        { "a carriage return", "<r>x&#13;y\r\nz</r>", "<?xml version=\"1.0\"?><r>x&#13;y\nz</r>" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const auto once = rewrittenXMLDocument(item.text, limit);
        if (item.written)
            EXPECT_EQ(once, item.written);
        EXPECT_EQ(xmlConformanceProblem(once), std::nullopt);
        EXPECT_EQ(rewrittenXMLDocument(once, limit), once);
    }
}
