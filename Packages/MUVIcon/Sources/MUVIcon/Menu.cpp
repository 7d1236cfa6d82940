#include "MUVIcon/Menu.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Menu {

MUVICON_BUNDLE_IMAGE(checkmark, "menu-checked")

} // namespace MUVIcon::Menu
