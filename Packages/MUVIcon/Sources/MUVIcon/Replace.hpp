#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Buttons of the replace panel (regular); a pressed twin adds "_Down".
namespace MUVIcon::Replace {

const ImagePtr& autotranspose();
const ImagePtr& autotransposeDown();
const ImagePtr& editEnd();
const ImagePtr& editEndDown();
const ImagePtr& editStart();
const ImagePtr& editStartDown();
const ImagePtr& lock();
const ImagePtr& lockDown();
const ImagePtr& render();
const ImagePtr& renderDown();
const ImagePtr& timestretch();
const ImagePtr& timestretchDown();

} // namespace MUVIcon::Replace
