#pragma once

#include "Platform/Dispatch/RunLoop.hpp"

#include <atomic>
#include <functional>
#include <memory>

namespace platform::qt {

// Serves the main run loop from the Qt event loop: a wake from any thread posts one call to the main
// thread, which drains the run loop and arms a Qt timer for the next run-loop timer deadline. Since
// the work arrives as Qt events, it also runs inside Qt's nested loops (menus, dialogs, drags).
// On X11 it also watches the toolkit's connection to the display server: when it breaks (the server
// stopped, the session ended), the toolkit would end the process from inside its loop, under code
// that still runs. Before the toolkit looks, the driver logs it, leaves every Qt loop, stops the main
// run loop and hands it back to its own wait, so that the program ends through its usual finish.
class QtRunLoopDriver final : public RunLoopDriver {
public:
    QtRunLoopDriver();
    ~QtRunLoopDriver() override;

    // Thread-safe.
    void wake() override;
    // Spins a Qt event loop for up to `seconds` or until `stopRequested` holds. Main thread only.
    void runFor(double seconds, const std::function<bool()>& stopRequested) override;

    // Whether the display server went away. Thread-safe.
    static bool displayLost();
    // What ends the program when the toolkit finds the display gone inside a turn of its loop, where
    // it would end the process at once: the program's usual teardown, then exit; it does not return.
    // Main thread only.
    static void setDisplayLostEnd(std::function<void()> end);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::qt
