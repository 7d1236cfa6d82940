#include "Platform/Foundation/ZipArchive.hpp"

#include "Platform/Foundation/Detail/ZipArchiveInput.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/SecureRandom.hpp"

#include <minizip/unzip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

    using detail::FileDescriptor;

    constexpr int unixHost = 3;

    [[noreturn]] void fail(ZipArchive::ErrorCode code, const std::string& description)
    {
        throw Error::withDescription(ZipArchive::errorDomain, static_cast<std::int64_t>(code), description);
    }

    struct ArchiveHandle {
        unzFile file = nullptr;
        ~ArchiveHandle()
        {
            if (file)
                unzClose(file);
        }
    };

    // An entry as the first pass leaves it for the second: its name once, as the components it
    // unpacks to joined by '/' (no empty, "." or ".." ones), and what its writing is checked against.
    struct Entry {
        std::string path;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        // The components of `path`.
        std::uint32_t depth = 0;
        bool isDirectory = false;
        bool executable = false;
        bool stored = false;
        // The table gives the packed size as zip64's placeholder; `packed` is then its zip64 block's.
        bool packedPlaceholder = false;
        // The table gives the unpacked size, or the local header's offset, as the placeholder.
        bool unpackedPlaceholder = false;
        bool offsetPlaceholder = false;
        std::uint64_t packed = 0;
        // Where its local header is in the file.
        std::uint64_t local = 0;
        // Where its record is in the table of contents, as minizip counts.
        std::uint64_t at = 0;
    };

    constexpr std::uint64_t zip64Placeholder = 0xFFFFFFFF;
    // The fixed parts of a table's record and of a local header.
    constexpr std::size_t tableRecordSize = 46;
    constexpr std::size_t localHeaderSize = 30;

    std::uint64_t littleEndian(const unsigned char* bytes, int count)
    {
        std::uint64_t value = 0;
        for (int index = count; index-- > 0;)
            value = value << 8 | bytes[index];
        return value;
    }

    // Values a header gives as 0xFFFFFFFF are in the entry's zip64 block (identifier 1) of its extra field:
    // the unpacked size, the packed one and the local header's offset, in that order, each there only where
    // the header holds the placeholder. False where the block is too short for them; values without a block
    // stay the placeholder.
    bool readZip64(const unsigned char* field, std::size_t size, std::initializer_list<ZPOS64_T*> values)
    {
        for (std::size_t at = 0; at + 4 <= size;) {
            const auto length = static_cast<std::size_t>(littleEndian(field + at + 2, 2));
            if (littleEndian(field + at, 2) != 1) {
                at += 4 + length;
                continue;
            }
            const auto end = std::min(size, at + 4 + length);
            at += 4;
            for (auto* value : values) {
                if (*value != zip64Placeholder)
                    continue;
                if (end - at < 8)
                    return false;
                *value = littleEndian(field + at, 8);
                at += 8;
            }
            return true;
        }
        return true;
    }

    // The blocks of an extra field as minizip walks them: each a header of a two-byte identifier and a
    // two-byte length, then that many bytes.
    std::size_t extraBlocks(const unsigned char* field, std::size_t size)
    {
        std::size_t blocks = 0;
        for (std::size_t at = 0; at < size; ++blocks) {
            if (size - at < 4)
                return blocks + 1;
            at += 4 + (std::size_t(field[at + 2]) | std::size_t(field[at + 3]) << 8);
        }
        return blocks;
    }

    // The table of contents' entry minizip is at: its information, name and extra field, read in one
    // look (each costs a walk of the extra field). `buffer` holds the largest name and field there are.
    // `packedPlaceholder` receives whether the table gives the packed size as zip64's placeholder.
    std::string entryName(unzFile file, unz_file_info64& info, std::vector<char>& buffer, bool& packedPlaceholder)
    {
        constexpr std::size_t largest = 0xFFFF + 1;
        buffer.resize(2 * largest);
        char* name = buffer.data();
        char* extra = buffer.data() + largest;
        if (unzGetCurrentFileInfo64(file, &info, name, largest, extra, largest, nullptr, 0) != UNZ_OK
            || info.size_filename >= largest || info.size_file_extra >= largest)
            fail(ZipArchive::ErrorCode::damaged, "The archive's table of contents is damaged");
        std::string entry(name, info.size_filename);
        const auto* field = reinterpret_cast<const unsigned char*>(extra);
        if (extraBlocks(field, info.size_file_extra) > ZipArchive::maximumExtraBlocks)
            fail(ZipArchive::ErrorCode::unsafeEntry,
                "The entry \"" + entry + "\" has more than " + std::to_string(ZipArchive::maximumExtraBlocks)
                    + " blocks in its extra field, more than archive tools write");
        packedPlaceholder = info.compressed_size == zip64Placeholder;
        // minizip 1.1 compares the placeholder with (unsigned long)-1, which on 64-bit systems never
        // matches, and so leaves it (Info-ZIP's `zip -fz` writes every entry so). The local header's
        // offset, next in the block, is read where the local header is checked.
        if (!readZip64(field, info.size_file_extra, { &info.uncompressed_size, &info.compressed_size }))
            fail(ZipArchive::ErrorCode::damaged,
                "The entry \"" + entry + "\" has a zip64 block too short for the sizes its header leaves to it");
        return entry;
    }

    // An entry's local header, before its data, must name it as its record in the table of contents does
    // and give the same sizes, where it gives them (not behind a data descriptor, flag 8, nor as a
    // placeholder without a zip64 block): zipfile refuses a name that differs, Info-ZIP's unzip warns, and
    // a reader that trusts the local header would make another item of it. `info` holds the table's sizes;
    // `entry` receives where the local header is and which of the record's fields are placeholders.
    void checkLocalHeader(const detail::ZipArchiveReading& reading, std::uint64_t at, const std::string& name,
        const unz_file_info64& info, std::vector<char>& buffer, Entry& entry)
    {
        auto refuse = [&](const std::string& reason) {
            fail(ZipArchive::ErrorCode::damaged, "The entry \"" + name + "\" " + reason);
        };
        const auto start = reading.table.start;
        unsigned char record[tableRecordSize];
        unsigned char header[localHeaderSize];
        if (!detail::readArchiveAt(reading, start + at, record, sizeof record))
            fail(ZipArchive::ErrorCode::damaged, "The archive's table of contents is damaged");
        ZPOS64_T offset = littleEndian(record + 42, 4);
        entry.unpackedPlaceholder = littleEndian(record + 24, 4) == zip64Placeholder;
        entry.offsetPlaceholder = offset == zip64Placeholder;
        auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
        if (entry.offsetPlaceholder) {
            // After the sizes the record leaves to its zip64 block; its extra field costs no more to read
            // than the table did.
            ZPOS64_T unpacked = littleEndian(record + 24, 4);
            ZPOS64_T packed = littleEndian(record + 20, 4);
            const auto nameLength = static_cast<std::size_t>(littleEndian(record + 28, 2));
            const auto extraLength = static_cast<std::size_t>(littleEndian(record + 30, 2));
            buffer.resize(std::max(buffer.size(), extraLength));
            bytes = reinterpret_cast<unsigned char*>(buffer.data());
            if (!detail::readArchiveAt(reading, start + at + tableRecordSize + nameLength, bytes, extraLength)
                || !readZip64(bytes, extraLength, { &unpacked, &packed, &offset }))
                refuse("has a zip64 block too short for the offset its header leaves to it");
        }
        entry.local = start + offset;
        if (offset > ~std::uint64_t { 0 } - start || !detail::readArchiveAt(reading, entry.local, header, sizeof header)
            || littleEndian(header, 4) != 0x04034b50)
            refuse("has no local header where the table of contents says");
        // What is read of it costs no more than its record in the table: the name, of the table's length
        // unless the run ends on it, and of the extra field only the blocks' headers, as many as the
        // table's may have, and the zip64 block.
        const auto nameLength = static_cast<std::size_t>(littleEndian(header + 26, 2));
        const auto extraLength = static_cast<std::size_t>(littleEndian(header + 28, 2));
        buffer.resize(std::max(buffer.size(), nameLength));
        bytes = reinterpret_cast<unsigned char*>(buffer.data());
        const auto field = entry.local + localHeaderSize + nameLength;
        if (!detail::readArchiveAt(reading, field - nameLength, bytes, nameLength))
            refuse("has a local header cut short");
        const std::string_view localName(buffer.data(), nameLength);
        if (localName != name)
            refuse("is named \"" + std::string(localName) + "\" in its local header");
        ZPOS64_T unpacked = littleEndian(header + 22, 4);
        ZPOS64_T packed = littleEndian(header + 18, 4);
        std::size_t blocks = 0;
        for (std::size_t at = 0; at + 4 <= extraLength;) {
            if (++blocks > ZipArchive::maximumExtraBlocks)
                fail(ZipArchive::ErrorCode::unsafeEntry,
                    "The entry \"" + name + "\" has more than " + std::to_string(ZipArchive::maximumExtraBlocks)
                        + " blocks in its local header's extra field, more than archive tools write");
            // A block's header and, for a zip64 block, the two sizes it may hold.
            unsigned char block[4 + 16];
            const auto length = std::min(sizeof block, extraLength - at);
            if (!detail::readArchiveAt(reading, field + at, block, std::min<std::size_t>(length, 4)))
                refuse("has a local header cut short");
            if (littleEndian(block, 2) == 1) {
                if (!detail::readArchiveAt(reading, field + at, block, length))
                    refuse("has a local header cut short");
                // A local header's block holds both sizes, as the format asks, whichever of its fields
                // is the placeholder (zipfile and unzip read such archives); one of 8 bytes the one.
                if (littleEndian(block + 2, 2) >= 16 && (unpacked == zip64Placeholder || packed == zip64Placeholder))
                    unpacked = packed = zip64Placeholder;
                readZip64(block, length, { &unpacked, &packed });
                break;
            }
            at += 4 + static_cast<std::size_t>(littleEndian(block + 2, 2));
        }
        if (littleEndian(header + 6, 2) & 8)
            return;
        auto compare = [&](const char* what, std::uint64_t local, std::uint64_t table) {
            if (local != zip64Placeholder && table != zip64Placeholder && local != table)
                refuse("has " + std::string(what) + " of " + std::to_string(local) + " bytes in its local header and "
                    + std::to_string(table) + " in the table of contents");
        };
        compare("a packed size", packed, info.compressed_size);
        compare("an unpacked size", unpacked, info.uncompressed_size);
    }

    // The compression methods of the format's list that archive tools write, by their number.
    std::string methodName(unsigned long method)
    {
        switch (method) {
        case 1:
            return "Shrink";
        case 2:
        case 3:
        case 4:
        case 5:
            return "Reduce";
        case 6:
            return "Implode";
        case 9:
            return "Deflate64";
        case 10:
            return "PKWARE DCL Implode";
        case 12:
            return "bzip2";
        case 14:
            return "LZMA";
        case 18:
            return "IBM TERSE";
        case 19:
            return "IBM LZ77";
        case 93:
            return "Zstandard";
        case 94:
            return "MP3";
        case 95:
            return "XZ";
        case 96:
            return "JPEG";
        case 97:
            return "WavPack";
        case 98:
            return "PPMd";
        case 99:
            return "AES encryption";
        default:
            return "";
        }
    }

    // Checks one entry of the table of contents; nothing has been written yet.
    Entry checkedEntry(
        const std::string& name, const unz_file_info64& info, bool packedPlaceholder, const ZipArchive::Limits& limits)
    {
        auto refuse = [&](const std::string& reason) {
            fail(ZipArchive::ErrorCode::unsafeEntry, "The entry \"" + name + "\" " + reason);
        };
        if (name.empty() || name.find('\0') != std::string::npos)
            refuse("has no usable name");
        if (name.front() == '/')
            refuse("has an absolute path");
        Entry entry;
        entry.isDirectory = name.back() == '/';
        entry.path.reserve(name.size());
        std::size_t start = 0;
        while (start <= name.size()) {
            auto end = name.find('/', start);
            if (end == std::string::npos)
                end = name.size();
            const std::string_view component(name.data() + start, end - start);
            if (component == "..")
                refuse("leads outside the destination");
            if (!component.empty() && component != ".") {
                if (entry.depth++ > 0)
                    entry.path += '/';
                entry.path += component;
            }
            start = end + 1;
        }
        if (entry.depth == 0)
            refuse("has no usable name");
        if (entry.depth > limits.maximumDepth)
            refuse("is nested too deep");
        // Only archives made on Unix carry a file type in the high half of the attributes.
        if ((info.version >> 8) == unixHost) {
            auto mode = static_cast<mode_t>(info.external_fa >> 16);
            auto type = mode & S_IFMT;
            if (S_ISLNK(mode))
                refuse("is a symbolic link");
            // A named pipe's entry is what `zip` records of what it read from a pipe: its bytes, a file
            // to unzip and zipfile.
            if (type != 0 && !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISFIFO(mode))
                refuse("is not a regular file or folder");
            if (S_ISDIR(mode))
                entry.isDirectory = true;
            entry.executable = (mode & 0111) != 0;
        }
        // What minizip does not read is refused here rather than written as it is stored.
        if (!entry.isDirectory && info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
            const auto method = methodName(info.compression_method);
            fail(ZipArchive::ErrorCode::unsupportedMethod,
                "The entry \"" + name + "\" is compressed with "
                    + (method.empty() ? "method " + std::to_string(info.compression_method)
                                      : method + " (method " + std::to_string(info.compression_method) + ")")
                    + ", which is not supported");
        }
        entry.size = entry.isDirectory ? 0 : info.uncompressed_size;
        entry.crc = static_cast<std::uint32_t>(info.crc);
        entry.stored = info.compression_method == 0;
        entry.packedPlaceholder = packedPlaceholder;
        entry.packed = info.compressed_size;
        return entry;
    }

    // How many whole components two such paths share.
    std::size_t sharedComponents(std::string_view a, std::string_view b)
    {
        const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        const auto at = static_cast<std::size_t>(left - a.begin());
        const bool boundary = (left == a.end() || *left == '/') && (right == b.end() || *right == '/');
        return static_cast<std::size_t>(std::count(a.begin(), left, '/')) + (boundary && at > 0 ? 1 : 0);
    }

    // Paths in the order of their components: '/' before every other byte, so that an item's
    // descendants follow it, before any other name that starts with its own.
    bool componentOrder(std::string_view a, std::string_view b)
    {
        const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        if (right == b.end())
            return false;
        if (left == a.end())
            return true;
        auto rank = [](char c) { return c == '/' ? -1 : int(static_cast<unsigned char>(c)); };
        return rank(*left) < rank(*right);
    }

    // A file named twice would leave only the last copy, and a name used as both a file and a folder
    // cannot be unpacked; the folders the names make are counted against their limit. The entries in
    // the order of their components put each item's entries and descendants side by side, so that one
    // look at each entry's neighbour finds both, and the folders an entry adds are those of its own it
    // does not share with that neighbour. Sorting numbers, not names: what this holds is one number an
    // entry, where an item for each folder (a tree of names) would hold as many as the names have
    // components, up to the depth limit times the table of contents.
    void checkNames(const std::vector<Entry>& entries, const ZipArchive::Limits& limits)
    {
        std::vector<std::size_t> order(entries.size());
        for (std::size_t index = 0; index < order.size(); ++index)
            order[index] = index;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (entries[a].path != entries[b].path)
                return componentOrder(entries[a].path, entries[b].path);
            return a < b;
        });
        std::uint64_t folders = 0;
        for (std::size_t at = 0; at < order.size(); ++at) {
            const auto& entry = entries[order[at]];
            std::size_t shared = 0;
            if (at > 0) {
                const auto& before = entries[order[at - 1]];
                shared = sharedComponents(before.path, entry.path);
                const bool same = shared == entry.depth && shared == before.depth;
                if ((same && !(before.isDirectory && entry.isDirectory))
                    || (!before.isDirectory && shared == before.depth && entry.depth > shared))
                    fail(ZipArchive::ErrorCode::unsafeEntry,
                        "The entry \"" + entries[std::max(order[at], order[at - 1])].path
                            + "\" names the same item as an earlier entry");
            }
            const std::size_t own = entry.isDirectory ? entry.depth : entry.depth - 1;
            folders += own > shared ? own - shared : 0;
            if (folders > limits.maximumFolderCount)
                fail(ZipArchive::ErrorCode::tooLarge,
                    "The archive makes more than " + std::to_string(limits.maximumFolderCount) + " folders");
        }
    }

    // The item at `depth` components of `entry`'s path below `root` (which ends without '/').
    std::string pathOf(const std::string& root, const Entry& entry, std::size_t depth)
    {
        std::size_t end = 0;
        for (std::size_t index = 0; index < depth; ++index) {
            end = entry.path.find('/', index == 0 ? 0 : end + 1);
            if (end == std::string::npos) {
                end = entry.path.size();
                break;
            }
        }
        std::string path;
        path.reserve(root.size() + 1 + end);
        path += root;
        path += '/';
        path.append(entry.path, 0, end);
        return path;
    }

    // An item a run made, as the entry whose path names it and how many of that path's components.
    struct Made {
        std::size_t entry = 0;
        std::size_t depth = 0;
    };

    // What a run changed, so that a failed run can leave the folder as it found it. One small record
    // for each file made and for each entry's chain of new folders, the path written out only when it
    // is needed: a path held for each folder made would hold as many names as there are folders on
    // the way to it, and entries may each make their own chain of folders.
    struct Changes {
        // The destination itself, when the run made it.
        bool madeRoot = false;
        // Files the run made and the first folder of each chain it made, in order; removed, with
        // what is in them, on failure.
        std::vector<Made> made;
        // The file being written under a hidden name, until it is in place.
        std::string writing;
        // Files the run replaced, each as its entry and the hidden name its earlier version waits
        // under; put back on failure, removed on success.
        std::vector<std::pair<std::size_t, std::string>> replaced;
    };

    // Makes each folder of the entry's first `count` components below `root`; an existing item in the
    // way that is not a real folder (a file, a symbolic link) refuses the entry rather than being
    // followed. `known` is the entry and depth of the folders the run last found or made: those the
    // entry shares with them are not looked at again (as Info-ZIP's unzip keeps its last folder), so
    // that entries in one deep folder cost a look at their own folder, not at each above it.
    std::string makeFolders(const std::string& root, const std::vector<Entry>& entries, std::size_t index,
        std::size_t count, Made& known, Changes& changes)
    {
        const auto& entry = entries[index];
        const auto shared = std::min({ count, known.depth, sharedComponents(entries[known.entry].path, entry.path) });
        std::string path = pathOf(root, entry, shared);
        if (shared == 0)
            path.pop_back();
        // Where the first component not yet looked at starts: past the `shared` ones and their '/'.
        const std::size_t start = shared == 0 ? 0 : path.size() - root.size();
        // Below a folder the run made, nothing is there yet: the folders from the first one made down
        // are one record, removed together on failure.
        bool making = false;
        for (std::size_t depth = shared + 1, next = start; depth <= count; ++depth) {
            auto end = entry.path.find('/', next);
            if (end == std::string::npos)
                end = entry.path.size();
            path += '/';
            path.append(entry.path, next, end - next);
            next = end + 1;
            struct stat status { };
            if (!making && ::lstat(path.c_str(), &status) == 0) {
                if (!S_ISDIR(status.st_mode))
                    fail(ZipArchive::ErrorCode::unsafeEntry, "\"" + path + "\" is in the way of a folder");
                continue;
            }
            if (::mkdir(path.c_str(), 0755) != 0)
                fail(ZipArchive::ErrorCode::cannotWrite, "The folder \"" + path + "\" cannot be made");
            if (!making)
                changes.made.push_back({ index, depth });
            making = true;
        }
        known = { index, count };
        return path;
    }

    // Puts the finished file `written` (the run's `writing`) at `path`, the item of `entry`. An earlier
    // file there is swapped out in one step where the file system can (and in two renames where it
    // cannot), and kept under the written file's hidden name until the run ends.
    void place(const std::string& path, std::size_t entry, std::size_t depth, bool existed, Changes& changes)
    {
        const auto& written = changes.writing;
        if (existed) {
            if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
                int error = errno;
                if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
                    fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path).localizedDescription());
                auto kept = written + "-old";
                if (::rename(path.c_str(), kept.c_str()) != 0)
                    fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(errno, path).localizedDescription());
                if (::rename(written.c_str(), path.c_str()) != 0) {
                    error = errno;
                    ::rename(kept.c_str(), path.c_str());
                    fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path).localizedDescription());
                }
                changes.writing.clear();
                changes.replaced.emplace_back(entry, std::move(kept));
                return;
            }
            changes.replaced.emplace_back(entry, std::move(changes.writing));
            changes.writing.clear();
            return;
        }
        // Never onto something that appeared meanwhile.
        if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
            int error = errno;
            if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
                error = ::link(written.c_str(), path.c_str()) == 0 ? 0 : errno;
            if (error != 0)
                fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path).localizedDescription());
            ::unlink(written.c_str());
        }
        changes.writing.clear();
        changes.made.push_back({ entry, depth });
    }

    // Creates a new file under a free hidden name in `folder`, as `open` does with `mode`: the
    // user's umask (and the folder's default access list) apply, as they do to the folders made.
    // Gives the descriptor, or -1 with errno set; `name` receives the path.
    int createHidden(const std::string& folder, mode_t mode, std::string& name)
    {
        // A short name, so that it fits beside an entry whose name is as long as a name can be.
        static const RandomStringGenerator suffixes {
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
        };
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = folder + "/.unzip-" + suffixes.string(std::size_t { 6 });
            int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        errno = EEXIST;
        return -1;
    }

    // Writes the entry beside its place under a hidden name and puts it in place only once it is
    // complete and checked: a user's file of the same name is never written over in place. The size
    // and checksum are checked here, not left to minizip, which checks the checksum only where its
    // own idea of the size (the table's, a zip64 placeholder included) is met.
    void writeEntry(unzFile file, const std::vector<Entry>& entries, std::size_t index, const std::string& path,
        bool overwrite, const std::optional<std::string>& password, detail::ZipArchiveReading& reading,
        Changes& changes)
    {
        const auto& entry = entries[index];
        const auto name = path.substr(path.rfind('/') + 1);
        struct stat existing { };
        bool existed = ::lstat(path.c_str(), &existing) == 0;
        if (existed) {
            if (S_ISLNK(existing.st_mode))
                fail(ZipArchive::ErrorCode::unsafeEntry, "\"" + path + "\" is a symbolic link");
            if (!S_ISREG(existing.st_mode))
                fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(EISDIR, path).localizedDescription());
            if (!overwrite)
                fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(EEXIST, path).localizedDescription());
        }

        struct Shown {
            detail::ZipArchiveReading& reading;
            ~Shown()
            {
                reading.packedEnd.reset();
                reading.localHeader.reset();
            }
        } shown { reading };
        reading.localHeader = detail::ZipArchiveReading::LocalHeader {
            entry.offsetPlaceholder ? reading.table.start + zip64Placeholder : entry.local,
            entry.local,
            entry.packedPlaceholder,
            entry.unpackedPlaceholder,
        };
        int opened = password ? unzOpenCurrentFilePassword(file, password->c_str()) : unzOpenCurrentFile(file);
        if (opened != UNZ_OK)
            fail(ZipArchive::ErrorCode::damaged, "The entry \"" + name + "\" cannot be read");

        FileDescriptor output { createHidden(
            path.substr(0, path.rfind('/')), entry.executable ? 0755 : 0644, changes.writing) };
        if (output.fd < 0) {
            int error = errno;
            changes.writing.clear();
            unzCloseCurrentFile(file);
            fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path).localizedDescription());
        }

        // minizip knows the packed size only from the table's own field: where that is the placeholder,
        // the entry's data is read as far as its zip64 block says. With a password minizip has read the
        // 12 bytes of the encryption header, which the packed size counts.
        if (entry.packedPlaceholder) {
            const auto data = unzGetCurrentFileZStreamPos64(file) - (password ? 12 : 0);
            reading.packedEnd = data + std::min<std::uint64_t>(entry.packed, ~std::uint64_t { 0 } - data);
        }
        // Data read past its packed size is zeros, so such an entry fails on its checks.
        const std::string within = entry.packedPlaceholder
            ? " within the " + std::to_string(entry.packed) + " packed bytes its zip64 block gives"
            : "";
        std::vector<char> buffer(64 * 1024);
        std::uint64_t size = 0;
        uLong crc = crc32(0, nullptr, 0);
        for (;;) {
            // A stored entry is its size's bytes: where the table gives its packed size as a zip64
            // placeholder, minizip would read on past them.
            auto want = buffer.size();
            if (entry.stored)
                want = static_cast<std::size_t>(std::min<std::uint64_t>(want, entry.size - size));
            int count = want == 0 ? 0 : unzReadCurrentFile(file, buffer.data(), static_cast<unsigned>(want));
            if (count < 0) {
                unzCloseCurrentFile(file);
                fail(ZipArchive::ErrorCode::damaged, "The entry \"" + name + "\" is damaged" + within);
            }
            if (count == 0)
                break;
            size += static_cast<std::uint64_t>(count);
            // minizip stops at the declared size; this keeps the promise even if it did not.
            if (size > entry.size) {
                unzCloseCurrentFile(file);
                fail(ZipArchive::ErrorCode::damaged, "The entry \"" + name + "\" is larger than its header says");
            }
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(count));
            for (int offset = 0; offset < count;) {
                auto step = ::write(output.fd, buffer.data() + offset, static_cast<std::size_t>(count - offset));
                if (step < 0) {
                    if (errno == EINTR)
                        continue;
                    int error = errno;
                    unzCloseCurrentFile(file);
                    fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path).localizedDescription());
                }
                offset += static_cast<int>(step);
            }
        }
        // A checksum mismatch is how an entry that inflates to more than its header says shows up.
        int closed = unzCloseCurrentFile(file);
        if (closed != UNZ_OK || size != entry.size || crc != entry.crc)
            fail(ZipArchive::ErrorCode::damaged,
                "The entry \"" + name + "\" does not match the size or checksum its header says" + within);
        // The new file is on disk before it takes the place of the user's, so a crash between the
        // two cannot leave an empty file under the user's name.
        if (existed && ::fsync(output.fd) != 0)
            fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(errno, path).localizedDescription());
        place(path, index, entry.depth, existed, changes);
    }

    // minizip refuses an archive without entries, which other tools write happily: recognised by
    // its end-of-directory record (signature PK 5 6) counting no entries.
    bool isEmptyArchive(const std::string& path)
    {
        std::error_code error;
        auto size = std::filesystem::file_size(path, error);
        if (error || size < 22 || size > 22 + 0xFFFF)
            return false;
        std::string bytes(size, '\0');
        FileDescriptor input { ::open(path.c_str(), O_RDONLY | O_CLOEXEC) };
        if (input.fd < 0 || ::read(input.fd, bytes.data(), size) != static_cast<ssize_t>(size))
            return false;
        for (std::size_t at = size - 22 + 1; at-- > 0;) {
            if (bytes.compare(at, 4, "PK\x05\x06") == 0)
                return bytes[at + 10] == 0 && bytes[at + 11] == 0;
        }
        return false;
    }

    // A failed run: the file being written goes, earlier files go back in place, then what the run
    // made goes.
    void undo(const std::string& root, const std::vector<Entry>& entries, const Changes& changes)
    {
        if (!changes.writing.empty())
            ::unlink(changes.writing.c_str());
        for (auto it = changes.replaced.rbegin(); it != changes.replaced.rend(); ++it) {
            const auto& entry = entries[it->first];
            ::rename(it->second.c_str(), pathOf(root, entry, entry.depth).c_str());
        }
        std::error_code ignored;
        for (auto it = changes.made.rbegin(); it != changes.made.rend(); ++it)
            std::filesystem::remove_all(pathOf(root, entries[it->entry], it->depth), ignored);
        if (changes.madeRoot)
            std::filesystem::remove_all(root, ignored);
    }

    // Whether the end record's count is the table's: equal, or for an end record without zip64's, the
    // table's modulo 65,536 (as writers from before zip64 wrapped it; zipfile, unzip and 7-Zip read
    // such archives whole), or 0xFFFF, the format's mark of a count that does not fit, past 65,534.
    bool countAgrees(const detail::ZipTable& table, std::uint64_t entries)
    {
        if (table.count == entries)
            return true;
        if (table.zip64)
            return false;
        return table.count == entries % 0x10000 || (table.count == 0xFFFF && entries >= 0xFFFF);
    }

} // namespace

