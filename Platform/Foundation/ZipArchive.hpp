#pragma once

#include "Platform/Foundation/Url.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Unpacks zip archives through minizip. Every entry is checked before anything is written: an
// absolute name, a ".." component, a symbolic link or other special file, a name nested too deep,
// an extra field of more than 64 blocks (archive tools write a handful), a compression method other
// than stored and deflated, too many entries or folders, or a declared unpacked size above the limit
// refuses the whole archive. What a run holds is in proportion to the archive's table of contents:
// each entry's name once, and a small record for each item made. While
// writing, each entry must unpack to exactly the size and checksum its header declares, so an
// entry that lies about its size stops the unpacking. Failures throw `platform::Error` in the
// domain "ZipArchive"; files already written by a failed run are removed.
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
