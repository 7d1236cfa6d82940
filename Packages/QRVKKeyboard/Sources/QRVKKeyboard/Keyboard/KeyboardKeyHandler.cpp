/*
 * Lets a text object take a small set of editing keys by mapping a key-down's code and modifier
 * flags to caret moves, selection, clipboard actions or ending the edit. Each case checks its own
 * modifier rule and returns false to leave the key to the caller.
 */
#include "QRVKKeyboard/Keyboard/KeyboardKeyHandler.hpp"

#include "Platform/AppKit/Window.hpp"

namespace QRVKKeyboard {

using Keyboard::Key;

std::shared_ptr<platform::Event> KeyboardKeyHandler::processTextEvent(
    platform::Text& textResponder, const std::shared_ptr<platform::Event>& event)
{
    // A key code that names no Key is passed on untouched.
    auto key = Keyboard::keyFromKeyCode(event->keyCode());
    if (!key)
        return event;
    auto modifiers = KeyModifiers::fromFlags(event->modifierFlags());
    return processTextEvent(textResponder, *key, modifiers) ? nullptr : event;
}

bool KeyboardKeyHandler::processTextEvent(platform::Text& text, Key key, const KeyModifiers& modifiers)
{
    const auto& sender = handlerSender();
    bool none = !modifiers.isModified();
    bool shiftOnly = modifiers.shiftOnly();
    bool commandOnly = modifiers.commandOnly();
    switch (key) {
    // These three keys end editing only when no modifier is held; ⇧Return or ⌘Escape is left to
    // the caller.
    case Key::return_:
    case Key::escape:
    case Key::keypadEnter:
        if (!none)
            return false;
        // Ending the edit may destroy the text object: nothing touches it afterwards.
        if (auto window = text.window())
            window->makeFirstResponder(nullptr);
        return true;
    case Key::leftArrow:
        if (none)
            text.moveLeft(sender);
        else if (shiftOnly)
            text.moveLeftAndModifySelection(sender);
        else
            return false;
        return true;
    case Key::rightArrow:
        if (none)
            text.moveRight(sender);
        else if (shiftOnly)
            text.moveRightAndModifySelection(sender);
        else
            return false;
        return true;
    case Key::a:
        if (!commandOnly)
            return false;
        text.selectAll(sender);
        return true;
    case Key::c:
        if (!commandOnly)
            return false;
        // Clipboard actions pass the text object itself as the sender, whereas caret moves and
        // select-all pass handlerSender.
        text.copy(text);
        return true;
    case Key::v:
        if (!commandOnly)
            return false;
        text.paste(text);
        return true;
    case Key::x:
        if (!commandOnly)
            return false;
        text.cut(text);
        return true;
    default:
        return false;
    }
}

const platform::ActionSender& KeyboardKeyHandler::handlerSender()
{
    // A single static instance, so every call returns the same sender.
    static const platform::ActionSender sender;
    return sender;
}

} // namespace QRVKKeyboard
