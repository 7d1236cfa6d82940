/*
 * Wraps a borderless, single-line ResponderTextField in a bordered box and keeps the two in step.
 * Construction sets up the field and styles the box. Wiring the target, delegate and focus
 * closure, and adding the field as a subview, wait for connectField, which needs the box held by a
 * shared_ptr. It runs from make, decode, awakeFromNib or viewDidMoveToSuperview, whichever comes
 * first. Focus arrives two ways, from the field's first-responder events and from the begin and
 * end editing delegate calls, and both go through showFocus. Only the field's events reach the
 * box's event handler. Value, font and editability calls are passed on to the field.
 */
#include "VURIV/Controls/TextFields/MUVTextField.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/Graphics/Font.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;
using Key = QRVKUI::ComponentColor::Key;

MUVTextField::MUVTextField(const Rect& frame)
    : BorderedBackgroundView(frame)
    , m_textField(std::make_shared<ResponderTextField>())
{
    initialize();
}

MUVTextField::MUVTextField(const Coder& coder)
    : BorderedBackgroundView(coder)
    , m_textField(std::make_shared<ResponderTextField>())
{
    initialize();
}

std::shared_ptr<MUVTextField> MUVTextField::make(const Rect& frame)
{
    // The box has to be owned before connectField, which locks weak_from_this.
    auto box = std::make_shared<MUVTextField>(frame);
    box->connectField();
    return box;
}

std::shared_ptr<MUVTextField> MUVTextField::decode(const Coder& coder)
{
    auto box = std::make_shared<MUVTextField>(coder);
    box->connectField();
    return box;
}

void MUVTextField::initialize()
{
    // The bordered background (colour set, corner radius, no focus) is the base's.
    auto& field = *m_textField;
    field.setUsesSingleLineMode(true);
    field.setLineBreakMode(LineBreakMode::byTruncatingTail);
    field.setEditable(true);
    field.setBezeled(false);
    field.setBordered(false);
    field.setDrawsBackground(false);
    field.setTextColor(MUVColor::textColor());
    field.setAlignment(TextAlignment::center);
    field.setFocusRingType(FocusRingType::none);
    field.setAction("handleTextField:");
    // Target, delegate, focus closure and the subview itself need the box owned (connectField).
    setCornerRadius(UIConstants::componentCornerRadiusRegular);
    setBackgroundColor(MUVColor::buttonColor());
    relayout();
    updateTextColor();
}

void MUVTextField::connectField()
{
    // A constructor cannot hand out a shared reference to itself: the field is wired and added
    // once the box is owned, before anyone can type into it.
    auto self = std::static_pointer_cast<MUVTextField>(weak_from_this().lock());
    // With no owner yet, the wiring waits for a later call. If the field is already in this box,
    // the wiring is done, so repeated calls from awakeFromNib and viewDidMoveToSuperview add
    // nothing twice.
    if (!self || m_textField->superview().get() == this)
        return;
    m_textField->setTarget(self);
    m_textField->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
    // The box owns the field and the field keeps this closure, so the box is held weakly. A strong
    // capture would keep both alive for good.
    std::weak_ptr<MUVTextField> weak = self;
    m_textField->setEventHandler([weak](ResponderTextField::Event event) {
        auto box = weak.lock();
        if (!box)
            return;
        // There are only two events, so anything other than becoming first responder means losing
        // it.
        const bool focused = event == ResponderTextField::Event::becomeFirstResponder;
        box->showFocus(focused);
        // Gaining first responder is reported as Event{true} and losing it as Event{false}.
        if (box->m_eventHandler)
            box->m_eventHandler(Event { focused });
    });
    addSubview(m_textField);
    relayout();
}

void MUVTextField::viewDidMoveToSuperview()
{
    BorderedBackgroundView::viewDidMoveToSuperview();
    connectField();
}

void MUVTextField::setColors(std::shared_ptr<QRVKUI::ComponentColor> colors)
{
    if (!colors)
        return;
    BorderedBackgroundView::setColors(std::move(colors));
    // The colour is read back through colors(), because the argument was moved into the base.
    m_textField->setTextColor(this->colors()->get(Key::text).unselected);
}

void MUVTextField::setIsFocused(bool focused)
{
    BorderedBackgroundView::setIsFocused(focused);
    // When no field exists, only the base is updated.
    if (m_textField)
        updateTextColor();
}

// Focus reached through the field: stored and shown as the base does, without this class's setter.
void MUVTextField::showFocus(bool focused)
{
    BorderedBackgroundView::setIsFocused(focused);
    updateTextColor();
}

void MUVTextField::updateTextColor()
{
    const auto text = colors()->get(Key::text);
    m_textField->setTextColor(isFocused() ? text.selected : text.unselected);
}

void MUVTextField::setControlSize(ControlSize size)
{
    BorderedBackgroundView::setControlSize(size);
    // The font size is the platform's system size for that control size, so the text matches other
    // controls of the same size.
    m_textField->setFont(Font::systemFontOfSize(Font::systemFontSizeForControlSize(size)));
}

void MUVTextField::relayout()
{
    // The field is as wide as the box minus 2 on each side and always 16 high. For example, a 100
    // by 24 box gives a 96 by 16 field at x 2.
    m_textField->setFrameSize({ frame().width() - 4, 16 });
    m_textField->setFrameOrigin({ 2, m_textField->frame().origin.y });
    // Once the field is a subview, the helper centres it. Before that, y is worked out by hand: a
    // 24-high box gives (24 - 16) / 2 = 4.
    if (m_textField->superview().get() == this)
        QRVKUtils::centerVerticalInSuperview(*m_textField);
    else
        m_textField->setFrameOrigin({ 2, (frame().height() - 16) / 2 });
}

void MUVTextField::awakeFromNib()
{
    BorderedBackgroundView::awakeFromNib();
    // A box loaded from a nib is owned by now, so this is where it gets wired.
    connectField();
    relayout();
}

void MUVTextField::setFrameSize(const Size& size)
{
    BorderedBackgroundView::setFrameSize(size);
    // relayout dereferences the field, so it runs only once a field exists.
    if (m_textField)
        relayout();
}

void MUVTextField::handleTextField(const std::shared_ptr<ActionSender>&)
{
    // Sends the box's own action to the box's own target, so clients connect to the box and not to
    // the inner field.
    sendAction(action(), target());
}

void MUVTextField::controlTextDidBeginEditing(const Notification& notification)
{
    // Notifications from any other control leave the focus as it is.
    if (notificationControl(notification) == m_textField)
        showFocus(true);
}

void MUVTextField::controlTextDidEndEditing(const Notification& notification)
{
    if (notificationControl(notification) == m_textField)
        showFocus(false);
}

bool MUVTextField::respondsToAction(const std::string& selector) const
{
    // The selector is answered by name so that the field's action string reaches handleTextField.
    return selector == "handleTextField:" || BorderedBackgroundView::respondsToAction(selector);
}

bool MUVTextField::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "handleTextField:") {
        handleTextField(sender);
        return true;
    }
    return BorderedBackgroundView::performAction(selector, sender);
}

} // namespace VURIV
