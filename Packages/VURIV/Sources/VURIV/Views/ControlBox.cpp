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
    // A table is a control too, and manages its own cell views: it is enabled or disabled, and
    // not descended into.
    if (auto* table = dynamic_cast<TableView*>(&view)) {
        table->setEnabled(enabled);
        return;
    }
    if (auto* control = dynamic_cast<Control*>(&view))
        control->setEnabled(enabled);
    else
        view.setAlphaValue(enabled ? 1.0 : 0.5);
    if (view.subviews().empty())
        return;
    for (auto& subview : std::vector(view.subviews()))
        recursiveEnabled(*subview, enabled);
}

} // namespace VURIV
