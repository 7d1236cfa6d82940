/*
 * Reads Final Cut Pro XML and plain text from a pasteboard, and writes strings, file names and
 * URLs to it. The reader tries the types of PasteboardTypes::finalCutTypes in order, and
 * toFCPXMLData copies what sharedFCPXMLData finds. The writers all clear, then declare with the
 * owner, then set values, so the owner passed in is the one recorded for the new contents.
 */
#include "MUVUtils/Extensions/AppKit/PasteboardExtensions.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>

namespace MUVUtils {

using platform::PasteboardType;
namespace Log = QRVKUtils::Log;

std::optional<platform::Data> toFCPXMLData(const platform::Pasteboard& pasteboard)
{
    auto data = sharedFCPXMLData(pasteboard);
    // Copies the shared bytes into a Data the caller owns; a null result becomes nullopt.
    return data ? std::optional<platform::Data>(*data) : std::nullopt;
}

std::shared_ptr<const platform::Data> sharedFCPXMLData(const platform::Pasteboard& pasteboard)
{
    // The first two entries are the same identifier: a type that gave nothing is asked once more.
    for (auto& type : PasteboardTypes::finalCutTypes()) {
        // The list is checked before data is asked for, so a type the pasteboard does not list is
        // never requested.
        auto types = pasteboard.types();
        if (std::find(types.begin(), types.end(), type) == types.end())
            continue;
        // A listed type that still gives no data falls through to the next candidate.
        if (auto data = pasteboard.sharedDataForType(type))
            return data;
    }
    return nullptr;
}

platform::XMLDocumentModel toXML(const platform::Pasteboard& pasteboard)
{
    auto string = pasteboard.stringForType(PasteboardType::string);
    // Missing text throws here rather than parsing nothing; parser errors from the next line reach
    // the caller unchanged.
    if (!string)
        throw QRVKUtils::makeError("Failed to parse pasteboard for XML");
    return platform::XMLDocumentModel::parse(*string);
}

void inspectContents(const platform::Pasteboard& pasteboard)
{
    // Built once, on the first call.
    static const PasteboardType privateType { "com.apple.flexo.proFFPasteboardUTI" };
    for (auto& item : pasteboard.pasteboardItems()) {
        Log::debug(item, platform::describeTypes(item->types()));
        auto data = item->dataForType(privateType);
        // Returning, not continuing, ends the walk for every later item too.
        if (!data)
            return;
        try {
            auto value = platform::PropertyList::read(*data);
            // A property list that is not a dictionary still gets an entry, with a null value.
            if (value.isDictionary())
                Log::debug(value.description());
            else
                Log::debug(nullptr);
        } catch (const platform::Error& error) {
            // A read failure is logged and the walk goes on with the next item.
            Log::error("Error reading plist: " + error.localizedDescription());
        }
    }
}

void setPasteboardString(
    platform::Pasteboard& pasteboard, const std::string& string, std::shared_ptr<platform::PasteboardOwner> owner)
{
    // Cleared first: clearing after declaring would drop the declaration and its owner.
    pasteboard.clearContents();
    pasteboard.declareTypes({ PasteboardType::string }, std::move(owner));
    pasteboard.setStringForType(string, PasteboardType::string);
}

void setPasteboardFilenames(platform::Pasteboard& pasteboard, const std::vector<std::string>& filenames,
    std::shared_ptr<platform::PasteboardOwner> owner)
{
    pasteboard.clearContents();
    // Built before the branch so that both branches store the same list at the end.
    platform::ValueArray paths(filenames.begin(), filenames.end());
    if (filenames.empty()) {
        // With no file names, only the file-names type is declared, and it receives an empty list
        // below.
        pasteboard.declareTypes({ QRVKUtils::filenamesPasteboardType() }, std::move(owner));
    } else {
        // Every declared type gets a value, so that no reader finds a type without data.
        pasteboard.declareTypes(PasteboardTypes::urlTypes(), std::move(owner));
        auto url = platform::Url::fileURLWithPath(filenames.front()).absoluteString();
        pasteboard.setStringForType(url, PasteboardType::fileURL);
        pasteboard.setStringForType(url, PasteboardType::URL);
    }
    // Set after either declaration, so the file-names entry of urlTypes also gets its value.
    pasteboard.setPropertyListForType(platform::Value(paths), QRVKUtils::filenamesPasteboardType());
    Log::debug(platform::describeTypes(pasteboard.types()), platform::Value(paths).description());
}

void setPasteboardURLs(platform::Pasteboard& pasteboard, const std::vector<platform::Url>& urls,
    std::shared_ptr<platform::PasteboardOwner> owner)
{
    // One item per URL, holding only the URL's bytes under the file URL type.
    std::vector<std::shared_ptr<platform::PasteboardItem>> items;
    for (auto& url : urls) {
        auto item = platform::PasteboardItem::make();
        auto& text = url.absoluteString();
        // The URL's text is copied byte for byte into the item, with no terminator.
        item->setDataForType(platform::Data(text.begin(), text.end()), PasteboardType::fileURL);
        items.push_back(item);
    }
    // An empty list still clears the pasteboard and records the owner, and then no items are
    // written.
    pasteboard.clearContents();
    // The types come with the items; the declaration only records the owner.
    pasteboard.declareTypes({}, std::move(owner));
    pasteboard.writeObjects({ items.begin(), items.end() });
}

} // namespace MUVUtils
