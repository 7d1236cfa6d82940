#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <vector>

using platform::XMLDocumentModel;
using platform::XMLElementModel;

namespace {

// A document of a table that is read, or refused.
struct ReadOrRefused {
    const char* name;
    std::string text;
    bool read;
};

// Each document is read, or refused by `parse` with a description holding `why`, and by
// `rootElementName`.
void expectReadOrRefused(std::span<const ReadOrRefused> cases, const std::string& why)
{
    for (const auto& item : cases) {
        if (item.read) {
            EXPECT_NO_THROW(XMLDocumentModel::parse(item.text)) << item.name;
            continue;
        }
        try {
            XMLDocumentModel::parse(item.text);
            ADD_FAILURE() << "read: " << item.name;
        } catch (const platform::Error& error) {
            EXPECT_NE(error.localizedDescription().find(why), std::string::npos)
                << item.name << ": " << error.localizedDescription();
        }
        EXPECT_THROW(XMLDocumentModel::rootElementName(item.text), platform::Error) << item.name;
    }
}

} // namespace

TEST(XMLDocumentModel, ParsesTreeWithTrimmedTextAttributesAndParents)
{
    auto document = XMLDocumentModel::parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<root a=\"1\" b=\"x &amp; y\">\n  <item>  first  </item>\n  <group><item>second</item></group>\n</root>");
    EXPECT_EQ(document.options().characterEncoding, "UTF-8");
    EXPECT_EQ(document.options().standalone, true);
    auto root = document.rootElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "root");
    EXPECT_EQ(
        root->attributes(), (std::vector<std::pair<std::string, std::string>> { { "a", "1" }, { "b", "x & y" } }));
    auto children = root->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].stringValue(), "first");
    EXPECT_EQ(children[0].parent(), root);
    EXPECT_EQ(root->stringValue(), "firstsecond");
    // firstChild looks at direct children only; the descendant search goes deep, in order.
    EXPECT_FALSE(children[1].firstChild("group"));
    EXPECT_EQ(root->firstChild("item")->stringValue(), "first");
    auto items = root->elements("item");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].stringValue(), "second");
    EXPECT_FALSE(root->parent());
}

TEST(XMLDocumentModel, KeepsPrefixedNamesAndABareDocumentType)
{
    auto document = XMLDocumentModel::parse("<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\">"
                                            "<ns:r xmlns:ns=\"urn:x\"><ns:c>&amp;boom;</ns:c></ns:r>");
    auto root = document.rootElement();
    EXPECT_EQ(root->name(), "ns:r");
    EXPECT_EQ(root->attributeValue("xmlns:ns"), "urn:x");
    EXPECT_EQ(root->firstChild("ns:c")->stringValue(), "&boom;");
}

TEST(XMLDocumentModel, RefusesMalformedTextWithAnError)
{
    for (const char* text : { "", "<a><b></a>", "just text", "<a x=\"1></a>", "<a/><b/>", "<a x=\"1\" x=\"2\"/>",
             "<a>&lol9;</a>", "<a x=\"1<2\"/>", "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>",
             "<!DOCTYPE a [<!ENTITY a0 \"ha\"><!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">]><a>&a1;</a>" }) {
        try {
            XMLDocumentModel::parse(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.domain(), XMLDocumentModel::errorDomain);
            EXPECT_FALSE(error.localizedDescription().empty());
        }
    }
}

