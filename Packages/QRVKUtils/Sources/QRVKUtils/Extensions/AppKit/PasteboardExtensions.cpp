/*
 * Collects the file URLs carried by a drag-and-drop pasteboard, and formats URL lists for logs.
 * toFileURLs first checks that the drop has a pasteboard with items and types. It then walks the
 * items and keeps each file-URL string that parses, logs the result through describeURLs, and
 * throws when nothing is left.
 */
#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"

#include "Platform/AppKit/Pasteboard.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace QRVKUtils {

using platform::PasteboardType;

const PasteboardType& filenamesPasteboardType()
{
    // Built on the first call; every later caller gets the same object.
    static const PasteboardType type { "NSFilenamesPboardType" };
    return type;
}

std::string describeURLs(const std::vector<platform::Url>& urls)
{
    std::string text = "[";
    // A separator goes before every element but the first, so two URLs give "[a, b]" and none give
    // "[]".
    for (std::size_t i = 0; i < urls.size(); ++i)
        text += (i ? ", " : "") + urls[i].absoluteString();
    return text + "]";
}

std::vector<platform::Url> toFileURLs(const platform::DraggingInfo& info)
{
    auto pasteboard = info.draggingPasteboard();
    // A missing pasteboard reports the same error as one with no items.
    if (!pasteboard)
        throw makeError("pasteboardItems is empty");
    auto items = pasteboard->pasteboardItems();
    if (items.empty() || pasteboard->types().empty())
        throw makeError("pasteboardItems is empty");

    std::vector<platform::Url> urls;
    for (auto& item : items) {
        if (item->types().empty()) {
            Log::error("Failed to determine type for", item);
            continue;
        }
        // Each item answers for itself: the pasteboard-wide first type may be one this item also has.
        if (!item->availableTypeFromArray({ PasteboardType::fileURL })) {
            Log::error("Not a fileURL");
            continue;
        }
        auto text = item->stringForType(PasteboardType::fileURL);
        if (!text)
            continue;
        // A string that does not parse as a URL is dropped without a log, unlike the two skips
        // above.
        if (auto url = platform::Url::fromString(*text))
            urls.push_back(*url);
    }
    Log::debug(describeURLs(urls));
    if (urls.empty())
        throw makeError("No files were found");
    return urls;
}

} // namespace QRVKUtils
