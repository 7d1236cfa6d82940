/*
 * Starts openbox as a child process on the real X display and waits until it is proven ready. A
 * second class maps a plain window over a connection of its own, so the manager handles it as
 * another program's window. Each constructor stores its first failure as text and returns early,
 * so started() and shown() just test whether that text is empty. Both readiness and catch-up work
 * by a round trip: a _NET_REQUEST_FRAME_EXTENTS request for a probe window that is never mapped,
 * answered by a _NET_FRAME_EXTENTS property change on it. s_running points at the live manager's
 * state for the static caughtUp().
 */
#include "Platform/Testing/WindowManagerRun.hpp"

#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace platform::test::real {

namespace {

    // Whether a window manager says it runs: the root names a check window that names itself.
    bool managerRuns(Display* display)
    {
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        auto named = [&](::Window on) -> ::Window {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            ::Window result = None;
            if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
                    == Success
                && data) {
                // Only a single 32-bit window id counts; any other shape of property reads as
                // None.
                if (format == 32 && count == 1)
                    result = *reinterpret_cast<::Window*>(data);
                XFree(data);
            }
            return result;
        };
        XSync(display, False);
        const ::Window window = named(DefaultRootWindow(display));
        // A check window that is gone is an X error: caught, and read as no manager.
        auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // The check window must name itself too, so a root property that still points at a window
        // no longer carrying it reads as no manager.
        const bool runs = window != None && named(window) == window;
        // The sync makes any error from the second read arrive while the silent handler is still
        // installed.
        XSync(display, False);
        XSetErrorHandler(previous);
        return runs;
    }

    // Polls `condition` until it holds or `seconds` pass.
    template <class Condition> bool waitFor(Condition condition, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

} // namespace

struct RunningWindowManager::State {
    std::string failure;
    Display* display = nullptr;
    ChildProcess process;
    // A window never shown, whose frame extents the manager is asked for: its answer, a property set
    // on it, comes once it has handled every event before the question.
    ::Window probe = None;
};

// Set only once a constructor has fully succeeded, and cleared only by the destructor of that same
// object.
RunningWindowManager::State* RunningWindowManager::s_running = nullptr;

