/*
 * A tooltip text field that becomes editable and selectable on a double click and takes the
 * keyboard focus; it sends its action when editing ends.
 */
#include "VURIV/Controls/TextFields/DoubleClickTextField.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"

namespace VURIV {

using namespace platform;

DoubleClickTextField::DoubleClickTextField(const Rect& frame)
    : ToolTipTextField(frame)
{
    initialize();
}

DoubleClickTextField::DoubleClickTextField(const Coder& coder)
    : ToolTipTextField(coder)
{
    initialize();
}

void DoubleClickTextField::initialize()
{
    textFieldCell().setSendsActionOnEndEditing(true);
}

void DoubleClickTextField::mouseUp(const Event& event)
{
    ToolTipTextField::mouseUp(event);
    // Any click count of two or more, triple clicks included, starts editing after the base
    // handling has run.
    if (event.clickCount() >= 2)
        edit();
}

void DoubleClickTextField::edit()
{
    setEditable(true);
    setSelectable(true);
    if (auto window = this->window())
        window->makeFirstResponder(shared_from_this());
}

} // namespace VURIV
