/*
 * Declares the toolbar accessors, each returning a reference to one held ImagePtr, so repeated
 * reads give the same address.
 */
#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Window toolbar buttons (small).
namespace MUVIcon::WindowToolbar {

// Each accessor here has a Down twin declared right after it.
const ImagePtr& editorPanel();
const ImagePtr& editorPanelDown();
const ImagePtr& leftPanel();
const ImagePtr& leftPanelDown();
const ImagePtr& link();
const ImagePtr& linkDown();
const ImagePtr& metadataPanel();
const ImagePtr& metadataPanelDown();
const ImagePtr& revealPanel();
const ImagePtr& revealPanelDown();
const ImagePtr& rightPanel();
const ImagePtr& rightPanelDown();
const ImagePtr& videoPanel();
const ImagePtr& videoPanelDown();
const ImagePtr& views();
const ImagePtr& viewsDown();
const ImagePtr& workspaces();
const ImagePtr& workspacesDown();

} // namespace MUVIcon::WindowToolbar
