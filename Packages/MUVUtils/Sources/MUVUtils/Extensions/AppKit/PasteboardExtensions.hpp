#pragma once

#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MUVUtils {

// The data of the first Final Cut Pro XML type (in the order of finalCutTypes) that the pasteboard
// both lists and gives data for; nothing when none does.
std::optional<platform::Data> toFCPXMLData(const platform::Pasteboard& pasteboard);
// The same bytes, shared with the pasteboard rather than copied; null when there are none.
std::shared_ptr<const platform::Data> sharedFCPXMLData(const platform::Pasteboard& pasteboard);

// The pasteboard's text parsed as XML (default options). Fails with the parser's error, or with
// "Failed to parse pasteboard for XML" when there is no text.
platform::XMLDocumentModel toXML(const platform::Pasteboard& pasteboard);

// Debug entries about each item and its private Final Cut Pro property list, stopping at the first
// item without one. A diagnostic.
void inspectContents(const platform::Pasteboard& pasteboard);

// Writers: each clears the pasteboard, declares its types with the owner, then writes every type it
// declared.
// The text under the string type.
void setPasteboardString(
    platform::Pasteboard& pasteboard, const std::string& string, std::shared_ptr<platform::PasteboardOwner> owner);
// The paths as a property list under the file-names type, and the first path's file URL under the
// file-URL and URL types.
void setPasteboardFilenames(platform::Pasteboard& pasteboard, const std::vector<std::string>& filenames,
    std::shared_ptr<platform::PasteboardOwner> owner);
// One item per URL, holding only the URL's text under the file-URL type (for any URL); nothing is
// written under the URL or file-names types.
void setPasteboardURLs(platform::Pasteboard& pasteboard, const std::vector<platform::Url>& urls,
    std::shared_ptr<platform::PasteboardOwner> owner);

} // namespace MUVUtils
