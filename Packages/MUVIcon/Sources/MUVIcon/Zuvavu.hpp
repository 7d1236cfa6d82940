#pragma once

#include "MUVIcon/MUVIcon.hpp"

// The video-editor panel's background (400 × 240), buttons (regular) and drag-out items (large).
namespace MUVIcon::Zuvavu {

const ImagePtr& background();
const ImagePtr& bounce();
const ImagePtr& bounceActive();
const ImagePtr& clear();
const ImagePtr& importProject();
const ImagePtr& importProjectActive();
// The same image as Logo::muvApp.
const ImagePtr& importProjectDrag();
const ImagePtr& lock();
const ImagePtr& lockActive();
const ImagePtr& reconform();
const ImagePtr& reconformActive();
const ImagePtr& reload();
const ImagePtr& replace();
const ImagePtr& search();
const ImagePtr& searchActive();
const ImagePtr& setInPoint();
const ImagePtr& setOutPoint();
const ImagePtr& triggers();
const ImagePtr& triggersActive();

} // namespace MUVIcon::Zuvavu
