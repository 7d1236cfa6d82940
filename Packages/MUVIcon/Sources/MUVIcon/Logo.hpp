#pragma once

#include "MUVIcon/MUVIcon.hpp"

// The product logo (large).
namespace MUVIcon::Logo {

const ImagePtr& muvApp();
const ImagePtr& muvAppDisabled();
// The same image as muvAppDisabled.
const ImagePtr& videoWatermark();

} // namespace MUVIcon::Logo
