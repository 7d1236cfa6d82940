#include "MUVIcon/LibraryNavigation.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::LibraryNavigation {

MUVICON_BUNDLE_IMAGE(replace, "replace")
MUVICON_BUNDLE_IMAGE(replaceDown, "replace-active")
MUVICON_BUNDLE_IMAGE(search, "search")
MUVICON_BUNDLE_IMAGE(searchDown, "search-active")

} // namespace MUVIcon::LibraryNavigation
