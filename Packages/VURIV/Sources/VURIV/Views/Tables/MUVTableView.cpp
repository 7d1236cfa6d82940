/*
 * Routes each key equivalent through processKeyboardKeyDown, which returns nullptr for a key it
 * took and the event otherwise, so performKeyEquivalent is true exactly when that result is null.
 * A right click goes to the handler when one is set, else to the table's default, and is ignored
 * while the table is disabled.
 */
#include "VURIV/Views/Tables/MUVTableView.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"
#include "QRVKUtils/Extensions/AppKit/SelectionExtensions.hpp"

namespace VURIV {

using namespace platform;
using QRVKKeyboard::KeyModifier;
using QRVKKeyboard::KeyModifiers;
using QRVKKeyboard::Keyboard::Key;

void MUVTableView::rightMouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    if (m_rightClickHandler) {
        m_rightClickHandler(event);
        return;
    }
    TableView::rightMouseDown(event);
}

bool MUVTableView::performKeyEquivalent(const Event& event)
{
    // processKeyboardKeyDown takes a shared pointer, so the event must already be owned by one for
    // shared_from_this to work.
    auto shared = std::const_pointer_cast<Event>(event.shared_from_this());
    return processKeyboardKeyDown(shared) == nullptr;
}

std::shared_ptr<Event> MUVTableView::processKeyboardKeyDown(const std::shared_ptr<Event>& event)
{
    auto window = this->window();
    if (!isEnabled() || !window || window->firstResponder().get() != this)
        return event;
    const auto key = QRVKKeyboard::Keyboard::keyFromKeyCode(event->keyCode());
    if (!key)
        return event;
    const auto modifiers = KeyModifiers::fromEvent(*event);
    // Modifier sets are compared whole: Option-Down matches none of these, so its event is
    // returned untouched.
    const KeyModifiers none;
    const KeyModifiers shift { KeyModifier::shift };
    const KeyModifiers command { KeyModifier::command };
    const KeyModifiers commandShift { KeyModifier::command, KeyModifier::shift };
    const bool extend = modifiers.shift();
    // Stepping past either end throws; the key still counts as taken.
    auto step = [&](bool forward) {
        try {
            forward ? QRVKUtils::selectNextRow(*this, extend) : QRVKUtils::selectPreviousRow(*this, extend);
        } catch (const Error&) {
        }
        return nullptr;
    };
    switch (*key) {
    case Key::downArrow:
    case Key::upArrow:
        if (modifiers == none || modifiers == shift)
            return step(*key == Key::downArrow);
        return event;
    case Key::rightBracket:
    case Key::leftBracket:
        if (modifiers == command || modifiers == commandShift)
            return step(*key == Key::rightBracket);
        return event;
    case Key::a:
        if (modifiers == command) {
            selectAll();
            return nullptr;
        }
        if (modifiers == commandShift) {
            deselectAll();
            return nullptr;
        }
        return event;
    default:
        return event;
    }
}

} // namespace VURIV
