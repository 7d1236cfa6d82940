/*
 * Defines each transport accessor with one MUVICON_BUNDLE_IMAGE line that ties the function to a
 * bundle resource name. The catalogue table lists all of these with the same strings, a 24-point
 * size and, on each base row, its twin as partner. From that table the tests check that each
 * accessor returns one kept image across reads and matches its resource pixel for pixel. They also
 * check that each twin has its base's size but different pixels.
 */
#include "MUVIcon/Transport.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Transport {

// A string changed here must also change in the matching catalogue row. The tests render both the
// accessor and image(resource) at two pixels per point and require identical pixels. syncLock and
// syncLockOff use names outside the transport- scheme.
MUVICON_BUNDLE_IMAGE(fastForward, "transport-forward")
MUVICON_BUNDLE_IMAGE(fastForwardDown, "transport-forward-active")
MUVICON_BUNDLE_IMAGE(favorite, "transport-favorite")
MUVICON_BUNDLE_IMAGE(favoriteActive, "transport-favorite-active")
MUVICON_BUNDLE_IMAGE(link, "transport-link")
MUVICON_BUNDLE_IMAGE(linkActive, "transport-link-active")
MUVICON_BUNDLE_IMAGE(loop, "transport-loop")
MUVICON_BUNDLE_IMAGE(loopDown, "transport-loop-active")
MUVICON_BUNDLE_IMAGE(mtc, "transport-mtc-external-sync")
MUVICON_BUNDLE_IMAGE(mtcDown, "transport-mtc-external-sync-active")
MUVICON_BUNDLE_IMAGE(nextMarker, "transport-next-marker")
MUVICON_BUNDLE_IMAGE(nextMarkerDown, "transport-next-marker-active")
MUVICON_BUNDLE_IMAGE(play, "transport-play")
MUVICON_BUNDLE_IMAGE(playDown, "transport-play-active")
MUVICON_BUNDLE_IMAGE(preview, "preview")
MUVICON_BUNDLE_IMAGE(previewActive, "preview-active")
MUVICON_BUNDLE_IMAGE(previousMarker, "transport-previous-marker")
MUVICON_BUNDLE_IMAGE(previousMarkerDown, "transport-previous-marker-active")
MUVICON_BUNDLE_IMAGE(record, "transport-record")
MUVICON_BUNDLE_IMAGE(recordDown, "transport-record-active")
MUVICON_BUNDLE_IMAGE(rewind, "transport-rewind")
MUVICON_BUNDLE_IMAGE(rewindDown, "transport-rewind-active")
MUVICON_BUNDLE_IMAGE(slip, "transport-slip-tool")
MUVICON_BUNDLE_IMAGE(slipDown, "transport-slip-tool-active")
MUVICON_BUNDLE_IMAGE(stepBack, "transport-step-back")
MUVICON_BUNDLE_IMAGE(stepBackDown, "transport-step-back-active")
MUVICON_BUNDLE_IMAGE(stepForward, "transport-step-forward")
MUVICON_BUNDLE_IMAGE(stepForwardDown, "transport-step-forward-active")
MUVICON_BUNDLE_IMAGE(syncLock, "SyncLock")
MUVICON_BUNDLE_IMAGE(syncLockOff, "SyncLock_Off")
MUVICON_BUNDLE_IMAGE(toBeginning, "transport-go-to-beginning")
MUVICON_BUNDLE_IMAGE(toBeginningDown, "transport-go-to-beginning-active")
MUVICON_BUNDLE_IMAGE(toEnd, "transport-go-to-end")
MUVICON_BUNDLE_IMAGE(toEndDown, "transport-go-to-end-active")

} // namespace MUVIcon::Transport
