#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Navigation of the sound library (regular).
namespace MUVIcon::LibraryNavigation {

const ImagePtr& replace();
const ImagePtr& replaceDown();
const ImagePtr& search();
const ImagePtr& searchDown();

} // namespace MUVIcon::LibraryNavigation
