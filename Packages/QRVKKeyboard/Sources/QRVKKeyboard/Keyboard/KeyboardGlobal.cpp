/*
 * Keeps one process-wide record of the current keyboard source, its layout, and the last
 * ASCII-capable source and layout, refreshed from the platform's text-input backend. The
 * platform's selection notification and each handler setter both go through onMainThread, which
 * runs the work at once on the main thread or queues it there behind a weak reference. Each
 * refresh reads one source through a backend member pointer and keeps the previous value when the
 * platform reports none. It calls that field's handler when forced or when the value changed. The
 * modifier keys held are read directly from the platform's event state.
 */
#include "QRVKKeyboard/Keyboard/KeyboardGlobal.hpp"

#include "QRVKKeyboard/Keyboard/InputSourceRef.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/Thread.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

namespace QRVKKeyboard::Keyboard {

using Backend = platform::TextInputSourceBackend;

Global::CurrentInputSource& Global::currentInputSource()
{
    // Held in a shared_ptr so that weak_from_this in onMainThread has an owner. It is never
    // destroyed, so the `this` captured by the observer stays valid.
    static platform::NeverDestroyed<std::shared_ptr<CurrentInputSource>> shared(new CurrentInputSource());
    return **shared;
}

KeyModifiers Global::currentKeyModifiers()
{
    return KeyModifiers::fromFlags(platform::Event::currentModifierFlags());
}

Global::CurrentInputSource::CurrentInputSource()
{
    // No handler is set yet, so these refreshes only fill in the fields.
    refreshKeyboard(false);
    refreshKeyboardLayout(false);
    refreshASCIICapableKeyboard(false);
    refreshASCIICapableKeyboardLayout(false);
    // The observation ends with this object; the shared tracker is never released.
    m_observer = platform::NotificationCenter::defaultCenter()->addObserver(
        platform::TextInputSources::keyboardSelectionDidChangeNotification, nullptr, nullptr,
        [this](const platform::Notification&) { handleKeyboardSelectionDidChange(); });
}

Global::CurrentInputSource::~CurrentInputSource() = default;

void Global::CurrentInputSource::setCurrentKeyboardDidChangeHandler(Handler handler)
{
    onMainThread([handler = std::move(handler)](CurrentInputSource& self) {
        self.m_keyboardHandler = handler;
        // Forced, so the new handler runs once now even when nothing changed; on the main thread
        // this happens before the setter returns.
        self.refreshKeyboard(true);
    });
}

void Global::CurrentInputSource::setCurrentKeyboardLayoutDidChangeHandler(Handler handler)
{
    onMainThread([handler = std::move(handler)](CurrentInputSource& self) {
        self.m_keyboardLayoutHandler = handler;
        self.refreshKeyboardLayout(true);
    });
}

void Global::CurrentInputSource::setCurrentASCIICapableKeyboardDidChangeHandler(Handler handler)
{
    onMainThread([handler = std::move(handler)](CurrentInputSource& self) {
        self.m_asciiKeyboardHandler = handler;
        self.refreshASCIICapableKeyboard(true);
    });
}

void Global::CurrentInputSource::setCurrentASCIICapableKeyboardLayoutDidChangeHandler(Handler handler)
{
    onMainThread([handler = std::move(handler)](CurrentInputSource& self) {
        self.m_asciiKeyboardLayoutHandler = handler;
        self.refreshASCIICapableKeyboardLayout(true);
    });
}

void Global::CurrentInputSource::handleKeyboardSelectionDidChange()
{
    onMainThread([](CurrentInputSource& self) {
        // Not forced, so each handler runs only if its own field differs from its value before.
        self.refreshKeyboard(false);
        self.refreshKeyboardLayout(false);
        self.refreshASCIICapableKeyboard(false);
        self.refreshASCIICapableKeyboardLayout(false);
    });
}

void Global::CurrentInputSource::refreshKeyboard(bool force)
{
    refresh(m_keyboard, &Backend::currentKeyboard, m_keyboardHandler, force);
}

void Global::CurrentInputSource::refreshKeyboardLayout(bool force)
{
    refresh(m_keyboardLayout, &Backend::currentKeyboardLayout, m_keyboardLayoutHandler, force);
}

void Global::CurrentInputSource::refreshASCIICapableKeyboard(bool force)
{
    refresh(m_lastASCIICapableKeyboard, &Backend::currentASCIICapableKeyboard, m_asciiKeyboardHandler, force);
}

void Global::CurrentInputSource::refreshASCIICapableKeyboardLayout(bool force)
{
    refresh(m_lastASCIICapableKeyboardLayout, &Backend::currentASCIICapableKeyboardLayout, m_asciiKeyboardLayoutHandler,
        force);
}

void Global::CurrentInputSource::refresh(InputSource& field, Query query, const Handler& handler, bool force)
{
    auto backend = platform::TextInputSources::backend();
    // Calls the given query, such as currentKeyboard, on whichever backend is in use at the time,
    // so a backend swapped in later is picked up on the next refresh.
    auto source = ((*backend).*query)();
    auto old = field;
    // Without a current source the last one known stays: the platform gives none only in passing.
    if (source) {
        field.localizedName = InputSourceRef::getLocalizedName(source).value_or("");
        // A source without a name or ID is recorded with an empty name or ID::other rather than
        // keeping the old value.
        field.id = InputSourceRef::getInputSourceID(source).value_or(InputSource::ID::other);
    }
    // A copy: the handler may replace itself, which would destroy the closure while it runs.
    if (handler && (force || field != old)) {
        auto running = handler;
        running();
    }
}

void Global::CurrentInputSource::onMainThread(std::function<void(CurrentInputSource&)> work)
{
    if (platform::Thread::isMainThread()) {
        work(*this);
        return;
    }
    // The queued work holds only a weak reference, so it is dropped if the tracker is destroyed
    // before the main queue runs it.
    auto weak = weak_from_this();
    platform::DispatchQueue::main()->async([weak, work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

} // namespace QRVKKeyboard::Keyboard
