/*
 * Declares the library navigation accessors in pairs, each plain image followed by its highlighted
 * twin; the first three pairs cover the sound library, its stems and generation.
 */
#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Navigation of the sound library (regular); a twin adds "-active".
namespace MUVIcon::LibraryNavigation {

const ImagePtr& muvSounds();
const ImagePtr& muvSoundsActive();
const ImagePtr& muvSoundsStems();
const ImagePtr& muvSoundsStemsActive();
const ImagePtr& muvSoundsGenerate();
const ImagePtr& muvSoundsGenerateActive();
const ImagePtr& extensions();
const ImagePtr& extensionsActive();
// From here the twin is named Down instead of Active, until help, which goes back to Active.
const ImagePtr& home();
const ImagePtr& homeDown();
const ImagePtr& mediaBridge();
const ImagePtr& mediaBridgeDown();
const ImagePtr& playlists();
const ImagePtr& playlistsDown();
const ImagePtr& replace();
const ImagePtr& replaceDown();
const ImagePtr& search();
const ImagePtr& searchDown();
const ImagePtr& soundpacks();
const ImagePtr& soundpacksDown();
const ImagePtr& triggerPad();
const ImagePtr& triggerPadDown();
const ImagePtr& triggersManager();
const ImagePtr& triggersManagerDown();
const ImagePtr& help();
const ImagePtr& helpActive();

} // namespace MUVIcon::LibraryNavigation
