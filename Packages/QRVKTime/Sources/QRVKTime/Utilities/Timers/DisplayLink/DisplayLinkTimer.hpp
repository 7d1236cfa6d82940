#pragma once

#include "QRVKTime/Utilities/Timers/TimerModel.hpp"

#include "Platform/AppKit/DisplayLink.hpp"

#include <memory>

namespace platform {
class Screen;
class View;
class Window;
} // namespace platform

namespace QRVKTime {

// A timer on the display link of a view, window or screen: ticks on the main thread, in every loop
// of the main run loop, once per refresh. A resumed timer keeps itself alive and ticking until it is
// suspended or disposed; a suspended one goes away with its last owner. Main thread only.
class DisplayLinkTimer final : public TimerModel, public std::enable_shared_from_this<DisplayLinkTimer> {
public:
    static std::shared_ptr<DisplayLinkTimer> make(const std::shared_ptr<platform::View>& view);
    static std::shared_ptr<DisplayLinkTimer> make(const std::shared_ptr<platform::Window>& window);
    static std::shared_ptr<DisplayLinkTimer> make(const std::shared_ptr<platform::Screen>& screen);
    ~DisplayLinkTimer() override;

    TimerEventHandler eventHandler() const override { return m_eventHandler; }
    void setEventHandler(TimerEventHandler handler) override;
    TimerState state() const override { return m_state; }
    // The link's refresh period; 0 once disposed.
    double timeInterval() const override;
    // Refreshes per second from the link's last and next timestamps; 0 once disposed. Callers
    // holding a TimerModel get 1 / timeInterval instead.
    double fps() const;
    // Host-clock seconds of the last refresh; 0 once disposed.
    double timestamp() const;

    // The link's action: calls the handler if one is set.
    void handleUpdate(platform::CADisplayLink& link);

    void resume() override;
    void suspend() override;
    // Invalidates the link and drops it with the handler; `state` stays as it was.
    void dispose() override;

private:
    DisplayLinkTimer() = default;
    template <class Source> static std::shared_ptr<DisplayLinkTimer> makeOn(const Source& source);

    TimerEventHandler m_eventHandler;
    TimerState m_state = TimerState::suspended;
    std::shared_ptr<platform::CADisplayLink> m_displayLink;
    // Held while resumed: a ticking timer lives on after its owner lets go.
    std::shared_ptr<DisplayLinkTimer> m_keepAlive;
};

} // namespace QRVKTime
