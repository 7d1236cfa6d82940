/*
 * Declares the accessors of the Action icon catalogue. Each returns a const reference to an
 * ImagePtr, so a caller can hold the reference or compare the image by pointer. Most members come
 * as a base and a twin named Down or Active, used for the pressed or highlighted state.
 * zoomHorizontal, zoomVertical, detach and dock have no twin. When changing one of a pair, keep
 * both of its resources in step so the two states still match.
 */
#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Small action buttons and indicators (small; the stepper halves 20 × 12). A twin's resource is its
// base's followed by "-active".
namespace MUVIcon::Action {

const ImagePtr& audioPreview();
const ImagePtr& audioPreviewDown();
const ImagePtr& back();
const ImagePtr& backDown();
const ImagePtr& bookmark();
const ImagePtr& bookmarkDown();
const ImagePtr& checkbox();
const ImagePtr& checkboxActive();
const ImagePtr& closeButton();
const ImagePtr& closeButtonDown();
const ImagePtr& contextualActions();
const ImagePtr& contextualActionsDown();
const ImagePtr& downloadIndicator();
const ImagePtr& downloadIndicatorActive();
const ImagePtr& edit();
const ImagePtr& editDown();
const ImagePtr& error();
const ImagePtr& errorDown();
const ImagePtr& expandPanel();
const ImagePtr& expandPanelDown();
// Named with a trailing underscore because export is a reserved word in C++.
const ImagePtr& export_();
const ImagePtr& exportDown();
const ImagePtr& forward();
const ImagePtr& forwardDown();
const ImagePtr& importPanel();
const ImagePtr& importPanelDown();
const ImagePtr& loopSmall();
const ImagePtr& loopSmallDown();
const ImagePtr& metadataTag();
const ImagePtr& metadataTagActive();
const ImagePtr& minus();
const ImagePtr& minusActive();
const ImagePtr& options();
const ImagePtr& optionsDown();
const ImagePtr& plus();
const ImagePtr& plusActive();
const ImagePtr& plusCircle();
const ImagePtr& plusCircleDown();
const ImagePtr& refresh();
const ImagePtr& refreshActive();
const ImagePtr& reset();
const ImagePtr& resetActive();
const ImagePtr& reveal();
const ImagePtr& revealActive();
const ImagePtr& revealEye();
const ImagePtr& revealEyeActive();
const ImagePtr& roundCheckmark();
const ImagePtr& roundCheckmarkActive();
const ImagePtr& sendToTimeline();
const ImagePtr& sendToTimelineActive();
const ImagePtr& sendToTimelineRound();
const ImagePtr& sendToTimelineRoundActive();
const ImagePtr& settings();
const ImagePtr& settingsDown();
const ImagePtr& showInFinder();
const ImagePtr& showInFinderActive();
const ImagePtr& solidRoundCheckmark();
const ImagePtr& solidRoundCheckmarkActive();
// The stepper is split into up and down halves, each with its own active twin.
const ImagePtr& stepperDown();
const ImagePtr& stepperDownActive();
const ImagePtr& stepperUp();
const ImagePtr& stepperUpActive();
const ImagePtr& swap();
const ImagePtr& swapActive();
// A lone member with no Down or Active twin, like zoomVertical, detach and dock.
const ImagePtr& zoomHorizontal();
const ImagePtr& zoomVertical();
const ImagePtr& audio();
const ImagePtr& audioActive();
const ImagePtr& detach();
const ImagePtr& dock();
const ImagePtr& element();
const ImagePtr& elementActive();
const ImagePtr& playlist();
const ImagePtr& playlistActive();
const ImagePtr& scissors();
const ImagePtr& scissorsActive();
const ImagePtr& tags();
const ImagePtr& tagsActive();
const ImagePtr& splitStems();
const ImagePtr& splitStemsActive();

} // namespace MUVIcon::Action
