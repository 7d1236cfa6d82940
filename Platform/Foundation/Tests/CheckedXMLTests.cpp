#include "Platform/Foundation/CheckedXML.hpp"
#include "Platform/Foundation/Detail/PropertyListLimits.hpp"
#include "Platform/Foundation/Detail/XMLMarkupCounts.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/XMLConformance.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

// What pugixml holds, and its peak, while a test counts it.
std::size_t g_held = 0;
std::size_t g_peak = 0;

void* countedAllocate(std::size_t size)
{
    void* block = std::malloc(size);
    if (block) {
        g_held += malloc_usable_size(block);
        g_peak = std::max(g_peak, g_held);
    }
    return block;
}

void countedDeallocate(void* block)
{
    if (block)
        g_held -= malloc_usable_size(block);
    std::free(block);
}

// Counts pugixml's memory from here to the end of the scope (pugixml's own functions are malloc's and
// free's, so blocks taken before are freed alike).
struct CountedTree {
    CountedTree()
    {
        g_held = g_peak = 0;
        pugi::set_memory_management_functions(countedAllocate, countedDeallocate);
    }
    ~CountedTree() { pugi::set_memory_management_functions(std::malloc, std::free); }
    std::size_t peak() const { return g_peak; }
};

std::string repeated(const std::string& unit, std::size_t times)
{
    std::string text;
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// What libxml2 holds, and its peak, while a test counts it: signed, as blocks taken before may be freed.
std::int64_t g_parserHeld = 0;
std::int64_t g_parserPeak = 0;

void* parserAllocate(std::size_t size)
{
    void* block = std::malloc(size);
    if (block) {
        g_parserHeld += std::int64_t(malloc_usable_size(block));
        g_parserPeak = std::max(g_parserPeak, g_parserHeld);
    }
    return block;
}

void parserDeallocate(void* block)
{
    if (block)
        g_parserHeld -= std::int64_t(malloc_usable_size(block));
    std::free(block);
}

void* parserReallocate(void* block, std::size_t size)
{
    const auto before = block ? std::int64_t(malloc_usable_size(block)) : 0;
    void* moved = std::realloc(block, size);
    if (moved) {
        g_parserHeld += std::int64_t(malloc_usable_size(moved)) - before;
        g_parserPeak = std::max(g_parserPeak, g_parserHeld);
    }
    return moved;
}

char* parserDuplicate(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(parserAllocate(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

// Counts libxml2's memory from here to the end of the scope.
struct CountedParser {
    xmlFreeFunc free = nullptr;
    xmlMallocFunc allocate = nullptr;
    xmlReallocFunc reallocate = nullptr;
    xmlStrdupFunc duplicate = nullptr;
    CountedParser()
    {
        xmlResetLastError();
        xmlMemGet(&free, &allocate, &reallocate, &duplicate);
        g_parserHeld = g_parserPeak = 0;
        xmlMemSetup(parserDeallocate, parserAllocate, parserReallocate, parserDuplicate);
    }
    ~CountedParser() { xmlMemSetup(free, allocate, reallocate, duplicate); }
    std::size_t peak() const { return std::size_t(g_parserPeak); }
};

// Each piece of text handed to libxml2's push parser, and the line its parse had reached after it.
struct Piece {
    int size;
    int line;
};
std::vector<Piece> g_pieces;

} // namespace

// The program's own xmlParseChunk, which the readers' calls reach first: notes each piece and hands it on.
extern "C" int xmlParseChunk(xmlParserCtxtPtr context, const char* chunk, int size, int terminate)
{
    using Parse = int (*)(xmlParserCtxtPtr, const char*, int, int);
    static const auto parse = reinterpret_cast<Parse>(dlsym(RTLD_NEXT, "xmlParseChunk"));
    const int result = parse(context, chunk, size, terminate);
    g_pieces.push_back({ size, context->input ? context->input->line : 0 });
    return result;
}

// The parser is handed the text once, whole, whatever stays unconsumed in it until its end (handed in
// pieces, it would scan again at each piece all it holds); a refusal still stops the parse where it is.
TEST(CheckedXML, TheParserIsHandedTheTextWholeAndStopsWhereItIsRefused)
{
    const std::string held(300'000, 'a');
    const std::string texts[] = {
        "<r" + std::string(held.size(), ' ') + "/>",
        "<r a=\"" + held + "\" b='" + held + "'/>",
        "<r><!--" + held + "--></r>",
        "<?p " + held + "?><r/>",
    };
    for (const auto& text : texts) {
        g_pieces.clear();
        pugi::xml_document document;
        readCheckedXML(text, document);
        ASSERT_EQ(g_pieces.size(), 1u) << text.substr(0, 8);
        EXPECT_EQ(std::size_t(g_pieces[0].size), text.size()) << text.substr(0, 8);
    }
    // Refused by a check of ours, and for a fault of the syntax where the parser would read on (in the
    // document type's own part, a comment at a time): the first is named, and nothing after it read.
    const std::pair<std::string, const char*> refused[] = {
        { "<r>\n&x;\n" + repeated("<a/>\n", 100'000) + "</r>", "the entity \u201Cx\u201D" },
        { "<!DOCTYPE r [\n<!-- a -- b -->\n" + repeated("<!-- c -- d -->\n", 100'000) + "]><r/>",
            "Double hyphen within comment" },
    };
    for (const auto& [text, why] : refused) {
        g_pieces.clear();
        pugi::xml_document document;
        try {
            readCheckedXML(text, document);
            ADD_FAILURE() << "read: " << text.substr(0, 20);
        } catch (const Error& error) {
            EXPECT_NE(error.localizedDescription().find(why), std::string::npos) << error.localizedDescription();
        }
        ASSERT_EQ(g_pieces.size(), 1u);
        EXPECT_EQ(g_pieces[0].line, 2) << text.substr(0, 20);
    }
}

// The document type may name the root and an outside definition, and hold blanks and comments; whatever
// else its own part holds is refused before the parser reads any of it, however many names it makes.
TEST(CheckedXML, TheDocumentTypesOwnPartHoldsOnlyBlanksAndComments)
{
    const char* holdsMore = "document type whose own part holds more than comments";
    const char* declares = "declares a document type with its own definitions";
    auto many = [](const char* open, const char* close) {
        std::string text;
        for (int i = 0; i < 250'000; ++i)
            text += open + std::to_string(i) + close;
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* refusal; // nothing when read
    };
    const Case cases[] = {
        { "blanks", "<!DOCTYPE r [ \n\t\r ]><r/>", nullptr },
        { "comments", "<!DOCTYPE r SYSTEM \"x\" [<!-- %n; <?n?> --> <!--<!ENTITY e 'x'>-->]><r/>", nullptr },
        { "no own part, a public and outside definition", "<!DOCTYPE r PUBLIC \"-//x//y//EN\" \"x.dtd\"><r/>",
            nullptr },
        { "a parameter-entity reference, an outside definition named", "<!DOCTYPE r SYSTEM \"x\" [%n;]><r/>",
            holdsMore },
        { "a parameter-entity reference", "<!DOCTYPE r [ %n; ]><r/>", holdsMore },
        { "250,000 different ones", "<!DOCTYPE r SYSTEM \"x\" [" + many("%n", ";") + "]><r/>", holdsMore },
        { "a processing instruction", "<!DOCTYPE r [<!-- c --><?n x?>]><r/>", holdsMore },
        { "250,000 different ones", "<!DOCTYPE r [" + many("<?n", "?>") + "]><r/>", holdsMore },
        { "the declaration's target", "<!DOCTYPE r [<?xml version=\"1.0\"?>]><r/>", holdsMore },
        { "text", "<!DOCTYPE r [ n ]><r/>", holdsMore },
        { "a literal", "<!DOCTYPE r [\"<!ENTITY e 'x'>\"]><r/>", holdsMore },
        { "a conditional section", "<!DOCTYPE r [<![INCLUDE[<!ELEMENT r ANY>]]>]><r/>", declares },
        { "a declaration after a comment", "<!DOCTYPE r [<!-- c --> <!ELEMENT r ANY>]><r/>", declares },
        { "a property list's document type and a reference",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\" [%n;]>\n<plist version=\"1.0\"><true/></plist>",
            holdsMore },
    };
    for (const auto& item : cases) {
        g_pieces.clear();
        pugi::xml_document document;
        try {
            readCheckedXML(item.text, document);
            EXPECT_FALSE(item.refusal) << "read: " << item.name;
        } catch (const Error& error) {
            ASSERT_TRUE(item.refusal) << item.name << ": " << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find(item.refusal), std::string::npos)
                << item.name << ": " << error.localizedDescription();
            EXPECT_TRUE(g_pieces.empty()) << "the parser read " << item.name;
        }
    }
    EXPECT_THROW(PropertyList::read(std::string_view(cases[std::size(cases) - 1].text)), Error);
}

// The tree's memory, reckoned from the counts before it is built, is never less than what pugixml
// takes for it, nor much more: whatever the text holds and whichever of it is kept.
TEST(CheckedXML, TheTreeTakesNoMoreThanItsTextsCountsReckon)
{
    CheckedXMLOptions plain, blanks, everything;
    blanks.keepBlankText = true;
    everything.keepBlankText = everything.keepComments = everything.keepProcessingInstructions
        = everything.keepDeclaration = everything.keepDocumentType = true;
    struct Case {
        const char* name;
        std::string unit;
        const CheckedXMLOptions& options;
    };
    const Case cases[] = {
        { "empty elements", "<a/>", plain },
        { "elements with text", "<a>x</a>", plain },
        { "text between elements", "<a/>x", plain },
        { "blanks between elements, dropped", "<a/> \n", plain },
        { "blanks between elements, kept", "<a/> \n", blanks },
        { "attributes", "<a b='' c='' d=\"\"/>", plain },
        { "namespace declarations", "<p:a xmlns:p='u' p:b=''/>", plain },
        { "CDATA sections", "<a><![CDATA[x]]></a>", plain },
        { "comments and processing instructions, dropped", "<!--c--><?p x?>t", plain },
        { "comments and processing instructions, kept", "<!--c--><?p x?>t", everything },
        { "a clip", "<clip ref=\"r1\" offset=\"0s\" name=\"Take &amp; 1\" duration=\"1001/30000s\"/>\n", plain },
    };
    for (const auto& item : cases) {
        const std::string text = "<?xml version=\"1.0\"?><!DOCTYPE r><r>" + repeated(item.unit, 30'000) + "</r>";
        std::size_t taken = 0;
        {
            CountedTree counted;
            pugi::xml_document document;
            readCheckedXML(text, document, item.options);
            taken = counted.peak();
        }
        const auto reckoned = detail::checkedXMLTreeBytes(detail::XMLMarkupCounts::of(text), text.size(), item.options);
        EXPECT_LE(taken, reckoned) << item.name;
        EXPECT_GE(taken + taken / 20 + 64 * 1024, reckoned) << item.name;
    }
}

// Text whose tree would hold more than 16 MiB + 16 × its size is refused before any of the tree is
// built; ordinary documents of any size, and the same markup within the bound, are read.
TEST(CheckedXML, TextWhoseTreeWouldPassItsBoundIsRefusedBeforeTheTreeIsBuilt)
{
    CheckedXMLOptions plain, blanks;
    blanks.keepBlankText = true;
    const std::string clip
        = "<asset-clip ref=\"r1\" name=\"Clip &amp; take\" offset=\"1001/30000s\" duration=\"1001/30000s\"/>";
    struct Case {
        const char* name;
        std::string text;
        const CheckedXMLOptions& options;
        bool read;
    };
    const Case cases[] = {
        // 64 bytes of tree for an empty element, 128 for one and a text after it, of 5 bytes: those
        // are beyond the bound from 2 MiB of them on, empty elements alone from 16 MiB.
        { "700,000 empty elements", "<r>" + repeated("<a/>", 700'000) + "</r>", plain, true },
        { "400,000 elements each with a text after it", "<r>" + repeated("<a/>x", 400'000) + "</r>", plain, false },
        { "blanks after them, dropped", "<r>" + repeated("<a/> ", 400'000) + "</r>", plain, true },
        { "blanks after them, kept", "<r>" + repeated("<a/> ", 400'000) + "</r>", blanks, false },
        { "an editor's document of 3 MB", "<fcpxml><spine>" + repeated(clip, 35'000) + "</spine></fcpxml>", plain,
            true },
    };
    for (const auto& item : cases) {
        CountedTree counted;
        pugi::xml_document document;
        try {
            readCheckedXML(item.text, document, item.options);
            EXPECT_TRUE(item.read) << "read: " << item.name;
        } catch (const Error& error) {
            EXPECT_FALSE(item.read) << item.name << ": " << error.localizedDescription();
            EXPECT_NE(error.localizedDescription().find("more markup than its size allows"), std::string::npos)
                << item.name << ": " << error.localizedDescription();
            EXPECT_EQ(counted.peak(), 0u) << item.name;
        }
        EXPECT_LE(counted.peak(), checkedXMLExtraBytes + checkedXMLBytesPerInputByte * item.text.size()) << item.name;
    }
}

// A list with more elements than its objects and their keys can be is refused before its tree is
// built; a dictionary at the objects' limit, as many keys as values, is read.
TEST(CheckedXML, AnXMLListPastTheObjectsLimitIsRefusedBeforeItsTreeIsBuilt)
{
    auto list = [](const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
    };
    constexpr std::size_t limit = detail::PropertyListLimits::maximumObjects;
    {
        CountedTree counted;
        EXPECT_THROW(
            PropertyList::read(std::string_view(list("<array>" + repeated("<true/>", 2 * limit) + "</array>"))), Error);
        EXPECT_EQ(counted.peak(), 0u);
    }
    const auto atTheLimit = list("<dict>" + repeated("<key>k</key><true/>", limit - 1) + "</dict>");
    EXPECT_EQ(PropertyList::read(std::string_view(atTheLimit)), Value(ValueDictionary { { "k", Value(true) } }));
}

// What the check holds while the parser reads, reckoned from the counts before it runs, is never less
// than what libxml2 takes: long namespace names (its table of names grows fourfold, and a name that is
// no address has a record of the fault with copies of it), many different names, a value gathered in
// growing pieces, long comments.
TEST(CheckedXML, TheCheckTakesNoMoreThanItsTextsCountsReckon)
{
    // Four elements each declaring a namespace name of `unit` × `times`, each ended differently.
    auto namespaceNames = [](const std::string& unit, std::size_t times) {
        std::string text = "<r>";
        for (char end : { 'A', 'B', 'C', 'D' })
            text += "<e xmlns:p=\"" + repeated(unit, times) + end + "\"/>";
        return text + "</r>";
    };
    auto differentNames = [](std::size_t count, std::size_t length) {
        std::string text = "<r>";
        for (std::size_t i = 0; i < count; ++i) {
            const auto name = "n" + std::to_string(i);
            text += "<" + name + std::string(length - name.size(), 'x') + "/>";
        }
        return text + "</r>";
    };
    const std::pair<const char*, std::string> cases[] = {
        { "namespace names that are no address", namespaceNames("\xE2\x82\xAC", 300'000) },
        { "namespace names that are addresses",
            namespaceNames("http://example.com/" + std::string(1'000'000, 'a'), 1) },
        { "a default namespace name", "<r xmlns=\"" + repeated("\xE2\x82\xAC", 1'000'000) + "\"/>" },
        { "different names", differentNames(9'000, 300) },
        { "a value of references", "<r a=\"" + repeated("&amp;", 500'000) + "\"/>" },
        { "a value with a fault", "<r xml:space=\"" + std::string(2'000'000, 'x') + "\"/>" },
        { "values with faults, each longer",
            "<r><e xml:lang=\"" + std::string(1'000'000, '?') + "\"/><e xml:lang=\"" + std::string(2'000'000, '?')
                + "\" xmlns:p=\"" + repeated("\xE2\x82\xAC", 1'000'000) + "\"/></r>" },
        { "comments and processing instructions",
            "<r><!--" + std::string(3'000'000, 'c') + "--><?p " + std::string(3'000'000, 'p') + "?></r>" },
        { "an editor's document",
            "<fcpxml><spine>" + repeated("<clip ref=\"r1\" name=\"Take &amp; 1\" duration=\"1001/30000s\"/>", 50'000)
                + "</spine></fcpxml>" },
    };
    for (const auto& [name, text] : cases) {
        std::size_t taken = 0;
        {
            CountedParser counted;
            EXPECT_EQ(detail::utf8ConformanceProblem(text), std::nullopt) << name;
            taken = counted.peak();
        }
        EXPECT_LE(taken, detail::xmlConformanceCheckBytes(detail::XMLMarkupCounts::of(text), text.size())) << name;
    }
}

// Namespace names that grow as they are decoded (windows-1252's "€", one byte written, three read) make
// the check hold more than the text's bound allows: refused before the parser reads them; the same names
// in a text of a fourth the size, within its bound, are read.
TEST(CheckedXML, NamesThatGrowAsTheyAreDecodedAreRefusedBeforeTheCheckPassesTheBound)
{
    auto euroNames = [](std::size_t size) {
        const std::string head = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>";
        std::string text = head;
        for (char end : { '\xC0', '\xC1', '\xC2', '\xC3' })
            text += "<e xmlns:p=\"" + std::string(size / 4 - 20, '\x80') + end + "\"/>";
        return text + "</r>";
    };
    {
        g_pieces.clear();
        pugi::xml_document document;
        try {
            readCheckedXML(euroNames(4u << 20), document);
            ADD_FAILURE() << "read";
        } catch (const Error& error) {
            EXPECT_NE(error.localizedDescription().find("more markup than its size allows"), std::string::npos)
                << error.localizedDescription();
        }
        EXPECT_TRUE(g_pieces.empty());
    }
    pugi::xml_document document;
    readCheckedXML(euroNames(1u << 20), document);
    EXPECT_EQ(std::distance(document.document_element().begin(), document.document_element().end()), 4);
}
