#pragma once

#include <minizip/unzip.h>
#include <unistd.h>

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

// What the unpacker has the reader do while minizip reads an entry's data.
struct ZipArchiveReading {
    // Reads past the archive's end give zeros rather than failing. minizip reads an entry's data in
    // pieces of 16 KB up to its packed size, and fails when a piece runs past the end; where the table
    // gives that size as zip64's placeholder (0xFFFFFFFF), which minizip 1.1 takes as the size, the
    // pieces of an entry near the end run past it. The unpacker takes no more than the entry's bytes and
    // checks their size and checksum.
    bool zerosPastEnd = false;
};

// Opens the archive at `path` for minizip, read through a buffer of its own (ZipArchiveInput.cpp says
// why). minizip looks for the archive's end record only in its last 65,535 bytes, so behind a comment of
// more than 65,513 bytes (the format allows 65,535) it finds none: minizip is shown the archive as ending
// with that record, found as it would find it but as far back as a comment may reach. Nothing on failure.
// `reading` is read at each read of the archive while it is open.
unzFile openZipArchive(const std::string& path, const ZipArchiveReading& reading);

} // namespace platform::detail
