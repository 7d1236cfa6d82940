/*
 * Answers volume and path queries. Volume sizes come from the platform's file-system attributes
 * and are formatted through byteCountToString. The volume for a file is found by comparing whole
 * path components against the mount list. Free names are found by probing numbered siblings, query
 * values are read from parsed URLs, and the folder search scans the recursive listing made by
 * getDirectories.
 */
#include "QRVKUtils/FileSystem/FileSystem.hpp"

#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/FileSystemInfo.hpp"

#include <limits>

namespace QRVKUtils::FileSystem {

namespace {

    std::optional<std::string> describe(std::optional<std::uint64_t> count)
    {
        if (!count)
            return std::nullopt;
        // No volume reaches 2^63 bytes; saturate rather than wrap to a negative count.
        auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        // Counts above the int64 maximum become that maximum, so the formatter never receives a
        // negative value.
        return byteCountToString(static_cast<std::int64_t>(std::min(*count, limit)));
    }

    // The path's components as a list, "/" first; a trailing "/" adds nothing.
    std::vector<std::string> components(const platform::Url& url)
    {
        return url.pathComponents();
    }

} // namespace

std::optional<std::uint64_t> getSystemSizeInBytes(const std::string& path)
{
    auto attributes = platform::attributesOfFileSystem(path);
    if (!attributes)
        return std::nullopt;
    return attributes->size;
}

std::optional<std::uint64_t> getSystemFreeSizeInBytes(const std::string& path)
{
    auto attributes = platform::attributesOfFileSystem(path);
    if (!attributes)
        return std::nullopt;
    return attributes->freeSize;
}

std::optional<std::string> getSystemSizeDescription(const std::string& path)
{
    return describe(getSystemSizeInBytes(path));
}

std::optional<std::string> getSystemFreeSizeDescription(const std::string& path)
{
    return describe(getSystemFreeSizeInBytes(path));
}

std::vector<platform::Url> getMountedVolumes()
{
    return platform::mountedVolumeURLs();
}

std::optional<platform::Url> volumeURL(const platform::Url& fileURL)
{
    return volumeURL(fileURL, getMountedVolumes());
}

std::optional<platform::Url> volumeURL(const platform::Url& fileURL, const std::vector<platform::Url>& volumes)
{
    // A plain text prefix would put "/media/Data2/x" on "/media/Data"; compare whole components
    // and take the deepest mount point.
    auto file = components(fileURL);
    std::optional<platform::Url> best;
    std::size_t bestDepth = 0;
    for (const auto& volume : volumes) {
        auto mount = components(volume);
        // For example, with the mounts "/" and "/media/Data", the file "/media/Data/x" matches
        // both and the deeper one wins, while "/media/Data2/x" matches only "/".
        if (mount.size() > file.size() || !std::equal(mount.begin(), mount.end(), file.begin()))
            continue;
        // The strict comparison keeps the first of two mounts with the same depth.
        if (!best || mount.size() > bestDepth) {
            best = volume;
            bestDepth = mount.size();
        }
    }
    return best;
}

platform::Url nextAvailableURL(const platform::Url& url, const std::string& delimiter, const std::string& suffix)
{
    auto& files = platform::FileManager::defaultManager();
    if (!files.fileExists(url.path()))
        return url;
    auto folder = url.deletingLastPathComponent();
    std::string stem;
    std::string extension;
    // Folders and packages keep their whole name as the stem. For example, the file
    // "/a/report.txt" with suffix " copy" and delimiter " " is probed as "report copy 1.txt", then
    // "report copy 2.txt", and so on.
    if (isDirectory(url) || isPackage(url)) {
        stem = url.lastPathComponent();
    } else {
        extension = url.pathExtension();
        stem = url.deletingPathExtension().lastPathComponent();
    }
    stem += suffix;
    // The loop makes up to 100000 existence checks. When all are taken, the original URL is
    // returned even though something exists there.
    for (int n = 1; n <= 100000; ++n) {
        auto candidate = folder.appendingPathComponent(stem + delimiter + std::to_string(n), false);
        if (!extension.empty())
            candidate = candidate.appendingPathExtension(extension);
        if (!files.fileExists(candidate.path()))
            return candidate;
    }
    return url;
}

std::optional<std::string> getQueryStringParameter(const std::string& url, const std::string& param)
{
    auto parsed = platform::Url::fromString(url);
    if (!parsed)
        return std::nullopt;
    for (const auto& item : parsed->queryItems()) {
        // The name is compared exactly, and the item's optional value is returned as it is, so an
        // item written without "=" gives nothing.
        if (item.name == param)
            return item.value;
    }
    return std::nullopt;
}

std::optional<platform::Url> searchRecursivelyForFolder(const std::string& name, const platform::Url& folder)
{
    // The whole recursive listing, with hidden folders skipped, is built before the scan begins,
    // so the first match in pre-order wins.
    for (const auto& candidate : getDirectories(folder, true, true)) {
        if (candidate.lastPathComponent() == name)
            return candidate;
    }
    return std::nullopt;
}

} // namespace QRVKUtils::FileSystem