// A conforming reader at its default limits refuses elements nested deeper than 256, texts (text
// nodes, CDATA sections, attribute values, comments, processing instructions) longer than 10,000,000
// bytes, markup it reads in one look (a tag with its values, the document type, blanks around the
// root) longer than that, and names longer than 50,000 characters; such documents are refused here
// too, whatever the pieces they come in, and those at the limits are read.
TEST(XMLDocumentModel, RefusesWhatAConformingReaderRefusesAtItsDefaultLimits)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    const std::string limit(10'000'000, 'x');
    const std::string blanks(10'000'001, ' ');
    const ReadOrRefused cases[] = {
        { "256 levels", nested(256), true },
        { "257 levels", nested(257), false },
        { "100,000 levels", nested(100'000), false },
        { "a text node at the limit", "<a>" + limit + "</a>", true },
        { "a text node one byte over", "<a>" + limit + "x</a>", false },
        { "over by a character reference", "<a>" + limit + "&#13;</a>", false },
        { "two text nodes at the limit", "<a>" + limit + "<b/>" + limit + "</a>", true },
        { "a CDATA section at the limit", "<a><![CDATA[" + limit + "]]></a>", true },
        { "a CDATA section just under it", "<a>" + std::string(100, 'y') + "<![CDATA[" + limit.substr(1) + "]]></a>",
            true },
        { "a CDATA section one byte over", "<a><![CDATA[" + limit + "x]]></a>", false },
        // A value is read in one look with its tag, which is held to the limit as a whole.
        { "an attribute value whose tag is at the limit", "<a x=\"" + limit.substr(9) + "\"/>", true },
        { "an attribute value whose tag is one byte over", "<a x=\"" + limit.substr(8) + "\"/>", false },
        { "an attribute value one byte over", "<a x=\"" + limit + "x\"/>", false },
        { "a namespace name whose tag is at the limit", "<a xmlns:p=\"" + limit.substr(15) + "\"/>", true },
        { "a namespace name whose tag is one byte over", "<a xmlns:p=\"" + limit.substr(14) + "\"/>", false },
        { "a nested namespace name whose tag is one byte over", "<r><e xmlns:p=\"" + limit.substr(14) + "\"/></r>",
            false },
        { "a namespace name one byte over", "<a xmlns:p=\"" + limit + "x\"/>", false },
        { "a default namespace name one byte over", "<a xmlns=\"http://" + limit.substr(6) + "\"/>", false },
        { "a namespace name whose tag is at the limit as written",
            "<a xmlns:p=\"" + limit.substr(35) + "&lt;&gt;&#120;&#x78;\"/>", true },
        { "a namespace name whose tag is over the limit as written",
            "<a xmlns:p=\"" + limit.substr(34) + "&lt;&gt;&#120;&#x78;\"/>", false },
        { "a document type's name of 50,001", "<!DOCTYPE " + std::string(50'001, 'n') + "><r/>", false },
        { "an outside definition's name of 50,001", "<!DOCTYPE r SYSTEM \"" + std::string(50'001, 'n') + "\"><r/>",
            false },
        { "a comment over the limit", "<a><!--" + limit + "x--></a>", false },
        { "a processing instruction over it", "<a><?p " + limit + "x?></a>", false },
        { "a name of 50,000 characters", "<" + std::string(50'000, 'n') + "/>", true },
        { "a name of 50,001", "<" + std::string(50'001, 'n') + "/>", false },
        { "an attribute's name of 50,001", "<a " + std::string(50'001, 'n') + "=\"1\"/>", false },
        { "text beside CDATA at the limit", "<a>" + limit + "<![CDATA[" + limit + "]]></a>", true },
        // Blanks inside markup, or before or after the root, are read in one look with what they are in.
        { "blanks in the declaration", "<?xml" + blanks + "version=\"1.0\"?><r/>", false },
        { "blanks in the document type", "<!DOCTYPE" + blanks + "r><r/>", false },
        { "blanks in the document type's own part", "<!DOCTYPE r [" + blanks + "]><r/>", false },
        { "blanks in a start tag", "<r" + blanks + "a=\"1\"/>", false },
        { "blanks around an attribute's =", "<r a" + blanks + "=\"1\"/>", false },
        { "blanks in an end tag", "<r></r" + blanks + ">", false },
        { "blanks in a processing instruction", "<r><?p" + blanks + "?></r>", false },
        { "blanks before the root", blanks + "<r/>", false },
        { "blanks after the root", "<r/>" + blanks, false },
        { "blanks before the root at the limit", blanks.substr(1) + "<r/>", true },
        { "a start tag at the limit by its blanks", "<r" + blanks.substr(5) + "/>", true },
    };
    expectReadOrRefused(cases, "beyond what XML readers accept");
}

// An element with more than 256 attributes is refused before the conforming parser reads it (its time
// grows with the square of their number): a 2 MB document of one such element included. What only
// looks like attributes (in comments, CDATA sections, processing instructions, the document type, or
// a quoted value) is not counted, nor is a ">" or a quote inside a value taken as markup.
TEST(XMLDocumentModel, RefusesAnElementWithMoreAttributesThanAnyDocumentReadHereHas)
{
    // ` a0="" a1=">'" a2="" …`, or with the quotes the other way round.
    auto attributes = [](int count, const char* prefix = "a", char quote = '"') {
        const char other = quote == '"' ? '\'' : '"';
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string(" ") + prefix + std::to_string(i) + "=" + quote
                + (i % 2 ? std::string(">") + other : "") + quote;
        return text;
    };
    const auto many = attributes(300);
    auto without = [](std::string text, char quote) {
        std::erase(text, quote);
        return text;
    };
    const ReadOrRefused cases[] = {
        { "256 attributes", "<r" + attributes(256) + "/>", true },
        { "257 attributes", "<r" + attributes(257) + "/>", false },
        { "257 on an inner element", "<r><c/><c" + attributes(257, "a", '\'') + "></c></r>", false },
        { "257 with a namespace declared", "<r xmlns:n=\"urn:x\"" + attributes(256, "n:a") + "/>", false },
        { "one element of 2 MB", "<r" + attributes(200'000) + "/>", false },
        { "256 on each of many elements",
            "<r>" +
                [&] {
                    std::string elements;
                    for (int i = 0; i < 100; ++i)
                        elements += "<c" + attributes(256) + "/>";
                    return elements;
                }()
                + "</r>",
            true },
        { "in a comment", "<r><!-- <c" + many + "/> --></r>", true },
        { "in a comment opened by \"<!-->\"", "<r><!--><c" + many + "/> --></r>", true },
        { "in a comment opened by \"<!--->\"", "<r><!---><c" + many + "/> --></r>", true },
        { "after a comment opened by \"<!-->\"", "<r><!-- x --><c" + many + "/></r>", false },
        { "in a CDATA section", "<r><![CDATA[<c" + many + "/>]]></r>", true },
        { "in a processing instruction", "<?p <c" + many + "/> ?><r/>", true },
        { "in the document type", "<!DOCTYPE r [<!-- <c" + many + "> -->]><r/>", true },
        { "in a value", "<r v='" + without(many, '\'') + "'/>", true },
        { "in a value quoted the other way", "<r v=\"" + without(attributes(300, "a", '\''), '"') + "\"/>", true },
    };
    expectReadOrRefused(cases, "an element with more than 256 attributes");
}

// A document type that declares anything is refused at its first declaration, before the parser reads
// it (declared defaults would be added to every element, at a cost that grows with their square): what
// comes after it is never read, so a fault there is not what is reported. Comments in the document
// type, and its literals, declare nothing.
TEST(XMLDocumentModel, RefusesADeclaringDocumentTypeAtItsFirstDeclaration)
{
    auto defaults = [](int declared, int elements) {
        std::string text = "<!DOCTYPE r [<!ATTLIST r";
        for (int i = 0; i < declared; ++i)
            text += " a" + std::to_string(i) + " CDATA \"v\"";
        text += ">]><r>";
        for (int i = 0; i < elements; ++i)
            text += "<r/>";
        return text + "</r>";
    };
    const std::string declaring[] = {
        "<!DOCTYPE r [<!ATTLIST r a CDATA \"v\">]><r><open></r>",
        "<!DOCTYPE r [<!ELEMENT r ANY>]><r a=\"1\" a=\"2\"/>",
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY % p \"x\">]><r/><r/>",
        "<!DOCTYPE r SYSTEM \"r.dtd\" [<!NOTATION n SYSTEM \"n\">]><r>&undefined;</r>",
        "<!DOCTYPE r [<!-- c --> <!ATTLIST r a CDATA \"v\">]><r/>",
        "<!DOCTYPE r [<!--><!ELEMENT x ANY>--><!ELEMENT r ANY>]><r/>",
        defaults(300, 2000),
    };
    for (const auto& text : declaring) {
        SCOPED_TRACE(text.substr(0, 80));
        for (auto read : { +[](const std::string& t) { XMLDocumentModel::parse(t); },
                 +[](const std::string& t) { XMLDocumentModel::rootElementName(t); } }) {
            try {
                read(text);
                ADD_FAILURE() << "read";
            } catch (const platform::Error& error) {
                EXPECT_EQ(
                    error.localizedDescription(), "The XML text declares a document type with its own definitions.");
            }
        }
    }
    for (const char* text : { "<!DOCTYPE r [<!-- <!ATTLIST r a CDATA \"v\"> --> <!-- <!ELEMENT r ANY> -->]><r/>",
             "<!DOCTYPE r [<!--><!ATTLIST r a CDATA \"v\">-->]><r/>", "<!DOCTYPE r [<!---><!ENTITY e \"x\">-->]><r/>",
             "<!DOCTYPE r SYSTEM \"<!ATTLIST r a CDATA 'v'>\"><r/>", "<!DOCTYPE r [ ]><r/>" }) {
        EXPECT_NO_THROW(XMLDocumentModel::parse(text)) << text;
        EXPECT_NO_THROW(XMLDocumentModel::rootElementName(text)) << text;
    }
}

// At most 256 namespace declarations are in scope at any element, however they are spread over it and
// its ancestors: each prefixed name would be looked up among them all. Those of elements already
// closed are out of scope.
TEST(XMLDocumentModel, RefusesMoreThan256NamespaceDeclarationsInScope)
{
    // ` xmlns:pF="urn:F" …`, `count` of them from the `first`.
    auto declarations = [](int count, int first = 0) {
        std::string text;
        for (int i = first; i < first + count; ++i)
            text += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
        return text;
    };
    // `levels` elements each with `each` in its start tag, around `inner`.
    auto nested = [](int levels, const std::string& each, const std::string& inner) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<e" + each + ">";
        text += inner;
        for (int i = 0; i < levels; ++i)
            text += "</e>";
        return text;
    };
    const ReadOrRefused cases[] = {
        { "256 on one element", "<e" + declarations(256) + "/>", true },
        { "255 and a default namespace", "<e" + declarations(255) + " xmlns=\"urn:d\"/>", true },
        { "200 and 57 on a child", "<e" + declarations(200) + "><c" + declarations(57, 200) + "/></e>", false },
        { "one on each of 256 levels", nested(255, " xmlns:p0=\"urn:x\"", "<p0:t xmlns=\"urn:y\" p0:a=\"\"/>"), true },
        { "two on each of 129 levels", nested(129, " xmlns:p0=\"urn:x\" xmlns=\"urn:y\"", "<p0:t/>"), false },
        { "200 on each of many siblings",
            "<r><e" + declarations(200) + "/><e" + declarations(200) + "></e><e" + declarations(200) + "><c/></e></r>",
            true },
        { "200 on a closed element, 100 after",
            "<r><e" + declarations(200) + "><c/></e><e" + declarations(100, 200) + "/></r>", true },
        { "in comments and values",
            "<r><!-- <e" + declarations(200) + "> --><e v='" + declarations(200) + "'><c" + declarations(100)
                + "/></e></r>",
            true },
    };
    expectReadOrRefused(cases, "more than 256 namespace declarations in scope");
}

// Text that uses more than 10,000 different names is refused before the parser reads it (its table of
// names grows slower to look up as it fills): element names, attribute names, prefixes, namespace names
// and processing instructions' targets all count; names in comments and values do not.
TEST(XMLDocumentModel, RefusesMoreDifferentNamesThanAnyDocumentReadHereUses)
{
    constexpr int limit = 10'000;
    struct Kind {
        const char* name;
        // The names every text of the kind uses besides the one of each unit.
        int fixed;
        std::string (*unit)(int);
        const char* head = "";
    };
    const Kind kinds[] = {
        { "element names", 1, [](int i) { return "<e" + std::to_string(i) + "/>"; } },
        { "attribute names", 2, [](int i) { return "<e a" + std::to_string(i) + "=\"\"/>"; } },
        { "prefixes", 3,
            [](int i) { return "<p" + std::to_string(i) + ":e xmlns:p" + std::to_string(i) + "=\"urn:u\"/>"; } },
        { "namespace names", 2, [](int i) { return "<e xmlns=\"urn:u" + std::to_string(i) + "\"/>"; } },
        { "targets", 1, [](int i) { return "<?t" + std::to_string(i) + " x?>"; } },
        // The declaration's target and the reserved prefixes are names the parser holds from its start.
        { "element names, the declaration and reserved prefixes", 2,
            [](int i) {
                return "<e" + std::to_string(i)
                    + " xml:space=\"default\" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>";
            },
            "<?xml version=\"1.0\"?>" },
    };
    std::vector<ReadOrRefused> cases;
    for (const auto& kind : kinds) {
        for (const bool over : { false, true }) {
            std::string text = std::string(kind.head) + "<r>";
            for (int i = 0; i < limit - kind.fixed + (over ? 1 : 0); ++i)
                text += kind.unit(i);
            cases.push_back({ kind.name, text + "</r>", !over });
        }
    }
    std::string unnamed = "<r><!--";
    for (int i = 0; i < 2 * limit; ++i)
        unnamed += "<e" + std::to_string(i) + "/>";
    unnamed += "--><e v=\"";
    for (int i = 0; i < 2 * limit; ++i)
        unnamed += " a" + std::to_string(i) + "=''";
    cases.push_back({ "in comments and values", unnamed + "\"/></r>", true });
    expectReadOrRefused(cases, "more than 10000 different names");
}

TEST(XMLDocumentModel, RootElementNameRefusesWhatParseRefusesAndNamesTheSameRoot)
{
    for (const char* text : { "", "<a><b></a>", "just text", "<a x=\"1></a>", "<a/><b/>", "<a x=\"1\" x=\"2\"/>",
             "<a>&lol9;</a>", "<a x=\"1<2\"/>", "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", "<a>\xff</a>",
             "<?xml version=\"1.0\"?><!-- c --><?pi x?><fcpxml version=\"1.10\"><b><c/></b><d/></fcpxml><!-- t -->",
             "\xef\xbb\xbf<fcpxml/>", "<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><ns:r xmlns:ns=\"urn:x\"/>",
             "<!DOCTYPE r [<!-- ]> --><?p ]>?>]><r><![CDATA[<x>]]></r>", " \n<r/>\n", "<r><?xml version=\"1.0\"?></r>",
             "<r/>text", "<?xml version=\"1.0\"?>", "<!-- only -->", "<r>\x01</r>" }) {
        SCOPED_TRACE(text);
        std::optional<std::string> parsed;
        try {
            auto document = XMLDocumentModel::parse(text);
            parsed = document.rootElement()->name();
        } catch (const platform::Error&) {
        }
        try {
            EXPECT_EQ(XMLDocumentModel::rootElementName(text), parsed.value_or("(refused by parse)"));
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.domain(), XMLDocumentModel::errorDomain);
            EXPECT_FALSE(parsed) << "rootElementName refused what parse reads: " << error.localizedDescription();
        }
    }
}

TEST(XMLDocumentModel, WritesCompactTextAndDeclaration)
{
    XMLElementModel root("plist");
    root.setAttribute("version", "1.0");
    auto dict = root.addChild("dict");
    dict.addChild("key", "a<b");
    dict.addChild("data");
    EXPECT_EQ(root.xmlString(), "<plist version=\"1.0\"><dict><key>a&lt;b</key><data/></dict></plist>");
    XMLDocumentModel document(root);
    EXPECT_EQ(document.xmlString(),
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
        "<plist version=\"1.0\"><dict><key>a&lt;b</key><data/></dict></plist>");
}

// A document read from Latin-1 holds UTF-8 text: its options and its written text say so, and a
// conforming reader reads back the names the model read.
TEST(XMLDocumentModel, WritesTheEncodingOfTheTextItWrites)
{
    auto latin1 = XMLDocumentModel::parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><clip name=\"caf\xE9\"/>");
    EXPECT_EQ(latin1.options().characterEncoding, "UTF-8");
    auto written = latin1.xmlString();
    EXPECT_EQ(written, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<clip name=\"caf\xC3\xA9\"/>");
    EXPECT_EQ(XMLDocumentModel::parse(written).rootElement()->attribute("name"), "caf\xC3\xA9");
    // So does a label set by a caller; a label of UTF-8 keeps its spelling.
    for (auto [label, kept] : { std::pair { "UTF-16", "UTF-8" }, { "utf-8", "utf-8" }, { "utf8", "utf8" } }) {
        auto options = latin1.options();
        options.characterEncoding = label;
        latin1.setOptions(options);
        EXPECT_EQ(latin1.options().characterEncoding, kept) << label;
    }
}

TEST(XMLDocumentModel, WriteThenParseGivesTheSameTree)
{
    auto path = std::filesystem::temp_directory_path() / ("xml-model-" + std::to_string(::getpid()) + ".xml");
    XMLElementModel root("library");
    root.setAttribute("name", "main");
    root.addChild("book", "One").setAttribute("id", "1");
    root.addChild("book", "Two");
    root.write(path);
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    auto parsed = XMLDocumentModel::parse(text.str()).rootElement();
    EXPECT_EQ(parsed->xmlString(), root.xmlString());
    std::filesystem::remove(path);
    EXPECT_THROW(root.write("/nonexistent-folder/x.xml"), platform::Error);
}

TEST(XMLElementModel, AttributeGivesNothingForEmptyValues)
{
    auto root = XMLDocumentModel::parse("<a empty=\"\" full=\"v\"/>").rootElement();
    EXPECT_EQ(root->attribute("full"), "v");
    EXPECT_FALSE(root->attribute("empty"));
    EXPECT_EQ(root->attributeValue("empty"), "");
    EXPECT_FALSE(root->attribute("missing"));
}

TEST(XMLElementModel, HandlesOutliveTheirDocument)
{
    std::optional<XMLElementModel> child;
    {
        auto document = XMLDocumentModel::parse("<a><b>kept</b></a>");
        child = document.rootElement()->firstChild("b");
    }
    EXPECT_EQ(child->stringValue(), "kept");
    EXPECT_EQ(child->parent()->name(), "a");
}
