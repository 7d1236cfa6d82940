#pragma once

// A window manager on the real display (RealInput.hpp) for the tests of what one does to a program's
// windows (raising, stacking), and a window of another program that it manages. Main thread only.

#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace platform::test::real {

// Runs openbox on the real display while the object lives, with its own settings as installed; stopped
// at the end, which gives the windows it managed back to the root. Start it before the windows it is
// to manage are shown.
class RunningWindowManager {
public:
    RunningWindowManager();
    ~RunningWindowManager();
    RunningWindowManager(const RunningWindowManager&) = delete;
    RunningWindowManager& operator=(const RunningWindowManager&) = delete;

    // Whether it manages the display; why not where it does not (not installed, would not start).
    bool started() const;
    const std::string& failure() const;

    // Waits until the manager has handled every event the server gave it before the call. It takes a
    // click on a window it manages in a grab of its own and hands it on to the window only once it has
    // handled it, so input sent before reaches the window after what is sent after: settle() waits
    // here first. True at once where no manager runs; false when it did not answer in time.
    static bool caughtUp(double timeoutSeconds);

private:
    struct State;
    std::unique_ptr<State> m_state;
    // The manager running now, if any.
    static State* s_running;
    // Asks the manager a question it answers in turn, and waits for the answer.
    static bool askedAndAnswered(State& s, double timeoutSeconds);
};

// A window of another program (a connection of its own), filled with one colour and managed like any
// program's: the window manager frames it and puts it in front when it is shown. `frame` is where its
// content goes on the screen, in pixels from the screen's top left.
class OtherProgramWindow {
public:
    OtherProgramWindow(const Rect& frame, unsigned rgb);
    ~OtherProgramWindow();
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    bool shown() const;
    const std::string& failure() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::test::real

// Starts the window manager in `manager` (a std::optional<RunningWindowManager>), skipping the calling
// test, saying why, where no real display could be had or the manager would not start. Call it before
// the windows it is to manage are shown: in a fixture's SetUp, before the base's SetUp shows them.
#define MUV_START_WINDOW_MANAGER(manager)                                                                              \
    do {                                                                                                               \
        MUV_REQUIRE_REAL_DISPLAY();                                                                                    \
        (manager).emplace();                                                                                           \
        if (!(manager)->started())                                                                                     \
            GTEST_SKIP() << "no window manager to run: " << (manager)->failure();                                      \
    } while (0)
