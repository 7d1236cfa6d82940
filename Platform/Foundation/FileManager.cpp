/*
 * File-system operations on POSIX calls and std::filesystem, with failures thrown as POSIX-domain
 * Errors through fail. Path helpers normalize and split paths for the trash code, which keeps the
 * freedesktop layout: a home trash under the XDG data folder, or a per-user trash at the top of
 * the item's file system, each with files and info subfolders. Standard-folder lookups read XDG
 * environment variables and user-dirs.dirs. The set of package extensions is process-wide state
 * guarded by one mutex.
 */
#include "Platform/Foundation/FileManager.hpp"

#include "Platform/Foundation/Detail/AtomicFileWrite.hpp"
#include "Platform/Foundation/Error.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

    [[noreturn]] void fail(int error, const std::string& path)
    {
        throw Error::posix(error, path);
    }

    [[noreturn]] void fail(const std::error_code& error, const std::string& path)
    {
        // A zero code is reported as EIO, so the thrown error always carries a failure code.
        throw Error::posix(error.value() ? error.value() : EIO, path);
    }

    Date dateFrom(const struct timespec& time)
    {
        // Seconds plus scaled nanoseconds: tv_sec 10 with tv_nsec 500000000 gives 10.5.
        return Date::fromUnix(static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9);
    }

    std::optional<Date> birthTime(const std::string& path, bool followLinks)
    {
        struct statx info { };
        int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
        // File systems that record no birth time leave STATX_BTIME out of stx_mask, so the date is
        // absent rather than zero.
        if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME))
            return std::nullopt;
        return Date::fromUnix(
            static_cast<double>(info.stx_btime.tv_sec) + static_cast<double>(info.stx_btime.tv_nsec) / 1e9);
    }

    std::string lastComponent(const std::string& path)
    {
        auto trimmed = path;
        // Trailing slashes are dropped before the split, so "/a/b//" gives "b", and a path with no
        // slash is returned whole.
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        auto slash = trimmed.rfind('/');
        return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    }

    std::string extensionOf(const std::string& name)
    {
        auto dot = name.rfind('.');
        // A leading dot (".profile"), a trailing dot ("a.") or no dot gives no extension.
        // "archive.tar.gz" gives "gz".
        if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
            return {};
        return name.substr(dot + 1);
    }

    std::mutex& packageMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::set<std::string>& packageExtensions()
    {
        // The initial package extensions; registerPackageExtension adds more at run time.
        static std::set<std::string> extensions { "app", "bundle", "framework", "plugin" };
        return extensions;
    }

    std::string environment(const char* name)
    {
        const char* value = std::getenv(name);
        // An unset variable and an empty one both give "".
        return value ? value : "";
    }

    std::string dataHome()
    {
        auto value = environment("XDG_DATA_HOME");
        // Only an absolute XDG_DATA_HOME is used. Otherwise the result is ~/.local/share, or empty
        // when there is no home.
        if (!value.empty() && value.front() == '/')
            return value;
        auto home = homeDirectory();
        return home.empty() ? std::string() : home + "/.local/share";
    }

    // Reads one folder of $XDG_CONFIG_HOME/user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents"").
    std::string userDirectory(const std::string& key, const std::string& fallbackName)
    {
        auto home = homeDirectory();
        if (home.empty())
            return {};
        auto configHome = environment("XDG_CONFIG_HOME");
        if (configHome.empty() || configHome.front() != '/')
            configHome = home + "/.config";
        std::ifstream stream(configHome + "/user-dirs.dirs");
        std::string line;
        while (std::getline(stream, line)) {
            // Only lines that begin with the key followed by '=' count, so comments and other keys
            // are skipped.
            if (line.rfind(key + "=", 0) != 0)
                continue;
            auto value = line.substr(key.size() + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // substr(5) drops exactly "$HOME", so "$HOME/Documents" becomes home + "/Documents".
            if (value.rfind("$HOME", 0) == 0)
                value = home + value.substr(5);
            // A value that is still not absolute is skipped. With no usable line, the result is
            // home plus the fallback name, such as "/home/u/Documents".
            if (!value.empty() && value.front() == '/')
                return value;
        }
        return home + "/" + fallbackName;
    }

    std::string absolutePath(const Url& url)
    {
        auto path = url.path();
        // A relative path is resolved against the process's current directory.
        if (path.empty() || path.front() != '/')
            path = fs::absolute(path).string();
        return path;
    }

    // The item's path with its folder resolved (the item itself, possibly a link, is kept).
    std::string resolvedItemPath(const std::string& path)
    {
        fs::path item(path);
        std::error_code error;
        // Only the parent is canonicalized, so a symbolic link as the last component stays the
        // link, not its target. If canonicalizing fails, the parent is used as written.
        auto parent = fs::weakly_canonical(item.parent_path(), error);
        if (error)
            parent = item.parent_path();
        // A path ending in '/' has an empty filename and a parent_path that is the folder itself,
        // so "/a/b/" resolves to "/a/b".
        if (item.filename().empty())
            return parent.string();
        return (parent / item.filename()).string();
    }

    bool isInside(const std::string& folder, const std::string& item)
    {
        if (folder.empty())
            return false;
        std::error_code error;
        auto root = fs::weakly_canonical(folder, error).string();
        if (error)
            root = folder;
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        // A prefix match on whole components: root "/srv/t" contains "/srv/t/x", but not "/srv/tx"
        // and not "/srv/t" itself.
        return item.size() > root.size() && item.compare(0, root.size(), root) == 0 && item[root.size()] == '/';
    }

    // The mount point (top folder) of the file system holding `path`.
    std::string topDirectory(const std::string& path)
    {
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0)
            return "/";
        auto device = info.st_dev;
        fs::path current(path);
        // Walks up while the parent is on the same device. The first parent on another device
        // marks the mount point, so "/mnt/usb/a/b" stops at "/mnt/usb" when that is a separate
        // file system.
        while (current.has_parent_path() && current != current.root_path()) {
            auto parent = current.parent_path();
            struct stat parentInfo { };
            if (::stat(parent.c_str(), &parentInfo) != 0 || parentInfo.st_dev != device)
                break;
            current = parent;
        }
        struct stat currentInfo { };
        if (::stat(current.c_str(), &currentInfo) == 0 && S_ISDIR(currentInfo.st_mode))
            return current.string();
        // The walk stops at a non-folder only when the item's own parent is on another device;
        // that parent's path is returned then.
        return current.parent_path().string();
    }

    std::string homeTrash()
    {
        auto data = dataHome();
        return data.empty() ? std::string() : data + "/Trash";
    }

    // $topdir/.Trash/$uid is used only when .Trash is a real folder with the sticky bit.
    std::string sharedTopTrash(const std::string& top)
    {
        struct stat info { };
        auto shared = top + "/.Trash";
        // lstat refuses a symbolic link named .Trash, and the folder also needs the sticky bit to
        // be used.
        if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX))
            return shared + "/" + std::to_string(::getuid());
        return {};
    }

    std::string trashInfoDate()
    {
        std::time_t now = std::time(nullptr);
        std::tm local {};
        ::localtime_r(&now, &local);
        char buffer[32];
        // Local time in the form YYYY-MM-DDThh:mm:ss, with no zone, for the DeletionDate line.
        std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
        return buffer;
    }

    void makeFolder(const std::string& path, mode_t mode)
    {
        // An existing path is accepted without checking that it is a folder.
        if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
            fail(errno, path);
    }

} // namespace

