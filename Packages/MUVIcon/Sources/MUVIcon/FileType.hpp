#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Images of the product's own document types (icon size).
namespace MUVIcon::FileType {

const ImagePtr& muvLibrary();
const ImagePtr& muvAudio();
const ImagePtr& muvClip();
const ImagePtr& muvIndex();
const ImagePtr& muvPlaylist();
const ImagePtr& muvStack();
// The same image as muvStack.
const ImagePtr& muvProj();
const ImagePtr& muvTags();
const ImagePtr& muvTriggers();

} // namespace MUVIcon::FileType
