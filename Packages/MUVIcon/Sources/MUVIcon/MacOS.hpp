#pragma once

#include "MUVIcon/MUVIcon.hpp"

// The system's own images, by their platform names; these never need the catalogue's bundle.
namespace MUVIcon::macOS {

const ImagePtr& stopProgressFreestandingTemplate();

} // namespace MUVIcon::macOS
