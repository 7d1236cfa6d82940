/*
 * Finds applications' desktop entries in the XDG data folders, reads one key of an entry within
 * fixed size bounds, turns its Exec line into arguments and starts the program with posix_spawnp;
 * URLs are handed to xdg-open. Every started child is reaped by a detached thread, which for open
 * also reports how the handler ended. isSafeIdentifier checks an identifier before it becomes part
 * of a path. lockPath gives ApplicationLock::acquire and isRunning the same file in the runtime
 * directory: one process holds a write lock of an open file description on it, and others probe
 * for that lock.
 */
#include "Platform/Foundation/Workspace.hpp"

#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

// The process environment: copied and overridden for started applications, passed unchanged to
// xdg-open.
extern char** environ;

namespace platform {

namespace {

    bool isSafeIdentifier(const std::string& identifier)
    {
        // The identifier becomes one file name with ".desktop" or ".lock" added, so only letters,
        // digits, '.', '-' and '_' are allowed and it may not start with a dot: "", "../x" and
        // "a/b" all fail.
        if (identifier.empty() || identifier.front() == '.' || identifier.size() > 255)
            return false;
        for (char c : identifier) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
                return false;
        }
        return true;
    }

    std::vector<std::string> applicationFolders()
    {
        std::vector<std::string> folders;
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        // Only absolute values are used. The user's folder comes first, then each system folder;
        // urlForApplication takes the first match, so the user's entry wins. With XDG_DATA_DIRS
        // unset or empty, the system folders are /usr/local/share/applications and
        // /usr/share/applications.
        if (dataHome && *dataHome == '/')
            folders.push_back(std::string(dataHome) + "/applications");
        else if (auto home = homeDirectory(); !home.empty())
            folders.push_back(home + "/.local/share/applications");
        const char* dataDirs = std::getenv("XDG_DATA_DIRS");
        std::stringstream stream(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
        std::string dir;
        while (std::getline(stream, dir, ':')) {
            if (!dir.empty() && dir.front() == '/')
                folders.push_back(dir + "/applications");
        }
        return folders;
    }

    std::string lockPath(const std::string& bundleIdentifier)
    {
        return Workspace::runtimeDirectory() + "/" + bundleIdentifier + ".lock";
    }

    // The Exec value of the [Desktop Entry] group, with the general escapes of string values undone.
    std::optional<std::string> execValue(const std::string& path)
    {
        auto value = Workspace::desktopEntryValue(path, "Exec");
        if (!value)
            return std::nullopt;
        std::string out;
        for (std::size_t i = 0; i < value->size(); ++i) {
            // A backslash that ends the value has nothing to escape and is kept. Example: "a\sb"
            // gives "a b", while "\$" is kept whole for parseExecLine.
            if ((*value)[i] != '\\' || i + 1 == value->size()) {
                out += (*value)[i];
                continue;
            }
            switch (char next = (*value)[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                // Not a string escape: left for the Exec quoting rules.
                out += '\\';
                out += next;
            }
        }
        return out;
    }

    void logRefusedEntry(std::string line)
    {
        // Any program may write entries that are asked for again and again.
        static NeverDestroyed<PacedLog> log([](const std::string& line) {
            osLog({ "com.muvola.platform", "Workspace" }, LogType::error, line);
        });
        log->write(std::move(line));
    }

    [[noreturn]] void refuseEntry(const std::string& path, const std::string& why)
    {
        const auto description = "Could not read the desktop entry " + path + ": " + why;
        logRefusedEntry(description);
        throw Error::withDescription(NSCocoaErrorDomain, 259, description);
    }

    // The entry's bytes, at most maximumDesktopEntryBytes of them; a larger entry, or a file that is not
    // a regular one (a pipe would hold the reader), is refused.
    std::string readDesktopEntry(const std::string& path)
    {
        // Without a wait at the open of a pipe; the read below is of a regular file only.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            throw Error::posix(errno, path);
        struct Closer {
            int fd;
            // Closes the descriptor on every way out, the throws included.
            ~Closer() { ::close(fd); }
        } closer { fd };
        struct stat info { };
        if (::fstat(fd, &info) != 0)
            throw Error::posix(errno, path);
        if (!S_ISREG(info.st_mode))
            refuseEntry(path, "it is not a regular file");
        const auto tooLarge = [&](std::string_view size) {
            refuseEntry(path,
                "it holds " + std::string(size) + " bytes, more than the "
                    + std::to_string(Workspace::maximumDesktopEntryBytes) + " taken from an entry");
        };
        // fstat's size is checked before any buffer is made, so an oversized entry costs no
        // allocation.
        if (std::uintmax_t(info.st_size) > Workspace::maximumDesktopEntryBytes)
            tooLarge(std::to_string(info.st_size));
        // One byte past the bound tells a file that grew since its size was taken.
        std::string text(std::size_t(info.st_size) + 1, '\0');
        std::size_t size = 0;
        for (;;) {
            // Trace with a bound M: a file stated at 100 bytes gets a 101-byte buffer, reads 100
            // bytes and then gets 0. If the file grew, the full buffer is widened to M + 1, and an
            // entry that fills that is refused. An entry of exactly M bytes fits.
            if (size == text.size()) {
                if (size > Workspace::maximumDesktopEntryBytes)
                    tooLarge("over " + std::to_string(Workspace::maximumDesktopEntryBytes));
                text.resize(Workspace::maximumDesktopEntryBytes + 1);
            }
            const auto got = ::read(fd, text.data() + size, text.size() - size);
            // A read cut short by a signal is retried.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw Error::posix(errno, path);
            if (got == 0)
                break;
            size += std::size_t(got);
        }
        text.resize(size);
        return text;
    }

} // namespace

// Our own reader rather than GLib's key files: Foundation links no GLib, and GKeyFile reads a file whole
// whatever its size and parses every group and locale to answer one key.
std::optional<std::string> Workspace::desktopEntryValue(const std::string& path, std::string_view key)
{
    const auto text = readDesktopEntry(path);
    std::optional<std::string_view> value;
    bool inEntry = false;
    std::size_t number = 0;
    // Lines end at '\n', and a last line without one still counts; number counts lines from 1 for
    // the message.
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        auto line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        ++number;
        // Every line is measured, the ones past the value too: whether an entry is taken does not
        // hang on where its key is.
        if (line.size() > maximumDesktopEntryLineBytes)
            refuseEntry(path,
                "its line " + std::to_string(number) + " holds " + std::to_string(line.size())
                    + " bytes, more than the " + std::to_string(maximumDesktopEntryLineBytes) + " taken from a line");
        if (value)
            continue;
        // A CRLF line's '\r' is dropped only after the length check, so it counts toward the line
        // limit.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            // Any other group header ends the [Desktop Entry] group; keys are matched only inside
            // that group.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || !line.starts_with(key))
            continue;
        // The key must be followed, after optional spaces, by '=': for the key "Exec", the lines
        // "ExecX=…" and "Exec[de]=…" are skipped.
        const auto equals = line.find_first_not_of(' ', key.size());
        if (equals == std::string_view::npos || line[equals] != '=')
            continue;
        const auto first = line.find_first_not_of(' ', equals + 1);
        // The first match stands. An '=' with nothing after it gives an empty value, not none.
        // value views text and is copied out below.
        value = first == std::string_view::npos ? std::string_view() : line.substr(first);
    }
    if (!value)
        return std::nullopt;
    return std::string(*value);
}

std::string Workspace::runtimeDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        return runtime;
    std::string fallback = "/tmp/muv-runtime-" + std::to_string(::getuid());
    // mkdir's mode passes through the umask, so the chmod sets 0700 exactly, also on a folder that
    // already existed; when mkdir fails for another reason, the path is returned without the
    // chmod.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return fallback;
    ::chmod(fallback.c_str(), 0700);
    return fallback;
}