RunningWindowManager::RunningWindowManager()
    : m_state(std::make_unique<State>())
{
    auto& s = *m_state;
    constexpr const char* program = "/usr/bin/openbox";
    if (!RealDisplay::available()) {
        s.failure = "no real display";
        return;
    }
    if (!std::filesystem::exists(program)) {
        s.failure = "openbox is not installed (scripts/bootstrap installs it)";
        return;
    }
    s.display = XOpenDisplay(nullptr);
    if (!s.display) {
        s.failure = "no connection to the X server";
        return;
    }
    // Only one client can redirect the root's substructure, so openbox could not take the display
    // from a manager already there.
    if (managerRuns(s.display)) {
        s.failure = "another window manager runs on the display";
        return;
    }
    s.process = ChildProcess(program, { "--sm-disable" }, "/dev/null");
    if (!s.process.started()) {
        s.failure = "openbox would not start";
        return;
    }
    // The wait also ends when the process exits, so a crashed openbox fails at once rather than
    // after 20 seconds; the second managerRuns tells which of the two ended the wait.
    if (!waitFor([&] { return managerRuns(s.display) || s.process.hasExited(); }, 20) || !managerRuns(s.display)) {
        s.failure = "openbox did not take the display";
        return;
    }
    // A 1x1 window at the origin, never mapped; only its property changes are selected.
    s.probe = XCreateSimpleWindow(s.display, DefaultRootWindow(s.display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(s.display, s.probe, PropertyChangeMask);
    XSync(s.display, False);
    // It names itself on the root before it serves requests, and drops what it was sent meanwhile: it
    // is ready once it answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each try waits 0.2 s for an answer, then asks again, because questions sent before openbox
    // serves requests are dropped; this goes on for up to 20 s in all.
    while (!askedAndAnswered(s, 0.2))
        if (s.process.hasExited() || std::chrono::steady_clock::now() > deadline) {
            s.failure = "openbox did not answer";
            return;
        }
    s_running = &s;
}

RunningWindowManager::~RunningWindowManager()
{
    auto& s = *m_state;
    if (s_running == &s)
        s_running = nullptr;
    if (s.display && s.probe != None)
        XDestroyWindow(s.display, s.probe);
    // Asked to end, it gives every window back to the root first.
    s.process.sendSignal(SIGTERM);
    // Waits at most 20 s for the exit; after that, the display is closed anyway.
    waitFor([&] { return s.process.hasExited(); }, 20);
    if (s.display)
        XCloseDisplay(s.display);
}

bool RunningWindowManager::started() const
{
    return m_state->failure.empty();
}

const std::string& RunningWindowManager::failure() const
{
    return m_state->failure;
}

bool RunningWindowManager::caughtUp(double timeoutSeconds)
{
    // With no manager, or one whose process has exited, there is nothing to wait for, and this
    // counts as caught up.
    return !s_running || s_running->process.hasExited() || askedAndAnswered(*s_running, timeoutSeconds);
}

bool RunningWindowManager::askedAndAnswered(State& s, double timeoutSeconds)
{
    Display* d = s.display;
    const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    // An answer to an earlier question that came too late is no answer to this one.
    XSync(d, False);
    XEvent stale;
    // Discards every queued property change on the probe so that only one caused by this request
    // can count.
    while (XCheckTypedWindowEvent(d, s.probe, PropertyNotify, &stale)) { }
    XEvent question {};
    question.xclient.type = ClientMessage;
    question.xclient.window = s.probe;
    question.xclient.message_type = request;
    question.xclient.format = 32;
    // Sent to the root with the substructure masks, as client messages meant for a window manager
    // are, so that openbox, which redirects the root, receives it.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &question);
    XFlush(d);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        XEvent answer;
        // Other property changes on the probe are read and discarded until the extents one turns
        // up.
        while (XCheckTypedWindowEvent(d, s.probe, PropertyNotify, &answer))
            if (answer.xproperty.atom == extents)
                return true;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || s.process.hasExited())
            return false;
        pollfd connection { ConnectionNumber(d), POLLIN, 0 };
        ::poll(&connection, 1, int(std::min<long long>(left.count(), 100)));
    }
}

struct OtherProgramWindow::State {
    std::string failure;
    Display* display = nullptr;
    ::Window window = None;
};

OtherProgramWindow::OtherProgramWindow(const Rect& frame, unsigned rgb)
    : m_state(std::make_unique<State>())
{
    auto& s = *m_state;
    s.display = XOpenDisplay(nullptr);
    if (!s.display) {
        s.failure = "no connection to the X server";
        return;
    }
    auto* d = s.display;
    s.window = XCreateSimpleWindow(d, DefaultRootWindow(d), int(frame.minX()), int(frame.minY()),
        unsigned(frame.width()), unsigned(frame.height()), 0, 0, rgb);
    // Placed where the user asked, as a program restoring its place says, so the manager keeps it there.
    XSizeHints hints {};
    // User-specified position and size, which a manager is expected to honour rather than place
    // the window itself.
    hints.flags = USPosition | USSize;
    hints.x = int(frame.minX());
    hints.y = int(frame.minY());
    hints.width = int(frame.width());
    hints.height = int(frame.height());
    XSetWMNormalHints(d, s.window, &hints);
    XStoreName(d, s.window, "Other program");
    XSelectInput(d, s.window, StructureNotifyMask);
    XMapWindow(d, s.window);
    XSync(d, False);
    // Viewable only once the window and all its ancestors are mapped, that is, once the manager
    // has framed the window and shown it; up to 20 s.
    const bool mapped = waitFor(
        [&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(d, s.window, &attributes) && attributes.map_state == IsViewable;
        },
        20);
    if (!mapped)
        s.failure = "the other program's window was not shown";
}

OtherProgramWindow::~OtherProgramWindow()
{
    auto& s = *m_state;
    // Without a display, nothing was created.
    if (!s.display)
        return;
    if (s.window != None)
        XDestroyWindow(s.display, s.window);
    XCloseDisplay(s.display);
}

bool OtherProgramWindow::shown() const
{
    return m_state->failure.empty();
}

const std::string& OtherProgramWindow::failure() const
{
    return m_state->failure;
}

} // namespace platform::test::real
