/*
 * Handles the cancel selector by abandoning the edit, and gives the responder subclass no focus
 * ring and a handler that runs before the base on gaining or losing first responder. Both classes
 * answer selectors by name, and any selector they do not handle falls through to the
 * ToolTipTextField base.
 */
#include "VURIV/Controls/TextFields/EditableTextField.hpp"

namespace VURIV {

using namespace platform;

EditableTextField::EditableTextField(const Rect& frame)
    : ToolTipTextField(frame)
{
}

EditableTextField::EditableTextField(const Coder& coder)
    : ToolTipTextField(coder)
{
}

void EditableTextField::cancelOperation(const std::shared_ptr<ActionSender>&)
{
    // The edit is thrown away: the value is that from before it, and no action goes out.
    abortEditing();
}

bool EditableTextField::respondsToAction(const std::string& selector) const
{
    // Answering yes for the cancel selector lets it reach this field, where Escape ends the edit.
    // Every other selector is left to the base.
    return selector == "cancelOperation:" || ToolTipTextField::respondsToAction(selector);
}

bool EditableTextField::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "cancelOperation:") {
        cancelOperation(sender);
        return true;
    }
    return ToolTipTextField::performAction(selector, sender);
}

ResponderTextField::ResponderTextField(const Rect& frame)
    : EditableTextField(frame)
{
    // Both constructors turn the ring off, so whatever hosts the field has to show its focus.
    setFocusRingType(FocusRingType::none);
}

ResponderTextField::ResponderTextField(const Coder& coder)
    : EditableTextField(coder)
{
    setFocusRingType(FocusRingType::none);
}

bool ResponderTextField::becomeFirstResponder()
{
    if (m_eventHandler)
        m_eventHandler(Event::becomeFirstResponder);
    return EditableTextField::becomeFirstResponder();
}

bool ResponderTextField::resignFirstResponder()
{
    if (m_eventHandler)
        m_eventHandler(Event::resignFirstResponder);
    return EditableTextField::resignFirstResponder();
}

} // namespace VURIV
