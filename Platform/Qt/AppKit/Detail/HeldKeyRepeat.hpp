#pragma once

// A held key's repeats, told apart from new presses. X reports a held key's repeats as a release and
// a press each, which the toolkit takes for a new press when the press is not yet queued behind the
// release (as under load): a button pressed by a held key would be pressed again at each repeat.
// Asked instead, the server leaves the releases out (XKB's detectable repeat), so that a press of a
// key still down is a repeat. Main thread only.

class QKeyEvent;

namespace platform::qt::detail {

// Asks the toolkit's X connection for detectable repeat, once; nothing elsewhere (offscreen).
void askForDetectableKeyRepeat();
// Has the keys held forgotten as they are released, wherever the release goes in this process (a
// native view that takes its keys itself, a menu), and all of them once the application's windows
// lose the keyboard, since a release then goes to another program. Once, once the application object
// exists.
void watchKeyReleases();
// Notes the press or release; answers whether a press repeats a key still held (pressed within a
// second before, with no release since).
bool repeatsHeldKey(const QKeyEvent& event, bool down);

} // namespace platform::qt::detail
