#include "MUVIcon/Metronome.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Metronome {

// Binds each metronome button and its Active twin to bundle resources; the twin always loads the
// same name with _Down appended, as wholeNote loads Button_NoteWhole and wholeNoteActive loads
// Button_NoteWhole_Down.
MUVICON_BUNDLE_IMAGE(drums, "Button_Metronome_Drums")
MUVICON_BUNDLE_IMAGE(drumsActive, "Button_Metronome_Drums_Down")
MUVICON_BUNDLE_IMAGE(quarterNote, "Button_NoteQuarter")
MUVICON_BUNDLE_IMAGE(quarterNoteActive, "Button_NoteQuarter_Down")
MUVICON_BUNDLE_IMAGE(sixteenthNote, "Button_Note16th")
MUVICON_BUNDLE_IMAGE(sixteenthNoteActive, "Button_Note16th_Down")
MUVICON_BUNDLE_IMAGE(synth, "Button_Metronome_Synth")
MUVICON_BUNDLE_IMAGE(synthActive, "Button_Metronome_Synth_Down")
MUVICON_BUNDLE_IMAGE(wholeNote, "Button_NoteWhole")
MUVICON_BUNDLE_IMAGE(wholeNoteActive, "Button_NoteWhole_Down")

} // namespace MUVIcon::Metronome
