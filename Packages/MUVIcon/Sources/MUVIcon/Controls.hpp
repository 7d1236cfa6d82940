/*
 * Declares the Controls icon accessors as 14 pairs of a base and its Active twin. Each accessor
 * returns a const reference to one shared ImagePtr, so a button can keep its plain and active
 * images side by side.
 */
#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Editor controls (small). An "Active" twin's resource is its base's followed by "-active".
namespace MUVIcon::Controls {

const ImagePtr& addSound();
const ImagePtr& addSoundActive();
const ImagePtr& automix();
const ImagePtr& automixActive();
const ImagePtr& autoscroll();
const ImagePtr& autoscrollActive();
const ImagePtr& durationLinkBackground();
const ImagePtr& durationLinkBackgroundActive();
const ImagePtr& horizontalSliders();
const ImagePtr& horizontalSlidersActive();
const ImagePtr& list();
const ImagePtr& listActive();
const ImagePtr& lock();
const ImagePtr& lockActive();
const ImagePtr& metronome();
const ImagePtr& metronomeActive();
const ImagePtr& metronomeMark();
const ImagePtr& metronomeMarkActive();
const ImagePtr& power();
const ImagePtr& powerActive();
const ImagePtr& quantizeTriggers();
const ImagePtr& quantizeTriggersActive();
const ImagePtr& syncMarkersLockTime();
const ImagePtr& syncMarkersLockTimeActive();
const ImagePtr& tempoStretch();
const ImagePtr& tempoStretchActive();
const ImagePtr& verticalSliders();
const ImagePtr& verticalSlidersActive();

} // namespace MUVIcon::Controls
