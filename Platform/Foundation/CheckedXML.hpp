#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace platform {

// What a reader of outside XML keeps of the text besides its elements, attributes and text.
struct CheckedXMLOptions {
    // Largest text read; a longer one is refused before anything else is done with it.
    std::size_t maximumSize = 256 * 1024 * 1024;
    // Elements nested deeper are refused. Text passed on to other programs keeps to what they read
    // at their default limits (256); a format of our own that nests deeper may allow more.
    int maximumDepth = 256;
    bool keepDeclaration = false;
    // Only the document type's name and outside definition: the checked text declares nothing in it.
    bool keepDocumentType = false;
    bool keepComments = false;
    bool keepProcessingInstructions = false;
    // Text runs that hold only blanks (written so or as references) are dropped unless kept; kept text
    // is trimmed when asked.
    bool keepBlankText = false;
    bool trimText = false;
    // Blanks written in attribute values become spaces, as a conforming reader makes them.
    bool normaliseAttributeBlanks = true;
    // Text with more elements is refused before its tree is built: for a reader that makes something
    // of each element and has a limit of its own on what it makes.
    std::size_t maximumElements = std::numeric_limits<std::size_t>::max();
};

// What reading N bytes of XML may hold besides the text itself: for text not in UTF-8, the text decoded
// (held at exactly its length), and beside it, one after the other, the check and the tree, together at
// most 16 MiB + 16 × N. The tree is pugixml's copy of the text, a node of 64 bytes for each element and
// text node kept, a record of 40 for each attribute. Ordinary documents take 3 to 15 × N (a list of
// flags, one to a line, the most); text whose tree would hold more (elements each with a character of
// text, say) is refused before the tree is built. A mass of empty elements takes 17 × N, and is
// refused from about 13 MB of them on. The check before the tree (XMLConformance.hpp) holds the
// parser's copy of the text, its table of the different names (at most 10,000, kept in pools that grow
// fourfold) and the one comment, processing instruction or value it gathers whole: from the decoded
// size of each, the text is refused before the check when they would pass the bound (long namespace
// names that grow as they are decoded, say); 2 to 3 × N for most text.
inline constexpr std::size_t checkedXMLExtraBytes = 16u << 20;
inline constexpr std::size_t checkedXMLBytesPerInputByte = 16;

// The one way outside XML text is read into a tree. The text is refused above the size limit;
// decoded by its byte-order mark or declared encoding (the tree is UTF-8, and a declaration that
// contradicts the bytes refuses the text); checked by a conforming parser, so that text that is not
// well-formed, declares anything, exceeds a conforming reader's limits, has an element with more
// than 256 attributes or namespaces in scope (see XMLConformance.hpp), more elements than allowed or
// a tree beyond the bound above is refused; then read into `document`, which has exactly one root
// element. No entity
// beyond the predefined ones is expanded and nothing is fetched. Throws platform::Error in the
// XML parser's domain ("NSXMLParserErrorDomain") naming why; `document` is then unspecified. Any
// thread.
void readCheckedXML(std::string_view text, pugi::xml_document& document, const CheckedXMLOptions& options = {});

namespace detail {
    struct XMLMarkupCounts;
    // What the tree of UTF-8 text of `textSize` bytes holding `counts` holds, read with `options`; its
    // copy of the text included (what the bound above is checked against).
    std::size_t checkedXMLTreeBytes(
        const XMLMarkupCounts& counts, std::size_t textSize, const CheckedXMLOptions& options);
}

// The domain of the errors `readCheckedXML` throws.
inline constexpr const char* checkedXMLErrorDomain = "NSXMLParserErrorDomain";

} // namespace platform
