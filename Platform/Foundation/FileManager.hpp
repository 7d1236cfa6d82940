#pragma once

#include "Platform/Foundation/UTType.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The user folders the system asks for by kind.
enum class SearchPathDirectory { caches, documents, applicationSupport, desktop, downloads, music, movies, trash };

enum class URLRelationship { contains, same, other };

enum class FileType { regular, directory, symbolicLink, other };

// What `attributesOfItem` reports; the final symbolic link of a path is not followed.
struct FileAttributes {
    FileType type = FileType::other;
    std::uint64_t size = 0;
    std::uint32_t posixPermissions = 0;
    std::uint64_t deviceIdentifier = 0;
    std::uint64_t inode = 0;
    std::optional<Date> modificationDate;
    // Where the file system records a birth time (statx), else nothing.
    std::optional<Date> creationDate;
};

enum class URLResourceKey {
    isDirectory,
    isRegularFile,
    isSymbolicLink,
    isAliasFile,
    isHidden,
    isPackage,
    fileSize,
    fileAllocatedSize,
    totalFileAllocatedSize,
    contentType,
    creationDate,
    contentModificationDate,
    name,
};

// Resource values of an item; only the keys asked for are filled. Directory, package and
// content-type answers follow a symbolic link to its target, as the platform's do; isSymbolicLink
// and isAliasFile describe the item itself (Linux has no alias files: a link counts as one).
struct URLResourceValues {
    std::optional<bool> isDirectory;
    std::optional<bool> isRegularFile;
    std::optional<bool> isSymbolicLink;
    std::optional<bool> isAliasFile;
    std::optional<bool> isHidden;
    std::optional<bool> isPackage;
    std::optional<std::uint64_t> fileSize;
    std::optional<std::uint64_t> fileAllocatedSize;
    std::optional<std::uint64_t> totalFileAllocatedSize;
    std::optional<UTType> contentType;
    std::optional<Date> creationDate;
    std::optional<Date> contentModificationDate;
    std::optional<std::string> name;
};

// File-system operations in the platform's shape, on POSIX calls and std::filesystem. Failures
// throw POSIX-domain platform::Error values naming the path. Stateless; any thread.
class FileManager {
public:
    static FileManager& defaultManager();

    // Whether an item exists at `path`, symbolic links followed (a dangling link does not).
    bool fileExists(const std::string& path, bool* isDirectory = nullptr) const;
    bool isReadableFile(const std::string& path) const;

    // Removes the item, and everything inside a folder; a symbolic link is removed, not followed.
    void removeItem(const Url& url) const;
    // Copies an item (folders recursively). Fails when something exists at the destination.
    void copyItem(const Url& from, const Url& to) const;
    // Moves an item, across file systems too. Fails when something exists at the destination.
    void moveItem(const Url& from, const Url& to) const;
    // Creates a folder. With intermediates, missing parents are made and an existing folder is
    // fine; any other item in the way is an error (EEXIST or ENOTDIR).
    void createDirectory(const Url& url, bool withIntermediateDirectories) const;
    // Names of the entries of a folder, unsorted, without "." and "..".
    std::vector<std::string> contentsOfDirectory(const std::string& path) const;
    // Entries as URLs; hidden (dot) entries left out when `skipsHiddenFiles`.
    std::vector<Url> contentsOfDirectory(const Url& url, bool skipsHiddenFiles) const;
    std::string destinationOfSymbolicLink(const std::string& path) const;
    FileAttributes attributesOfItem(const std::string& path) const;
    URLResourceValues resourceValues(const Url& url, const std::set<URLResourceKey>& keys) const;

    Data contents(const std::string& path) const;
    // Reads at most `limit` bytes; a larger file is refused with EFBIG, a regular file before a byte
    // of it is read.
    Data contents(const std::string& path, std::size_t limit) const;
    // Writes bytes. Atomically when asked: a temporary beside the file, synced, renamed over it and the
    // folder synced; a failure leaves the old file and no temporary, and throws the POSIX error met.
    void write(const std::string& path, const Data& data, bool atomically) const;
    void write(const std::string& path, const std::string& text, bool atomically) const;

    // Moves an item into the freedesktop trash of its file system (the home trash, or
    // $topdir/.Trash/$uid, or $topdir/.Trash-$uid) with its .trashinfo record. Gives the item's
    // new URL.
    Url trashItem(const Url& url) const;
    // The same for an item that was moved aside before it went: the record names `originalPlace`
    // (on the item's file system), where a restore puts it back, and the Trash shows its name.
    Url trashItem(const Url& url, const Url& originalPlace) const;
    // How the trash folders relate to the item: `contains` when the item lies inside one of them
    // (the home trash or a trash folder at the top of the item's file system). Throws when the
    // item does not exist.
    URLRelationship trashRelationship(const Url& url) const;
    // The trash folders that may hold items of the file system of `url`, home trash first.
    std::vector<std::string> trashDirectories(const Url& url) const;

    // The user folders from the XDG variables: caches $XDG_CACHE_HOME (~/.cache), application
    // support $XDG_DATA_HOME (~/.local/share), documents and the other user folders from
    // $XDG_CONFIG_HOME/user-dirs.dirs (else ~/Documents and the like), the trash
    // $XDG_DATA_HOME/Trash/files. Empty when no home folder is known.
    std::vector<Url> urls(SearchPathDirectory directory) const;
    Url temporaryDirectory() const;
    Url homeDirectoryForCurrentUser() const;

    // Package extensions: folders with these extensions are presented as one item. Seeded with
    // "app", "bundle", "framework" and "plugin"; products may add theirs.
    static void registerPackageExtension(const std::string& extension);
    static bool isPackageExtension(const std::string& extension);
};

// The home folder: $HOME, else the password database's entry.
std::string homeDirectory();

} // namespace platform
