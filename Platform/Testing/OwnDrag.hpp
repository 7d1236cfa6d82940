#pragma once

// A drag that begins in one of our windows and goes out to another program, on the real X server
// (Xvfb, RealInput.hpp). The toolkit runs such a drag in a loop of its own on the main thread until
// the release, so the hand that moves the pointer works on a thread of its own, with an X connection
// of its own, and asks the main thread what it needs to know through the main queue (which the drag's
// loop serves). The other program is a window of its own connection that takes part in drags.

#include "Platform/Testing/RealInput.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::test::real {

class OwnDrag {
public:
    // The other program's window, 200 pixels square, shown beside `window` where the screen has room.
    explicit OwnDrag(const Window& window);
    ~OwnDrag();
    OwnDrag(const OwnDrag&) = delete;
    OwnDrag& operator=(const OwnDrag&) = delete;

    // Whether the other program's window is on the screen; why not where it is not.
    bool started() const;
    const std::string& failure() const;
    ScreenPoint otherProgramCentre() const;

    // Runs `hand` on the hand's thread, once; returns at once. The main thread then runs its loop
    // until finished(), or waits in waitUntilFinished().
    void run(std::function<void(OwnDrag&)> hand);
    bool finished() const;
    // Main thread: runs the program's own loop (RunLoop::run, one turn of the toolkit's loop, as the
    // program's main does) until the hand is done. A test's short spins would also drain the main
    // queue themselves, which within the drag only the drag's loop does in the program.
    void waitUntilFinished();

    // For the hand. The pointer moves as a hand's does, in small steps.
    void pressAt(ScreenPoint point);
    void moveTo(ScreenPoint point);
    // At once, one move: the drag begins from a single move of the pointer.
    void jumpTo(ScreenPoint point);
    void release();
    // What the screen shows in a rectangle (RealInput's screenPixels), read on the hand's connection
    // with nothing asked of the main thread, whose drawing the asking could wake.
    std::vector<unsigned> screenPixels(const Rect& rect);
    // Whether the server's hit test at `point` (the window the pointer's events go to, and that a
    // drag's source finds under the pointer) reaches the other program's window, through whatever
    // window of ours lies over it there.
    bool reachesOtherProgram(ScreenPoint point);
    // Until `condition`, run on the main queue, holds; false after the time-out.
    bool waitOnMain(const std::function<bool()>& condition, double timeoutSeconds = 20);
    // Until the drag's source has told the other program that the pointer is over its window: by
    // then the source has told the window it came from that the drag left. False after the time-out.
    bool waitUntilOverOtherProgram(double timeoutSeconds = 20);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::test::real
