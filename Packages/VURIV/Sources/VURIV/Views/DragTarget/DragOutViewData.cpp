#include "VURIV/Views/DragTarget/DragOutViewData.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/XMLConformance.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <pugixml.hpp>

#include <sstream>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {
    // pugixml is used directly (not the document model) so that the declaration, the document type's
    // name and the text are written back as they came. It expands only the predefined entities and
    // character references, never reads a document type and fetches nothing.
    std::optional<std::string> rewriteXML(const std::string& text)
    {
        if (text.size() > XMLDocumentModel::maximumSize)
            return std::nullopt;
        // pugixml alone would write some malformed texts back as other documents.
        if (xmlConformanceProblem(text))
            return std::nullopt;
        pugi::xml_document document;
        // Comments and processing instructions are part of the editor's document and go along with it.
        const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype
            | pugi::parse_comments | pugi::parse_pi;
        if (!document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8))
            return std::nullopt;
        auto root = document.document_element();
        if (!root)
            return std::nullopt;
        // The document type comes back as its name only: whatever it declared or referred to stays
        // behind, so the receiver is not led to resolve it either.
        for (auto node = document.first_child(); node;) {
            auto next = node.next_sibling();
            if (node.type() == pugi::node_doctype) {
                auto bare = document.insert_child_before(pugi::node_doctype, node);
                bare.set_value(root.name());
                document.remove_child(node);
            }
            node = next;
        }
        // Raw output writes empty elements as one tag; a document without a declaration gets the
        // default one.
        std::ostringstream out;
        document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        return out.str();
    }
} // namespace

DragOutViewData::DragOutViewData(std::string string, std::vector<PasteboardType> dragTypes)
    : m_string(std::move(string))
    , m_dragTypes(std::move(dragTypes))
{
}

std::vector<PasteboardType> DragOutViewData::writableTypesForPasteboard(const Pasteboard&) const
{
    Log::debug("writableTypes", describeTypes(m_dragTypes));
    return m_dragTypes;
}

std::optional<Value> DragOutViewData::pasteboardPropertyListForType(const PasteboardType& type) const
{
    auto result = data(type);
    Log::debug("type", type.rawValue, "data", result ? std::to_string(result->size()) + " bytes" : "nil");
    if (!result)
        return std::nullopt;
    return Value(std::move(*result));
}

std::optional<Data> DragOutViewData::data(const PasteboardType& type) const
{
    if (type == PasteboardType::fileURL)
        return fileURLData();
    if (type == MUVUtils::PasteboardTypes::finalCutGeneralType()
        || type == MUVUtils::PasteboardTypes::finalCutType_v10())
        return finalCutXMLData(type);
    Log::error("Failed to create data for type", type.rawValue);
    return std::nullopt;
}

std::optional<Data> DragOutViewData::fileURLData() const
{
    std::optional<Url> url;
    if (auto parsed = Url::fromString(m_string); parsed && parsed->scheme())
        url = parsed->isFileURL() ? parsed : std::nullopt;
    else if (!m_string.empty())
        url = Url::fileURLWithPath(m_string);
    // Only files that exist leave as file URLs; other schemes are never offered as files.
    if (!url || !QRVKUtils::exists(*url)) {
        Log::error("Not found:", m_string);
        return std::nullopt;
    }
    const auto& text = url->absoluteString();
    return Data(text.begin(), text.end());
}

std::optional<Data> DragOutViewData::finalCutXMLData(const PasteboardType& type) const
{
    auto rewritten = rewriteXML(m_string);
    if (!rewritten) {
        Log::error("Unable to parse XML", m_string);
        return std::nullopt;
    }
    Log::debug("type", type.rawValue, *rewritten);
    return Data(rewritten->begin(), rewritten->end());
}

} // namespace VURIV
