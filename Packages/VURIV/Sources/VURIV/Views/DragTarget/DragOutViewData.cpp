#include "VURIV/Views/DragTarget/DragOutViewData.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Foundation/XMLDocumentRewrite.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {
    // The checked reader decodes the text by its declared encoding, expands only the predefined
    // entities and character references, never reads a document type and fetches nothing.
    std::optional<std::string> rewriteXML(const std::string& text)
    {
        try {
            return rewrittenXMLDocument(text, XMLDocumentModel::maximumSize);
        } catch (const Error& error) {
            Log::debug("Refused XML:", error.localizedDescription());
            return std::nullopt;
        }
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
    // A reader may ask for any type (plain text, which the tiles name but never give, among them):
    // one this item makes no data for is answered with none, as nothing went wrong.
    Log::debug("No data for type", type.rawValue);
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
