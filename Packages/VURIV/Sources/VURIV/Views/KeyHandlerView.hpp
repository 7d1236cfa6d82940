#pragma once

#include "VURIV/Views/FocusableContainerView.hpp"

#include "QRVKKeyboard/Keyboard/KeyboardKeyHandler.hpp"

#include <memory>

namespace VURIV {

// Receives the keys a focused key-handler view is offered: answer nullptr when the key was used,
// else the event. Held weakly by the view.
class KeyHandlerViewDelegate : public QRVKKeyboard::KeyboardKeyHandler { };

// A focusable container that takes first responder and, while its owner marks it focused, hands
// the key equivalents that reach it to its delegate. The window offers unhandled keys (Return,
// Escape) again as key equivalents, which is how a dialog built around this view sees them. Plain
// key-downs are left to the platform. Main thread only.
class KeyHandlerView : public FocusableContainerView, public QRVKKeyboard::KeyboardKeyHandler {
public:
    using FocusableContainerView::FocusableContainerView;

    std::string className() const override { return "VURIV.KeyHandlerView"; }

    virtual std::shared_ptr<KeyHandlerViewDelegate> keyHandler() const { return m_keyHandler.lock(); }
    virtual void setKeyHandler(const std::shared_ptr<KeyHandlerViewDelegate>& handler) { m_keyHandler = handler; }

    bool acceptsFirstResponder() const override { return true; }
    // Its owner gives it the keyboard; Tab does not stop at it, as a container shows no ring and has
    // no keys of its own.
    bool canBecomeKeyView() const override { return false; }
    // Unfocused: false at once, neither the subviews nor the delegate are asked. Focused: true when
    // processKeyboardKeyDown consumed the event.
    bool performKeyEquivalent(const platform::Event& event) override;
    // The delegate's answer while focused; the event itself otherwise (logged when there is no
    // delegate).
    std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) override;

private:
    std::weak_ptr<KeyHandlerViewDelegate> m_keyHandler;
};

// A key-handler view for popover content: dragging it moves the popover's window.
class PopoverKeyHandlerView : public KeyHandlerView {
public:
    using KeyHandlerView::KeyHandlerView;

    std::string className() const override { return "VURIV.PopoverKeyHandlerView"; }
    bool mouseDownCanMoveWindow() const override { return true; }
};

} // namespace VURIV
