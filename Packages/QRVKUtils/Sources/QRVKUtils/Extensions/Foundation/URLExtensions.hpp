#pragma once

#include "Platform/Foundation/Bookmark.hpp"
#include "Platform/Foundation/UTType.hpp"
#include "Platform/Foundation/Url.hpp"

#include <optional>
#include <string>
#include <vector>

// File and address services on URLs. Every query reads the file system at the moment of the
// call and caches nothing; none throws. Only `deleteItem` and `createDirectory` fail.
namespace QRVKUtils {

// Whether an item exists at the URL's path, symbolic links followed.
bool exists(const platform::Url& url);
// Resource values of the item itself; false when they cannot be read.
bool isDirectory(const platform::Url& url);
bool isPackage(const platform::Url& url);
bool isDirectoryOrPackage(const platform::Url& url);
// Readable at its path and not inside a trash folder.
bool isReadable(const platform::Url& url);
std::optional<platform::UTType> utType(const platform::Url& url);
// The scheme, lower-cased, begins with "http".
bool isRemote(const platform::Url& url);
// The whole absolute string matches the web-address pattern (see the .cpp).
bool isValidForNetworkLookup(const platform::Url& url);

// Removes the item (folders with their contents). Fails with the file manager's error.
void deleteItem(const platform::Url& url);
// Creates the folder and its missing parents when nothing exists at the path. A regular file
// (or any other non-folder) in the way fails with the POSIX error EEXIST instead of passing
// silently: callers go on to use the path as a folder.
void createDirectory(const platform::Url& url);
// The URL's path (file URLs) or absolute string contains `path` literally.
bool contains(const platform::Url& url, const std::string& path);
// One level of symbolic link, a relative destination taken against the link's folder.
std::optional<platform::Url> resolveSymbolicLink(const platform::Url& url);
// Linux has no alias files: the symbolic-link answer, else nothing.
std::optional<platform::Url> resolveAlias(const platform::Url& url);

// The bookmark data of the item as standard base64 text; nothing when no item exists there.
std::optional<std::string> toBookmarkString(
    const platform::Url& url, platform::BookmarkCreationOptions options = platform::BookmarkCreationOptions::none);

// Each item as name "=" value ("" for a missing value), joined by "&"; nothing encoded.
std::string queryString(const std::vector<platform::URLQueryItem>& items);
// The URL with the items added to its query (encoded by the URL value).
std::optional<platform::Url> appendingBackwardsCompatible(
    const platform::Url& url, const std::vector<platform::URLQueryItem>& items);

// The file URL of `path`, a leading "~" replaced by the home folder. Only that leading "~" is
// expanded; a "~" further in is part of a name.
platform::Url fileURLWithPathResolvingHome(const std::string& path);
// A web URL for text starting with "http" (any case), else the file URL of the text.
std::optional<platform::Url> fileOrNetworkURLWithPath(const std::string& path);
// The item of a bookmark string. Invalid base64 gives nothing and logs "Failed to resolve data
// string"; a bookmark that does not resolve gives nothing silently; a stale one still resolves.
std::optional<platform::Url> urlFromBase64EncodedBookmarkString(
    const std::string& text, platform::BookmarkResolutionOptions options = platform::BookmarkResolutionOptions::none);
// The path's file URL when an item exists there; else the bookmark's item, when one is given
// and its item exists.
std::optional<platform::Url> fileURLWithPath(const std::string& path, const std::optional<std::string>& bookmarkString,
    platform::BookmarkResolutionOptions options = platform::BookmarkResolutionOptions::none);

} // namespace QRVKUtils
