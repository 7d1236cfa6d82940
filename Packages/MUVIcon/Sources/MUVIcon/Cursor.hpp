#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Tool cursors (regular). The arrow is the system arrow cursor's image and never empty.
namespace MUVIcon::Cursor {

const ImagePtr& arrow();
const ImagePtr& arrowMenu();
const ImagePtr& fade();
const ImagePtr& cut();
const ImagePtr& timeStretch();
const ImagePtr& snapCut();

} // namespace MUVIcon::Cursor
