/*
 * Builds the other program of a drag test. A separate XCB connection makes a drag-aware,
 * override-redirect window beside one of our windows, and a separate Xlib connection moves the
 * pointer from the hand's thread. Setup failures are recorded in State rather than thrown, so
 * callers check started() before run(). run() starts the hand's thread; when the hand returns, the
 * thread syncs its display, sets finished and queues a stop of the main run loop, which
 * waitUntilFinished() runs until then. The destructor joins that thread before closing both
 * connections, which the thread uses until it ends.
 */
#include "Platform/Testing/OwnDrag.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Qt/AppKit/Detail/Xcb.hpp"

#include <xcb/xcb.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>

namespace platform::test::real {

using qt::detail::internAtom;
using qt::detail::XcbReply;

// Kept behind a pointer so the hand's thread, which captures this, always reaches the same State.
// failure stays empty only while every setup step succeeded.
struct OwnDrag::State {
    std::string failure;
    // The other program's window in root coordinates; otherProgramCentre() reads its middle.
    Rect frame;
    // The other program: a window on a connection of its own, read only by the hand's thread once it
    // runs.
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    // XdndPosition's atom, interned once so waitUntilOverOtherProgram can match client messages
    // against it.
    xcb_atom_t position = XCB_ATOM_NONE;
    // The hand's own connection, for its pointer.
    Display* display = nullptr;
    // Built on no display until the constructor has the hand's display to give it.
    Pointer pointer { nullptr };
    std::thread thread;
    // Written by the hand's thread after its last request is synced and read by the main thread,
    // hence atomic.
    std::atomic<bool> finished { false };
};

OwnDrag::OwnDrag(const Window& window)
    : m_state(std::make_unique<State>())
{
    auto& s = *m_state;
    // Empty when the display is not running or the toolkit has not made our native window yet.
    const auto ours = serverWindow(window);
    if (!RealDisplay::available() || !ours) {
        s.failure = !ours ? "the window is not on the screen" : "no real display";
        return;
    }
    // Both connections open the DISPLAY that RealDisplay::start set. xcb_connect returns a
    // connection in an error state rather than null, which is why it is tested with
    // xcb_connection_has_error.
    s.connection = xcb_connect(nullptr, nullptr);
    s.display = XOpenDisplay(nullptr);
    if (xcb_connection_has_error(s.connection) || !s.display) {
        s.failure = "no connection to the X server";
        return;
    }
    s.pointer = Pointer(s.display);
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(s.connection)).data;
    // Right of our window, else left of it, 40 pixels apart, at its top.
    constexpr double side = 200, gap = 40;
    const Rect& at = ours->geometry;
    // With our window spanning x 100 to 500 on a 1024-pixel screen, 500 + 40 + 200 = 740 fits, so
    // x = 540. At 700 to 900, 1140 does not fit, so x = max(0, 700 - 240) = 460.
    const double x
        = at.maxX() + gap + side <= screen->width_in_pixels ? at.maxX() + gap : std::max(0.0, at.minX() - gap - side);
    s.frame = Rect(x, at.minY(), side, side);
    s.window = xcb_generate_id(s.connection);
    // Values follow the mask's bit order, back pixel before override-redirect. Override-redirect
    // set to 1 keeps a window manager from moving or framing the window, so it stays at frame.
    const std::uint32_t values[] { screen->black_pixel, 1 };
    xcb_create_window(s.connection, XCB_COPY_FROM_PARENT, s.window, screen->root, std::int16_t(s.frame.minX()),
        std::int16_t(s.frame.minY()), std::uint16_t(side), std::uint16_t(side), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // It takes part in drags (protocol version 5), as any program that takes drops does.
    const std::uint32_t version = 5;
    xcb_change_property(s.connection, XCB_PROP_MODE_REPLACE, s.window, internAtom(s.connection, "XdndAware"),
        XCB_ATOM_ATOM, 32, 1, &version);
    s.position = internAtom(s.connection, "XdndPosition");
    xcb_map_window(s.connection, s.window);
    // A round trip: the reply comes only after the server has handled the create, property and map
    // requests queued before it, so a null reply means the window does not exist.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(s.connection, xcb_get_window_attributes(s.connection, s.window), nullptr));
    if (!attributes) {
        s.failure = "the other program's window could not be made";
        return;
    }
}

OwnDrag::~OwnDrag()
{
    auto& s = *m_state;
    // Joined first, because the hand's thread uses the display until it ends.
    if (s.thread.joinable())
        s.thread.join();
    if (s.display)
        XCloseDisplay(s.display);
    if (s.connection)
        xcb_disconnect(s.connection);
}

bool OwnDrag::started() const
{
    return m_state->failure.empty();
}

const std::string& OwnDrag::failure() const
{
    return m_state->failure;
}

ScreenPoint OwnDrag::otherProgramCentre() const
{
    return { int(m_state->frame.midX()), int(m_state->frame.midY()) };
}

void OwnDrag::run(std::function<void(OwnDrag&)> hand)
{
    // The thread captures this, so the OwnDrag must outlive it; the destructor's join makes sure
    // it does.
    m_state->thread = std::thread([this, hand = std::move(hand)] {
        hand(*this);
        // Sends the hand's last pointer requests to the server before the main thread learns that
        // the hand is done.
        XSync(m_state->display, False);
        m_state->finished.store(true);
        // The main thread may be waiting in its loop for nothing else.
        DispatchQueue::main()->async([] { RunLoop::main().stop(); });
    });
}

void OwnDrag::waitUntilFinished()
{
    // When the hand is already done, the loop is not entered; otherwise the stop that the hand's
    // thread queues ends it.
    if (!m_state->finished.load())
        RunLoop::main().run();
}

bool OwnDrag::finished() const
{
    return m_state->finished.load();
}

void OwnDrag::pressAt(ScreenPoint point)
{
    m_state->pointer.moveTo(point);
    m_state->pointer.press();
}

void OwnDrag::moveTo(ScreenPoint point)
{
    // At a hand's pace: the drag's loop on the main thread takes each move as it comes.
    m_state->pointer.glide(point, 20, std::chrono::milliseconds(20));
}

void OwnDrag::jumpTo(ScreenPoint point)
{
    m_state->pointer.moveTo(point);
}

void OwnDrag::release()
{
    m_state->pointer.release();
}

std::vector<unsigned> OwnDrag::screenPixels(const Rect& rect)
{
    return real::screenPixels(
        m_state->display, int(rect.minX()), int(rect.minY()), int(rect.width()), int(rect.height()));
}

bool OwnDrag::reachesOtherProgram(ScreenPoint point)
{
    auto& s = *m_state;
    // Translating a point from the root to itself gives, in child, the top-level window that the
    // server finds under that point, or none.
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(s.connection)).data;
    XcbReply<xcb_translate_coordinates_reply_t> top(xcb_translate_coordinates_reply(s.connection,
        xcb_translate_coordinates(
            s.connection, screen->root, screen->root, std::int16_t(point.x), std::int16_t(point.y)),
        nullptr));
    return top && top->child == s.window;
}

