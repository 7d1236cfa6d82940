#pragma once

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

namespace QRVKUtils {

// Conversions between a dictionary of property-list values and an XML property-list document
// in the XML document model.
namespace PlistUtilities {

    // The dictionary as an XML property list loaded into a document (root "plist"). Values a
    // property list cannot hold fail with the serialiser's error.
    platform::XMLDocumentModel dictionaryToPlist(const platform::ValueDictionary& dictionary);

    // The dictionary held by `element`: the element itself when named "plist", else its first
    // "plist" descendant, else the element anyway. Fails with "Failed to convert
    // propertyList to KeyValueDictionary" when the top level is not a dictionary; parse errors
    // of the serialiser pass through.
    platform::ValueDictionary plistToDictionary(const platform::XMLElementModel& element);

    // Reads an XML property-list file through the XML loading conventions. A file that is not
    // UTF-8 fails with "Failed to parse url for xml".
    platform::ValueDictionary dictionary(const platform::Url& url);

    // The compact text of a plist element made ready for the property-list parser: empty data
    // elements written out in full and, inside <data> elements only, the line breaks (also as
    // "&#10;" entities), tabs and blanks of base64 layout removed. Text values keep theirs.
    std::string cleanedPlistText(const std::string& compactText);

} // namespace PlistUtilities

} // namespace QRVKUtils
