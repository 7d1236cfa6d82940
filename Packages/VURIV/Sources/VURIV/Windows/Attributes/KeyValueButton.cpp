/*
 * Both constructors go through one setup that makes the check box small, a toggle and ticked, then
 * refreshes its look from that state.
 */
#include "VURIV/Windows/Attributes/KeyValueButton.hpp"

namespace VURIV {

using namespace platform;

KeyValueButton::KeyValueButton(const Rect& frame)
    : Checkbox(frame)
{
    initialize();
}

KeyValueButton::KeyValueButton(const Coder& coder)
    : Checkbox(coder)
{
    initialize();
}

void KeyValueButton::initialize()
{
    setControlSize(ControlSize::small);
    setButtonType(ButtonType::toggle);
    setState(ControlStateValue::on);
    updateFromStateChange();
}

} // namespace VURIV
