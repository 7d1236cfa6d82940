/*
 * Implements the base control: a view whose value and look live in a cell, with setters that
 * forward to the cell and request a redraw. The action goes out through sendOwnAction on a click.
 * A click comes from performClick, from a tracked mouse press, or from Space via
 * performKeyboardClickOnce. Arrow, Home, End and page keys go to hooks that subclasses override
 * and that use nothing here. The cell gets this view as its control view only once the control is
 * shared, through adoptCell before drawing or tracking.
 */
#include "Platform/AppKit/Control.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/Window.hpp"

namespace platform {

Control::Control()
    : Control(Rect {})
{
}

Control::Control(const Rect& frame)
    : Control(frame, std::make_shared<Cell>())
{
}

// A null cell is replaced by a plain Cell, so m_cell is never null.
Control::Control(const Rect& frame, std::shared_ptr<Cell> cell)
    : View(frame)
    , m_cell(cell ? std::move(cell) : std::make_shared<Cell>())
{
}

Control::Control(const Coder& coder)
    : Control(coder, std::make_shared<Cell>())
{
}

Control::Control(const Coder& coder, std::shared_ptr<Cell> cell)
    : View(coder)
    , m_cell(cell ? std::move(cell) : std::make_shared<Cell>())
{
    // The view decodes first in the initializer list, then the cell reads its own keys.
    m_cell->decode(coder);
}

Control::~Control() = default;

void Control::adoptCell()
{
    // The cell's control view is set lazily: a constructor cannot hand out shared_from_this.
    if (!m_cell->controlView())
        m_cell->setControlView(std::static_pointer_cast<View>(shared_from_this()));
}

void Control::setCell(std::shared_ptr<Cell> cell)
{
    // A null cell or the current one changes nothing and triggers no redraw.
    if (!cell || cell == m_cell)
        return;
    m_cell = std::move(cell);
    adoptCell();
    setNeedsDisplay(true);
}

void Control::setEnabled(bool enabled)
{
    if (m_cell->isEnabled() == enabled)
        return;
    m_cell->setEnabled(enabled);
    setNeedsDisplay(true);
}

void Control::setHighlighted(bool highlighted)
{
    if (m_cell->isHighlighted() == highlighted)
        return;
    m_cell->setHighlighted(highlighted);
    setNeedsDisplay(true);
}

void Control::setState(ControlStateValue state)
{
    m_cell->setState(state);
    setNeedsDisplay(true);
}

void Control::setObjectValue(Value value)
{
    m_cell->setObjectValue(std::move(value));
    setNeedsDisplay(true);
}

void Control::setStringValue(const std::string& text)
{
    m_cell->setStringValue(text);
    setNeedsDisplay(true);
}

void Control::setFormatter(std::shared_ptr<Formatter> formatter)
{
    m_cell->setFormatter(std::move(formatter));
    setNeedsDisplay(true);
}

void Control::setFont(std::shared_ptr<Font> font)
{
    m_cell->setFont(std::move(font));
    setNeedsDisplay(true);
}

void Control::setAlignment(TextAlignment alignment)
{
    m_cell->setAlignment(alignment);
    setNeedsDisplay(true);
}

void Control::setControlSize(ControlSize size)
{
    m_cell->setControlSize(size);
    setNeedsDisplay(true);
}

std::shared_ptr<ActionSender> Control::selfSender()
{
    return std::dynamic_pointer_cast<ActionSender>(shared_from_this());
}

bool Control::sendAction(const std::string& action, const std::shared_ptr<Responder>& target)
{
    // An empty action sends nothing and is reported as unhandled.
    if (action.empty())
        return false;
    return platform::sendAction(action, target, selfSender());
}

EventMask Control::sendActionOn(EventMask mask)
{
    auto old = m_sendActionMask;
    m_sendActionMask = mask;
    return old;
}

void Control::performClick()
{
    if (!isEnabled())
        return;
    // The effect runs before the action so a target reading the state sees the new one.
    clickDidFinish();
    sendOwnAction();
}

namespace {

