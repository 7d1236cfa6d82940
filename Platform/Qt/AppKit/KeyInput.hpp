#pragma once

#include <string>

namespace platform::qt {

class WindowSurface;

// Delivers key presses to a surface as the window system would: each combination of `keys`, in
// Qt's portable text ("Ctrl+Shift+S", "Alt+F5", "Esc, Left"), becomes a native press and release.
// For tests and tools. Answers false, and sends nothing, when the text names no key.
bool sendKeySequence(WindowSurface& surface, const std::string& keys);

} // namespace platform::qt
