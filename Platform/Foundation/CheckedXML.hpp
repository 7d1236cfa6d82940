#pragma once

#include <cstddef>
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
    // Text runs made only of blanks are dropped unless kept; kept text is trimmed when asked.
    bool keepBlankText = false;
    bool trimText = false;
    // Blanks written in attribute values become spaces, as a conforming reader makes them.
    bool normaliseAttributeBlanks = true;
};

// The one way outside XML text is read into a tree. The text is refused above the size limit;
// decoded by its byte-order mark or declared encoding (the tree is UTF-8, and a declaration that
// contradicts the bytes refuses the text); checked by a conforming parser, so that text that is not
// well-formed, declares entities, exceeds a conforming reader's limits or has an element with more
// than 256 attributes is refused (see XMLConformance.hpp); then read into `document`, which has exactly one root element. No entity
// beyond the predefined ones is expanded and nothing is fetched. Throws platform::Error in the
// XML parser's domain ("NSXMLParserErrorDomain") naming why; `document` is then unspecified. Any
// thread.
void readCheckedXML(std::string_view text, pugi::xml_document& document, const CheckedXMLOptions& options = {});

// The domain of the errors `readCheckedXML` throws.
inline constexpr const char* checkedXMLErrorDomain = "NSXMLParserErrorDomain";

} // namespace platform
