#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Buttons of the metronome (regular); an active twin adds "_Down".
namespace MUVIcon::Metronome {

const ImagePtr& drums();
const ImagePtr& drumsActive();
const ImagePtr& quarterNote();
const ImagePtr& quarterNoteActive();
const ImagePtr& sixteenthNote();
const ImagePtr& sixteenthNoteActive();
const ImagePtr& synth();
const ImagePtr& synthActive();
const ImagePtr& wholeNote();
const ImagePtr& wholeNoteActive();

} // namespace MUVIcon::Metronome
