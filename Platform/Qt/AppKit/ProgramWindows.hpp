#pragma once

#include <vector>

namespace platform::qt {

// A rectangle in the desktop's global coordinates (y down, points).
struct GlobalRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// The top-level windows of this program that the display shows: this process's, and on X those of
// other processes running the same program (windows whose WM_CLASS is this program's: a second
// panel is a second process). Main thread only.
std::vector<GlobalRect> shownProgramWindows();

// Whether a window manager runs on the display (one that names itself by _NET_SUPPORTING_WM_CHECK,
// as the desktop's managers do): where none does, no title bar is drawn and a click raises nothing.
// True off X, where the display system places and raises windows itself. Main thread only.
bool windowManagerRuns();

} // namespace platform::qt
