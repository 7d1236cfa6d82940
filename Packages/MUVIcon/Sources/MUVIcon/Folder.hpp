#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Images of folders (icon size).
namespace MUVIcon::Folder {

const ImagePtr& folder();
const ImagePtr& emptyFolder();
const ImagePtr& taggedFolder();

} // namespace MUVIcon::Folder
