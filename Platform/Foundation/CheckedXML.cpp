#include "Platform/Foundation/CheckedXML.hpp"

#include "Platform/Foundation/Detail/XMLMarkupCounts.hpp"
#include "Platform/Foundation/Detail/XMLTextDecoding.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/XMLConformance.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace platform {

namespace {

    Error refusal(std::int64_t code, const std::string& description)
    {
        return Error::withDescription(checkedXMLErrorDomain, code, description);
    }

    unsigned parseFlags(const CheckedXMLOptions& options)
    {
        // parse_doctype only keeps the node: pugixml never reads what a document type declares.
        unsigned flags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
        auto add = [&](bool wanted, unsigned flag) {
            if (wanted)
                flags |= flag;
        };
        add(options.keepDeclaration, pugi::parse_declaration);
        add(options.keepDocumentType, pugi::parse_doctype);
        add(options.keepComments, pugi::parse_comments);
        add(options.keepProcessingInstructions, pugi::parse_pi);
        add(options.keepBlankText, pugi::parse_ws_pcdata);
        add(options.trimText, pugi::parse_trim_pcdata);
        add(options.normaliseAttributeBlanks, pugi::parse_wconv_attribute);
        return flags;
    }

    bool isBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // pugixml drops a text run only when it is written as blanks; one that holds nothing else once its
    // references are read (a tab written "&#9;") goes too, so that text written again reads the same.
    void dropBlankText(pugi::xml_document& document)
    {
        pugi::xml_node node = document.first_child();
        while (node) {
            pugi::xml_node next;
            if (node.first_child()) {
                next = node.first_child();
            } else {
                for (auto at = node; at && !next; at = at.parent())
                    next = at.next_sibling();
            }
            if (node.type() == pugi::node_pcdata) {
                const std::string_view value = node.value();
                if (std::all_of(value.begin(), value.end(), isBlank))
                    node.parent().remove_child(node);
            }
            node = next;
        }
    }

} // namespace

// What pugixml's tree of text of `textSize` bytes holds, from what the text holds: its copy of the
// text (names and values are read in place there), and a node of a header word and seven links for
// each element, text node, CDATA section and whatever else is kept, a record of a header word and
// four links for each attribute. Nodes and records fill pages of 32 KiB, whose headers and unfilled
// ends are within a 64th of them; the document, its declaration's attributes and its type are few.
std::size_t detail::checkedXMLTreeBytes(
    const XMLMarkupCounts& counts, std::size_t textSize, const CheckedXMLOptions& options)
{
    constexpr std::size_t nodeBytes = 8 * sizeof(void*);
    constexpr std::size_t attributeBytes = 5 * sizeof(void*);
    std::size_t nodes = counts.elements + counts.textRuns + counts.cdataSections + 2;
    if (options.keepBlankText)
        nodes += counts.blankTextRuns;
    if (options.keepComments)
        nodes += counts.comments;
    if (options.keepDeclaration || options.keepProcessingInstructions)
        nodes += counts.processingInstructions;
    const std::size_t records = nodes * nodeBytes + (counts.attributes + 4) * attributeBytes;
    return textSize + 1 + records + records / 64 + 64 * 1024;
}

void readCheckedXML(std::string_view text, pugi::xml_document& document, const CheckedXMLOptions& options)
{
    // The codes are pugixml's statuses, which the document model's errors have always carried.
    if (text.size() > options.maximumSize)
        throw refusal(pugi::status_out_of_memory, "The XML text is too large.");
    detail::XMLTextDecoding decoded(text);
    if (auto problem = decoded.problem())
        throw refusal(pugi::status_bad_start_element, *problem);
    const auto utf8 = decoded.utf8();
    // Checked before the tree takes any of it; text decoded from another encoding is already held, at
    // what its string holds.
    const std::size_t decodedCopy = decoded.heldBytes();
    auto admit = [&](const detail::XMLMarkupCounts& counts) -> std::optional<std::string> {
        if (counts.elements > options.maximumElements)
            return "The XML text has more than " + std::to_string(options.maximumElements) + " elements.";
        // The check and the tree are held one after the other, each beside the decoded copy.
        const std::size_t allowed = checkedXMLExtraBytes + checkedXMLBytesPerInputByte * text.size();
        const std::size_t held = std::max(detail::xmlConformanceCheckBytes(counts, utf8.size()),
            detail::checkedXMLTreeBytes(counts, utf8.size(), options));
        if (decodedCopy + held > allowed)
            return std::string("The XML text holds more markup than its size allows a reader to hold.");
        return std::nullopt;
    };
    // pugixml alone would read some malformed texts as other documents.
    if (auto problem = detail::utf8ConformanceProblem(utf8, options.maximumDepth, nullptr, admit))
        throw refusal(pugi::status_bad_start_element, *problem);
    auto result = document.load_buffer(utf8.data(), utf8.size(), parseFlags(options), pugi::encoding_utf8);
    if (!result) {
        throw refusal(result.status,
            std::string("The XML text could not be parsed: ") + result.description() + " at offset "
                + std::to_string(result.offset) + ".");
    }
    if (!document.document_element())
        throw refusal(pugi::status_no_document_element, "The XML text has no root element.");
    if (!options.keepBlankText)
        dropBlankText(document);
}

} // namespace platform
