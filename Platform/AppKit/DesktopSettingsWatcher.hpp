#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Reports changes of the desktop's settings (GSettings through dconf) under one path, from the change
// signals dconf sends on the session bus, on a connection and a thread of its own. Nothing where no
// session bus is available; without a dconf service on it, nothing is ever reported.
class DesktopSettingsWatcher {
public:
    // Called on the watcher's thread after a change of a key under the path.
    using Handler = std::function<void()>;

    // `path` is dconf's path of a settings folder, ending in "/" ("/org/gnome/desktop/input-sources/").
    static std::unique_ptr<DesktopSettingsWatcher> start(std::string path, Handler handler);
    // Stops the thread and closes the connection; the handler is not called after this returns.
    ~DesktopSettingsWatcher();
    DesktopSettingsWatcher(const DesktopSettingsWatcher&) = delete;
    DesktopSettingsWatcher& operator=(const DesktopSettingsWatcher&) = delete;

    // Whether a change signal with this prefix and these keys (relative to it) touches `path`.
    static bool touches(const std::string& path, const std::string& prefix, const std::vector<std::string>& keys);

    struct Impl;

private:
    explicit DesktopSettingsWatcher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
