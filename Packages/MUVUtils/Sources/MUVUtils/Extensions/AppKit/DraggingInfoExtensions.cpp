#include "MUVUtils/Extensions/AppKit/DraggingInfoExtensions.hpp"

#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <set>
#include <string_view>

namespace MUVUtils {

using platform::PasteboardType;
namespace Log = QRVKUtils::Log;

namespace {

    // A drop's texts as a debug entry shows them. Described only when the entry is written, and only
    // as far as an entry shows a value: a list of a drop's size would otherwise be copied whole,
    // twice, at every drop, to be cut or not written at all.
    struct Joined {
        const std::vector<std::string>& strings;

        std::string description() const
        {
            constexpr std::size_t shown = 1024; // what Log::write keeps of a value
            std::string text = "[";
            for (std::size_t i = 0; i < strings.size() && text.size() <= shown; ++i) {
                text += i ? ", " : "";
                text.append(strings[i], 0, shown + 1 - std::min(text.size(), shown));
            }
            return text + "]";
        }
    };

} // namespace

std::optional<std::vector<std::string>> toStringArray(const platform::DraggingInfo& info)
{
    auto pasteboard = info.draggingPasteboard();
    auto items = pasteboard ? pasteboard->pasteboardItems() : std::vector<std::shared_ptr<platform::PasteboardItem>> {};
    auto types = pasteboard ? pasteboard->types() : std::vector<PasteboardType> {};
    if (items.empty() || types.empty()) {
        Log::error("pasteboardItems is empty or nil");
        return std::nullopt;
    }
    Log::debug(platform::describeTypes(types));

    std::vector<std::string> strings;
    for (auto& item : items) {
        // The item's own file URL first: the pasteboard's first type may be another one the item has.
        auto type = item->availableTypeFromArray({ PasteboardType::fileURL });
        if (!type)
            type = item->availableTypeFromArray(types);
        if (!type) {
            Log::error("Failed to determine type for", item);
            continue;
        }
        if (auto string = item->stringForType(*type)) {
            Log::debug("STRING", *string, "forType", *type);
            strings.push_back(*string);
        } else if (auto data = item->dataForType(*type)) {
            Log::debug("DATA", std::to_string(data->size()) + " bytes");
        } else if (auto list = item->propertyListForType(*type)) {
            Log::debug("LIST", list->description());
        }
    }

    // First of each text in order, looked up in a set: a drop's count of strings is the sender's to choose.
    // An ordered set, not a hash set: texts a sender chose to share one bucket would make each look-up
    // walk them all, where the tree's look-ups stay within the logarithm of their count.
    std::vector<std::string> result;
    std::set<std::string_view> seen;
    for (auto& string : strings)
        if (!string.empty() && seen.insert(string).second)
            result.push_back(string);
    Log::debug("FINAL", Joined { result });
    if (result.empty())
        return std::nullopt;
    return result;
}

std::optional<std::vector<platform::Url>> toURLArray(const platform::DraggingInfo& info)
{
    auto strings = toStringArray(info);
    if (!strings) {
        Log::error("Failed to convert draggingPasteboard to string array");
        return std::nullopt;
    }
    Log::debug(Joined { *strings });

    std::vector<platform::Url> urls;
    std::set<std::string> seen; // a Url is equal to another of the same text; ordered, as above
    for (auto& string : *strings) {
        std::optional<platform::Url> url;
        if (string.starts_with("{")) {
            Log::error("JSON found in URL array:\n" + string);
        } else if (string.starts_with("http") || string.starts_with("file")) {
            url = platform::Url::fromString(string);
        } else if (platform::FileManager::defaultManager().fileExists(string)) {
            // A dropped path only ever becomes a file URL: nothing here opens or runs it.
            url = QRVKUtils::fileURLWithPath(
                string, std::nullopt, platform::BookmarkResolutionOptions::withSecurityScope);
        }
        if (url && seen.insert(url->absoluteString()).second)
            urls.push_back(*url);
    }
    return urls;
}

std::optional<platform::Url> toURL(const platform::DraggingInfo& info)
{
    auto urls = toURLArray(info);
    if (!urls || urls->empty())
        return std::nullopt;
    return urls->front();
}

std::optional<std::vector<platform::XMLElementModel>> toXMLElementArray(const platform::DraggingInfo& info)
{
    auto strings = toStringArray(info);
    if (!strings) {
        Log::error("No pasteboard items");
        return std::nullopt;
    }
    std::vector<platform::XMLElementModel> elements;
    for (auto& string : *strings) {
        try {
            if (auto root = platform::XMLDocumentModel::parse(string).rootElement())
                elements.push_back(*root);
        } catch (const platform::Error&) {
            // Not XML: skipped without an entry.
        }
    }
    return elements;
}

} // namespace MUVUtils
