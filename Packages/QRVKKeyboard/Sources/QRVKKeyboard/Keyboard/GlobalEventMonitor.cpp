#include "QRVKKeyboard/Keyboard/GlobalEventMonitor.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Foundation/Thread.hpp"

#include <cassert>

namespace QRVKKeyboard {

GlobalEventMonitor::GlobalEventMonitor(EventHandler eventHandler)
    : m_eventHandler(std::move(eventHandler))
{
}

void GlobalEventMonitor::start()
{
    assert(platform::Thread::isMainThread());
    if (m_keyDownRef)
        return;
    auto self = shared_from_this();
    m_keyDownRef = platform::Application::shared()->addLocalMonitorForEvents(
        platform::EventMask::of(platform::EventType::keyDown),
        [self](const std::shared_ptr<platform::Event>& event) { return self->processKeyboardKeyDown(event); });
}

void GlobalEventMonitor::stop()
{
    assert(platform::Thread::isMainThread());
    if (!m_keyDownRef)
        return;
    // The monitor's closure holds this object: keep it alive until the removal is done.
    auto self = shared_from_this();
    auto monitor = std::move(m_keyDownRef);
    m_keyDownRef = nullptr;
    platform::Application::shared()->removeMonitor(monitor);
}

std::shared_ptr<platform::Event> GlobalEventMonitor::processKeyboardKeyDown(
    const std::shared_ptr<platform::Event>& event)
{
    if (auto key = Keyboard::keyFromKeyCode(event->keyCode())) {
        // A copy: the handler may replace itself, which would destroy the closure while it runs.
        if (auto handler = m_eventHandler)
            handler(KeyDown { *key, KeyModifiers::fromEvent(*event) });
    }
    return event;
}

} // namespace QRVKKeyboard
