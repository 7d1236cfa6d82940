#pragma once

#include "Platform/Dispatch/RunLoop.hpp"

#include <atomic>
#include <functional>
#include <memory>

namespace platform::qt {

// Serves the main run loop from the Qt event loop: a wake from any thread posts one call to the main
// thread, which drains the run loop and arms a Qt timer for the next run-loop timer deadline. Since
// the work arrives as Qt events, it also runs inside Qt's nested loops (menus, dialogs, drags).
// When the display server goes away (DisplayWatch), it leaves every Qt loop, stops the main run loop
// and hands it back to its own wait, so that the program ends through its usual finish.
class QtRunLoopDriver final : public RunLoopDriver {
public:
    QtRunLoopDriver();
    ~QtRunLoopDriver() override;

    // Thread-safe.
    void wake() override;
    // Spins a Qt event loop for up to `seconds` or until `stopRequested` holds. Main thread only.
    void runFor(double seconds, const std::function<bool()>& stopRequested) override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::qt
