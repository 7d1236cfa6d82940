/*
 * Directory queries on file URLs through the default file manager. Every attribute lookup goes
 * through read, which asks for a set of resource keys and turns any platform::Error into nothing.
 * Listings are built one level deep by contentsOfDirectory and then sorted. Sizes walk a directory
 * enumerator and sum per-item allocated sizes through allocatedSize. Only listDirectory throws;
 * directoryContents and the other queries catch its errors or avoid them.
 */
#include "QRVKUtils/Extensions/Foundation/URLDirectoryExtensions.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/RecentlyUsed.hpp"
#include "Platform/Foundation/TextComparison.hpp"
#include "Platform/Foundation/UTType.hpp"

#include <algorithm>

namespace QRVKUtils {

namespace {

    platform::FileManager& files()
    {
        return platform::FileManager::defaultManager();
    }

    std::optional<platform::URLResourceValues> read(
        const platform::Url& url, const std::set<platform::URLResourceKey>& keys)
    {
        try {
            return files().resourceValues(url, keys);
        } catch (const platform::Error&) {
            return std::nullopt;
        }
    }

    // One level of a folder with the listing options that apply to a single level.
    std::vector<platform::Url> contentsOfDirectory(const platform::Url& url, unsigned options)
    {
        std::vector<platform::Url> out;
        auto folder = url.path();
        for (const auto& name : files().contentsOfDirectory(folder)) {
            // Only the hidden-files option is honoured here, and a leading dot counts as hidden.
            // Subfolders are never entered, whatever the options.
            if ((options & platform::DirectoryEnumerationOptions::skipsHiddenFiles) && name.front() == '.')
                continue;
            // Joining with "/" would give "//name" at the root, hence the special case.
            out.push_back(platform::Url::fileURLWithPath(folder == "/" ? "/" + name : folder + "/" + name));
        }
        return out;
    }

    const std::set<platform::URLResourceKey>& sizeKeys()
    {
        // One shared key set serves all size queries. The regular-file flag decides whether an
        // item counts, and the total allocated size, when present, is preferred over the plain
        // allocated size.
        static const std::set<platform::URLResourceKey> keys { platform::URLResourceKey::isRegularFile,
            platform::URLResourceKey::fileAllocatedSize, platform::URLResourceKey::totalFileAllocatedSize };
        return keys;
    }

