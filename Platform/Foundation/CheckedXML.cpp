#include "Platform/Foundation/CheckedXML.hpp"

#include "Platform/Foundation/Detail/XMLTextDecoding.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/XMLConformance.hpp"

#include <pugixml.hpp>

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

} // namespace

void readCheckedXML(std::string_view text, pugi::xml_document& document, const CheckedXMLOptions& options)
{
    // The codes are pugixml's statuses, which the document model's errors have always carried.
    if (text.size() > options.maximumSize)
        throw refusal(pugi::status_out_of_memory, "The XML text is too large.");
    detail::XMLTextDecoding decoded(text);
    if (auto problem = decoded.problem())
        throw refusal(pugi::status_bad_start_element, *problem);
    // pugixml alone would read some malformed texts as other documents.
    if (auto problem = detail::utf8ConformanceProblem(decoded.utf8(), options.maximumDepth))
        throw refusal(pugi::status_bad_start_element, *problem);
    const auto utf8 = decoded.utf8();
    auto result = document.load_buffer(utf8.data(), utf8.size(), parseFlags(options), pugi::encoding_utf8);
    if (!result) {
        throw refusal(result.status,
            std::string("The XML text could not be parsed: ") + result.description() + " at offset "
                + std::to_string(result.offset) + ".");
    }
    if (!document.document_element())
        throw refusal(pugi::status_no_document_element, "The XML text has no root element.");
}

} // namespace platform