std::vector<Url> Workspace::urlsForApplications(const std::string& bundleIdentifier)
{
    std::vector<Url> urls;
    if (!isSafeIdentifier(bundleIdentifier))
        return urls;
    for (const auto& folder : applicationFolders()) {
        auto path = folder + "/" + bundleIdentifier + ".desktop";
        struct stat info { };
        // stat follows symbolic links, so a link to a regular file counts; the URLs follow the
        // folder order.
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            urls.push_back(Url::fileURLWithPath(path, false));
    }
    return urls;
}

std::optional<Url> Workspace::urlForApplication(const std::string& bundleIdentifier)
{
    auto urls = urlsForApplications(bundleIdentifier);
    if (urls.empty())
        return std::nullopt;
    return urls.front();
}

bool Workspace::isRunning(const std::string& bundleIdentifier)
{
    if (!isSafeIdentifier(bundleIdentifier))
        return false;
    // Opened without O_CREAT: a missing lock file means false.
    int fd = ::open(lockPath(bundleIdentifier).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_GETLK asks whether a write lock on the whole file (start and length left zero) could
    // be placed. It reports a conflicting lock's type, or F_UNLCK when there is none. Locks of
    // distinct open file descriptions conflict even within one process, so the lock's own holder
    // also gets true.
    bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

std::optional<std::vector<std::string>> Workspace::parseExecLine(const std::string& exec)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        // Unquoted spaces and tabs end an argument; a run of them makes no empty arguments.
        if (c == ' ' || c == '\t') {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        // A quoted part joins the current argument, so a"b c"d is the one argument ab cd. Inside
        // quotes, a backslash escapes only ", `, $ and \; any other backslash stays.
        if (c == '"') {
            bool closed = false;
            for (++i; i < exec.size(); ++i) {
                if (exec[i] == '"') {
                    closed = true;
                    break;
                }
                if (exec[i] == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1]))
                    ++i;
                current += exec[i];
            }
            if (!closed)
                return std::nullopt;
            continue;
        }
        // %% gives one %, and any other code is dropped; a % at the very end has no code and is
        // kept as text.
        if (c == '%' && i + 1 < exec.size()) {
            char code = exec[++i];
            if (code == '%')
                current += '%';
            // Other field codes (%f %F %u %U %i %c %k and deprecated ones) are dropped.
            continue;
        }
        current += c;
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    // An argument that held only a field code leaves nothing behind.
    std::erase_if(arguments, [](const std::string& argument) { return argument.empty(); });
    // Example: "app --new %U" gives app and --new, because the argument that held only %U is
    // erased, as a quoted "" would be. Nothing left, or an unclosed quote, gives nullopt.
    if (arguments.empty())
        return std::nullopt;
    return arguments;
}

