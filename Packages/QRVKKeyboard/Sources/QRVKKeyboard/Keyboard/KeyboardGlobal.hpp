#pragma once

#include "QRVKKeyboard/Keyboard/InputSource.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"

#include "Platform/AppKit/TextInputSource.hpp"

#include <functional>
#include <memory>

namespace platform {
class NotificationCenter;
}

namespace QRVKKeyboard::Keyboard {

// The keyboard's state now: the modifier keys held and the current input sources.
struct Global {
    class CurrentInputSource;

    // The one tracker of the current input sources, made on first use and never released.
    static CurrentInputSource& currentInputSource();
    // The modifier keys held at the moment of the call.
    static KeyModifiers currentKeyModifiers();
};

// Tracks the current keyboard source, its layout and the last ASCII-capable source and layout, and
// calls a handler when one of them changes. The fields are written and the handlers called on the
// main thread only; a change reported elsewhere is handed to the main thread.
class Global::CurrentInputSource : public std::enable_shared_from_this<CurrentInputSource> {
public:
    using Handler = std::function<void()>;

    virtual ~CurrentInputSource();
    CurrentInputSource(const CurrentInputSource&) = delete;
    CurrentInputSource& operator=(const CurrentInputSource&) = delete;

    // The values of the last refresh.
    virtual InputSource keyboard() const { return m_keyboard; }
    virtual InputSource keyboardLayout() const { return m_keyboardLayout; }
    virtual InputSource lastASCIICapableKeyboard() const { return m_lastASCIICapableKeyboard; }
    virtual InputSource lastASCIICapableKeyboardLayout() const { return m_lastASCIICapableKeyboardLayout; }

    // Setting a handler refreshes its field at once and calls the new handler with the state now.
    virtual const Handler& currentKeyboardDidChangeHandler() const { return m_keyboardHandler; }
    virtual void setCurrentKeyboardDidChangeHandler(Handler handler);
    virtual const Handler& currentKeyboardLayoutDidChangeHandler() const { return m_keyboardLayoutHandler; }
    virtual void setCurrentKeyboardLayoutDidChangeHandler(Handler handler);
    virtual const Handler& currentASCIICapableKeyboardDidChangeHandler() const { return m_asciiKeyboardHandler; }
    virtual void setCurrentASCIICapableKeyboardDidChangeHandler(Handler handler);
    virtual const Handler& currentASCIICapableKeyboardLayoutDidChangeHandler() const
    {
        return m_asciiKeyboardLayoutHandler;
    }
    virtual void setCurrentASCIICapableKeyboardLayoutDidChangeHandler(Handler handler);

    // Refreshes the four fields, calling the handler of each that changed. Observes the platform's
    // keyboard-selection notification.
    void handleKeyboardSelectionDidChange();

protected:
    // Reads the four sources and observes the keyboard-selection notification of the default centre.
    CurrentInputSource();

    // Reads one field's source; calls its handler when `force` is set or the value changed.
    virtual void refreshKeyboard(bool force);
    virtual void refreshKeyboardLayout(bool force);
    virtual void refreshASCIICapableKeyboard(bool force);
    virtual void refreshASCIICapableKeyboardLayout(bool force);

private:
    friend struct Global;
    using Query = platform::TextInputSourceRef (platform::TextInputSourceBackend::*)();
    void refresh(InputSource& field, Query query, const Handler& handler, bool force);
    // Runs `work` on the main thread: at once there, else queued while this object lives.
    void onMainThread(std::function<void(CurrentInputSource&)> work);

    InputSource m_keyboard;
    InputSource m_keyboardLayout;
    InputSource m_lastASCIICapableKeyboard;
    InputSource m_lastASCIICapableKeyboardLayout;
    Handler m_keyboardHandler;
    Handler m_keyboardLayoutHandler;
    Handler m_asciiKeyboardHandler;
    Handler m_asciiKeyboardLayoutHandler;
    std::shared_ptr<void> m_observer;
};

} // namespace QRVKKeyboard::Keyboard
