#pragma once

#include "MUVIcon/MUVIcon.hpp"

// The system's own images, by their platform names; these never need the catalogue's bundle.
namespace MUVIcon::macOS {

const ImagePtr& applicationIcon();
const ImagePtr& download();
const ImagePtr& folderName();
const ImagePtr& listView();
const ImagePtr& pause();
const ImagePtr& play();
const ImagePtr& smartBadgeTemplate();
const ImagePtr& statusAvailable();
const ImagePtr& statusNone();
const ImagePtr& statusPartiallyAvailable();
const ImagePtr& statusUnavailable();
const ImagePtr& stopProgressFreestandingTemplate();
const ImagePtr& trashEmpty();
const ImagePtr& trashFull();
const ImagePtr& userGuest();

} // namespace MUVIcon::macOS
