#pragma once

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/PasteboardType.hpp"
#include "Platform/Foundation/Url.hpp"

#include <string>
#include <vector>

namespace QRVKUtils {

// The legacy file-names type, "NSFilenamesPboardType": a property list of path strings.
const platform::PasteboardType& filenamesPasteboardType();

// The file URLs that the items of a drop carry, in item order. Each item is asked for its own
// file-URL value, whatever the pasteboard's first type is; items without one are logged and skipped.
// Fails with "pasteboardItems is empty" when the drop has no items or types, and with "No files were
// found" when no item gave a URL.
std::vector<platform::Url> toFileURLs(const platform::DraggingInfo& info);

// "[a, b]" of the URLs' texts, for logs.
std::string describeURLs(const std::vector<platform::Url>& urls);

} // namespace QRVKUtils
