#pragma once

#include <functional>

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

// Whether the connection to the display server broke. The run-loop driver then stopped the main run
// loop and handed it back to its own wait. Thread-safe.
bool displayWasLost();

// The status a program ends with when its display went away: its own end's, and the one the process
// ends with at once when a thread other than the main one finds the display gone and the program has
// not ended within the finish's patience (that thread may hold Xlib's lock on the display, on which the
// main thread's end could wait for good).
inline constexpr int displayLostExitStatus = 3;

// Ends the program when the toolkit finds the display gone inside a turn of its own loop, which cannot
// be left and after which it would end the process at once: `end` runs there on the main thread, does
// the program's usual teardown and exits. Found there again while an end already runs below, it runs
// again, and must then end the process at once. Installed for the object's life, from before the
// application object is made where start-up is to be covered; without one the toolkit ends the
// process. Main thread only.
class DisplayLostEnd {
public:
    explicit DisplayLostEnd(std::function<void()> end);
    ~DisplayLostEnd();
    DisplayLostEnd(const DisplayLostEnd&) = delete;
    DisplayLostEnd& operator=(const DisplayLostEnd&) = delete;
};

// Whether a window of this process has the window system's keyboard focus (false when the user
// switched to another program). Main thread only.
bool applicationIsActive();

} // namespace platform::qt
