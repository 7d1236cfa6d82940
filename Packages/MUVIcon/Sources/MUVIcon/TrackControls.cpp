/*
 * Defines the track header accessors, one MUVICON_BUNDLE_IMAGE line each, pairing the function
 * name with the bundle resource it loads. automationButtonActive and automationButtonDown name one
 * resource, and the catalogue tests expect them to be two separate image objects with identical
 * pixels. lock reads the unlocked resource and lockDown the locked one, and the tests expect those
 * two, and effectsActive and effectsDown, to draw differently.
 */
#include "MUVIcon/TrackControls.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::TrackControls {

// Each line is the whole definition of the accessor it names. The first argument must match the
// header's declaration, and the string decides which bundle file is read.
MUVICON_BUNDLE_IMAGE(automationButton, "track-automate")
MUVICON_BUNDLE_IMAGE(automationButtonActive, "track-automate-down")
MUVICON_BUNDLE_IMAGE(automationButtonDown, "track-automate-down")
MUVICON_BUNDLE_IMAGE(effects, "track-effects")
MUVICON_BUNDLE_IMAGE(effectsActive, "track-effects-active")
MUVICON_BUNDLE_IMAGE(effectsDown, "track-effects-down")
MUVICON_BUNDLE_IMAGE(flipStereoLR, "track-channels-LR")
MUVICON_BUNDLE_IMAGE(flipStereoMono, "track-channels-mono")
MUVICON_BUNDLE_IMAGE(flipStereoRL, "track-channels-RL")
MUVICON_BUNDLE_IMAGE(freeze, "track-freeze")
MUVICON_BUNDLE_IMAGE(freezeDown, "track-freeze-down")
MUVICON_BUNDLE_IMAGE(lock, "track-unlocked")
MUVICON_BUNDLE_IMAGE(lockDown, "track-locked")
MUVICON_BUNDLE_IMAGE(mute, "track-mute")
MUVICON_BUNDLE_IMAGE(muteDown, "track-mute-down")
MUVICON_BUNDLE_IMAGE(recordEnable, "track-record")
MUVICON_BUNDLE_IMAGE(recordEnableDown, "track-record-down")
MUVICON_BUNDLE_IMAGE(solo, "track-solo")
MUVICON_BUNDLE_IMAGE(soloDown, "track-solo-down")
MUVICON_BUNDLE_IMAGE(thumbnail, "track-thumbnail")
MUVICON_BUNDLE_IMAGE(thumbnailDown, "track-thumbnail-down")
MUVICON_BUNDLE_IMAGE(waveform, "track-waveform")
MUVICON_BUNDLE_IMAGE(waveformDown, "track-waveform-down")

} // namespace MUVIcon::TrackControls