void ZipArchive::unzipFile(const Url& archive, const Url& destination, bool overwrite,
    const std::optional<std::string>& password, const std::function<void(double)>& progress,
    const std::function<void(const Url&)>& fileWritten, const Limits& limits)
{
    detail::ZipArchiveReading reading;
    ArchiveHandle handle { detail::openZipArchive(archive.path(), reading) };
    if (!handle.file && isEmptyArchive(archive.path())) {
        std::error_code error;
        std::filesystem::create_directories(destination.path(), error);
        if (error)
            fail(ErrorCode::cannotWrite, Error::posix(error.value(), destination.path()).localizedDescription());
        if (progress)
            progress(1.0);
        return;
    }
    if (!handle.file)
        fail(ErrorCode::cannotOpen, "The archive \"" + archive.path() + "\" cannot be opened");

    // The table is read as far as its size says, each record where the one before it ends: its count
    // only checks it.
    const auto& table = reading.table;
    unz_global_info64 global {};
    if (unzGetGlobalInfo64(handle.file, &global) != UNZ_OK || !table.found || global.number_entry != table.count)
        fail(ErrorCode::damaged, "The archive \"" + archive.path() + "\" is damaged");
    if (table.count > limits.maximumEntryCount)
        fail(ErrorCode::tooLarge,
            "The archive holds more than " + std::to_string(limits.maximumEntryCount) + " entries");

    // First pass: the whole table of contents is checked before anything is written.
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::vector<char> buffer;
    const std::uint64_t end = table.offset + table.size;
    // As many as the count says, where the table has room for them: the entries are most of what a run
    // holds, and a vector grown by doubling holds up to twice them.
    entries.reserve(static_cast<std::size_t>(
        std::min({ table.count, table.size / tableRecordSize, std::uint64_t(limits.maximumEntryCount) })));
    for (std::uint64_t at = table.offset; at < end;) {
        if (entries.size() >= limits.maximumEntryCount)
            fail(ErrorCode::tooLarge,
                "The archive holds more than " + std::to_string(limits.maximumEntryCount) + " entries");
        unz64_file_pos position { at, entries.size() };
        if (unzGoToFilePos64(handle.file, &position) != UNZ_OK)
            fail(ErrorCode::damaged,
                "The archive's table of contents holds a record that is not an entry after "
                    + std::to_string(entries.size()) + " entries");
        unz_file_info64 info {};
        bool packedPlaceholder = false;
        auto name = entryName(handle.file, info, buffer, packedPlaceholder);
        const auto next = at + tableRecordSize + info.size_filename + info.size_file_extra + info.size_file_comment;
        if (next > end)
            fail(ErrorCode::damaged, "The archive's table of contents runs past its end");
        auto entry = checkedEntry(name, info, packedPlaceholder, limits);
        // minizip 1.1 takes the table's placeholder, 4 GiB less a byte, as the entry's sizes and reads no more.
        if (!entry.isDirectory && std::max(entry.size, entry.packed) > zip64Placeholder)
            fail(ErrorCode::tooLarge,
                "The entry \"" + name + "\" is larger than " + std::to_string(zip64Placeholder)
                    + " bytes, which the system's zip reader does not unpack");
        if ((info.flag & 1) && !password)
            fail(ErrorCode::passwordRequired, "The entry \"" + name + "\" needs a password");
        if (entry.size > limits.maximumUnpackedSize - total)
            fail(ErrorCode::tooLarge,
                "The archive unpacks to more than " + std::to_string(limits.maximumUnpackedSize) + " bytes");
        checkLocalHeader(reading, at, name, info, buffer, entry);
        total += entry.size;
        entry.at = at;
        entries.push_back(std::move(entry));
        at = next;
    }
    if (!countAgrees(table, entries.size()))
        fail(ErrorCode::damaged,
            "The archive's end record counts " + std::to_string(table.count) + " entries, its table of contents holds "
                + std::to_string(entries.size()));
    checkNames(entries, limits);

    std::string root = destination.path();
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    Changes changes;
    try {
        std::error_code error;
        if (!std::filesystem::is_directory(destination.path(), error)) {
            std::filesystem::create_directories(destination.path(), error);
            if (error)
                fail(ErrorCode::cannotWrite, Error::posix(error.value(), destination.path()).localizedDescription());
            changes.madeRoot = true;
        }

        std::uint64_t done = 0;
        Made known;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const auto& entry = entries[index];
            unz64_file_pos position { entry.at, index };
            if (unzGoToFilePos64(handle.file, &position) != UNZ_OK)
                fail(ErrorCode::damaged, "The archive \"" + archive.path() + "\" is damaged");
            if (entry.isDirectory) {
                makeFolders(root, entries, index, entry.depth, known, changes);
                continue;
            }
            auto path = makeFolders(root, entries, index, entry.depth - 1, known, changes);
            path += '/';
            path.append(entry.path, entry.depth == 1 ? 0 : entry.path.rfind('/') + 1);
            writeEntry(handle.file, entries, index, path, overwrite, password, reading, changes);
            done += entry.size;
            if (fileWritten)
                fileWritten(Url::fileURLWithPath(path, false));
            if (progress && index + 1 < entries.size())
                progress(total > 0 ? static_cast<double>(done) / static_cast<double>(total) * 0.999
                                   : static_cast<double>(index + 1) / static_cast<double>(entries.size()) * 0.999);
        }
    } catch (...) {
        undo(root, entries, changes);
        throw;
    }
    for (const auto& [entry, earlier] : changes.replaced)
        ::unlink(earlier.c_str());
    if (progress)
        progress(1.0);
}

} // namespace platform