// HOME wins. Otherwise the password entry for the real user id is used, and empty is returned when
// neither gives a folder.
std::string homeDirectory()
{
    auto home = environment("HOME");
    if (!home.empty())
        return home;
    struct passwd entry { };
    struct passwd* result = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

FileManager& FileManager::defaultManager()
{
    // One shared instance, created on first use.
    static FileManager manager;
    return manager;
}

bool FileManager::fileExists(const std::string& path, bool* isDirectory) const
{
    struct stat info { };
    // stat follows links, so a dangling link counts as missing. isDirectory is written only when
    // the item exists.
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::isReadableFile(const std::string& path) const
{
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

void FileManager::removeItem(const Url& url) const
{
    auto path = url.path();
    struct stat info { };
    // remove_all reports success for a missing path, so lstat first turns a missing item into an
    // ENOENT error.
    if (::lstat(path.c_str(), &info) != 0)
        fail(errno, path);
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        fail(error, path);
}

void FileManager::copyItem(const Url& from, const Url& to) const
{
    auto source = from.path();
    auto destination = to.path();
    struct stat info { };
    // Any existing destination, even a dangling link, is refused with EEXIST before copying
    // starts.
    if (::lstat(destination.c_str(), &info) == 0)
        fail(EEXIST, destination);
    std::error_code error;
    // Folders are copied recursively, and links are copied as links rather than followed.
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        fail(error, source);
}

void FileManager::moveItem(const Url& from, const Url& to) const
{
    auto source = from.path();
    auto destination = to.path();
    struct stat info { };
    if (::lstat(destination.c_str(), &info) == 0)
        fail(EEXIST, destination);
    // rename works only within one file system. Across file systems it gives EXDEV, and the move
    // becomes a copy followed by a remove.
    if (::rename(source.c_str(), destination.c_str()) == 0)
        return;
    if (errno != EXDEV)
        fail(errno, source);
    // If the removal throws after the copy succeeded, the copy stays at the destination.
    copyItem(from, to);
    removeItem(from);
}

void FileManager::createDirectory(const Url& url, bool withIntermediateDirectories) const
{
    auto path = absolutePath(url);
    if (!withIntermediateDirectories) {
        // Mode 0777 is reduced by the process umask.
        if (::mkdir(path.c_str(), 0777) != 0)
            fail(errno, path);
        return;
    }
    std::string current;
    // Iterating an absolute path yields "/" first, then each name, and current grows one component
    // at a time: "/a/b" tries "/a", then "/a/b".
    for (const auto& component : fs::path(path)) {
        if (component == "/") {
            current = "/";
            continue;
        }
        current = current == "/" ? "/" + component.string() : current + "/" + component.string();
        if (::mkdir(current.c_str(), 0777) == 0)
            continue;
        int error = errno;
        struct stat info { };
        // An existing folder is fine. An existing non-folder gives EEXIST when it is the target
        // itself, else ENOTDIR because it blocks the folders below it.
        if (error == EEXIST && ::stat(current.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            fail(current == path ? EEXIST : ENOTDIR, current);
        }
        // Any other error, such as EACCES, stops at the prefix that failed.
        fail(error, current);
    }
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::string& path) const
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        fail(errno, path);
    std::vector<std::string> names;
    while (auto entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // Names come in readdir's order, unsorted.
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

std::vector<Url> FileManager::contentsOfDirectory(const Url& url, bool skipsHiddenFiles) const
{
    auto folder = url.path();
    std::vector<Url> out;
    for (const auto& name : contentsOfDirectory(folder)) {
        // readdir never gives an empty name, so front() is valid here. Names starting with '.'
        // count as hidden.
        if (skipsHiddenFiles && name.front() == '.')
            continue;
        // The root gets no extra separator, so its entries do not start with "//".
        out.push_back(Url::fileURLWithPath(folder == "/" ? "/" + name : folder + "/" + name));
    }
    return out;
}

std::string FileManager::destinationOfSymbolicLink(const std::string& path) const
{
    // readlink neither terminates nor reports truncation, so a result that fills the buffer may be
    // cut. The buffer then doubles and the read is retried: 4096, then 8192, and so on.
    std::vector<char> buffer(4096);
    for (;;) {
        auto length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            fail(errno, path);
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

FileAttributes FileManager::attributesOfItem(const std::string& path) const
{
    struct stat info { };
    // lstat describes a link itself, not its target.
    if (::lstat(path.c_str(), &info) != 0)
        fail(errno, path);
    FileAttributes attributes;
    attributes.type = S_ISREG(info.st_mode) ? FileType::regular
        : S_ISDIR(info.st_mode)             ? FileType::directory
        : S_ISLNK(info.st_mode)             ? FileType::symbolicLink
                                            : FileType::other;
    attributes.size = static_cast<std::uint64_t>(info.st_size);
    // Keeps the permission bits plus setuid, setgid and sticky, and drops the file-type bits.
    attributes.posixPermissions = info.st_mode & 07777;
    attributes.deviceIdentifier = static_cast<std::uint64_t>(info.st_dev);
    attributes.inode = static_cast<std::uint64_t>(info.st_ino);
    attributes.modificationDate = dateFrom(info.st_mtim);
    attributes.creationDate = birthTime(path, false);
    return attributes;
}

URLResourceValues FileManager::resourceValues(const Url& url, const std::set<URLResourceKey>& keys) const
{
    auto path = url.path();
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        fail(errno, path);
    auto name = lastComponent(path);
    bool isDirectory = S_ISDIR(info.st_mode);
    // A package is a folder whose extension is registered, such as "Foo.app".
    bool isPackage = isDirectory && isPackageExtension(extensionOf(name));
    URLResourceValues values;
    for (auto key : keys) {
        switch (key) {
        case URLResourceKey::isDirectory:
            values.isDirectory = isDirectory;
            break;
        case URLResourceKey::isRegularFile:
            values.isRegularFile = S_ISREG(info.st_mode);
            break;
        case URLResourceKey::isSymbolicLink:
            values.isSymbolicLink = S_ISLNK(info.st_mode);
            break;
        case URLResourceKey::isAliasFile:
            // Symbolic links are reported as alias files as well.
            values.isAliasFile = S_ISLNK(info.st_mode);
            break;
        case URLResourceKey::isHidden:
            values.isHidden = !name.empty() && name.front() == '.';
            break;
        case URLResourceKey::isPackage:
            values.isPackage = isPackage;
            break;
        case URLResourceKey::fileSize:
            // fileSize is set only for regular files; other types leave it unset.
            if (S_ISREG(info.st_mode))
                values.fileSize = static_cast<std::uint64_t>(info.st_size);
            break;
        case URLResourceKey::fileAllocatedSize:
        case URLResourceKey::totalFileAllocatedSize:
            if (!isDirectory) {
                // st_blocks counts 512-byte units, so 8 blocks give 4096 bytes. Folders leave both
                // sizes unset.
                auto allocated = static_cast<std::uint64_t>(info.st_blocks) * 512u;
                if (key == URLResourceKey::fileAllocatedSize)
                    values.fileAllocatedSize = allocated;
                else
                    values.totalFileAllocatedSize = allocated;
            }
            break;
        case URLResourceKey::contentType:
            // A package is checked before the general folder case. Regular files are typed by
            // name, falling back to data.
            if (isPackage)
                values.contentType = UTType::package();
            else if (isDirectory)
                values.contentType = UTType::directory();
            else if (S_ISLNK(info.st_mode))
                values.contentType = UTType::symbolicLink();
            else
                values.contentType = UTType::forFileName(name).value_or(UTType::data());
            break;
        case URLResourceKey::creationDate:
            values.creationDate = birthTime(path, false);
            break;
        case URLResourceKey::contentModificationDate:
            values.contentModificationDate = dateFrom(info.st_mtim);
            break;
        case URLResourceKey::name:
            values.name = name;
            break;
        }
    }
    return values;
}

Data FileManager::contents(const std::string& path) const
{
    // The largest size_t serves as no limit.
    return contents(path, static_cast<std::size_t>(-1));
}

Data FileManager::contents(const std::string& path, std::size_t limit) const
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(errno, path);
    struct stat info { };
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A directory gives EISDIR. When fstat fails, info stays zeroed and fstat's errno is used.
        int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        fail(error, path);
    }
    // A regular file says its size: one too large is refused before a byte is read.
    Data data;
    if (S_ISREG(info.st_mode)) {
        if (static_cast<std::uint64_t>(info.st_size) > limit) {
            ::close(fd);
            fail(EFBIG, path);
        }
        data.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t buffer[65536];
    for (;;) {
        auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            fail(error, path);
        }
        if (count == 0)
            break;
        // The limit is also enforced while reading, because pipes and other non-regular files give
        // no size and a file may grow.
        if (data.size() + static_cast<std::size_t>(count) > limit) {
            ::close(fd);
            fail(EFBIG, path);
        }
        data.insert(data.end(), buffer, buffer + count);
    }
    ::close(fd);
    return data;
}

void FileManager::write(const std::string& path, const Data& data, bool atomically) const
{
    // The atomic path hands the whole write to the helper and skips the in-place write below.
    if (atomically)
        return detail::writeFileAtomically(path, data.data(), data.size());
    // O_TRUNC empties the file first, so a failure partway through leaves only part of the new
    // data.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(errno, path);
    std::size_t written = 0;
    while (written < data.size()) {
        // write may take fewer bytes than asked, so the loop resumes from written.
        auto count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            fail(error, path);
        }
        written += static_cast<std::size_t>(count);
    }
    // close can report a delayed write error, so its failure is thrown too.
    if (::close(fd) != 0)
        fail(errno, path);
}

void FileManager::write(const std::string& path, const std::string& text, bool atomically) const
{
    write(path, Data(text.begin(), text.end()), atomically);
}

std::vector<std::string> FileManager::trashDirectories(const Url& url) const
{
    std::vector<std::string> folders;
    auto home = homeTrash();
    if (!home.empty())
        folders.push_back(home);
    // The candidates, in order: the home trash, then .Trash/<uid> at the top of the item's file
    // system when it qualifies, then .Trash-<uid> at that top.
    auto top = topDirectory(resolvedItemPath(absolutePath(url)));
    if (auto shared = sharedTopTrash(top); !shared.empty())
        folders.push_back(shared);
    // At the root, the top is dropped so the result is "/.Trash-<uid>" rather than
    // "//.Trash-<uid>".
    folders.push_back((top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(::getuid()));
    return folders;
}

URLRelationship FileManager::trashRelationship(const Url& url) const
{
    auto path = resolvedItemPath(absolutePath(url));
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        fail(errno, path);
    for (const auto& folder : trashDirectories(url)) {
        // An item inside any of the candidate trash folders counts as contained.
        if (isInside(folder, path))
            return URLRelationship::contains;
    }
    return URLRelationship::other;
}

Url FileManager::trashItem(const Url& url) const
{
    // The item's own path is recorded as its original place.
    return trashItem(url, url);
}

Url FileManager::trashItem(const Url& url, const Url& originalPlace) const
{
    // Both paths are resolved the same way, with the folder resolved and a final link kept as
    // itself.
    auto path = resolvedItemPath(absolutePath(url));
    auto place = resolvedItemPath(absolutePath(originalPlace));
    struct stat item { };
    if (::lstat(path.c_str(), &item) != 0)
        fail(errno, path);

    // The home trash when the item is on the home trash's file system, else one at its top.
    std::string trash;
    std::string infoPath = place;
    auto home = homeTrash();
    if (!home.empty()) {
        std::error_code ignored;
        // Creation errors are ignored here; the stat below decides whether the home trash is used.
        fs::create_directories(home + "/files", ignored);
        fs::create_directories(home + "/info", ignored);
        struct stat homeInfo { };
        // Sharing a device with the item lets the later rename move it without crossing file
        // systems.
        if (::stat(home.c_str(), &homeInfo) == 0 && homeInfo.st_dev == item.st_dev)
            trash = home;
    }
    if (trash.empty()) {
        auto top = topDirectory(path);
        trash = sharedTopTrash(top);
        if (trash.empty())
            trash = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(::getuid());
        // Mode 0700 keeps a newly made trash folder private to its owner.
        makeFolder(trash, 0700);
        // Records in a top-level trash name the item relative to the top folder.
        if (top != "/" && place.compare(0, top.size() + 1, top + "/") == 0)
            infoPath = place.substr(top.size() + 1);
    }
    makeFolder(trash + "/files", 0700);
    makeFolder(trash + "/info", 0700);

    // Reserve a name by creating its .trashinfo exclusively, then move the item.
    auto name = lastComponent(place);
    auto extension = extensionOf(name);
    auto stem = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    // Names are tried as "a.txt", then "a 2.txt", "a 3.txt" and so on, up to "a 9999.txt".
    for (int attempt = 1; attempt < 10000; ++attempt) {
        std::string candidate
            = attempt == 1 ? name : stem + " " + std::to_string(attempt) + (extension.empty() ? "" : "." + extension);
        auto record = trash + "/info/" + candidate + ".trashinfo";
        // O_EXCL makes creating the record the reservation, so two processes trashing at once
        // cannot claim the same name.
        int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            fail(errno, record);
        }
        auto text
            = "[Trash Info]\nPath=" + Url::percentEncode(infoPath, "/") + "\nDeletionDate=" + trashInfoDate() + "\n";
        bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        auto destination = trash + "/files/" + candidate;
        struct stat existing { };
        // A file already under files/ with this name but no record also takes the name, so the
        // fresh record is removed and the next name tried.
        if (::lstat(destination.c_str(), &existing) == 0) {
            ::unlink(record.c_str());
            continue;
        }
        if (!written || ::rename(path.c_str(), destination.c_str()) != 0) {
            // A short record write is reported as EIO, and the record is removed in either
            // failure.
            int error = written ? errno : EIO;
            ::unlink(record.c_str());
            fail(error, path);
        }
        // Returns the item's new location inside the trash's files folder.
        return Url::fileURLWithPath(destination);
    }
    // When every candidate name is taken, the result is EEXIST.
    fail(EEXIST, path);
}

std::vector<Url> FileManager::urls(SearchPathDirectory directory) const
{
    auto home = homeDirectory();
    if (home.empty())
        return {};
    std::string path;
    switch (directory) {
    case SearchPathDirectory::caches: {
        auto cache = environment("XDG_CACHE_HOME");
        // An absolute XDG_CACHE_HOME is used; otherwise ~/.cache.
        path = !cache.empty() && cache.front() == '/' ? cache : home + "/.cache";
        break;
    }
    case SearchPathDirectory::applicationSupport:
        path = dataHome();
        break;
    case SearchPathDirectory::documents:
        path = userDirectory("XDG_DOCUMENTS_DIR", "Documents");
        break;
    case SearchPathDirectory::desktop:
        path = userDirectory("XDG_DESKTOP_DIR", "Desktop");
        break;
    case SearchPathDirectory::downloads:
        path = userDirectory("XDG_DOWNLOAD_DIR", "Downloads");
        break;
    case SearchPathDirectory::music:
        path = userDirectory("XDG_MUSIC_DIR", "Music");
        break;
    case SearchPathDirectory::movies:
        path = userDirectory("XDG_VIDEOS_DIR", "Videos");
        break;
    case SearchPathDirectory::trash:
        path = homeTrash() + "/files";
        break;
    }
    if (path.empty())
        return {};
    return { Url::fileURLWithPath(path, true) };
}

Url FileManager::temporaryDirectory() const
{
    auto tmp = environment("TMPDIR");
    // An absolute TMPDIR is used; otherwise /tmp.
    return Url::fileURLWithPath(!tmp.empty() && tmp.front() == '/' ? tmp : "/tmp", true);
}

Url FileManager::homeDirectoryForCurrentUser() const
{
    return Url::fileURLWithPath(homeDirectory(), true);
}

void FileManager::registerPackageExtension(const std::string& extension)
{
    // Every access to the shared extension set holds the same mutex, so registration and lookup
    // may run on different threads.
    std::lock_guard lock(packageMutex());
    packageExtensions().insert(extension);
}

bool FileManager::isPackageExtension(const std::string& extension)
{
    // An empty extension is never a package, and is answered without taking the lock.
    if (extension.empty())
        return false;
    std::lock_guard lock(packageMutex());
    return packageExtensions().count(extension) != 0;
}

} // namespace platform
