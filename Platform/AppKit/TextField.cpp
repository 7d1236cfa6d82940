#include "Platform/AppKit/TextField.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cmath>

namespace platform {

std::shared_ptr<Control> notificationControl(const Notification& notification)
{
    // Editing notifications carry their control as object; see TextField::notify.
    return std::static_pointer_cast<Control>(notification.object);
}

TextFieldCell::TextFieldCell()
{
    // Selectable only while editable unless set so: a field made not editable is a label, which a
    // click does not select and which takes no keyboard.
    setEditable(true);
    setBezeled(true);
    m_drawsBackground = true;
    setLineBreakMode(LineBreakMode::byClipping);
    setUsesSingleLineMode(true);
}

void TextFieldCell::decode(const Coder& coder)
{
    Cell::decode(coder);
    if (auto value = coder.decodeBool("drawsBackground"))
        setDrawsBackground(*value);
    if (auto value = coder.decodeColor("backgroundColor"))
        setBackgroundColor(*value);
    if (auto value = coder.decodeColor("textColor"))
        setTextColor(*value);
    if (auto value = coder.decodeString("placeholderString"))
        setPlaceholderString(*value);
    if (auto value = coder.decodeBool("sendsActionOnEndEditing"))
        setSendsActionOnEndEditing(*value);
}

Rect TextFieldCell::titleRectForBounds(const Rect& bounds) const
{
    // Text sits two points in from a border or bezel, as the editor over it does.
    return (isBezeled() || isBordered()) ? bounds.insetBy(2, 2) : bounds;
}

Color TextFieldCell::placeholderColor() const
{
    // A disabled field dims its placeholder as it dims its text.
    return isEnabled() ? Color::secondaryLabelColor() : Color::disabledControlTextColor();
}

void TextFieldCell::drawWithFrame(const Rect& cellFrame, View& controlView)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    if (m_drawsBackground) {
        context->setFillColor(m_backgroundColor.value_or(Color::controlBackgroundColor()));
        context->fillRect(cellFrame);
    }
    if (isBezeled() || isBordered()) {
        context->setStrokeColor(isBezeled() ? Color::grayColor() : Color::controlTextColor());
        context->strokePath(Path::rect(cellFrame.insetBy(0.5, 0.5)), {});
    }
    drawInteriorWithFrame(cellFrame, controlView);
}

void TextFieldCell::drawInteriorWithFrame(const Rect& cellFrame, View&)
{
    if (m_shownByEditor)
        return;
    auto rect = titleRectForBounds(cellFrame);
    auto text = stringValue();
    auto attributes = titleAttributes();
    const bool systemColor = !m_textColor || m_textColor->isDynamic();
    if (m_onEmphasizedBackground && isEnabled() && systemColor)
        attributes.foregroundColor = Color::whiteColor();
    if (text.empty()) {
        if (m_placeholder.empty())
            return;
        text = m_placeholder;
        attributes.foregroundColor = placeholderColor();
    }
    drawInRect(text, rect, attributes);
}

TextField::TextField()
    : TextField(Rect {})
{
}

TextField::TextField(const Rect& frame)
    : TextField(frame, std::make_shared<TextFieldCell>())
{
}

TextField::TextField(const Rect& frame, std::shared_ptr<TextFieldCell> cell)
    : Control(frame, cell ? std::move(cell) : std::make_shared<TextFieldCell>())
{
}

TextField::TextField(const Coder& coder)
    : TextField(coder, std::make_shared<TextFieldCell>())
{
}

TextField::TextField(const Coder& coder, std::shared_ptr<TextFieldCell> cell)
    : Control(coder, cell ? std::move(cell) : std::make_shared<TextFieldCell>())
{
}

TextField::~TextField() = default;

std::shared_ptr<TextField> TextField::labelWithString(const std::string& text)
{
    auto label = std::make_shared<TextField>();
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setStringValue(text);
    label->sizeToFit();
    return label;
}

TextFieldCell& TextField::textFieldCell() const
{
    return static_cast<TextFieldCell&>(*cell());
}

void TextField::setEditable(bool editable)
{
    cell()->setEditable(editable);
    updateEditorLook();
}

void TextField::setSelectable(bool selectable)
{
    cell()->setSelectable(selectable);
}

void TextField::setBordered(bool bordered)
{
    cell()->setBordered(bordered);
    setNeedsDisplay(true);
}

void TextField::setBezeled(bool bezeled)
{
    cell()->setBezeled(bezeled);
    setNeedsDisplay(true);
}

