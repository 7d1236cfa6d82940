/*
 * Gives each event hook of the responder its default, which passes the event to the next responder
 * (held weakly) until a responder that overrides that hook handles it, or the chain ends in
 * `noResponderFor`. All the mouse and key hooks go through `forward`. Key equivalents default to
 * unhandled, and the undo manager is looked up along the same chain.
 */
#include "Platform/AppKit/Responder.hpp"

namespace platform {

// Calling through the member pointer dispatches virtually, so the next responder's own override
// runs. For example, a view's unhandled `mouseDown` reaches its superview's `mouseDown`, then the
// one after it, and so on up the chain.
void Responder::forward(const Event& event, void (Responder::*hook)(const Event&), const char* selector)
{
    // A next responder that was never set or has already been destroyed ends the chain here, with
    // the hook's selector passed along.
    if (auto next = nextResponder())
        ((*next).*hook)(event);
    else
        noResponderFor(selector);
}

void Responder::mouseDown(const Event& event)
{
    forward(event, &Responder::mouseDown, "mouseDown:");
}
void Responder::mouseDragged(const Event& event)
{
    forward(event, &Responder::mouseDragged, "mouseDragged:");
}
void Responder::mouseUp(const Event& event)
{
    forward(event, &Responder::mouseUp, "mouseUp:");
}
void Responder::rightMouseDown(const Event& event)
{
    forward(event, &Responder::rightMouseDown, "rightMouseDown:");
}
void Responder::rightMouseDragged(const Event& event)
{
    forward(event, &Responder::rightMouseDragged, "rightMouseDragged:");
}
void Responder::rightMouseUp(const Event& event)
{
    forward(event, &Responder::rightMouseUp, "rightMouseUp:");
}
void Responder::otherMouseDown(const Event& event)
{
    forward(event, &Responder::otherMouseDown, "otherMouseDown:");
}
void Responder::otherMouseDragged(const Event& event)
{
    forward(event, &Responder::otherMouseDragged, "otherMouseDragged:");
}
void Responder::otherMouseUp(const Event& event)
{
    forward(event, &Responder::otherMouseUp, "otherMouseUp:");
}
void Responder::mouseMoved(const Event& event)
{
    forward(event, &Responder::mouseMoved, "mouseMoved:");
}
void Responder::mouseEntered(const Event& event)
{
    forward(event, &Responder::mouseEntered, "mouseEntered:");
}
void Responder::mouseExited(const Event& event)
{
    forward(event, &Responder::mouseExited, "mouseExited:");
}
void Responder::scrollWheel(const Event& event)
{
    forward(event, &Responder::scrollWheel, "scrollWheel:");
}
void Responder::cursorUpdate(const Event& event)
{
    forward(event, &Responder::cursorUpdate, "cursorUpdate:");
}
void Responder::keyDown(const Event& event)
{
    forward(event, &Responder::keyDown, "keyDown:");
}
void Responder::keyUp(const Event& event)
{
    forward(event, &Responder::keyUp, "keyUp:");
}
void Responder::flagsChanged(const Event& event)
{
    forward(event, &Responder::flagsChanged, "flagsChanged:");
}

// Unlike the other hooks, this one is not forwarded, so a key equivalent nobody claims simply
// stays unhandled.
bool Responder::performKeyEquivalent(const Event&)
{
    return false;
}

void Responder::noResponderFor(const std::string&) { }

// Walks the chain recursively and gives the first undo manager found, or null once the chain ends.
std::shared_ptr<UndoManager> Responder::undoManager()
{
    auto next = nextResponder();
    return next ? next->undoManager() : nullptr;
}

} // namespace platform
