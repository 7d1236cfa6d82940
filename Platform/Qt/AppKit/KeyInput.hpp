#pragma once

#include <string>

namespace platform::qt {

class WindowSurface;

// Delivers key presses to a surface as the window system would: each combination of `keys`, in
// Qt's portable text ("Ctrl+Shift+S", "Alt+F5", "Esc, Left"), becomes a native press and release.
// For tests and tools. Answers false, and sends nothing, when the text names no key.
bool sendKeySequence(WindowSurface& surface, const std::string& keys);
// The same for any widget of Platform/Qt (a QWidget*), for instance a native view over a surface.
bool sendKeySequenceToWidget(void* widget, const std::string& keys);

} // namespace platform::qt
