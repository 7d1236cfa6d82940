/*
 * Defines the Action catalogue's members that come from the icon bundle. Each one is made by
 * MUVICON_BUNDLE_IMAGE, which loads the named resource on the first call and keeps it in a
 * function-local static. Every later call returns the same ImagePtr, so callers may compare these
 * pointers by identity.
 */
#include "MUVIcon/Action.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Action {

// The resource names do not always follow the member names. closeButtonDown reads
// "close-button-active", export_ reads "export-panel", and contextualActionsDown reads
// "contextualActionsActive". The trailing underscore in export_ is there because export is a C++
// keyword.
MUVICON_BUNDLE_IMAGE(audio, "action-audio")
MUVICON_BUNDLE_IMAGE(audioActive, "action-audio-active")
MUVICON_BUNDLE_IMAGE(checkbox, "checkbox")
MUVICON_BUNDLE_IMAGE(checkboxActive, "checkbox-active")
MUVICON_BUNDLE_IMAGE(closeButton, "close-button")
MUVICON_BUNDLE_IMAGE(closeButtonDown, "close-button-active")
MUVICON_BUNDLE_IMAGE(contextualActions, "contextualActions")
MUVICON_BUNDLE_IMAGE(contextualActionsDown, "contextualActionsActive")
MUVICON_BUNDLE_IMAGE(error, "error")
MUVICON_BUNDLE_IMAGE(errorDown, "error-active")
MUVICON_BUNDLE_IMAGE(expandPanel, "expand-panel")
MUVICON_BUNDLE_IMAGE(expandPanelDown, "expand-panel-active")
MUVICON_BUNDLE_IMAGE(export_, "export-panel")
MUVICON_BUNDLE_IMAGE(exportDown, "export-panel-active")
MUVICON_BUNDLE_IMAGE(importPanel, "import-panel")
MUVICON_BUNDLE_IMAGE(importPanelDown, "import-panel-active")
MUVICON_BUNDLE_IMAGE(refresh, "refresh")
MUVICON_BUNDLE_IMAGE(refreshActive, "refresh-active")
MUVICON_BUNDLE_IMAGE(reset, "reset")
MUVICON_BUNDLE_IMAGE(resetActive, "reset-active")
MUVICON_BUNDLE_IMAGE(showInFinder, "show-in-finder")
MUVICON_BUNDLE_IMAGE(showInFinderActive, "show-in-finder-active")
MUVICON_BUNDLE_IMAGE(stepperDown, "stepper-down")
MUVICON_BUNDLE_IMAGE(stepperDownActive, "stepper-down-active")
MUVICON_BUNDLE_IMAGE(stepperUp, "stepper-up")
MUVICON_BUNDLE_IMAGE(stepperUpActive, "stepper-up-active")

} // namespace MUVIcon::Action
