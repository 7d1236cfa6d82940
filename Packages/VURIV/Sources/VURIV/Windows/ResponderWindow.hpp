#pragma once

#include "Platform/AppKit/Window.hpp"

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace VURIV {

// A window that tells its owner, through one closure, every change of first responder it was asked
// for and every action that found no responder (without a beep). The window itself never becomes
// first responder. Main thread only; the closure runs synchronously inside the responder handling.
class ResponderWindow : public platform::Window {
public:
    struct ResponderChanged {
        std::shared_ptr<platform::Responder> responder; // the one asked for, none included
    };
    struct NoResponder {
        std::string selector;
    };
    using Event = std::variant<ResponderChanged, NoResponder>;
    using EventHandler = std::function<void(const Event&)>;

    // A registered window with an empty content view, as platform::Window::make gives.
    static std::shared_ptr<ResponderWindow> make(const platform::Rect& contentRect, platform::StyleMask styleMask);
    ResponderWindow(const platform::Rect& contentRect, platform::StyleMask styleMask);

    std::string className() const override { return "VURIV.ResponderWindow"; }

    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

    bool acceptsFirstResponder() const override { return false; }
    // Asks the platform, reports the responder asked for, and answers true whatever the platform did.
    bool makeFirstResponder(const std::shared_ptr<platform::Responder>& responder) override;
    void noResponderFor(const std::string& selector) override;

private:
    EventHandler m_eventHandler;
};

} // namespace VURIV
