#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Window toolbar buttons (small).
namespace MUVIcon::WindowToolbar {

const ImagePtr& leftPanel();
const ImagePtr& leftPanelDown();
const ImagePtr& revealPanel();
const ImagePtr& revealPanelDown();
const ImagePtr& rightPanel();
const ImagePtr& rightPanelDown();

} // namespace MUVIcon::WindowToolbar
