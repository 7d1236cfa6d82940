#pragma once

namespace platform::qt {

// Why the toolkit moved its keyboard focus to or from a native editor, reported with every change.
enum class FocusReason {
    // A click on the editor or on another native widget of the window.
    mouse,
    tab,
    backtab,
    // The window gained or lost activation (the user switched windows or programs).
    activation,
    // A popup (a context menu) took the keyboard for a moment, or gave it back.
    popup,
    shortcut,
    menuBar,
    // Anything else: a program's own move.
    other,
};

} // namespace platform::qt
