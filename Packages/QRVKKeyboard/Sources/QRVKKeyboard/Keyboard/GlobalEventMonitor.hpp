#pragma once

#include "QRVKKeyboard/Keyboard/KeyboardKeyHandler.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace QRVKKeyboard {

// Watches every key-down the application receives, before it is dispatched, and reports it as a key
// and modifiers. It never consumes an event. Main thread only.
//
// While started, the installed monitor holds this object strongly, so it lives at least until
// stop(); destroying the last other reference removes no monitor.
class GlobalEventMonitor : public KeyboardKeyHandler, public std::enable_shared_from_this<GlobalEventMonitor> {
public:
    struct KeyDown {
        Keyboard::Key key;
        KeyModifiers modifiers;
        bool operator==(const KeyDown&) const = default;
    };
    // What the monitor reports; key-downs are the one kind.
    using Event = std::variant<KeyDown>;
    using EventHandler = std::function<void(const Event&)>;

    explicit GlobalEventMonitor(EventHandler eventHandler = nullptr);
    ~GlobalEventMonitor() override = default;

    virtual const EventHandler& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

    // Installs a local key-down monitor unless one is installed. The object must be held by a shared
    // pointer.
    virtual void start();
    // Removes the monitor, if any, so that a later start() installs a new one.
    virtual void stop();
    bool isStarted() const { return m_keyDownRef != nullptr; }

    // Reports a key-down whose code names a key; always gives the event back.
    std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) override;

private:
    std::shared_ptr<void> m_keyDownRef;
    EventHandler m_eventHandler;
};

} // namespace QRVKKeyboard
