/*
 * Lists the folders, packages or files under a folder, and trashes empty folders. Each public
 * entry point first marks its root in a Visited set by device and inode. It then calls a recursive
 * helper that lists one level through scan, resolving aliases, and tests each entry's package and
 * directory flags. The helper descends only into folders not yet marked and appends to one shared
 * output vector. getFileURLs can also sort its result by file name, while deleteEmptyDirectories
 * walks the whole tree itself and trashes folders deepest first.
 */
#include "QRVKUtils/FileSystem/FileSystem.hpp"

#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/DirectoryEnumerator.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/TextComparison.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

namespace QRVKUtils::FileSystem {

namespace {

    using Options = platform::DirectoryEnumerationOptions;

    // Folders already entered by one scan, by device and inode: a link back to an ancestor would
    // otherwise send the scan round in a circle for ever.
    using Visited = std::set<std::pair<dev_t, ino_t>>;

    // Returns true only the first time a folder's device and inode pair is seen. A folder that
    // stat cannot read returns false, so the callers never descend into it.
    bool markVisited(Visited& visited, const platform::Url& folder)
    {
        struct stat info { };
        if (::stat(folder.path().c_str(), &info) != 0)
            return false;
        return visited.emplace(info.st_dev, info.st_ino).second;
    }

    // Reads one boolean resource value of the url. A failed read, an unset value or a key other
    // than the two handled here all give false.
    bool flag(const platform::Url& url, platform::URLResourceKey key)
    {
        try {
            auto values = platform::FileManager::defaultManager().resourceValues(url, { key });
            switch (key) {
            case platform::URLResourceKey::isPackage:
                return values.isPackage.value_or(false);
            case platform::URLResourceKey::isDirectory:
                return values.isDirectory.value_or(false);
            default:
                return false;
            }
        } catch (const platform::Error&) {
            return false;
        }
    }

    bool isPackageFlag(const platform::Url& url)
    {
        return flag(url, platform::URLResourceKey::isPackage);
    }
    bool isDirectoryFlag(const platform::Url& url)
    {
        return flag(url, platform::URLResourceKey::isDirectory);
    }

    // The entry, or the item its alias (a symbolic link here) points to.
    platform::Url resolvedEntry(const platform::Url& entry)
    {
        try {
            auto values = platform::FileManager::defaultManager().resourceValues(
                entry, { platform::URLResourceKey::isAliasFile, platform::URLResourceKey::isSymbolicLink });
            if (values.isAliasFile.value_or(false)) {
                if (auto target = resolveAlias(entry))
                    return *target;
            }
        } catch (const platform::Error&) {
        }
        return entry;
    }