bool OwnDrag::waitOnMain(const std::function<bool()>& condition, double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // A new promise for each try, because a promise can be set only once. Shared ownership
        // keeps it alive for a block that runs after this call has already timed out.
        auto answer = std::make_shared<std::promise<bool>>();
        auto future = answer->get_future();
        DispatchQueue::main()->async([answer, condition] { answer->set_value(condition()); });
        // The main thread did not run the block before the deadline.
        if (future.wait_until(deadline) != std::future_status::ready)
            return false;
        if (future.get())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool OwnDrag::waitUntilOverOtherProgram(double timeoutSeconds)
{
    auto& s = *m_state;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Drains every pending event before checking the connection and sleeping.
        while (auto* raw = xcb_poll_for_event(s.connection)) {
            XcbReply<xcb_generic_event_t> event(raw);
            // The top bit marks events sent by another client with SendEvent, as the drag's source
            // sends XdndPosition; masking the bit keeps those events.
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            const auto& message = *reinterpret_cast<const xcb_client_message_event_t*>(raw);
            // The source sends a place only once it has told the window it left that the drag is gone.
            if (message.type == s.position && message.window == s.window)
                return true;
        }
        // A broken connection brings no more events, so waiting longer cannot succeed.
        if (xcb_connection_has_error(s.connection))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace platform::test::real
