#include "MUVIcon/Marker.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Marker {

// Binds the marker accessors to bundle resources; markerDown loads the plain Marker resource while
// markerUp loads MarkerUp, and the timeline flags load StartFlag5 and EndFlag5.
MUVICON_BUNDLE_IMAGE(markerDown, "Marker")
MUVICON_BUNDLE_IMAGE(markerTimelineEnd, "EndFlag5")
MUVICON_BUNDLE_IMAGE(markerTimelineStart, "StartFlag5")
MUVICON_BUNDLE_IMAGE(markerUp, "MarkerUp")
MUVICON_BUNDLE_IMAGE(sync, "sync-marker")
MUVICON_BUNDLE_IMAGE(syncActive, "sync-marker-active")

} // namespace MUVIcon::Marker
