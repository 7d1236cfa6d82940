#include "MUVIcon/WindowToolbar.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::WindowToolbar {

MUVICON_BUNDLE_IMAGE(leftPanel, "left-panel")
MUVICON_BUNDLE_IMAGE(leftPanelDown, "left-panel-active")
MUVICON_BUNDLE_IMAGE(revealPanel, "forward")
MUVICON_BUNDLE_IMAGE(revealPanelDown, "back")
MUVICON_BUNDLE_IMAGE(rightPanel, "right-panel")
MUVICON_BUNDLE_IMAGE(rightPanelDown, "right-panel-active")

} // namespace MUVIcon::WindowToolbar
