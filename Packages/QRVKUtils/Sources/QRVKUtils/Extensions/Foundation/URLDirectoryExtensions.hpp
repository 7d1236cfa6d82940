#pragma once

#include "Platform/Foundation/DirectoryEnumerator.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Folder listings, sizes and single attributes of file URLs. Only `listDirectory` fails; every
// other query gives nothing, false or 0 and logs nothing.
namespace QRVKUtils {

// Skip subfolder descendants and hidden files: what a listing uses when given no options.
inline constexpr unsigned defaultListingOptions = platform::DirectoryEnumerationOptions::skipsSubdirectoryDescendants
    | platform::DirectoryEnumerationOptions::skipsHiddenFiles;

// The folder's (or package's) entries in file-browser order (digits by value, case ignored).
// Fails with "<path> doesn't exist", "<path> isn't a directory" (code 1) or the listing's error.
std::vector<platform::Url> listDirectory(const platform::Url& url, std::optional<unsigned> options = std::nullopt);
std::optional<std::vector<platform::Url>> directoryContents(const platform::Url& url);
// A folder with no entries under the default options (hidden items do not count).
bool isEmpty(const platform::Url& url);
// The hidden entries, in listing order; nothing for a missing item or one that is no folder.
std::optional<std::vector<platform::Url>> hiddenFiles(const platform::Url& url);
bool isHidden(const platform::Url& url);

bool sortCompareFileName(const platform::Url& url, const platform::Url& other);
// A copy ordered by last path component, case ignored, digits as characters; stable.
std::vector<platform::Url> sortedByFileName(const std::vector<platform::Url>& urls);

// Bytes on disk of every regular file below a folder, hidden items and package insides included.
// A walk that stops on an error gives the sum counted until then.
std::optional<std::uint64_t> allocatedSizeOfDirectory(const platform::Url& url);
// Bytes on disk of a regular file; 0 for anything else, nothing for a missing item.
std::optional<std::uint64_t> regularFileAllocatedSize(const platform::Url& url);
std::optional<std::int64_t> fileSize(const platform::Url& url);
// The MIME type of the path extension; "audio/x-caf" for "caf", else "application/octet-stream".
std::string mimeType(const platform::Url& url);
// The description of the item's content type ("WAV audio").
std::optional<std::string> documentKind(const platform::Url& url);
std::optional<platform::Date> creationDate(const platform::Url& url);
std::optional<platform::Date> modificationDate(const platform::Url& url);
// When the desktop's recently-used list last saw the file opened.
std::optional<platform::Date> lastOpened(const platform::Url& url);
// Linux has no alias files: true for a symbolic link.
bool isAlias(const platform::Url& url);

} // namespace QRVKUtils
