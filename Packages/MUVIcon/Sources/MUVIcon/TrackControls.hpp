#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Track header buttons (small): a "Down" twin is the button held down, an "Active" twin the
// button switched on.
namespace MUVIcon::TrackControls {

const ImagePtr& automationButton();
const ImagePtr& automationButtonActive();
// The same resource as automationButtonActive, loaded for itself.
const ImagePtr& automationButtonDown();
const ImagePtr& effects();
const ImagePtr& effectsActive();
const ImagePtr& effectsDown();
const ImagePtr& flipStereoLR();
const ImagePtr& flipStereoMono();
const ImagePtr& flipStereoRL();
const ImagePtr& freeze();
const ImagePtr& freezeDown();
const ImagePtr& lock();
const ImagePtr& lockDown();
const ImagePtr& mute();
const ImagePtr& muteDown();
const ImagePtr& recordEnable();
const ImagePtr& recordEnableDown();
const ImagePtr& solo();
const ImagePtr& soloDown();
const ImagePtr& thumbnail();
const ImagePtr& thumbnailDown();
const ImagePtr& waveform();
const ImagePtr& waveformDown();

} // namespace MUVIcon::TrackControls
