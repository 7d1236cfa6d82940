#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Timeline markers and flags (small).
namespace MUVIcon::Marker {

const ImagePtr& markerDown();
const ImagePtr& markerTimelineEnd();
const ImagePtr& markerTimelineStart();
const ImagePtr& markerUp();
const ImagePtr& sync();
const ImagePtr& syncActive();

} // namespace MUVIcon::Marker