    // The last key press that reached a control's keyboard click, and whether it clicked. A held key
    // repeats only itself, so its repeats meet this press. Main thread only.
    struct KeyboardClickPress {
        // Key code of the last non-repeat press, matched against later repeats.
        std::uint16_t keyCode = 0;
        bool clicked = false;
    };
    KeyboardClickPress lastKeyboardClickPress;

} // namespace

bool Control::performKeyboardClickOnce(const Event& event)
{
    // A repeat is used only if it repeats the key whose press clicked. Space pressed on a control
    // that clicks, then held, swallows every repeat; repeats of a press no control used pass
    // through.
    if (event.isARepeat())
        return lastKeyboardClickPress.clicked && lastKeyboardClickPress.keyCode == event.keyCode();
    // Taken as used while the click runs: a dialog it opens sees the repeats as used too.
    lastKeyboardClickPress = { event.keyCode(), true };
    lastKeyboardClickPress.clicked = performKeyboardClick();
    return lastKeyboardClickPress.clicked;
}

void Control::keyDown(const Event& event)
{
    // Shortcut chords skip all of this and go straight to View::keyDown.
    if (isEnabled() && !event.isShortcutChord()) {
        if (event.charactersIgnoringModifiers() == " " && performKeyboardClickOnce(event))
            return;
        switch (event.keyCode()) {
        case keyCode::leftArrow:
            if (performKeyboardStep(-1, false))
                return;
            break;
        case keyCode::rightArrow:
            if (performKeyboardStep(1, false))
                return;
            break;
        // Down counts as -1 and Up as +1, in line with Left and Right.
        case keyCode::downArrow:
            if (performKeyboardStep(-1, true))
                return;
            break;
        case keyCode::upArrow:
            if (performKeyboardStep(1, true))
                return;
            break;
        case keyCode::home:
        case keyCode::end:
            if (performKeyboardLimit(event.keyCode() == keyCode::end))
                return;
            break;
        case keyCode::pageUp:
        case keyCode::pageDown:
            // Page Up maps to +1 and Page Down to -1.
            if (performKeyboardPage(event.keyCode() == keyCode::pageUp ? 1 : -1))
                return;
            break;
        default:
            break;
        }
    }
    View::keyDown(event);
}

bool Control::performClickWithMouseEvents()
{
    auto window = this->window();
    // Without a window there is nothing to send events through; the call still answers true.
    if (!window)
        return true;
    // The press may open a menu whose loop outlives every other holder of the control.
    auto self = shared_from_this();
    const Rect b = bounds();
    // Both events carry the centre in window coordinates, as a real click would.
    const Point centre = convertPointToView({ b.midX(), b.midY() }, nullptr);
    mouseDown(*Event::mouseEvent(EventType::leftMouseDown, centre, {}, Event::uptime(), window->windowNumber()));
    mouseUp(*Event::mouseEvent(EventType::leftMouseUp, centre, {}, Event::uptime(), window->windowNumber()));
    return true;
}

bool Control::performKeyboardStep(int, bool)
{
    return false;
}

bool Control::performKeyboardLimit(bool)
{
    return false;
}

bool Control::performKeyboardPage(int)
{
    return false;
}

void Control::sizeToFit()
{
    setFrameSize(m_cell->cellSize());
}

void Control::draw(const Rect&)
{
    // Gives the cell its view before it draws, in case no earlier call did.
    adoptCell();
    m_cell->drawWithFrame(bounds(), *this);
}

void Control::mouseDown(const Event& event)
{
    // Controls that do not track hand the press to View; disabled tracking controls swallow it.
    if (!tracksMouse()) {
        View::mouseDown(event);
        return;
    }
    if (!isEnabled())
        return;
    adoptCell();
    // Keep the control alive through the loop even if an action removes it from its window.
    auto self = std::static_pointer_cast<Control>(shared_from_this());
    // With left mouse-down in the mask, the action goes out on the press, before tracking begins.
    const bool sendsOnDown = m_sendActionMask.contains(EventType::leftMouseDown);
    if (sendsOnDown)
        sendOwnAction();
    auto inside
        = [&](const Event& e) { return mouseInRect(convertPointFromView(e.locationInWindow(), nullptr), bounds()); };
    bool isInside = inside(event);
    if (highlightsWhileTracking())
        setHighlighted(isInside);
    auto app = Application::shared();
    auto mask = EventType::leftMouseDragged | EventType::leftMouseUp;
    for (;;) {
        // A mouse-up that never comes (a lost grab) ends the loop after a while.
        auto next = app->nextEvent(mask, DispatchTime::now() + 60);
        // On timeout the highlight goes and no click is counted.
        if (!next) {
            setHighlighted(false);
            return;
        }
        // This is updated for the mouse-up too, so releasing outside the bounds cancels the click.
        isInside = inside(*next);
        if (next->type() == EventType::leftMouseUp)
            break;
        if (highlightsWhileTracking())
            setHighlighted(isInside);
        // A continuous control with dragging in its mask sends while the mouse moves inside.
        if (isInside && isContinuous() && m_sendActionMask.contains(EventType::leftMouseDragged))
            sendOwnAction();
    }
    setHighlighted(false);
    if (!isInside)
        return;
    clickDidFinish();
    if (m_sendActionMask.contains(EventType::leftMouseUp))
        sendOwnAction();
}

} // namespace platform
