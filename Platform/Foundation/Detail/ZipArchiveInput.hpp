#pragma once

#include <minizip/unzip.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::detail {

// A descriptor the unpacker opened, closed with its holder.
struct FileDescriptor {
    int fd = -1;
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor)
        : fd(descriptor)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The table of contents as the archive's end records give it, read from the records minizip reads: the
// zip64 end record where a locator before the end record names one, the end record otherwise.
struct ZipTable {
    // The entries the record counts.
    std::uint64_t count = 0;
    // Where the table starts and how long it is, counted from the archive's start as the records count
    // (minizip's positions in the table are these).
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool zip64 = false;
    // How far into the file the archive starts (a stub before it): the file position of a record's offset.
    std::uint64_t start = 0;
    // The records make sense: the table ends before the record that gives it.
    bool found = false;
};

struct ArchiveFile;

// What the unpacker and the reader share while the archive is open.
struct ZipArchiveReading {
    // Set while minizip reads an entry whose packed size the table gives as zip64's placeholder, which
    // minizip 1.1 takes as the size: where the entry's packed data ends by its zip64 block. From there,
    // and past the archive's end, reads give zeros rather than the bytes after it, so that data longer
    // than its packed size fails its checks as zipfile's reading does, and minizip's pieces of 16 KB
    // near the end do not fail. The unpacker takes no more than the entry's bytes and checks their
    // size and checksum.
    std::optional<std::uint64_t> packedEnd;
    // Set while minizip opens and reads an entry. minizip 1.1 reads nothing of the table's zip64 blocks on
    // 64-bit systems (it compares their placeholder with (unsigned long)-1): it looks for the local header
    // at the record's own offset, `shown`, the placeholder where the offset is in the block, and refuses a
    // local header whose size is not the table's placeholder. It is shown the header at `at`, where the
    // block says (the positions from `shown` on are read from `at` on), with the sizes the table leaves
    // to the block as the placeholder: the unpacker has compared the header's with the block's.
    struct LocalHeader {
        std::uint64_t shown = 0;
        std::uint64_t at = 0;
        bool packedPlaceholder = false;
        bool unpackedPlaceholder = false;
    };
    std::optional<LocalHeader> localHeader;
    // Filled when the archive is opened.
    ZipTable table;
    ArchiveFile* file = nullptr;
};

// Opens the archive at `path` for minizip, read through a buffer of its own (ZipArchiveInput.cpp says
// why). minizip looks for the archive's end record only in its last 65,535 bytes, so behind a comment of
// more than 65,513 bytes (the format allows 65,535) it finds none: minizip is shown the archive as ending
// with that record, found as it would find it but as far back as a comment may reach. Nothing on failure.
// `reading` is read at each read of the archive and filled when it is opened, and must outlive it.
unzFile openZipArchive(const std::string& path, ZipArchiveReading& reading);

// Reads exactly `length` bytes at the file position `at` of the open archive, leaving minizip's place
// in it as it was; false where there are not so many.
bool readArchiveAt(const ZipArchiveReading& reading, std::uint64_t at, unsigned char* into, std::size_t length);

} // namespace platform::detail
