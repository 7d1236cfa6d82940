#include "VURIV/Views/ControlBox.hpp"

#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/TableView.hpp"

namespace VURIV {

using namespace platform;

void ControlBox::setEnabled(bool enabled)
{
    m_isEnabled = enabled;
    const auto& content = contentView();
    if (!content)
        return;
    for (auto& subview : std::vector(content->subviews()))
        recursiveEnabled(*subview, enabled);
}

void ControlBox::recursiveEnabled(View& view, bool enabled)
{
    if (auto* control = dynamic_cast<Control*>(&view))
        control->setEnabled(enabled);
    else
        view.setAlphaValue(enabled ? 1.0 : 0.5);
    // A table manages its own cell views.
    if (view.subviews().empty() || dynamic_cast<TableView*>(&view))
        return;
    for (auto& subview : std::vector(view.subviews()))
        recursiveEnabled(*subview, enabled);
}

} // namespace VURIV
