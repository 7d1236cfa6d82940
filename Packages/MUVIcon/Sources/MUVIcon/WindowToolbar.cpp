/*
 * Defines the window toolbar accessors with one MUVICON_BUNDLE_IMAGE line each. Most pressed twins
 * read the base resource with -active appended, and the link pair has names of its own. The reveal
 * pair reads the forward and back resources, which Action::forward and Action::back load as
 * separate objects of the same pictures.
 */
#include "MUVIcon/WindowToolbar.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::WindowToolbar {

// The catalogue lists the left, reveal and right panel buttons with their twins as partners, so
// those twins must differ in pixels from their base.
MUVICON_BUNDLE_IMAGE(editorPanel, "editor-panel")
MUVICON_BUNDLE_IMAGE(editorPanelDown, "editor-panel-active")
MUVICON_BUNDLE_IMAGE(leftPanel, "left-panel")
MUVICON_BUNDLE_IMAGE(leftPanelDown, "left-panel-active")
MUVICON_BUNDLE_IMAGE(link, "ToolbarLinkIcon")
MUVICON_BUNDLE_IMAGE(linkDown, "ToolbarLinkIconDown")
MUVICON_BUNDLE_IMAGE(metadataPanel, "metadata-panel")
MUVICON_BUNDLE_IMAGE(metadataPanelDown, "metadata-panel-active")
MUVICON_BUNDLE_IMAGE(revealPanel, "forward")
MUVICON_BUNDLE_IMAGE(revealPanelDown, "back")
MUVICON_BUNDLE_IMAGE(rightPanel, "right-panel")
MUVICON_BUNDLE_IMAGE(rightPanelDown, "right-panel-active")
MUVICON_BUNDLE_IMAGE(videoPanel, "video-panel")
MUVICON_BUNDLE_IMAGE(videoPanelDown, "video-panel-active")
MUVICON_BUNDLE_IMAGE(views, "views-panel")
MUVICON_BUNDLE_IMAGE(viewsDown, "views-panel-active")
MUVICON_BUNDLE_IMAGE(workspaces, "workspaces-panel")
MUVICON_BUNDLE_IMAGE(workspacesDown, "workspaces-panel-active")

} // namespace MUVIcon::WindowToolbar
