#pragma once

namespace platform::qt {

// Makes the process's Qt GUI application object when none exists yet. Fonts, text layout and the
// image codecs need one. Call it on the main thread; off the main thread it only reports whether an
// application object already exists.
bool ensureGuiApplication();

// Leaves the application object to the process's end instead of deleting it when the program finishes:
// with its display server gone, its teardown would still talk to it (the drawing context's). Main
// thread only.
void keepApplicationAtFinish();

} // namespace platform::qt
