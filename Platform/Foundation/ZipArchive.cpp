#include "Platform/Foundation/ZipArchive.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/SecureRandom.hpp"

#include <minizip/unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

namespace {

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

    struct FileDescriptor {
        int fd = -1;
        ~FileDescriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };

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
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return file.release();
    }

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

    uLong ZCALLBACK readArchive(voidpf, voidpf stream, void* destination, uLong length)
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

    unzFile openArchiveFile(const std::string& path)
    {
        zlib_filefunc64_def functions {};
        functions.zopen64_file = openArchive;
        functions.zread_file = readArchive;
        functions.zwrite_file = writeArchive;
        functions.ztell64_file = tellArchive;
        functions.zseek64_file = seekArchive;
        functions.zclose_file = closeArchive;
        functions.zerror_file = archiveError;
        return unzOpen2_64(path.c_str(), &functions);
    }

    struct Entry {
        std::vector<std::string> components;
        bool isDirectory = false;
        bool executable = false;
        std::uint64_t size = 0;
    };

    // An entry's extra field in the table of contents holds at most this many blocks. minizip walks the
    // field's block headers, four bytes each, one read at a time, at every look at the entry (three
    // for each entry unpacked), so a field of 64 KB of empty headers cost many times its size; the
    // writers of archives put a handful there (a zip64 block, times, owners, a Unicode name).
    constexpr std::size_t maximumExtraBlocks = 64;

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
    std::string entryName(unzFile file, unz_file_info64& info, std::vector<char>& buffer)
    {
        constexpr std::size_t largest = 0xFFFF + 1;
        buffer.resize(2 * largest);
        char* name = buffer.data();
        char* extra = buffer.data() + largest;
        if (unzGetCurrentFileInfo64(file, &info, name, largest, extra, largest, nullptr, 0) != UNZ_OK
            || info.size_filename >= largest || info.size_file_extra >= largest)
            fail(ZipArchive::ErrorCode::damaged, "The archive's table of contents is damaged");
        std::string entry(name, info.size_filename);
        if (extraBlocks(reinterpret_cast<const unsigned char*>(extra), info.size_file_extra) > maximumExtraBlocks)
            fail(ZipArchive::ErrorCode::unsafeEntry,
                "The entry \"" + entry + "\" has more than " + std::to_string(maximumExtraBlocks)
                    + " blocks in its extra field, more than archive tools write");
        return entry;
    }

    // Checks one entry of the table of contents; nothing has been written yet.
    Entry checkedEntry(const std::string& name, const unz_file_info64& info, const ZipArchive::Limits& limits)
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
        std::size_t start = 0;
        while (start <= name.size()) {
            auto end = name.find('/', start);
            if (end == std::string::npos)
                end = name.size();
            std::string component = name.substr(start, end - start);
            if (component == "..")
                refuse("leads outside the destination");
            if (!component.empty() && component != ".")
                entry.components.push_back(std::move(component));
            start = end + 1;
        }
        if (entry.components.empty())
            refuse("has no usable name");
        if (entry.components.size() > limits.maximumDepth)
            refuse("is nested too deep");
        // Only archives made on Unix carry a file type in the high half of the attributes.
        if ((info.version >> 8) == unixHost) {
            auto mode = static_cast<mode_t>(info.external_fa >> 16);
            auto type = mode & S_IFMT;
            if (S_ISLNK(mode))
                refuse("is a symbolic link");
            if (type != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
                refuse("is not a regular file or folder");
            if (S_ISDIR(mode))
                entry.isDirectory = true;
            entry.executable = (mode & 0111) != 0;
        }
        entry.size = entry.isDirectory ? 0 : info.uncompressed_size;
        return entry;
    }

    // Each item the archive names, as its folder's item and its own name, with a number of its own and
    // whether it is a folder; the archive's top folder is 0. By component, not by path: a path held
    // for each of its folders would copy its name once for each of them, up to the depth limit times
    // the table of contents in memory and in comparisons.
    struct NamedItem {
        std::size_t number = 0;
        bool folder = false;
    };
    using NamedItems = std::map<std::pair<std::size_t, std::string>, NamedItem>;

    void checkUnique(const std::string& name, const Entry& entry, NamedItems& named)
    {
        std::size_t parent = 0;
        for (std::size_t index = 0; index < entry.components.size(); ++index) {
            bool folder = entry.isDirectory || index + 1 < entry.components.size();
            auto [found, added]
                = named.try_emplace({ parent, entry.components[index] }, NamedItem { named.size() + 1, folder });
            if (!added && (!folder || !found->second.folder))
                fail(ZipArchive::ErrorCode::unsafeEntry,
                    "The entry \"" + name + "\" names the same item as an earlier entry");
            parent = found->second.number;
        }
    }

    // Makes each folder of the path below `root`; an existing item in the way that is not a real
    // folder (a file, a symbolic link) refuses the entry rather than being followed.
    std::filesystem::path makeFolders(const std::filesystem::path& root, const std::vector<std::string>& components,
        std::size_t count, std::vector<std::filesystem::path>& made)
    {
        std::filesystem::path path = root;
        for (std::size_t index = 0; index < count; ++index) {
            path /= components[index];
            struct stat status { };
            if (::lstat(path.c_str(), &status) == 0) {
                if (!S_ISDIR(status.st_mode))
                    fail(ZipArchive::ErrorCode::unsafeEntry, "\"" + path.string() + "\" is in the way of a folder");
                continue;
            }
            if (::mkdir(path.c_str(), 0755) != 0)
                fail(ZipArchive::ErrorCode::cannotWrite, "The folder \"" + path.string() + "\" cannot be made");
            made.push_back(path);
        }
        return path;
    }

    // What a run changed, so that a failed run can leave the folder as it found it.
    struct Changes {
        // Files and folders the run made, in order; removed on failure.
        std::vector<std::filesystem::path> made;
        // Files the run replaced, each with the hidden name its earlier version waits under;
        // put back on failure, removed on success.
        std::vector<std::pair<std::filesystem::path, std::filesystem::path>> replaced;
    };

    // Puts the finished file `written`, the last item the run made, at `path`. An earlier file there is
    // swapped out in one step where the file system can (and in two renames where it cannot), and kept
    // under the written file's hidden name until the run ends. The hidden name leaves the record of
    // what was made from its end, in constant time: a search of the record at each entry would make
    // unpacking take the square of the entries' number.
    void place(const std::filesystem::path& written, const std::filesystem::path& path, bool existed, Changes& changes)
    {
        if (existed) {
            if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
                int error = errno;
                if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
                    fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path.string()).localizedDescription());
                auto kept = written.string() + "-old";
                if (::rename(path.c_str(), kept.c_str()) != 0)
                    fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(errno, path.string()).localizedDescription());
                if (::rename(written.c_str(), path.c_str()) != 0) {
                    error = errno;
                    ::rename(kept.c_str(), path.c_str());
                    fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path.string()).localizedDescription());
                }
                changes.made.pop_back();
                changes.replaced.emplace_back(path, kept);
                return;
            }
            changes.made.pop_back();
            changes.replaced.emplace_back(path, written);
            return;
        }
        // Never onto something that appeared meanwhile.
        if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
            int error = errno;
            if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
                error = ::link(written.c_str(), path.c_str()) == 0 ? 0 : errno;
            if (error != 0)
                fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path.string()).localizedDescription());
            ::unlink(written.c_str());
        }
        changes.made.back() = path;
    }

    // Creates a new file under a free hidden name in `folder`, as `open` does with `mode`: the
    // user's umask (and the folder's default access list) apply, as they do to the folders made.
    // Gives the descriptor, or -1 with errno set; `name` receives the path.
    int createHidden(const std::filesystem::path& folder, mode_t mode, std::string& name)
    {
        // A short name, so that it fits beside an entry whose name is as long as a name can be.
        static const RandomStringGenerator suffixes {
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
        };
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = (folder / (".unzip-" + suffixes.string(std::size_t { 6 }))).string();
            int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        errno = EEXIST;
        return -1;
    }

    // Writes the entry beside its place under a hidden name and puts it in place only once it is
    // complete and checked: a user's file of the same name is never written over in place.
    void writeEntry(unzFile file, const Entry& entry, const std::filesystem::path& path, bool overwrite,
        const std::optional<std::string>& password, Changes& changes)
    {
        struct stat existing { };
        bool existed = ::lstat(path.c_str(), &existing) == 0;
        if (existed) {
            if (S_ISLNK(existing.st_mode))
                fail(ZipArchive::ErrorCode::unsafeEntry, "\"" + path.string() + "\" is a symbolic link");
            if (!S_ISREG(existing.st_mode))
                fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(EISDIR, path.string()).localizedDescription());
            if (!overwrite)
                fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(EEXIST, path.string()).localizedDescription());
        }

        int opened = password ? unzOpenCurrentFilePassword(file, password->c_str()) : unzOpenCurrentFile(file);
        if (opened != UNZ_OK)
            fail(ZipArchive::ErrorCode::damaged, "The entry \"" + path.filename().string() + "\" cannot be read");

        std::string written;
        FileDescriptor output { createHidden(path.parent_path(), entry.executable ? 0755 : 0644, written) };
        if (output.fd < 0) {
            int error = errno;
            unzCloseCurrentFile(file);
            fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path.string()).localizedDescription());
        }
        changes.made.push_back(written);

        std::vector<char> buffer(64 * 1024);
        std::uint64_t size = 0;
        for (;;) {
            int count = unzReadCurrentFile(file, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (count < 0) {
                unzCloseCurrentFile(file);
                fail(ZipArchive::ErrorCode::damaged, "The entry \"" + path.filename().string() + "\" is damaged");
            }
            if (count == 0)
                break;
            size += static_cast<std::uint64_t>(count);
            // minizip stops at the declared size; this keeps the promise even if it did not.
            if (size > entry.size) {
                unzCloseCurrentFile(file);
                fail(ZipArchive::ErrorCode::damaged,
                    "The entry \"" + path.filename().string() + "\" is larger than its header says");
            }
            for (int offset = 0; offset < count;) {
                auto step = ::write(output.fd, buffer.data() + offset, static_cast<std::size_t>(count - offset));
                if (step < 0) {
                    if (errno == EINTR)
                        continue;
                    int error = errno;
                    unzCloseCurrentFile(file);
                    fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(error, path.string()).localizedDescription());
                }
                offset += static_cast<int>(step);
            }
        }
        // A checksum mismatch is how an entry that inflates to more than its header says shows up.
        int closed = unzCloseCurrentFile(file);
        if (closed != UNZ_OK || size != entry.size)
            fail(ZipArchive::ErrorCode::damaged,
                "The entry \"" + path.filename().string() + "\" does not match the size or checksum its header says");
        // The new file is on disk before it takes the place of the user's, so a crash between the
        // two cannot leave an empty file under the user's name.
        if (existed && ::fsync(output.fd) != 0)
            fail(ZipArchive::ErrorCode::cannotWrite, Error::posix(errno, path.string()).localizedDescription());
        place(written, path, existed, changes);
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

    // A failed run: earlier files go back in place, then what the run made goes.
    void undo(const Changes& changes)
    {
        for (auto it = changes.replaced.rbegin(); it != changes.replaced.rend(); ++it)
            ::rename(it->second.c_str(), it->first.c_str());
        std::error_code ignored;
        for (auto it = changes.made.rbegin(); it != changes.made.rend(); ++it)
            std::filesystem::remove_all(*it, ignored);
    }

} // namespace

