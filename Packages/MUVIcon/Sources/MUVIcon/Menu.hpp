/*
 * Declares the menu image accessors; element16Active is the only highlighted twin among them.
 */
#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Menu item images (small).
namespace MUVIcon::Menu {

const ImagePtr& checkmark();
const ImagePtr& triggerPad();
const ImagePtr& views();
const ImagePtr& detach();
const ImagePtr& dock();
const ImagePtr& preset();
const ImagePtr& folder();
const ImagePtr& folderSolid();
const ImagePtr& splitStems();
const ImagePtr& element16();
const ImagePtr& element16Active();

} // namespace MUVIcon::Menu
