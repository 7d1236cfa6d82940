#include "MUVIcon/Locations.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Locations {

// Binds the three library location accessors to their bundle resources, all prefixed locations-.
MUVICON_BUNDLE_IMAGE(home, "locations-muv")
MUVICON_BUNDLE_IMAGE(media, "locations-media")
MUVICON_BUNDLE_IMAGE(soundpacks, "locations-packs")

} // namespace MUVIcon::Locations
