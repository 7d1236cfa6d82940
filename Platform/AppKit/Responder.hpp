#pragma once

#include "Platform/AppKit/Event.hpp"

#include <memory>
#include <string>
#include <variant>

namespace platform {

class ActionSender;
class LayoutConstraint;
class UndoManager;

// An object in the responder chain. Event hooks that a responder does not handle pass the event to
// its next responder (held weakly: a view's is its superview or its view controller, a content view's
// is its window, a window's its window controller); at the end of the chain `noResponderFor` runs.
// Main thread only.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    Responder() = default;
    virtual ~Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    std::shared_ptr<Responder> nextResponder() const { return m_nextResponder.lock(); }
    virtual void setNextResponder(const std::shared_ptr<Responder>& responder) { m_nextResponder = responder; }

    // Mouse hooks. The default passes the event on to the next responder.
    virtual void mouseDown(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void rightMouseDragged(const Event& event);
    virtual void rightMouseUp(const Event& event);
    virtual void otherMouseDown(const Event& event);
    virtual void otherMouseDragged(const Event& event);
    virtual void otherMouseUp(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void mouseEntered(const Event& event);
    virtual void mouseExited(const Event& event);
    virtual void scrollWheel(const Event& event);
    virtual void cursorUpdate(const Event& event);

    // Key hooks. The default passes the event on to the next responder.
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);
    virtual void flagsChanged(const Event& event);

    // Offered every key-down before it goes to the first responder; answer true when handled. Views
    // pass it to their subviews; the default handles nothing.
    virtual bool performKeyEquivalent(const Event& event);

    // Whether this responder takes key focus when asked, a click on it included.
    virtual bool acceptsFirstResponder() const { return false; }
    // Whether the keyboard may come to it by Tab or by the program, though a click leaves the keyboard
    // where it was: as on this desktop, Tab reaches every control a person can click. What takes the
    // keyboard on a click takes it this way too.
    virtual bool acceptsKeyboardFocus() const { return acceptsFirstResponder(); }
    // Asked when becoming or leaving first responder; answering false refuses the change.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }
    // Asked of the first responder when its window makes it first responder again or becomes key:
    // a native editor it hosts takes the toolkit's keyboard back. The default hosts none.
    virtual void restoreKeyboardFocus() { }

    // Runs when an event hook reaches the end of the chain unhandled; `selector` names the hook
    // ("keyDown:", "mouseDown:", ...). The default does nothing, as there is no beep here.
    virtual void noResponderFor(const std::string& selector);

    // Actions by selector name ("handlePlayButton:"), answered from the class's action table and then
    // its base's (see Action.hpp). The defaults answer nothing.
    virtual bool respondsToAction(const std::string& selector) const;
    virtual bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender);
    // Outlets by name, set by interface files; answers false when the class has no such outlet or the
    // object has the wrong kind (see Action.hpp).
    using OutletValue = std::variant<std::shared_ptr<Responder>, std::shared_ptr<LayoutConstraint>>;
    virtual bool setOutlet(const std::string& name, const OutletValue& value);

    // The undo manager for changes made here: the next responder's, nothing at the end of the chain.
    virtual std::shared_ptr<UndoManager> undoManager();

    // A short name for logs.
    virtual std::string className() const { return "Responder"; }

protected:
    // Passes the event to the next responder's hook, or ends the chain.
    void forward(const Event& event, void (Responder::*hook)(const Event&), const char* selector);

private:
    std::weak_ptr<Responder> m_nextResponder;
};

} // namespace platform
