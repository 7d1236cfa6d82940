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

// The archive as minizip reads it, through a buffer of its own. minizip reads a table of contents a few
// bytes at a time with a seek between them (an extra field's headers, four bytes each, at every look at
// an entry), and the C library's streams make every seek a system call even within their buffer: entries
// with long extra fields cost a call for each four bytes of them, and a field said to run past the end a
// failed read for each. Here a seek only moves the position, and the end is known, so a read there asks
// nothing. Two windows of the file are kept, the one used last and the one before: each entry is read
// from the table of contents and from its local header, far apart, and one window would be read again
// for each entry at each.
struct ArchiveFile {
    static constexpr std::size_t bufferSize = 64 * 1024;
    FileDescriptor input;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    struct Window {
        std::vector<unsigned char> bytes;
        // Where the bytes start in the file, and how many there are.
        std::uint64_t start = 0;
        std::size_t length = 0;
    };
    Window windows[2];
    std::size_t recent = 0;
    bool failed = false;
};

namespace {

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

    // Up to `length` bytes at `position`, which moves past them, and not past `end`: through the buffer,
    // an entry's data in large pieces straight to the caller.
    std::size_t copyAt(
        ArchiveFile& file, std::uint64_t& position, unsigned char* into, std::size_t length, std::uint64_t end)
    {
        std::size_t done = 0;
        while (done < length && position < end) {
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, end - position));
            const auto holds = [&](const ArchiveFile::Window& window) {
                return position >= window.start && position - window.start < window.length;
            };
            if (!holds(file.windows[file.recent]) && holds(file.windows[1 - file.recent]))
                file.recent = 1 - file.recent;
            const auto& window = file.windows[file.recent];
            if (holds(window)) {
                const auto take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(wanted, window.start + window.length - position));
                std::memcpy(into + done, window.bytes.data() + (position - window.start), take);
                done += take;
                position += take;
                continue;
            }
            if (wanted >= ArchiveFile::bufferSize) {
                const auto got = readAt(file, into + done, wanted, position);
                if (got <= 0)
                    break;
                done += static_cast<std::size_t>(got);
                position += static_cast<std::uint64_t>(got);
                continue;
            }
            auto& older = file.windows[1 - file.recent];
            const auto got = readAt(file, older.bytes.data(), older.bytes.size(), position);
            if (got <= 0)
                break;
            older.start = position;
            older.length = static_cast<std::size_t>(got);
            file.recent = 1 - file.recent;
        }
        return done;
    }

    std::uint64_t littleEndian(const unsigned char* bytes, int count)
    {
        std::uint64_t value = 0;
        for (int index = count; index-- > 0;)
            value = value << 8 | bytes[index];
        return value;
    }

    bool readFully(ArchiveFile& file, std::uint64_t at, unsigned char* into, std::size_t length)
    {
        return copyAt(file, at, into, length, file.size) == length;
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

    // The table of contents as minizip finds it in the archive as it is shown (ending with its end
    // record): the last zip64 locator (PK 6 7) or end record (PK 5 6) in the last 65,535 bytes, a
    // locator taken where it names a zip64 end record (PK 6 6) on one disk. One found at the file's start
    // is none to minizip.
    ZipTable tableOf(ArchiveFile& file)
    {
        ZipTable table;
        const auto span = static_cast<std::size_t>(std::min<std::uint64_t>(file.size, 0xFFFF));
        if (span <= 4)
            return table;
        std::vector<unsigned char> tail(span);
        if (!readFully(file, file.size - span, tail.data(), span))
            return table;
        auto last = [&](unsigned char kind, unsigned char next) -> std::uint64_t {
            for (std::size_t at = span - 4 + 1; at-- > 0;)
                if (tail[at] == 'P' && tail[at + 1] == 'K' && tail[at + 2] == kind && tail[at + 3] == next)
                    return file.size - span + at;
            return 0;
        };
        std::uint64_t record = 0;
        if (const auto locator = last(6, 7)) {
            unsigned char bytes[56];
            if (readFully(file, locator, bytes, 20) && littleEndian(bytes + 4, 4) == 0
                && littleEndian(bytes + 16, 4) == 1) {
                const auto at = littleEndian(bytes + 8, 8);
                if (at != 0 && readFully(file, at, bytes, 4) && littleEndian(bytes, 4) == 0x06064b50) {
                    if (!readFully(file, at, bytes, 56) || littleEndian(bytes + 16, 4) != 0
                        || littleEndian(bytes + 20, 4) != 0
                        || littleEndian(bytes + 24, 8) != littleEndian(bytes + 32, 8))
                        return table;
                    table.zip64 = true;
                    table.count = littleEndian(bytes + 24, 8);
                    table.size = littleEndian(bytes + 40, 8);
                    table.offset = littleEndian(bytes + 48, 8);
                    record = at;
                }
            }
        }
        if (!table.zip64) {
            unsigned char bytes[22];
            record = last(5, 6);
            if (record == 0 || !readFully(file, record, bytes, 22) || littleEndian(bytes + 4, 2) != 0
                || littleEndian(bytes + 6, 2) != 0 || littleEndian(bytes + 8, 2) != littleEndian(bytes + 10, 2))
                return table;
            table.count = littleEndian(bytes + 8, 2);
            table.size = littleEndian(bytes + 12, 4);
            table.offset = littleEndian(bytes + 16, 4);
            // A locator right before the end record that leads to no zip64 end record is damage, as
            // zipfile and unzip take it, though minizip reads on without it.
            unsigned char locator[4];
            if (record >= 20 && readFully(file, record - 20, locator, 4) && littleEndian(locator, 4) == 0x07064b50)
                return table;
        }
        if (table.offset > record || table.size > record - table.offset)
            return table;
        table.start = record - (table.offset + table.size);
        table.found = true;
        return table;
    }

    voidpf ZCALLBACK openArchive(voidpf opaque, const void* path, int mode)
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
            for (auto& window : file->windows)
                window.bytes.resize(ArchiveFile::bufferSize);
            file->size = endOfEndRecord(*file);
            auto& reading = *static_cast<ZipArchiveReading*>(opaque);
            reading.table = tableOf(*file);
            reading.file = file.get();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return file.release();
    }

    uLong ZCALLBACK readArchive(voidpf opaque, voidpf stream, void* destination, uLong length)
    {
        auto& file = *static_cast<ArchiveFile*>(stream);
        const auto& reading = *static_cast<const ZipArchiveReading*>(opaque);
        const auto& packedEnd = reading.packedEnd;
        const auto* local = reading.localHeader ? &*reading.localHeader : nullptr;
        auto* into = static_cast<unsigned char*>(destination);
        // Where minizip reads, in the file; `packedEnd` is where it ends as minizip counts.
        const auto shown = file.position;
        const auto from = local && shown >= local->shown ? shown - local->shown + local->at : shown;
        auto end = file.size;
        if (packedEnd) {
            const auto left = shown < *packedEnd ? *packedEnd - shown : 0;
            if (from < end && end - from > left)
                end = from + left;
        }
        auto position = from;
        uLong done = copyAt(file, position, into, length, end);
        file.position = shown + done;
        if (local)
            for (auto at = local->at + 18; at < local->at + 26; ++at)
                if (at >= from && at - from < done
                    && (at < local->at + 22 ? local->packedPlaceholder : local->unpackedPlaceholder))
                    into[at - from] = 0xFF;
        if (done < length && position >= end && !file.failed && packedEnd) {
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

    int ZCALLBACK closeArchive(voidpf opaque, voidpf stream)
    {
        static_cast<ZipArchiveReading*>(opaque)->file = nullptr;
        delete static_cast<ArchiveFile*>(stream);
        return 0;
    }

    int ZCALLBACK archiveError(voidpf, voidpf stream)
    {
        return static_cast<ArchiveFile*>(stream)->failed ? 1 : 0;
    }

} // namespace

unzFile openZipArchive(const std::string& path, ZipArchiveReading& reading)
{
    zlib_filefunc64_def functions {};
    functions.opaque = &reading;
    functions.zopen64_file = openArchive;
    functions.zread_file = readArchive;
    functions.zwrite_file = writeArchive;
    functions.ztell64_file = tellArchive;
    functions.zseek64_file = seekArchive;
    functions.zclose_file = closeArchive;
    functions.zerror_file = archiveError;
    return unzOpen2_64(path.c_str(), &functions);
}

bool readArchiveAt(const ZipArchiveReading& reading, std::uint64_t at, unsigned char* into, std::size_t length)
{
    return reading.file && readFully(*reading.file, at, into, length);
}

} // namespace platform::detail
