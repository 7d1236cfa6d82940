#include "Platform/Foundation/Detail/AtomicFileWrite.hpp"

#include "Platform/Foundation/Error.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Qt's QSaveFile does all of this, but Qt is kept to Platform/Qt and this module sits below it.

namespace platform::detail {

namespace {

    [[noreturn]] void fail(int error, const std::string& path)
    {
        throw Error::posix(error, path);
    }

    std::string folderOf(const std::string& path)
    {
        auto slash = path.rfind('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }

    std::string nameOf(const std::string& path)
    {
        auto slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    // Temporary files of the named kind are "<name>.tmp-<pid>-<n>", the name shortened where the whole
    // would pass the file system's limit on a name.
    std::string temporaryBase(const std::string& target)
    {
        constexpr std::size_t suffixRoom = 32; // ".tmp-" and two numbers
        auto name = nameOf(target);
        if (name.size() + suffixRoom > NAME_MAX)
            name.resize(NAME_MAX - suffixRoom);
        return name + ".tmp-";
    }

    std::string temporaryName(const std::string& target)
    {
        static std::atomic<unsigned> counter { 0 };
        return folderOf(target) + "/" + temporaryBase(target) + std::to_string(::getpid()) + "-"
            + std::to_string(counter++);
    }

    // The process that made a temporary of the named kind, when its name is one.
    std::optional<pid_t> makerOf(const std::string& name, const std::string& base)
    {
        if (name.compare(0, base.size(), base) != 0)
            return std::nullopt;
        const char* rest = name.c_str() + base.size();
        char* end = nullptr;
        auto pid = std::strtol(rest, &end, 10);
        if (end == rest || *end != '-' || pid <= 0)
            return std::nullopt;
        rest = end + 1;
        std::strtoul(rest, &end, 10);
        if (end == rest || *end != '\0')
            return std::nullopt;
        return pid_t(pid);
    }

    // A temporary untouched this long belongs to no save: a save writes its temporary and renames it
    // at once. Long, as the clocks of two machines sharing a folder may differ a little.
    constexpr std::time_t abandonedAfterSeconds = 15 * 60;

    // Whether the temporary `name` in `folder`, made by `maker`, is surely abandoned. A maker with no
    // process here is not enough: kill sees neither a live process of another pid namespace (a
    // sandboxed copy sharing the folder) nor one of another machine (a home on NFS, where there is no
    // O_TMPFILE and the named temporary lives for the whole save). The age settles it; a temporary of
    // a process here that runs is left alone whatever its age (it may be stopped mid-save). A file
    // lock would not: NFS mounts may have none, and earlier saves took none.
    bool abandoned(int folder, const char* name, pid_t maker)
    {
        if (::kill(maker, 0) == 0 || errno != ESRCH)
            return false;
        struct stat status { };
        if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            return false;
        return std::time(nullptr) - status.st_mtime > abandonedAfterSeconds;
    }

    // Removes what saves of `target` left behind: a save killed between naming its temporary and
    // renaming it, or one that had to write a named temporary throughout.
    void removeStaleTemporaries(const std::string& target)
    {
        DIR* folder = ::opendir(folderOf(target).c_str());
        if (!folder)
            return; // a folder one may write but not list: nothing can be found to remove
        const auto base = temporaryBase(target);
        while (auto* entry = ::readdir(folder)) {
            auto maker = makerOf(entry->d_name, base);
            if (maker && abandoned(::dirfd(folder), entry->d_name, *maker))
                ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
        ::closedir(folder);
    }

    // The open temporary; it closes the descriptor, and removes the file when it has a name and was
    // not renamed into place.
    class Temporary {
    public:
        Temporary() = default;
        Temporary(const Temporary&) = delete;
        Temporary& operator=(const Temporary&) = delete;
        ~Temporary()
        {
            if (fd >= 0)
                ::close(fd);
            if (!name.empty())
                ::unlink(name.c_str());
        }

        // Closes the descriptor, answering the error the file system reported last, or 0.
        int close()
        {
            int error = ::close(std::exchange(fd, -1)) == 0 ? 0 : errno;
            // Linux releases the descriptor whatever close answers; EINTR is no failure of the data.
            return error == EINTR ? 0 : error;
        }

        int fd = -1;
        std::string name; // empty while the file has none
    };

    // A new file in the target's folder that nobody else can open: without a name until it is whole
    // (O_TMPFILE), so a crash during the save leaves nothing behind; where the file system has no such
    // files, one with a name of its own, which a later save removes if this one dies.
    void create(Temporary& temporary, const std::string& target)
    {
        temporary.fd = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (temporary.fd >= 0)
            return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fail(errno, target);
        for (;;) {
            auto name = temporaryName(target);
            temporary.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (temporary.fd >= 0) {
                temporary.name = std::move(name);
                return;
            }
            if (errno != EEXIST)
                fail(errno, target);
        }
    }

    // The replaced file's owner (where this process may give it) and permissions; a new file keeps
    // what the umask left.
    void keepOwnerAndMode(int fd, const std::string& target)
    {
        struct stat old { };
        if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
            return;
        // Before the mode: a change of owner clears the set-id bits.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Not permitted: the new file is this user's, in its own group.
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            fail(errno, target);
    }

    void writeAll(int fd, const void* bytes, std::size_t size, const std::string& path)
    {
        auto next = static_cast<const char*>(bytes);
        while (size > 0) {
            auto count = ::write(fd, next, size);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno, path);
            }
            next += count;
            size -= static_cast<std::size_t>(count);
        }
    }

    // Gives the unnamed temporary a name beside the target; false where it cannot be given one (no
    // /proc), the temporary then closed.
    bool giveName(Temporary& temporary, const std::string& target)
    {
        const auto descriptor = "/proc/self/fd/" + std::to_string(temporary.fd);
        for (;;) {
            auto name = temporaryName(target);
            if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary.name = std::move(name);
                return true;
            }
            if (errno == ENOENT)
                return false;
            if (errno != EEXIST)
                fail(errno, target);
        }
    }

    void write(const std::string& target, const void* bytes, std::size_t size, bool unnamed)
    {
        Temporary temporary;
        if (unnamed) {
            create(temporary, target);
        } else {
            temporary.name = temporaryName(target);
            temporary.fd = ::open(temporary.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (temporary.fd < 0) {
                temporary.name.clear();
                fail(errno, target);
            }
        }
        keepOwnerAndMode(temporary.fd, target);
        writeAll(temporary.fd, bytes, size, target);
        // A full disk or a quota may show only when the data is written back, at the sync or the close.
        if (::fsync(temporary.fd) != 0)
            fail(errno, target);
        if (temporary.name.empty() && !giveName(temporary, target)) {
            // Without /proc an unnamed file cannot be linked by an unprivileged process: the save is
            // made again with a named temporary.
            write(target, bytes, size, false);
            return;
        }
        if (int error = temporary.close())
            fail(error, target);
        if (::rename(temporary.name.c_str(), target.c_str()) != 0)
            fail(errno, target);
        temporary.name.clear();
    }

} // namespace

std::string fileReplacedBySave(std::string path)
{
    for (int followed = 0;; ++followed) {
        struct stat status { };
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        if (followed == maximumLinksFollowed)
            fail(ELOOP, path);
        std::string target(PATH_MAX, '\0');
        auto length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            fail(errno, path);
        target.resize(std::size_t(length));
        path = !target.empty() && target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
}

void writeFileAtomically(const std::string& path, const void* bytes, std::size_t size)
{
    // A link (a preference kept in a repository of dotfiles, say) stays a link, its target gets the new
    // bytes.
    const auto target = fileReplacedBySave(path);
    removeStaleTemporaries(target);
    write(target, bytes, size, true);
    // The rename is durable once the folder's entry is written back. The new file is in place whatever
    // this answers (a folder one may write but not read cannot be opened to sync it), so the save has
    // not failed.
    int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace platform::detail
