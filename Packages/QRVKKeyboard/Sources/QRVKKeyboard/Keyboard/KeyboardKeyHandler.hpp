#pragma once

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Text.hpp"

#include <memory>

namespace QRVKKeyboard {

// Code that handles key-down events. The static helpers let a widget whose own key handling is in
// charge still give a text field's editor the few editing keys it needs. Main thread only.
class KeyboardKeyHandler {
public:
    virtual ~KeyboardKeyHandler() = default;

    // Handles a key-down: nullptr when the event was consumed, else the event to pass on.
    virtual std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) = 0;

    // Gives the text object Return, Escape and Enter (end the edit), the left and right arrows (with
    // or without Shift) and Command-A, C, V, X. Nullptr when it took the key, else the event.
    static std::shared_ptr<platform::Event> processTextEvent(
        platform::Text& textResponder, const std::shared_ptr<platform::Event>& event);
    // The same for a key and modifiers already read; true when the text object took the key.
    static bool processTextEvent(platform::Text& textResponder, Keyboard::Key key, const KeyModifiers& keyModifiers);

    // The sender of the caret and select-all messages: it stands for key handlers as a kind.
    static const platform::ActionSender& handlerSender();
};

} // namespace QRVKKeyboard