void TextField::setDrawsBackground(bool draws)
{
    textFieldCell().setDrawsBackground(draws);
    updateEditorLook();
    setNeedsDisplay(true);
}

void TextField::setBackgroundColor(std::optional<Color> color)
{
    textFieldCell().setBackgroundColor(std::move(color));
    updateEditorLook();
    setNeedsDisplay(true);
}

void TextField::setTextColor(std::optional<Color> color)
{
    textFieldCell().setTextColor(std::move(color));
    updateEditorLook();
    setNeedsDisplay(true);
}

void TextField::setPlaceholderString(std::string text)
{
    textFieldCell().setPlaceholderString(std::move(text));
    updateEditorLook();
    setNeedsDisplay(true);
}

void TextField::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    updateEditorLook();
}

void TextField::updateEditorLook()
{
    if (m_editor)
        m_editor->updateLook();
}

void TextField::setObjectValue(Value value)
{
    Control::setObjectValue(std::move(value));
    if (m_editor)
        m_editor->setString(stringValue());
}

void TextField::setStringValue(const std::string& text)
{
    Control::setStringValue(text);
    if (m_editor)
        m_editor->setString(stringValue());
}

bool TextField::acceptsFirstResponder() const
{
    return isEnabled() && isSelectable();
}

bool TextField::becomeFirstResponder()
{
    beginEditing();
    return true;
}

bool TextField::resignFirstResponder()
{
    endEditing(TextMovement::other);
    return true;
}

void TextField::restoreKeyboardFocus()
{
    if (!m_editor) {
        beginEditing();
        return;
    }
    attachNativeEditor();
    m_editor->takeKeyboardFocus();
}

void TextField::viewDidChangeEffectiveAppearance()
{
    Control::viewDidChangeEffectiveAppearance();
    updateEditorLook();
}

void TextField::windowSurfaceDidAppear()
{
    attachNativeEditor();
}

void TextField::attachNativeEditor()
{
    if (!m_editor || !m_editor->attachNative())
        return;
    textFieldCell().setShownByEditor(true);
    placeEditor();
    setNeedsDisplay(true);
}

void TextField::placeHostedEditor()
{
    placeEditor();
}

void TextField::mouseDown(const Event& event)
{
    // A plain label lets the click through, so that the row or view holding it sees it; so does a
    // field its container keeps from taking this click (a label of a table row not yet selected).
    if ((!isEditable() && !isSelectable()) || !validateProposedFirstResponder(*this, &event)) {
        View::mouseDown(event);
        return;
    }
    // The window made the field first responder before this hook; a selectable field that did not
    // take the keyboard (a refusal elsewhere) does nothing more.
}

void TextField::rightMouseDown(const Event& event)
{
    // The editor, once shown, takes its right-clicks itself; this one came before there was one. As
    // with a left click, the field's container may keep it from the keyboard (a row not selected).
    auto window = this->window();
    if ((!isEditable() && !isSelectable()) || !window || !validateProposedFirstResponder(*this, &event)) {
        Control::rightMouseDown(event);
        return;
    }
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (window->firstResponder() != self && !window->makeFirstResponder(self)) {
        Control::rightMouseDown(event);
        return;
    }
    if (m_editor)
        m_editor->showContextMenu(event.locationInWindow());
}

void TextField::selectText()
{
    auto window = this->window();
    if (!window)
        return;
    if (window->firstResponder().get() == this) {
        if (m_editor)
            m_editor->selectAll();
        return;
    }
    window->makeFirstResponder(std::static_pointer_cast<Responder>(shared_from_this()));
}

bool TextField::abortEditing()
{
    if (!m_editor)
        return false;
    endEditing(TextMovement::cancel);
    return true;
}

void TextField::beginEditing()
{
    if (m_editor || !isSelectable())
        return;
    m_didBegin = false;
    m_valueAtBegin = objectValue();
    m_editor = std::make_unique<FieldEditor>(*this, window());
    m_acceptedText = m_editor->string();
    textFieldCell().setShownByEditor(m_editor->isNative());
    placeEditor();
    setNeedsDisplay(true);
}

void TextField::placeEditor()
{
    if (m_editor)
        m_editor->setFrameInWindow(convertRectToView(textFieldCell().titleRectForBounds(bounds()), nullptr),
            convertRectToView(visibleRect(), nullptr));
}

void TextField::setFrameOrigin(const Point& origin)
{
    Control::setFrameOrigin(origin);
    placeEditor();
}

void TextField::setFrameSize(const Size& size)
{
    Control::setFrameSize(size);
    placeEditor();
}

