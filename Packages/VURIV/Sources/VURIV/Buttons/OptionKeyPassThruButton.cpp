/*
 * Sends an Option-click on a platform button to its superview while the pass-through flag is on,
 * and gives every other click to the base button. The flag starts on and may be overridden from an
 * interface file.
 */
#include "VURIV/Buttons/OptionKeyPassThruButton.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"

namespace VURIV {

using namespace platform;

OptionKeyPassThruButton::OptionKeyPassThruButton(const Rect& frame)
    : Button(frame)
{
}

OptionKeyPassThruButton::OptionKeyPassThruButton(const Coder& coder)
    : Button(coder)
{
    if (auto passes = coder.decodeBool("optionKeyWillPassthru"))
        m_optionKeyWillPassthru = *passes;
}

void OptionKeyPassThruButton::mouseDown(const Event& event)
{
    if (m_optionKeyWillPassthru && event.modifierFlags().contains(ModifierFlags::option)) {
        if (auto behind = superview())
            behind->mouseDown(event);
        return;
    }
    Button::mouseDown(event);
}

} // namespace VURIV
