#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Reports changes of the desktop's settings (GSettings through dconf) under one path, from the change
// signals dconf sends on the session bus, on a connection of its own served by the process's
// descriptor watching thread. Nothing where no
// session bus is available; without a dconf service on it, nothing is ever reported.
class DesktopSettingsWatcher {
public:
    // Called on the watcher's serial queue after a change of a key under the path.
    using Handler = std::function<void()>;

    // `path` is dconf's path of a settings folder, ending in "/" ("/org/gnome/desktop/input-sources/").
    static std::unique_ptr<DesktopSettingsWatcher> start(std::string path, Handler handler);
    // Stops watching and closes the connection; the handler is not called after this returns. Not to
    // be called from the handler.
    ~DesktopSettingsWatcher();
    DesktopSettingsWatcher(const DesktopSettingsWatcher&) = delete;
    DesktopSettingsWatcher& operator=(const DesktopSettingsWatcher&) = delete;

    // The value of a key by its dconf path ("/org/gnome/desktop/input-sources/sources") as GVariant
    // text ("[('xkb', 'us')]"), read from the user's settings database in this process; nothing when
    // the key is unset or cannot be read. Any thread.
    static std::optional<std::string> read(const std::string& key);
    // The user's settings database that `read` reads. GLib fixes the user's folders at their first
    // use in the process, so a later change of XDG_CONFIG_HOME does not move it.
    static std::string userDatabase();

    // Whether a change signal with this prefix and these keys (relative to it) touches `path`.
    static bool touches(const std::string& path, const std::string& prefix, const std::vector<std::string>& keys);

    struct Impl;

private:
    explicit DesktopSettingsWatcher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
