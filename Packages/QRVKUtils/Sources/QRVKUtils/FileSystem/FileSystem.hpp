#pragma once

#include "Platform/Foundation/Url.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Static file-system operations: byte counts as text, single-item queries, folder scans and the
// clean-up of empty folders. None throws; failures read as nothing, an empty list or the input.
namespace QRVKUtils::FileSystem {

// ---- Byte counts

// The platform's file-style text for a count ("Zero KB", "1.5 MB"); always present.
std::optional<std::string> byteCountToString(std::int64_t byteCount);
// "<number> <unit>" with the unit KB, MB, GB or TB in any letter case, fields split at single
// blanks (only the first and the last field count); fractions of a byte are dropped. Nothing
// for any other text, and for a product that is negative or does not fit 64 bits.
std::optional<std::uint64_t> stringToByteCount(const std::string& text);

// ---- Queries

// Total and free bytes of the file system holding the path.
std::optional<std::uint64_t> getSystemSizeInBytes(const std::string& path);
std::optional<std::uint64_t> getSystemFreeSizeInBytes(const std::string& path);
std::optional<std::string> getSystemSizeDescription(const std::string& path);
std::optional<std::string> getSystemFreeSizeDescription(const std::string& path);
// The mount points, in the kernel's order.
std::vector<platform::Url> getMountedVolumes();
// The mount point holding the file: the one whose path is the longest whole-component prefix of
// the file's path ("/media/Data2/x" never belongs to "/media/Data").
std::optional<platform::Url> volumeURL(const platform::Url& fileURL);
// The same rule over a given list of mount points.
std::optional<platform::Url> volumeURL(const platform::Url& fileURL, const std::vector<platform::Url>& volumes);
// `url` when nothing exists there; else the first free "<stem><suffix><delimiter><n>[.ext]"
// beside it for n = 1 ... 100000 (folders keep their whole name as the stem); the input when
// every candidate is taken.
platform::Url nextAvailableURL(const platform::Url& url, const std::string& delimiter, const std::string& suffix);
// The decoded value of the first query item named `param` (exact case); nothing without one, or
// for an item written without "=".
std::optional<std::string> getQueryStringParameter(const std::string& url, const std::string& param);
// The first folder named `name` in the pre-order listing of `folder` (hidden folders skipped).
std::optional<platform::Url> searchRecursivelyForFolder(const std::string& name, const platform::Url& folder);
// Asks the user for one folder in a modal panel titled `message` ("Please select a directory"
// without one), opened at `directoryURL`; nothing when cancelled. Main thread only.
std::optional<platform::Url> requestDirectory(const std::optional<std::string>& message = std::nullopt,
    const std::optional<platform::Url>& directoryURL = std::nullopt);

// ---- Scanning and clean-up

// Folders below `folder` in pre-order; packages are neither listed nor entered.
std::vector<platform::Url> getDirectories(const platform::Url& folder, bool recursive, bool skipHidden);
// Packages below `folder` (extension compared ignoring case); plain folders are entered when
// recursive, packages never.
std::vector<platform::Url> getPackages(
    const platform::Url& folder, const std::optional<std::string>& withExtension, bool recursive, bool skipHidden);
// Items below `folder`. Only top-level packages whose extension is in `allowedPackageTypes` are
// entered like folders; other packages are items, unless `skipsPackageDescendants` drops them.
std::vector<platform::Url> getFileURLs(const platform::Url& folder, const std::optional<std::string>& withExtension,
    bool recursive, const std::vector<std::string>& allowedPackageTypes, bool skipsHiddenFiles,
    bool skipsPackageDescendants, bool sorted);
// Moves every empty folder below `folder` to the Trash, deepest first, after deleting the
// ".DS_Store" files in them; `folder` itself stays.
void deleteEmptyDirectories(const platform::Url& folder);

} // namespace QRVKUtils::FileSystem
