#include "Platform/Foundation/CheckedXML.hpp"
#include "Platform/Foundation/Detail/PropertyListLimits.hpp"
#include "Platform/Foundation/Detail/XMLMarkupCounts.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <cstdlib>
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
    g_pieces.clear();
    pugi::xml_document document;
    EXPECT_THROW(readCheckedXML("<r>\n&x;\n" + repeated("<a/>\n", 100'000) + "</r>", document), Error);
    ASSERT_EQ(g_pieces.size(), 1u);
    EXPECT_EQ(g_pieces[0].line, 2);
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
