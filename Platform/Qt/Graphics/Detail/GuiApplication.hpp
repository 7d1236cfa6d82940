#pragma once

namespace platform::qt {

// Makes the process's Qt GUI application object when none exists yet. Fonts, text layout and the
// image codecs need one. Call it on the main thread; off the main thread it only reports whether an
// application object already exists.
bool ensureGuiApplication();

} // namespace platform::qt
