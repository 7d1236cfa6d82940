#include "Platform/AppKit/Control.hpp"

namespace platform {

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    setNeedsDisplay(true);
}

} // namespace platform
