/*
 * Helpers built only on the model's pure virtual members, so any controller supplying window() and
 * contentView() gets them.
 */
#include "VURIV/Windows/PortablePanels/PortableWindowControllerModel.hpp"

#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"

namespace VURIV {

void PortableWindowControllerModel::removeContent()
{
    auto content = contentView();
    if (!content)
        return;
    // A copy: removing changes the list.
    const auto subviews = content->subviews();
    for (const auto& subview : subviews) {
        // Its constraints to the content view go before the view leaves it.
        QRVKUtils::removeSuperviewConstraints(*subview);
        subview->removeFromSuperview();
    }
}

bool PortableWindowControllerModel::isVisible()
{
    auto shown = window();
    return shown && shown->isVisible();
}

} // namespace VURIV
