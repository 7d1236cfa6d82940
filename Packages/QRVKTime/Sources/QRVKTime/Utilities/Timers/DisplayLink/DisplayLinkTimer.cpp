/*
 * Runs a handler from a platform display link made on a view, window or screen. The link's action
 * reaches the timer through a weak pointer. resume() unpauses the link, adds it to the main run
 * loop and stores a reference to this object in m_keepAlive, so a ticking timer outlives its
 * owners. suspend() and dispose() let that reference go last. dispose() also invalidates and
 * forgets the link, after which every call finds no link.
 */
#include "QRVKTime/Utilities/Timers/DisplayLink/DisplayLinkTimer.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/RunLoop.hpp"

#include <utility>

namespace QRVKTime {

namespace Log = QRVKUtils::Log;

template <class Source> std::shared_ptr<DisplayLinkTimer> DisplayLinkTimer::makeOn(const Source& source)
{
    std::shared_ptr<DisplayLinkTimer> timer(new DisplayLinkTimer());
    std::weak_ptr<DisplayLinkTimer> weak = timer;
    // The timer owns the link, so the action holds it weakly; a tick that comes after the timer is
    // gone does nothing.
    timer->m_displayLink = platform::CADisplayLink::make(source, [weak](platform::CADisplayLink& link) {
        if (auto self = weak.lock())
            self->handleUpdate(link);
    });
    return timer;
}

std::shared_ptr<DisplayLinkTimer> DisplayLinkTimer::make(const std::shared_ptr<platform::View>& view)
{
    return makeOn(view);
}

std::shared_ptr<DisplayLinkTimer> DisplayLinkTimer::make(const std::shared_ptr<platform::Window>& window)
{
    return makeOn(window);
}

std::shared_ptr<DisplayLinkTimer> DisplayLinkTimer::make(const std::shared_ptr<platform::Screen>& screen)
{
    return makeOn(screen);
}

DisplayLinkTimer::~DisplayLinkTimer()
{
    Log::debug("* { DisplayLinkTimer }");
    // Invalidating stops the link from calling back while it may still be on the run loop.
    if (m_displayLink)
        m_displayLink->invalidate();
}

void DisplayLinkTimer::setEventHandler(TimerEventHandler handler)
{
    auto old = std::exchange(m_eventHandler, std::move(handler));
}

double DisplayLinkTimer::timeInterval() const
{
    return m_displayLink ? m_displayLink->duration() : 0.0;
}

double DisplayLinkTimer::fps() const
{
    if (!m_displayLink)
        return 0.0;
    // Last refresh at 10.000 s and next at 10.0167 s give a span of 0.0167 s, about 60 per second;
    // a span of 0 or less gives 0.
    auto span = m_displayLink->targetTimestamp() - m_displayLink->timestamp();
    return span > 0 ? 1.0 / span : 0.0;
}

double DisplayLinkTimer::timestamp() const
{
    return m_displayLink ? m_displayLink->timestamp() : 0.0;
}

void DisplayLinkTimer::handleUpdate(platform::CADisplayLink&)
{
    if (m_eventHandler) {
        // A copy: the handler may replace itself or dispose the timer while it runs.
        auto handler = m_eventHandler;
        handler();
    }
}

void DisplayLinkTimer::resume()
{
    // A disposed timer has no link and cannot be resumed.
    if (!m_displayLink || m_state == TimerState::resumed)
        return;
    m_displayLink->setPaused(false);
    m_displayLink->addToRunLoop(platform::RunLoop::main());
    m_state = TimerState::resumed;
    // A deliberate cycle, broken by suspend() or dispose().
    m_keepAlive = shared_from_this();
}

void DisplayLinkTimer::suspend()
{
    if (!m_displayLink || m_state != TimerState::resumed)
        return;
    m_displayLink->setPaused(true);
    m_displayLink->removeFromRunLoop(platform::RunLoop::main());
    m_state = TimerState::suspended;
    // Released last: this may be the timer's last owner.
    auto keepAlive = std::exchange(m_keepAlive, nullptr);
}

void DisplayLinkTimer::dispose()
{
    if (auto link = std::exchange(m_displayLink, nullptr))
        link->invalidate();
    // The released values sit in locals, so every member is reset before `this` may be destroyed
    // when keepAlive leaves scope.
    auto old = std::exchange(m_eventHandler, nullptr);
    auto keepAlive = std::exchange(m_keepAlive, nullptr);
}

} // namespace QRVKTime
