/*
 * Sends pointer motion and button events through XTest on the connection the Pointer was given.
 * Each call then waits with XSync until the server has taken the events before it returns. With no
 * connection, every call does nothing. glide reads where the pointer is now and splits the way
 * into even steps of moveTo.
 */
#include "Platform/Testing/RealPointer.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <thread>

namespace platform::test::real {

namespace {

    unsigned xButton(int button)
    {
        // Button numbers below 1 become 1, the first X button: press(0) presses button 1.
        return unsigned(std::max(1, button));
    }

} // namespace

Pointer::Pointer(Display* display)
    : m_display(display)
{
}

void Pointer::moveTo(ScreenPoint point)
{
    if (!m_display)
        return;
    // A screen of -1 means the screen the pointer is on now; the move is absolute, not relative.
    XTestFakeMotionEvent(m_display, -1, point.x, point.y, CurrentTime);
    XSync(m_display, False);
}

void Pointer::glide(ScreenPoint point, int steps, std::chrono::milliseconds pause)
{
    if (!m_display)
        return;
    ::Window root = 0, child = 0;
    ScreenPoint from;
    int x = 0, y = 0;
    unsigned mask = 0;
    // If the pointer is not on this root's screen, the glide starts at the target, so every step
    // lands on it.
    if (!XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &from.x, &from.y, &x, &y, &mask))
        from = point;
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        if (i > 1 && pause.count() > 0)
            std::this_thread::sleep_for(pause);
        // Integer steps from 0 to 100 in 3 give 33, 66 and 100, so the last step always lands
        // exactly on `point`.
        moveTo({ from.x + (point.x - from.x) * i / steps, from.y + (point.y - from.y) * i / steps });
    }
}

void Pointer::press(int button)
{
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, xButton(button), True, CurrentTime);
    XSync(m_display, False);
}

void Pointer::release(int button)
{
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, xButton(button), False, CurrentTime);
    XSync(m_display, False);
}

} // namespace platform::test::real
