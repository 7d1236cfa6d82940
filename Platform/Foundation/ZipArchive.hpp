#pragma once

#include "Platform/Foundation/Url.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Unpacks zip archives through minizip. The table of contents is read as far as the size its end record
// gives, each record where the one before it ends: a record there that is not an entry, or one running
// past the table's end, refuses the archive as damaged, and so does an end record whose count is not the
// entries read, unless it is their count modulo 65,536 without zip64's end records (as old writers
// wrapped it) or 0xFFFF (a count that does not fit) for 65,535 entries or more. Every entry is checked before anything
// is written: an absolute name, a ".." component, a symbolic link, device or socket (a named pipe's entry, which `zip`
// writes for what it read from a pipe, is a file of its bytes), a name nested too deep, an
// extra field of more than `maximumExtraBlocks` blocks, a compression method other than stored and deflated, too many
// entries or folders, a declared unpacked size above the limit, or an entry larger than 4 GiB less a byte, packed or
// unpacked (minizip 1.1 reads no more of one), refuses the whole archive, and so does a local header
// (before an entry's data) naming it otherwise than the table or giving other sizes. What a run holds is in proportion
// to the archive's table of contents: each entry's name once, and a small record for each item made. While writing,
// each entry must unpack to exactly the size and checksum its header declares, within its packed size, so an entry that
// lies about its size stops the unpacking. Failures throw `platform::Error` in the domain "ZipArchive"; files already
// written by a failed run are removed.
//
// Names are compared as bytes: two that differ only by case or Unicode normalisation are two items here,
// which a case-folding file system (FAT, exFAT, ext4's casefold, CIFS) makes one. There the second meets
// the first as an existing file: without `overwrite` the run fails and is undone; with it the later
// entry replaces the earlier, and a failed run still puts every file back.
class ZipArchive {
public:
    struct Limits {
        std::uint64_t maximumUnpackedSize = 8ull << 30;
        std::uint64_t maximumEntryCount = 100000;
        std::size_t maximumDepth = 64;
        // The folders the entries' names make, together: each entry may make its own chain of
        // `maximumDepth` of them, which costs the file system as much as as many entries would.
        std::uint64_t maximumFolderCount = 100000;
    };

    // Error codes of the domain.
    enum class ErrorCode : std::int64_t {
        cannotOpen = 1,
        unsafeEntry = 2,
        tooLarge = 3,
        damaged = 4,
        cannotWrite = 5,
        passwordRequired = 6,
        unsupportedMethod = 7,
    };
    static constexpr const char* errorDomain = "ZipArchive";

    // The blocks an entry's extra field may hold, in the table of contents and in its local header.
    // minizip walks the table's block headers, four bytes each, one read at a time, at every look at the
    // entry (two in the check of the table and one more for each entry unpacked), and the check of the
    // local header walks its own, which many entries may share, so a field of 64 KB of empty headers
    // would cost many times its size; the writers of archives put a handful there (a zip64 block,
    // times, owners, a Unicode name).
    static constexpr std::size_t maximumExtraBlocks = 64;

    // Unpacks `archive` into the folder `destination` (made when missing). An existing file is
    // replaced when `overwrite` is set, otherwise the unpacking fails on it. `progress` receives the
    // fraction of bytes written after each entry and 1 at the end (also for an empty archive);
    // `fileWritten` receives each file's URL once it is complete. Runs on the calling thread.
    static void unzipFile(const Url& archive, const Url& destination, bool overwrite,
        const std::optional<std::string>& password, const std::function<void(double)>& progress,
        const std::function<void(const Url&)>& fileWritten, const Limits& limits);
    static void unzipFile(const Url& archive, const Url& destination, bool overwrite,
        const std::optional<std::string>& password, const std::function<void(double)>& progress,
        const std::function<void(const Url&)>& fileWritten)
    {
        unzipFile(archive, destination, overwrite, password, progress, fileWritten, Limits());
    }
};

} // namespace platform
