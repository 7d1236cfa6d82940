#include "MUVIcon/Menu.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Menu {

// Binds the menu image accessors to bundle resources prefixed menu-, except the element pair,
// which loads create-elements-16 and its -active twin.
MUVICON_BUNDLE_IMAGE(checkmark, "menu-checked")
MUVICON_BUNDLE_IMAGE(triggerPad, "menu-triggers-preset")
MUVICON_BUNDLE_IMAGE(views, "menu-views")
MUVICON_BUNDLE_IMAGE(detach, "menu-detach")
MUVICON_BUNDLE_IMAGE(dock, "menu-dock")
MUVICON_BUNDLE_IMAGE(preset, "menu-presets")
MUVICON_BUNDLE_IMAGE(folder, "menu-folder")
MUVICON_BUNDLE_IMAGE(folderSolid, "menu-folder-solid")
MUVICON_BUNDLE_IMAGE(splitStems, "menu-split-stems")
MUVICON_BUNDLE_IMAGE(element16, "create-elements-16")
MUVICON_BUNDLE_IMAGE(element16Active, "create-elements-16-active")

} // namespace MUVIcon::Menu
