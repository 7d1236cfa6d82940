#include "Platform/Foundation/Detail/ZipArchiveInput.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace platform::detail {

namespace {

    // The archive as minizip reads it, through a buffer of its own. minizip reads a table of contents
    // a few bytes at a time with a seek between them (an extra field's headers, four bytes each, at
    // every look at an entry), and the C library's streams make every seek a system call even within
    // their buffer: entries with long extra fields cost a call for each four bytes of them, and a field
    // said to run past the end a failed read for each. Here a seek only moves the position, and the
    // end is known, so a read there asks nothing.
    struct ArchiveFile {
        static constexpr std::size_t bufferSize = 64 * 1024;
        FileDescriptor input;
        std::uint64_t size = 0;
        std::uint64_t position = 0;
        std::vector<unsigned char> buffer;
        // Where the bytes in `buffer` start in the file, and how many it holds.
        std::uint64_t buffered = 0;
        std::size_t bufferedLength = 0;
        bool failed = false;
    };

    // Up to `length` bytes at `at`, read again when interrupted; 0 at the end, -1 on a failure.
    ssize_t readAt(ArchiveFile& file, unsigned char* into, std::size_t length, std::uint64_t at)
    {
        ssize_t got;
        do
            got = ::pread(file.input.fd, into, length, static_cast<off_t>(at));
        while (got < 0 && errno == EINTR);
        file.failed = file.failed || got < 0;
        return got;
    }

    // Where the archive's last end record (signature PK 5 6) ends, looked for as minizip and Python's
    // zipfile look, from the end back, but as far back as the record and the longest comment reach; the
    // file's size where there is none (minizip then refuses the archive).
    std::uint64_t endOfEndRecord(ArchiveFile& file)
    {
        constexpr std::size_t record = 22;
        const auto span = static_cast<std::size_t>(std::min<std::uint64_t>(file.size, record + 0xFFFF));
        if (span < record)
            return file.size;
        std::vector<unsigned char> tail(span);
        std::size_t got = 0;
        while (got < span) {
            const auto step = readAt(file, tail.data() + got, span - got, file.size - span + got);
            if (step <= 0)
                return file.size;
            got += static_cast<std::size_t>(step);
        }
        for (std::size_t at = span - record + 1; at-- > 0;)
            if (tail[at] == 'P' && tail[at + 1] == 'K' && tail[at + 2] == 5 && tail[at + 3] == 6)
                return file.size - span + at + record;
        return file.size;
    }

    voidpf ZCALLBACK openArchive(voidpf, const void* path, int mode)
    {
        if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
            return nullptr;
        std::unique_ptr<ArchiveFile> file(new (std::nothrow) ArchiveFile);
        if (!file)
            return nullptr;
        file->input.fd = ::open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC);
        struct stat status { };
        if (file->input.fd < 0 || ::fstat(file->input.fd, &status) != 0 || !S_ISREG(status.st_mode))
            return nullptr;
        file->size = static_cast<std::uint64_t>(status.st_size);
        try {
            file->buffer.resize(ArchiveFile::bufferSize);
            file->size = endOfEndRecord(*file);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return file.release();
    }

    uLong ZCALLBACK readArchive(voidpf opaque, voidpf stream, void* destination, uLong length)
    {
        auto& file = *static_cast<ArchiveFile*>(stream);
        auto* into = static_cast<unsigned char*>(destination);
        uLong done = 0;
        while (done < length && file.position < file.size) {
            const std::uint64_t end = file.buffered + file.bufferedLength;
            if (file.position >= file.buffered && file.position < end) {
                const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, end - file.position));
                std::memcpy(into + done, file.buffer.data() + (file.position - file.buffered), take);
                done += take;
                file.position += take;
                continue;
            }
            // An entry's data in large pieces goes straight to the caller.
            if (length - done >= ArchiveFile::bufferSize) {
                const auto got = readAt(file, into + done, length - done, file.position);
                if (got <= 0)
                    break;
                done += static_cast<uLong>(got);
                file.position += static_cast<std::uint64_t>(got);
                continue;
            }
            const auto got = readAt(file, file.buffer.data(), file.buffer.size(), file.position);
            if (got <= 0)
                break;
            file.buffered = file.position;
            file.bufferedLength = static_cast<std::size_t>(got);
        }
        if (done < length && file.position >= file.size && !file.failed
            && static_cast<const ZipArchiveReading*>(opaque)->zerosPastEnd) {
            std::memset(into + done, 0, length - done);
            done = length;
        }
        return done;
    }

    uLong ZCALLBACK writeArchive(voidpf, voidpf, const void*, uLong)
    {
        return 0;
    }

    ZPOS64_T ZCALLBACK tellArchive(voidpf, voidpf stream)
    {
        return static_cast<ArchiveFile*>(stream)->position;
    }

    // As fseeko: the offset is signed, so that from the current place or the end one of 2^63 or more
    // goes back; a place before the start or past what a file offset holds is refused. The archive
    // names the offset (a zip64 locator's, say), so an offset that does not fit is refused before any
    // arithmetic on it, and the rest is done unsigned: 2^63 has no signed negation.
    long ZCALLBACK seekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin)
    {
        constexpr std::uint64_t largest = INT64_MAX;
        auto& file = *static_cast<ArchiveFile*>(stream);
        std::uint64_t from = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR)
            from = file.position;
        else if (origin == ZLIB_FILEFUNC_SEEK_END)
            from = file.size;
        else if (origin != ZLIB_FILEFUNC_SEEK_SET)
            return -1;
        if (origin == ZLIB_FILEFUNC_SEEK_SET && offset > largest)
            return -1;
        if (offset > largest) {
            const std::uint64_t back = 0 - offset;
            if (back > from)
                return -1;
            file.position = from - back;
        } else {
            if (from > largest || offset > largest - from)
                return -1;
            file.position = from + offset;
        }
        return 0;
    }

    int ZCALLBACK closeArchive(voidpf, voidpf stream)
    {
        delete static_cast<ArchiveFile*>(stream);
        return 0;
    }

    int ZCALLBACK archiveError(voidpf, voidpf stream)
    {
        return static_cast<ArchiveFile*>(stream)->failed ? 1 : 0;
    }

} // namespace

unzFile openZipArchive(const std::string& path, const ZipArchiveReading& reading)
{
    zlib_filefunc64_def functions {};
    functions.opaque = const_cast<ZipArchiveReading*>(&reading);
    functions.zopen64_file = openArchive;
    functions.zread_file = readArchive;
    functions.zwrite_file = writeArchive;
    functions.ztell64_file = tellArchive;
    functions.zseek64_file = seekArchive;
    functions.zclose_file = closeArchive;
    functions.zerror_file = archiveError;
    return unzOpen2_64(path.c_str(), &functions);
}

} // namespace platform::detail
