#pragma once

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

namespace platform {

// Bookmark data: how a file reference crosses a process boundary. Linux has no system
// bookmarks, so this is our own interchange format, shared with every program of the suite
// that writes or reads bookmarks (the main application writes them, the panel resolves them).
//
// Format, version 1: a binary property list whose top level is a dictionary with
//   "version"  integer  1
//   "path"     string   the item's absolute path (as the creator saw it; symbolic links in it
//                       are kept)
// Version 2 is version 1 for a path that is not valid UTF-8 (Linux file names are bytes): "path"
// is data holding the path's bytes exactly. Paths that are UTF-8 are still written as version 1.
//   "device"   integer  st_dev of the item (stat, links followed), as a signed 64-bit number
//   "inode"    integer  st_ino of the item, likewise
// Readers ignore other keys, so later versions may add fields; a reader refuses a version
// above the one it knows. Across processes the data travels as standard base64 text.
//
// Resolving finds the item by its path: an item there whose device or inode differs from the
// recorded ones (the file was replaced) still resolves and is reported stale; no item at the
// path is a failure. A moved item is not followed.
// Creation and resolution options are accepted for the callers' sake; security scopes do not
// exist here, so no option changes what is written or how it resolves.
enum class BookmarkCreationOptions : std::uint64_t { none = 0, withSecurityScope = 1u << 11 };
enum class BookmarkResolutionOptions : std::uint64_t { none = 0, withoutUI = 1u << 8, withSecurityScope = 1u << 10 };

class Bookmark {
public:
    static constexpr std::int64_t currentVersion = 2;
    // Bookmark data larger than this is refused unread.
    static constexpr std::size_t maximumSize = 16 * 1024;

    struct Resolved {
        Url url;
        bool isStale = false;
    };

    // The bookmark data of the item at a file URL. Throws a POSIX-domain platform::Error when
    // nothing exists there, and a Cocoa-domain one for a URL that is not a file URL.
    static Data create(const Url& url);
    // Throws platform::Error (NSCocoaErrorDomain, 259) for data that is no bookmark of ours, and
    // a POSIX-domain error (ENOENT) when the item is gone.
    static Resolved resolve(const Data& data);
};

} // namespace platform
