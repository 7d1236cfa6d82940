#pragma once

#include <string>

namespace platform::qt {

class WindowSurface;

// Delivers key presses to a surface as the window system would: each combination of `keys`, in
// Qt's portable text ("Ctrl+Shift+S", "Alt+F5", "Esc, Left"), becomes a native press and release.
// For code that types on the person's behalf: the editors' typeText, tools that drive a window, tests.
// Answers false, and sends nothing, when the text names no key.
bool sendKeySequence(WindowSurface& surface, const std::string& keys);
// The same for any widget of Platform/Qt (a QWidget*), for instance a native view over a surface.
bool sendKeySequenceToWidget(void* widget, const std::string& keys);
// Types `text` into a widget (a QWidget*) one character at a time, each a press and release:
// "\r" and "\n" as Return, and tab, escape and backspace as their keys.
void sendTextToWidget(void* widget, const std::string& text);

} // namespace platform::qt
