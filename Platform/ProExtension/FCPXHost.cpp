/*
 * Holds the process-wide host behind one mutex: the first call to ProExtensionHostSingleton makes
 * a default host with a new timeline, and a host installed through setProExtensionHostSingleton
 * replaces it and skips that step.
 */
#include "Platform/ProExtension/FCPXHost.hpp"

namespace platform {

namespace {

    std::mutex g_hostMutex;
    bool g_hostInstalled = false;
    std::shared_ptr<FCPXHost> g_host;

} // namespace

std::shared_ptr<FCPXHost> FCPXHost::make(std::shared_ptr<FCPXTimeline> timeline)
{
    auto host = std::make_shared<FCPXHost>();
    host->setTimeline(std::move(timeline));
    return host;
}

std::shared_ptr<FCPXTimeline> FCPXHost::timeline() const
{
    std::lock_guard lock(m_mutex);
    return m_timeline;
}

void FCPXHost::setTimeline(std::shared_ptr<FCPXTimeline> timeline)
{
    std::lock_guard lock(m_mutex);
    m_timeline = std::move(timeline);
}

std::shared_ptr<FCPXHost> ProExtensionHostSingleton()
{
    std::lock_guard lock(g_hostMutex);
    // The flag, not whether g_host is empty, records an installed host, so a null host that was
    // set stays null instead of being remade.
    if (!g_hostInstalled) {
        g_host = FCPXHost::make();
        g_hostInstalled = true;
    }
    return g_host;
}

void setProExtensionHostSingleton(std::shared_ptr<FCPXHost> host)
{
    std::lock_guard lock(g_hostMutex);
    g_host = std::move(host);
    g_hostInstalled = true;
}

} // namespace platform