    std::uint64_t allocatedSize(const platform::URLResourceValues& values)
    {
        // Folders, links and other non-regular items count as 0, and so does an item whose kind is
        // unknown.
        if (!values.isRegularFile.value_or(false))
            return 0;
        return values.totalFileAllocatedSize.value_or(values.fileAllocatedSize.value_or(0));
    }

} // namespace

std::vector<platform::Url> listDirectory(const platform::Url& url, std::optional<unsigned> options)
{
    auto path = url.path();
    // Existence is checked before the kind, so a missing path gets its own message.
    if (!files().fileExists(path))
        throw makeError(path + " doesn't exist");
    if (!isDirectory(url) && !isPackage(url))
        throw makeError(path + " isn't a directory");
    // Listings of more than one level are not asked for here; one level is what the options allow.
    auto list = contentsOfDirectory(url, options.value_or(defaultListingOptions));
    // The stable sort keeps ties in listing order, and localizedStandardCompare puts "file2"
    // before "file10".
    std::stable_sort(list.begin(), list.end(), [](const platform::Url& a, const platform::Url& b) {
        return platform::collation::localizedStandardCompare(a.lastPathComponent(), b.lastPathComponent())
            == platform::ComparisonResult::orderedAscending;
    });
    return list;
}

std::optional<std::vector<platform::Url>> directoryContents(const platform::Url& url)
{
    try {
        // Any listing error, a missing path or a non-folder becomes nothing.
        return listDirectory(url);
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

bool isEmpty(const platform::Url& url)
{
    if (!isDirectory(url) && !isPackage(url))
        return false;
    auto list = directoryContents(url);
    // A failed listing gives false, as does a non-folder; only a listing that worked and is empty
    // gives true.
    return list && list->empty();
}

std::optional<std::vector<platform::Url>> hiddenFiles(const platform::Url& url)
{
    if (!files().fileExists(url.path()) || (!isDirectory(url) && !isPackage(url)))
        return std::nullopt;
    std::vector<platform::Url> all;
    try {
        // Only subfolder descendants are skipped, so hidden entries stay in the list to be picked
        // out below.
        all = contentsOfDirectory(url, platform::DirectoryEnumerationOptions::skipsSubdirectoryDescendants);
    } catch (const platform::Error&) {
        return std::nullopt;
    }
    std::vector<platform::Url> hidden;
    for (const auto& item : all) {
        // A leading dot marks an entry hidden without reading attributes. Other entries need the
        // isHidden resource value, and one that cannot be read counts as not hidden.
        if (item.lastPathComponent().rfind('.', 0) == 0) {
            hidden.push_back(item);
            continue;
        }
        auto values = read(item, { platform::URLResourceKey::isHidden });
        if (values && values->isHidden.value_or(false))
            hidden.push_back(item);
    }
    return hidden;
}

bool isHidden(const platform::Url& url)
{
    if (url.lastPathComponent().rfind('.', 0) == 0)
        return true;
    auto values = read(url, { platform::URLResourceKey::isHidden });
    return values && values->isHidden.value_or(false);
}

bool sortCompareFileName(const platform::Url& url, const platform::Url& other)
{
    // Case is ignored but digits are compared as characters, so "file10" sorts before "file2".
    return platform::collation::localizedCaseInsensitiveCompare(url.lastPathComponent(), other.lastPathComponent())
        == platform::ComparisonResult::orderedAscending;
}

std::vector<platform::Url> sortedByFileName(const std::vector<platform::Url>& urls)
{
    auto sorted = urls;
    std::stable_sort(sorted.begin(), sorted.end(), sortCompareFileName);
    return sorted;
}

std::optional<std::uint64_t> allocatedSizeOfDirectory(const platform::Url& url)
{
    if (!isDirectory(url))
        return std::nullopt;
    std::optional<platform::Error> failure;
    auto enumerator
        = platform::DirectoryEnumerator::make(url, 0, [&](const platform::Url&, const platform::Error& error) {
              failure = error;
              return false;
          });
    if (!enumerator)
        return std::nullopt;
    std::uint64_t total = 0;
    // The walk stops at its first error; what was counted before it is kept.
    while (auto item = enumerator->nextObject()) {
        // Items whose values cannot be read add nothing.
        if (auto values = read(*item, sizeKeys()))
            total += allocatedSize(*values);
    }
    return total;
}

std::optional<std::uint64_t> regularFileAllocatedSize(const platform::Url& url)
{
    auto values = read(url, sizeKeys());
    if (!values)
        return std::nullopt;
    return allocatedSize(*values);
}

std::optional<std::int64_t> fileSize(const platform::Url& url)
{
    auto values = read(url, { platform::URLResourceKey::fileSize });
    // Gives nothing when the size is unknown as well as when the read fails.
    if (!values || !values->fileSize)
        return std::nullopt;
    return static_cast<std::int64_t>(*values->fileSize);
}

std::string mimeType(const platform::Url& url)
{
    auto extension = url.pathExtension();
    // Only types that conform to data give their preferred MIME type, and "caf" is checked only
    // when this lookup gives none.
    if (auto type = platform::UTType::fromFilenameExtension(extension);
        type && type->conforms(platform::UTType::data())) {
        if (auto mime = type->preferredMIMEType())
            return *mime;
    }
    if (extension == "caf")
        return "audio/x-caf";
    return "application/octet-stream";
}

std::optional<std::string> documentKind(const platform::Url& url)
{
    auto values = read(url, { platform::URLResourceKey::contentType });
    if (!values || !values->contentType)
        return std::nullopt;
    return values->contentType->localizedDescription();
}

std::optional<platform::Date> creationDate(const platform::Url& url)
{
    auto values = read(url, { platform::URLResourceKey::creationDate });
    return values ? values->creationDate : std::nullopt;
}

std::optional<platform::Date> modificationDate(const platform::Url& url)
{
    auto values = read(url, { platform::URLResourceKey::contentModificationDate });
    return values ? values->contentModificationDate : std::nullopt;
}

std::optional<platform::Date> lastOpened(const platform::Url& url)
{
    return platform::RecentlyUsed::lastUsedDate(url);
}

bool isAlias(const platform::Url& url)
{
    // Both keys are asked for, but only the alias flag decides the result.
    auto values = read(url, { platform::URLResourceKey::isAliasFile, platform::URLResourceKey::isSymbolicLink });
    return values && values->isAliasFile.value_or(false);
}

} // namespace QRVKUtils