void ZipArchive::unzipFile(const Url& archive, const Url& destination, bool overwrite,
    const std::optional<std::string>& password, const std::function<void(double)>& progress,
    const std::function<void(const Url&)>& fileWritten, const Limits& limits)
{
    ArchiveHandle handle { openArchiveFile(archive.path()) };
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

    unz_global_info64 global {};
    if (unzGetGlobalInfo64(handle.file, &global) != UNZ_OK)
        fail(ErrorCode::damaged, "The archive \"" + archive.path() + "\" is damaged");
    if (global.number_entry > limits.maximumEntryCount)
        fail(ErrorCode::tooLarge,
            "The archive holds more than " + std::to_string(limits.maximumEntryCount) + " entries");

    // First pass: the whole table of contents is checked before anything is written.
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    // Each path the archive names, and whether as a folder: a file named twice would leave only
    // the last copy, and a name used as both a file and a folder cannot be unpacked.
    NamedItems named;
    std::vector<char> buffer;
    for (int status = unzGoToFirstFile(handle.file); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(handle.file)) {
        if (status != UNZ_OK)
            fail(ErrorCode::damaged, "The archive \"" + archive.path() + "\" is damaged");
        unz_file_info64 info {};
        auto name = entryName(handle.file, info, buffer);
        auto entry = checkedEntry(name, info, limits);
        checkUnique(name, entry, named);
        if ((info.flag & 1) && !password)
            fail(ErrorCode::passwordRequired, "The entry \"" + name + "\" needs a password");
        if (entry.size > limits.maximumUnpackedSize - total)
            fail(ErrorCode::tooLarge,
                "The archive unpacks to more than " + std::to_string(limits.maximumUnpackedSize) + " bytes");
        total += entry.size;
        entries.push_back(std::move(entry));
        if (entries.size() > limits.maximumEntryCount)
            fail(ErrorCode::tooLarge,
                "The archive holds more than " + std::to_string(limits.maximumEntryCount) + " entries");
    }

    std::filesystem::path root = destination.path();
    Changes changes;
    auto& made = changes.made;
    try {
        std::error_code error;
        if (!std::filesystem::is_directory(root, error)) {
            std::filesystem::create_directories(root, error);
            if (error)
                fail(ErrorCode::cannotWrite, Error::posix(error.value(), root.string()).localizedDescription());
            made.push_back(root);
        }

        std::uint64_t done = 0;
        std::size_t index = 0;
        for (int status = unzGoToFirstFile(handle.file); status != UNZ_END_OF_LIST_OF_FILE && index < entries.size();
             status = unzGoToNextFile(handle.file), ++index) {
            if (status != UNZ_OK)
                fail(ErrorCode::damaged, "The archive \"" + archive.path() + "\" is damaged");
            const auto& entry = entries[index];
            if (entry.isDirectory) {
                makeFolders(root, entry.components, entry.components.size(), made);
                continue;
            }
            auto folder = makeFolders(root, entry.components, entry.components.size() - 1, made);
            auto path = folder / entry.components.back();
            writeEntry(handle.file, entry, path, overwrite, password, changes);
            done += entry.size;
            if (fileWritten)
                fileWritten(Url::fileURLWithPath(path.string(), false));
            if (progress && index + 1 < entries.size())
                progress(total > 0 ? static_cast<double>(done) / static_cast<double>(total) * 0.999
                                   : static_cast<double>(index + 1) / static_cast<double>(entries.size()) * 0.999);
        }
    } catch (...) {
        undo(changes);
        throw;
    }
    for (const auto& [path, earlier] : changes.replaced)
        ::unlink(earlier.c_str());
    if (progress)
        progress(1.0);
}

} // namespace platform
