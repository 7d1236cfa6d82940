#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Library locations (small).
namespace MUVIcon::Locations {

const ImagePtr& home();
const ImagePtr& media();
const ImagePtr& soundpacks();

} // namespace MUVIcon::Locations