    // Compares extensions byte by byte, ignoring ASCII case, so "PNG" matches "png". The lengths
    // are checked first so that std::equal never reads past the end of the given extension.
    bool sameExtension(const platform::Url& url, const std::string& extension)
    {
        auto own = url.pathExtension();
        if (own.size() != extension.size())
            return false;
        return std::equal(own.begin(), own.end(), extension.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    }

    // One level of the folder, entries with aliases resolved; logs a missing folder.
    std::optional<std::vector<platform::Url>> scan(const platform::Url& folder, unsigned options)
    {
        if (!platform::FileManager::defaultManager().fileExists(folder.path())) {
            Log::error(folder, "doesn't exist");
            return std::nullopt;
        }
        // Only one level is listed here. Recursion is left to the callers, so each folder passes
        // the visited check before it is entered.
        auto enumerator = platform::DirectoryEnumerator::make(folder, Options::skipsSubdirectoryDescendants | options);
        // A folder that exists but cannot be enumerated yields an empty list with no log entry.
        // nullopt marks only a missing folder.
        if (!enumerator)
            return std::vector<platform::Url> {};
        std::vector<platform::Url> entries;
        while (auto entry = enumerator->nextObject())
            entries.push_back(resolvedEntry(*entry));
        return entries;
    }

    // Packages are neither listed nor entered. Every other folder is listed, even one already
    // visited, and only the descent is guarded, so a link to a seen folder appears in the output
    // but is not walked again.
    void directories(
        const platform::Url& folder, bool recursive, bool skipHidden, Visited& visited, std::vector<platform::Url>& out)
    {
        auto entries = scan(folder, skipHidden ? Options::skipsHiddenFiles : 0);
        if (!entries)
            return;
        for (const auto& entry : *entries) {
            if (isPackageFlag(entry) || !isDirectoryFlag(entry))
                continue;
            out.push_back(entry);
            if (recursive && markVisited(visited, entry))
                directories(entry, true, skipHidden, visited, out);
        }
    }

    // Packages are listed, filtered by extension when one is given, and never entered. Plain
    // folders are never listed and are entered only when recursive.
    void packages(const platform::Url& folder, const std::optional<std::string>& extension, bool recursive,
        bool skipHidden, Visited& visited, std::vector<platform::Url>& out)
    {
        auto entries = scan(folder, skipHidden ? Options::skipsHiddenFiles : 0);
        if (!entries)
            return;
        for (const auto& entry : *entries) {
            if (isPackageFlag(entry)) {
                if (!extension || sameExtension(entry, *extension))
                    out.push_back(entry);
            } else if (isDirectoryFlag(entry)) {
                if (recursive && markVisited(visited, entry))
                    packages(entry, extension, true, skipHidden, visited, out);
            }
        }
    }

    // A package whose extension is not in allowedPackageTypes is returned as a single item and
    // bypasses the extension filter. A package on the list is walked like a folder when recursive.
    // The recursive call passes an empty list, so below the top level every package is returned as
    // an item.
    void fileURLs(const platform::Url& folder, const std::optional<std::string>& extension, bool recursive,
        const std::vector<std::string>& allowedPackageTypes, bool skipsHiddenFiles, bool skipsPackageDescendants,
        Visited& visited, std::vector<platform::Url>& out)
    {
        unsigned options = (skipsHiddenFiles ? Options::skipsHiddenFiles : 0)
            | (skipsPackageDescendants ? Options::skipsPackageDescendants : 0);
        auto entries = scan(folder, options);
        if (!entries)
            return;
        for (const auto& entry : *entries) {
            bool package = isPackageFlag(entry);
            // With skipsPackageDescendants, every package is dropped outright, before the
            // allowed-types check.
            if (package && skipsPackageDescendants)
                continue;
            if (package
                && std::find(allowedPackageTypes.begin(), allowedPackageTypes.end(), entry.pathExtension())
                    == allowedPackageTypes.end()) {
                out.push_back(entry);
                continue;
            }
            bool container = isDirectoryFlag(entry) || package;
            // When recursive, containers are never listed themselves. Without recursion, a folder
            // or an allowed package falls through to the extension filter and is listed like a
            // file.
            if (container && recursive) {
                if (markVisited(visited, entry))
                    fileURLs(entry, extension, true, {}, skipsHiddenFiles, skipsPackageDescendants, visited, out);
                continue;
            }
            if (!extension || sameExtension(entry, *extension))
                out.push_back(entry);
        }
    }

} // namespace

std::vector<platform::Url> getDirectories(const platform::Url& folder, bool recursive, bool skipHidden)
{
    std::vector<platform::Url> out;
    Visited visited;
    // The root is marked first, so a link inside it that points back to the root is not walked
    // again.
    markVisited(visited, folder);
    directories(folder, recursive, skipHidden, visited, out);
    return out;
}

std::vector<platform::Url> getPackages(
    const platform::Url& folder, const std::optional<std::string>& withExtension, bool recursive, bool skipHidden)
{
    std::vector<platform::Url> out;
    Visited visited;
    markVisited(visited, folder);
    packages(folder, withExtension, recursive, skipHidden, visited, out);
    return out;
}

std::vector<platform::Url> getFileURLs(const platform::Url& folder, const std::optional<std::string>& withExtension,
    bool recursive, const std::vector<std::string>& allowedPackageTypes, bool skipsHiddenFiles,
    bool skipsPackageDescendants, bool sorted)
{
    std::vector<platform::Url> out;
    Visited visited;
    markVisited(visited, folder);
    fileURLs(
        folder, withExtension, recursive, allowedPackageTypes, skipsHiddenFiles, skipsPackageDescendants, visited, out);
    if (sorted) {
        // Orders by last path component using the localized standard comparison. The stable sort
        // keeps scan order among equal names, for example two "a.txt" files from different
        // folders.
        std::stable_sort(out.begin(), out.end(), [](const platform::Url& a, const platform::Url& b) {
            return platform::collation::localizedStandardCompare(a.lastPathComponent(), b.lastPathComponent())
                == platform::ComparisonResult::orderedAscending;
        });
    }
    return out;
}

void deleteEmptyDirectories(const platform::Url& folder)
{
    auto& files = platform::FileManager::defaultManager();
    if (!files.fileExists(folder.path()))
        return;
    // This enumerator has no skip options, so it walks the whole tree, hidden items and package
    // contents included.
    auto enumerator = platform::DirectoryEnumerator::make(folder);
    if (!enumerator)
        return;
    std::vector<platform::Url> folders;
    while (auto entry = enumerator->nextObject()) {
        if (isPackageFlag(*entry) || isDirectoryFlag(*entry))
            folders.push_back(*entry);
    }
    // Deepest paths come first. /x/a/b (four components) is handled before /x/a (three), so once b
    // is trashed, a can be found empty in the same pass.
    std::stable_sort(folders.begin(), folders.end(), [](const platform::Url& a, const platform::Url& b) {
        return a.pathComponents().size() > b.pathComponents().size();
    });
    Log::debug(describeURLs(folders));
    for (const auto& directory : folders) {
        // A .DS_Store file is removed first so that a folder holding nothing else counts as empty.
        // If the removal fails, the folder stays non-empty and is kept.
        auto store = directory.appendingPathComponent(".DS_Store");
        if (files.fileExists(store.path())) {
            try {
                files.removeItem(store);
            } catch (const platform::Error&) {
            }
        }
        // Listed again right before the move: a file that arrived since the walk keeps its folder.
        try {
            if (!files.contentsOfDirectory(directory.path()).empty())
                continue;
        } catch (const platform::Error&) {
            // A folder that can no longer be listed is left in place.
            continue;
        }
        try {
            // The folder is moved to the trash rather than deleted. A failure is logged and the
            // pass goes on with the next folder.
            files.trashItem(directory);
            Log::debug("🗑 Deleted Empty Directory:", directory);
        } catch (const platform::Error& error) {
            Log::error { error };
        }
    }
}

} // namespace QRVKUtils::FileSystem
