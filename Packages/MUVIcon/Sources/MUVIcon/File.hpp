#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Images of generic files (icon size; clippingText small).
namespace MUVIcon::File {

const ImagePtr& genericDocument();
const ImagePtr& text();
const ImagePtr& clippingText();

} // namespace MUVIcon::File
