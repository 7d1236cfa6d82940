#pragma once

namespace platform::qt {

// Makes the process's Qt application object (a widget application, so that menus and hosted editors
// work) when none exists yet, and hands the main run loop to the Qt event loop. Main thread only;
// off the main thread it only reports whether an application object exists.
bool ensureApplication();

// Serves RunLoop::main() from the Qt event loop of an existing application object. Called by
// ensureApplication; call it yourself when another part made the application object. Main thread only.
void installRunLoopDriver();

// Whether the application object is a widget application (a plain GUI application made earlier
// cannot show menus or hosted editors).
bool isWidgetApplication();

// Whether a window of this process has the window system's keyboard focus (false when the user
// switched to another program). Main thread only.
bool applicationIsActive();

} // namespace platform::qt
