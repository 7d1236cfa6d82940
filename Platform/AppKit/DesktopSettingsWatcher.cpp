#include "Platform/AppKit/DesktopSettingsWatcher.hpp"

#include "Platform/Dispatch/DispatchSourceRead.hpp"
#include "Platform/Log/OSLog.hpp"

#include <dconf.h>
#include <systemd/sd-bus.h>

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
    std::string path;
    Handler handler;
    // The connection is used on this queue alone once the source runs.
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<DispatchSourceRead> source;

    ~Impl()
    {
        sd_bus_slot_unref(match);
        sd_bus_flush_close_unref(bus);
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

    // Handles every message that waits. The watch makes no calls after start(), so sd-bus has no
    // reply to time out and nothing to write but what sending does at once: only input is watched.
    void drain()
    {
        int processed;
        while ((processed = sd_bus_process(bus, nullptr)) > 0) { }
        if (processed < 0) {
            osLog(settingsLog(), LogType::error, "The session bus connection of the settings watcher ended");
            source->cancel();
        }
    }
};

std::optional<std::string> DesktopSettingsWatcher::read(const std::string& key)
{
    if (!dconf_is_key(key.c_str(), nullptr))
        return std::nullopt;
    // dconf's own client reads the database file and checks for changes through the writer's shared
    // memory flag, without a bus or a thread; a fresh client follows a changed profile. (GSettings
    // would start two threads of its own to watch what is only read here.)
    DConfClient* client = dconf_client_new();
    GVariant* value = dconf_client_read(client, key.c_str());
    std::optional<std::string> text;
    if (value) {
        gchar* printed = g_variant_print(value, FALSE);
        text = printed;
        g_free(printed);
        g_variant_unref(value);
    }
    g_object_unref(client);
    return text;
}

std::string DesktopSettingsWatcher::userDatabase()
{
    return std::string(g_get_user_config_dir()) + "/dconf/user";
}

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
    impl->queue = DispatchQueue::make("com.muvola.platform.settings-watcher");
    impl->source = DispatchSourceRead::make(sd_bus_get_fd(impl->bus), impl->queue);
    if (!impl->source)
        return nullptr;
    auto* raw = impl.get();
    impl->source->setEventHandler([raw] { raw->drain(); });
    // Messages read along with the match's reply may wait in the connection already.
    impl->queue->async([raw] { raw->drain(); });
    impl->source->resume();
    return std::unique_ptr<DesktopSettingsWatcher>(new DesktopSettingsWatcher(std::move(impl)));
}

DesktopSettingsWatcher::DesktopSettingsWatcher(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

DesktopSettingsWatcher::~DesktopSettingsWatcher()
{
    m_impl->source->cancel();
    // A handler under way finishes before the connection closes.
    m_impl->queue->sync([] {});
}

} // namespace platform