void TextField::viewWillMoveToWindow(const std::shared_ptr<Window>& window)
{
    if (m_editor && window != this->window())
        endEditing(TextMovement::other);
    Control::viewWillMoveToWindow(window);
}

void TextField::notify(const char* name, ValueDictionary userInfo)
{
    Notification notification { name, std::static_pointer_cast<Control>(shared_from_this()), std::move(userInfo) };
    if (auto delegate = m_delegate.lock()) {
        if (name == ControlTextNotification::didBeginEditing)
            delegate->controlTextDidBeginEditing(notification);
        else if (name == ControlTextNotification::didChange)
            delegate->controlTextDidChange(notification);
        else
            delegate->controlTextDidEndEditing(notification);
    }
    NotificationCenter::defaultCenter()->post(notification);
}

void TextField::editorTextDidChange(const std::string& text)
{
    if (!m_editor)
        return;
    if (formatter() && !formatter()->isPartialStringValid(text)) {
        // The edit is undone: the editor shows the last text the formatter let through.
        m_editor->setString(m_acceptedText);
        return;
    }
    m_acceptedText = text;
    // Keep the field alive while its delegate runs: the delegate may remove it.
    auto self = shared_from_this();
    Control::setStringValue(text);
    if (!m_didBegin) {
        m_didBegin = true;
        notify(ControlTextNotification::didBeginEditing);
    }
    notify(ControlTextNotification::didChange);
}

void TextField::editorDidEnd(TextMovement movement)
{
    if (!m_editor)
        return;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    auto window = this->window();
    if (movement == TextMovement::return_) {
        // Return ends the session and sends the action; the field keeps the keyboard with its text
        // selected, ready for more.
        endEditing(movement);
        if (window && window->firstResponder() == self)
            beginEditing();
        return;
    }
    // Tab and Shift-Tab end the session and move on along the key-view loop, unless the session's
    // end moved the keyboard to another view already (a delegate). A move the view refused leaves
    // the keyboard with the window itself, which shows nothing and takes no keys: Tab goes on from
    // the field then. With no other key view the field goes on editing, its text selected.
    endEditing(movement);
    if (!window)
        return;
    if (auto responder = window->firstResponder(); responder != self && responder != window)
        return;
    const bool moved = movement == TextMovement::backtab ? window->selectKeyViewPrecedingView(*this)
                                                         : window->selectKeyViewFollowingView(*this);
    if (!moved && (window->firstResponder() == self || window->makeFirstResponder(self)))
        beginEditing();
}

void TextField::editorCancelOperation()
{
    auto self = shared_from_this();
    // The field and its delegate have the first say, as for the editor's other commands.
    if (editorDoCommand("cancelOperation:") || !respondsToAction("cancelOperation:"))
        return;
    performAction("cancelOperation:", nullptr);
}

bool TextField::editorDoCommand(const std::string& selector)
{
    auto self = shared_from_this();
    if (editorCommand(selector))
        return true;
    auto delegate = m_delegate.lock();
    return delegate && delegate->controlDoCommandBySelector(*this, selector);
}

void TextField::endEditing(TextMovement movement)
{
    if (!m_editor || m_ending)
        return;
    m_ending = true;
    auto self = shared_from_this();
    auto text = m_editor->string();
    // The editor may be inside one of its own callbacks (Return pressed in the native editor):
    // hide it now and let it go once the call has returned.
    std::shared_ptr<FieldEditor> retired(std::move(m_editor));
    retired->end();
    DispatchQueue::main()->async([retired] {});
    textFieldCell().setShownByEditor(false);
    if (movement == TextMovement::cancel) {
        // The edit is thrown away: the value goes back to the session's start before anyone hears
        // of the end, and no action goes out with text the field no longer shows.
        Control::setObjectValue(m_valueAtBegin);
    } else if (formatter() && !formatter()->objectValueForString(text)) {
        // Text the formatter refuses does not become the value.
        osLog({ "platform", "AppKit" }, LogType::error,
            "text field: \"" + text + "\" refused by its formatter; value kept");
        Control::setObjectValue(m_valueAtBegin);
    } else if (stringValue() != text) {
        Control::setStringValue(text);
    }
    bool changed = !(objectValue() == m_valueAtBegin);
    notify(
        ControlTextNotification::didEndEditing, { { ControlTextNotification::textMovementKey, Value(int(movement)) } });
    m_ending = false;
    setNeedsDisplay(true);
    if (movement == TextMovement::return_
        || (movement != TextMovement::cancel && textFieldCell().sendsActionOnEndEditing() && changed))
        sendOwnAction();
}

} // namespace platform
