#include "Platform/AppKit/DesktopSettingsWatcher.hpp"

#include "Platform/Log/OSLog.hpp"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

namespace platform {

namespace {
    const OSLog& settingsLog()
    {
        static const OSLog log { "com.muvola.platform", "DesktopSettings" };
        return log;
    }
} // namespace

// sd-bus (libsystemd, which the log already links) rather than GLib's GSettings: that one needs a GLib
// main loop, and the watch is one signal match.
struct DesktopSettingsWatcher::Impl {
    sd_bus* bus = nullptr;
    sd_bus_slot* match = nullptr;
    int stopFd = -1;
    std::string path;
    Handler handler;
    std::thread thread;

    ~Impl()
    {
        sd_bus_slot_unref(match);
        sd_bus_flush_close_unref(bus);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    // dconf's Notify(prefix, keys, tag): the keys are relative to the prefix, "" for the prefix itself.
    static int notified(sd_bus_message* message, void* data, sd_bus_error*)
    {
        auto* self = static_cast<Impl*>(data);
        const char* prefix = nullptr;
        char** keys = nullptr;
        if (sd_bus_message_read(message, "s", &prefix) < 0 || sd_bus_message_read_strv(message, &keys) < 0) {
            // A signal of another shape: not dconf's, or a later version of it.
            osLog(settingsLog(), LogType::error, "A settings change signal that is not dconf's was ignored");
            return 0;
        }
        std::vector<std::string> names;
        for (char** key = keys; key && *key; ++key) {
            names.emplace_back(*key);
            std::free(*key);
        }
        std::free(keys);
        if (touches(self->path, prefix, names))
            self->handler();
        return 0;
    }

    // Watcher thread: the connection is used by this thread alone once it runs.
    void run()
    {
        for (;;) {
            int processed = sd_bus_process(bus, nullptr);
            if (processed < 0) {
                osLog(settingsLog(), LogType::error, "The session bus connection of the settings watcher ended");
                return;
            }
            if (processed > 0)
                continue;
            std::uint64_t until = 0;
            int timeout = -1;
            if (sd_bus_get_timeout(bus, &until) >= 0 && until != UINT64_MAX) {
                timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                auto nowMicroseconds = std::uint64_t(now.tv_sec) * 1000000 + std::uint64_t(now.tv_nsec) / 1000;
                timeout = until > nowMicroseconds ? int((until - nowMicroseconds + 999) / 1000) : 0;
            }
            pollfd fds[2] = { { sd_bus_get_fd(bus), short(sd_bus_get_events(bus)), 0 }, { stopFd, POLLIN, 0 } };
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
        }
    }
};

bool DesktopSettingsWatcher::touches(
    const std::string& path, const std::string& prefix, const std::vector<std::string>& keys)
{
    // A change of a folder above the path (a reset of everything) touches it; so does a key under it.
    if (keys.empty())
        return path.starts_with(prefix) || prefix.starts_with(path);
    for (const auto& key : keys) {
        auto full = prefix + key;
        if (full.starts_with(path) || (full.ends_with("/") && path.starts_with(full)))
            return true;
    }
    return false;
}

std::unique_ptr<DesktopSettingsWatcher> DesktopSettingsWatcher::start(std::string path, Handler handler)
{
    auto impl = std::make_unique<Impl>();
    impl->path = std::move(path);
    impl->handler = std::move(handler);
    if (sd_bus_open_user(&impl->bus) < 0)
        return nullptr;
    // Waits for the bus to install the match, so that a change made after start() is never missed.
    if (sd_bus_match_signal(
            impl->bus, &impl->match, nullptr, nullptr, "ca.desrt.dconf.Writer", "Notify", &Impl::notified, impl.get())
        < 0)
        return nullptr;
    impl->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->stopFd < 0)
        return nullptr;
    auto* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<DesktopSettingsWatcher>(new DesktopSettingsWatcher(std::move(impl)));
}

DesktopSettingsWatcher::DesktopSettingsWatcher(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

DesktopSettingsWatcher::~DesktopSettingsWatcher()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_impl->stopFd, &one, sizeof one);
    m_impl->thread.join();
}

} // namespace platform
