#pragma once

// The pointer as a hand moves it, sent to an X server through the XTest extension: the one sender of
// pointer events for the real-input harness (RealInput.hpp) and the drag test's peer program.

#include <chrono>

// Xlib's connection (Display).
struct _XDisplay;

namespace platform::test::real {

// A point on the X screen, in pixels from its top-left corner.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The pointer as a hand moves it, through XTest on an X connection of its user's: the harness's
// own (real::pointer(), RealInput.hpp), one that a thread of its own opened (a drag's hand, OwnDrag)
// or another program's. Each call returns once the server has taken its events. One thread at a time.
class Pointer {
public:
    explicit Pointer(::_XDisplay* display);

    void moveTo(ScreenPoint point);
    // Moves from where the pointer is to `point` in `steps` even moves, `pause` apart: a hand's
    // pace, for a loop that takes the moves as they come (a drag's).
    void glide(ScreenPoint point, int steps = 10, std::chrono::milliseconds pause = {});
    void press(int button = 1);
    void release(int button = 1);

private:
    ::_XDisplay* m_display;
};

} // namespace platform::test::real
