#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Small action buttons (small; the stepper halves 20 × 12).
namespace MUVIcon::Action {

const ImagePtr& audio();
const ImagePtr& audioActive();
const ImagePtr& checkbox();
const ImagePtr& checkboxActive();
const ImagePtr& closeButton();
const ImagePtr& closeButtonDown();
const ImagePtr& contextualActions();
const ImagePtr& contextualActionsDown();
const ImagePtr& error();
const ImagePtr& errorDown();
const ImagePtr& expandPanel();
const ImagePtr& expandPanelDown();
const ImagePtr& export_();
const ImagePtr& exportDown();
const ImagePtr& importPanel();
const ImagePtr& importPanelDown();
const ImagePtr& refresh();
const ImagePtr& refreshActive();
const ImagePtr& reset();
const ImagePtr& resetActive();
const ImagePtr& showInFinder();
const ImagePtr& showInFinderActive();
const ImagePtr& stepperDown();
const ImagePtr& stepperDownActive();
const ImagePtr& stepperUp();
const ImagePtr& stepperUpActive();

} // namespace MUVIcon::Action
