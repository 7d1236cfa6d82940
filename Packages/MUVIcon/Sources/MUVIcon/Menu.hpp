#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Menu item images (small).
namespace MUVIcon::Menu {

const ImagePtr& checkmark();

} // namespace MUVIcon::Menu
