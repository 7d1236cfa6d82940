/*
 * Carries each refresh of a CVDisplayLink from its own thread to a dispatch queue through a
 * user-data-add source. The output callback only adds 1 to the source; the source's handler, on
 * the queue, takes a copy of the callback under the mutex and calls it. start, suspend and cancel
 * move the link and the source together, and the destructor unwinds them from any state, since the
 * source must be cancelled and not left suspended when it goes away.
 */
#include "QRVKTime/Utilities/Timers/DisplayLink/DisplayLink.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <utility>

namespace QRVKTime {

namespace Log = QRVKUtils::Log;

std::shared_ptr<DisplayLink> DisplayLink::make(std::shared_ptr<platform::DispatchQueue> queue)
{
    // The constructor is private, so make_shared cannot be used.
    std::shared_ptr<DisplayLink> link(new DisplayLink());
    link->m_source = platform::DispatchSourceUserDataAdd::make(std::move(queue));
    auto displaylink = platform::CVDisplayLink::createWithActiveCGDisplays();
    // From here on a throw destroys `link`, whose destructor takes the no-link branch and still
    // cancels and resumes the source.
    if (!displaylink)
        throw QRVKUtils::makeError("Failed to create timer");
    // The refresh thread reaches the source without owning it: the link is stopped before the
    // source goes away.
    std::weak_ptr<platform::DispatchSourceUserDataAdd> source = link->m_source;
    if (displaylink->setOutputCallback([source] {
            if (auto strong = source.lock())
                strong->add(1);
            return platform::kCVReturnSuccess;
        })
        != platform::kCVReturnSuccess)
        throw QRVKUtils::makeError("Failed to create timer with active display");
    if (displaylink->setCurrentCGDisplay(platform::CGMainDisplayID()) != platform::kCVReturnSuccess)
        throw QRVKUtils::makeError("Failed to connect to display");
    link->m_displaylink = std::move(displaylink);
    std::weak_ptr<DisplayLink> weak = link;
    // The source belongs to the link, so its handler holds the link weakly to avoid a cycle; once
    // the link is being destroyed the lock fails and nothing runs.
    link->m_source->setEventHandler([weak] {
        if (auto self = weak.lock()) {
            // The copy from callback() is called with the mutex released, so the callback may
            // itself call setCallback.
            if (auto callback = self->callback())
                callback();
        }
    });
    return link;
}

DisplayLink::~DisplayLink()
{
    Log::debug("* { DisplayLink }");
    // What the callback captured is released before the link and source are torn down.
    setCallback(nullptr);
    if (!m_displaylink) {
        // A failed construction: the source was never activated.
        if (m_source) {
            m_source->cancel();
            m_source->resume();
        }
        return;
    }
    // The link ends stopped, then the source cancelled and never left suspended.
    m_displaylink->stop();
    m_displaylink->setOutputCallback(nullptr);
    m_source->setEventHandler(nullptr);
    if (!m_sourceCancelled)
        m_source->cancel();
    if (m_sourceSuspended)
        m_source->resume();
}

std::function<void()> DisplayLink::callback() const
{
    std::lock_guard lock(m_callbackMutex);
    return m_callback;
}

void DisplayLink::setCallback(std::function<void()> callback)
{
    std::function<void()> old;
    {
        std::lock_guard lock(m_callbackMutex);
        old = std::exchange(m_callback, std::move(callback));
    }
    // The old callback is destroyed outside the lock: what it captured may call back in.
}

void DisplayLink::start()
{
    // A cancelled source cannot run again, so cancel() is final.
    if (m_running || m_sourceCancelled)
        return;
    if (m_displaylink->start() != platform::kCVReturnSuccess) {
        Log::error("Failed to start timer");
        return;
    }
    // Balances the suspension the source was made with, or the one from suspend().
    m_source->resume();
    m_sourceSuspended = false;
    m_running = true;
}

void DisplayLink::suspend()
{
    stop(false);
}

void DisplayLink::cancel()
{
    stop(true);
}

void DisplayLink::stop(bool cancelSource)
{
    if (!m_running)
        return;
    // On failure the source is untouched and `running` stays true, so the call can be retried.
    if (m_displaylink->stop() != platform::kCVReturnSuccess) {
        Log::error("Failed to stop timer");
        return;
    }
    if (cancelSource) {
        m_source->cancel();
        m_sourceCancelled = true;
    } else {
        m_source->suspend();
        m_sourceSuspended = true;
    }
    m_running = false;
}

double DisplayLink::timeInterval() const
{
    auto period = m_displaylink->nominalOutputVideoRefreshPeriod();
    // The period is a ratio: 1000 over 60000 gives about 0.0167 s; a timescale of 0 gives 0
    // instead of a division by zero.
    return period.timeScale == 0 ? 0.0 : static_cast<double>(period.timeValue) / period.timeScale;
}

} // namespace QRVKTime
