/*
 * Defines the Controls catalogue's members from the icon bundle. Each member loads its named
 * resource on the first call through MUVICON_BUNDLE_IMAGE and keeps it in a function-local static,
 * so repeated calls return the same ImagePtr. Changing a resource string here changes which bundle
 * image every caller of that member gets.
 */
#include "MUVIcon/Controls.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Controls {

// Most bases use their own name as the resource and their twin adds "-active". Three differ: list
// reads "list-icon", lock reads "lock-off", and lockActive reads "lock-active", not
// "lock-off-active".
MUVICON_BUNDLE_IMAGE(addSound, "add-sound")
MUVICON_BUNDLE_IMAGE(addSoundActive, "add-sound-active")
MUVICON_BUNDLE_IMAGE(automix, "automix")
MUVICON_BUNDLE_IMAGE(automixActive, "automix-active")
MUVICON_BUNDLE_IMAGE(autoscroll, "autoscroll")
MUVICON_BUNDLE_IMAGE(autoscrollActive, "autoscroll-active")
MUVICON_BUNDLE_IMAGE(durationLinkBackground, "duration-link-background")
MUVICON_BUNDLE_IMAGE(durationLinkBackgroundActive, "duration-link-background-active")
MUVICON_BUNDLE_IMAGE(horizontalSliders, "horizontal-sliders")
MUVICON_BUNDLE_IMAGE(horizontalSlidersActive, "horizontal-sliders-active")
MUVICON_BUNDLE_IMAGE(list, "list-icon")
MUVICON_BUNDLE_IMAGE(listActive, "list-icon-active")
MUVICON_BUNDLE_IMAGE(lock, "lock-off")
MUVICON_BUNDLE_IMAGE(lockActive, "lock-active")
MUVICON_BUNDLE_IMAGE(metronome, "metronome")
MUVICON_BUNDLE_IMAGE(metronomeActive, "metronome-active")
MUVICON_BUNDLE_IMAGE(metronomeMark, "metronome-mark")
MUVICON_BUNDLE_IMAGE(metronomeMarkActive, "metronome-mark-active")
MUVICON_BUNDLE_IMAGE(power, "power")
MUVICON_BUNDLE_IMAGE(powerActive, "power-active")
MUVICON_BUNDLE_IMAGE(quantizeTriggers, "quantize-triggers")
MUVICON_BUNDLE_IMAGE(quantizeTriggersActive, "quantize-triggers-active")
MUVICON_BUNDLE_IMAGE(syncMarkersLockTime, "sync-markers-lock-time")
MUVICON_BUNDLE_IMAGE(syncMarkersLockTimeActive, "sync-markers-lock-time-active")
MUVICON_BUNDLE_IMAGE(tempoStretch, "tempo-stretch")
MUVICON_BUNDLE_IMAGE(tempoStretchActive, "tempo-stretch-active")
MUVICON_BUNDLE_IMAGE(verticalSliders, "vertical-sliders")
MUVICON_BUNDLE_IMAGE(verticalSlidersActive, "vertical-sliders-active")

} // namespace MUVIcon::Controls
