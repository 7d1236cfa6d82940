/*
 * Both constructors set the dark appearance, so a popover made in code or from an interface file
 * looks the same.
 */
#include "VURIV/Views/Popover/DarkPopover.hpp"

#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

namespace VURIV {

DarkPopover::DarkPopover()
{
    setAppearance(QRVKUtils::darkAppearance());
}

DarkPopover::DarkPopover(const platform::Coder& coder)
    : Popover(coder)
{
    setAppearance(QRVKUtils::darkAppearance());
}

} // namespace VURIV
