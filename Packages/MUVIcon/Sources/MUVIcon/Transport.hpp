/*
 * Declares the transport button accessors. Each returns a reference to an ImagePtr held by the
 * implementation, so the catalogue tests can compare the addresses from two reads.
 */
#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Transport controls (regular). A pressed twin's resource is its base's followed by "-active".
namespace MUVIcon::Transport {

// Base and twin are declared side by side. The catalogue test requires a row whose name plus Down
// or Active is also listed to carry that twin as partner.
const ImagePtr& fastForward();
const ImagePtr& fastForwardDown();
const ImagePtr& favorite();
const ImagePtr& favoriteActive();
const ImagePtr& link();
const ImagePtr& linkActive();
const ImagePtr& loop();
const ImagePtr& loopDown();
const ImagePtr& mtc();
const ImagePtr& mtcDown();
const ImagePtr& nextMarker();
const ImagePtr& nextMarkerDown();
const ImagePtr& play();
const ImagePtr& playDown();
const ImagePtr& preview();
const ImagePtr& previewActive();
const ImagePtr& previousMarker();
const ImagePtr& previousMarkerDown();
const ImagePtr& record();
const ImagePtr& recordDown();
const ImagePtr& rewind();
const ImagePtr& rewindDown();
const ImagePtr& slip();
const ImagePtr& slipDown();
const ImagePtr& stepBack();
const ImagePtr& stepBackDown();
const ImagePtr& stepForward();
const ImagePtr& stepForwardDown();
const ImagePtr& syncLock();
const ImagePtr& syncLockOff();
const ImagePtr& toBeginning();
const ImagePtr& toBeginningDown();
const ImagePtr& toEnd();
const ImagePtr& toEndDown();

} // namespace MUVIcon::Transport