int Workspace::openApplication(const Url& desktopEntry, const OpenConfiguration& configuration)
{
    auto path = desktopEntry.path();
    auto exec = execValue(path);
    if (!exec)
        throw Error::withDescription(NSCocoaErrorDomain, 260, "The application entry " + path + " has no Exec line.");
    auto arguments = parseExecLine(*exec);
    if (!arguments)
        throw Error::withDescription(NSCocoaErrorDomain, 259, "The Exec line of " + path + " is malformed.");
    // The configuration's arguments follow those of the Exec line.
    arguments->insert(arguments->end(), configuration.arguments.begin(), configuration.arguments.end());

    // The inherited environment is split at each entry's first '='. The configuration's entries
    // then replace or add names, and the map keeps one entry per name, in name order.
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : configuration.environment)
        environment[name] = value;

    std::vector<std::string> envStrings;
    for (const auto& [name, value] : environment)
        envStrings.push_back(name + "=" + value);
    // argv and envp point into arguments and envStrings, which are not changed again before the
    // spawn.
    std::vector<char*> argv;
    for (auto& argument : *arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp searches this process's PATH for argv[0], not the PATH in envp, and returns its
    // error code rather than setting errno.
    int result = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (result != 0)
        throw Error::posix(result, (*arguments)[0]);
    // Reap the child when it ends so that it leaves no zombie behind. A process short of memory may
    // have no room for the thread: the child runs all the same, left unreaped.
    startDetachedThread("the wait for a started application", [pid] {
        int status = 0;
        // The wait is retried when a signal interrupts it; the status is not used.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    });
    return static_cast<int>(pid);
}

bool Workspace::open(const Url& url)
{
    return open(url, nullptr);
}

bool Workspace::open(const Url& url, std::function<void(bool opened)> finished)
{
    if (url.isEmpty())
        return false;
    std::string program = "xdg-open";
    std::string argument = url.absoluteString();
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    // true means only that xdg-open started; whether the URL opened is told through finished.
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // A process short of memory may have no room for the thread that waits for the handler: it runs
    // all the same, left unreaped, and `finished` is not told.
    startDetachedThread("the wait for a URL's handler", [pid, finished = std::move(finished)] {
        int status = 0;
        pid_t waited = 0;
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) { }
        // finished gets true only for a normal exit with status 0; a failed wait or a death by
        // signal gives false. It runs on the waiting thread.
        if (finished)
            finished(waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    });
    return true;
}

std::unique_ptr<ApplicationLock> ApplicationLock::acquire(const std::string& bundleIdentifier)
{
    if (!isSafeIdentifier(bundleIdentifier))
        return nullptr;
    // The file is created with mode 0600 when absent and is left behind after the lock ends;
    // isRunning goes by the lock, not by the file.
    int fd = ::open(lockPath(bundleIdentifier).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait: a lock held through any other open file description, in this
    // process or another, makes it fail, and nullptr is returned.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The pid is written at offset 0 after the file is emptied, so a shorter pid leaves no digits
    // of an older one; a failed write still keeps the lock.
    auto pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) [[maybe_unused]]
        auto written = ::pwrite(fd, pid.data(), pid.size(), 0);
    return std::unique_ptr<ApplicationLock>(new ApplicationLock(fd));
}

// Closing the descriptor releases its lock, so isRunning then reports false and another acquire
// can succeed.
ApplicationLock::~ApplicationLock()
{
    ::close(m_fd);
}

} // namespace platform
