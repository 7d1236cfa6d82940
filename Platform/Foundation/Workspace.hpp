#pragma once

#include "Platform/Foundation/Url.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Applications of the desktop, found by bundle identifier.
//
// - An application is installed when a desktop entry named "<bundle identifier>.desktop" is in
//   the "applications" folder of $XDG_DATA_HOME (~/.local/share) or of a folder of
//   $XDG_DATA_DIRS (/usr/local/share:/usr/share), searched in that order; the entry's URL
//   stands for the application.
// - An application is running when a live process holds the write lock of
//   "<bundle identifier>.lock" in the runtime folder ($XDG_RUNTIME_DIR, else a private
//   /tmp/muv-runtime-<uid>); applications of the suite take it with ApplicationLock at start.
// - Launching runs the entry's Exec line (parsed as the desktop-entry format says, field codes
//   dropped) directly, without a shell, with the environment of this process plus the
//   configuration's variables.
class Workspace {
public:
    struct OpenConfiguration {
        bool activates = true;
        // Kept for callers; a running copy is not replaced here: the application's own
        // single-instance handling decides whether a second start hands over to the first.
        bool allowsRunningApplicationSubstitution = true;
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
    };

    // The first desktop entry for `bundleIdentifier`, or nothing. Identifiers with characters
    // other than letters, digits, ".", "-" and "_" find nothing.
    static std::optional<Url> urlForApplication(const std::string& bundleIdentifier);
    // Every entry for it, in search order.
    static std::vector<Url> urlsForApplications(const std::string& bundleIdentifier);
    static bool isRunning(const std::string& bundleIdentifier);

    // Starts the application of a desktop entry and does not wait for it. Throws platform::Error
    // when the entry cannot be read, has no usable Exec line or the program cannot be started.
    // Gives the new process's id.
    static int openApplication(const Url& desktopEntry, const OpenConfiguration& configuration);
    // Opens a URL with the desktop's handler (xdg-open). Gives whether the handler started.
    static bool open(const Url& url);
    // The same; once a handler that started has ended, `finished` (on a thread of its own) is told
    // whether it opened the URL: false where it failed, as where no program opens such an address.
    // Never where the process had no room for the thread that waits (a line says so).
    static bool open(const Url& url, std::function<void(bool opened)> finished);

    // A desktop entry is any program's or person's to write, so its reader holds at most these, in one
    // pass over the file. A line of a real entry is far shorter (an Exec line, a Name or Keywords line
    // in one locale: some hundred bytes; the longest, a MimeType line of a few hundred types: some 10
    // KiB), and so is a whole entry with every locale's names (some tens of KiB); the bounds leave many
    // times that. A line counts its bytes but its newline. An entry with a longer line or more bytes
    // is refused whole, whatever it holds, and the refusal is logged, paced.
    static constexpr std::size_t maximumDesktopEntryLineBytes = 64 << 10;
    static constexpr std::size_t maximumDesktopEntryBytes = 1 << 20;

    // The value of `key` in the [Desktop Entry] group of the entry at `path`, as written (string
    // escapes kept, blanks around '=' left out); nothing where the group has no such key. Throws
    // platform::Error when the entry cannot be read or is past a bound.
    static std::optional<std::string> desktopEntryValue(const std::string& path, std::string_view key);

    // The Exec line split into the program and its arguments, field codes removed; nothing when
    // the quoting is malformed.
    static std::optional<std::vector<std::string>> parseExecLine(const std::string& exec);
    static std::string runtimeDirectory();
};

// Held by a running application of the suite for its whole life: its presence is what
// `Workspace::isRunning` sees. Released when destroyed (or when the process ends).
class ApplicationLock {
public:
    // Nothing when another process holds the lock already or the lock file cannot be made.
    static std::unique_ptr<ApplicationLock> acquire(const std::string& bundleIdentifier);
    ~ApplicationLock();
    ApplicationLock(const ApplicationLock&) = delete;
    ApplicationLock& operator=(const ApplicationLock&) = delete;

private:
    explicit ApplicationLock(int fd)
        : m_fd(fd)
    {
    }
    int m_fd;
};

} // namespace platform
