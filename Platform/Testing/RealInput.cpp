/*
 * Runs a private Xvfb server for tests and feeds it real input. RealDisplay::start forks Xvfb,
 * reads its display number from a pipe, points DISPLAY and the toolkit at it, and opens our own
 * Xlib connection, which carries XTest input, focus changes and screen reads. The toolkit reads
 * the server on a connection of its own, and settle() bridges the two. It sends a numbered client
 * message to a hidden toolkit window and spins the main loop until MarkerFilter has seen that
 * number. It then drains queued work and posted events. Most helpers return nothing, empty or
 * false while the display is unavailable.
 */
#include "Platform/Testing/RealInput.hpp"

#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/WindowManagerRun.hpp"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

namespace platform::test {

namespace {

    // One per process. pid > 0 means a server was forked and kept, whether or not it became
    // available; reason says why available is false.
    struct ServerState {
        pid_t pid = -1;
        bool available = false;
        std::string reason = "the real display was not started";
    };

    ServerState& server()
    {
        static ServerState state;
        return state;
    }

    // Our own connection to the server, for XTest and the settling marker; the toolkit has its own.
    Display* display()
    {
        // Opened on the first call made while the server is available, then kept for the process.
        // Calls made earlier return null and try again next time.
        static Display* connection = nullptr;
        if (!connection && RealDisplay::available())
            connection = XOpenDisplay(nullptr);
        return connection;
    }

    // Finds in the toolkit's event stream the marker that settle() sends after the events before it:
    // the server keeps one connection's requests in order, so every event sent earlier came first.
    class MarkerFilter final : public QAbstractNativeEventFilter {
    public:
        explicit MarkerFilter(xcb_atom_t atom)
            : m_atom(atom)
        {
        }
        // The highest marker number this filter has taken from the toolkit's stream.
        unsigned long seen = 0;
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            if (type != "xcb_generic_event_t")
                return false;
            auto* event = static_cast<xcb_generic_event_t*>(message);
            // The marker arrives through XSendEvent with the top bit set; masking it keeps such
            // events.
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                return false;
            auto* client = static_cast<xcb_client_message_event_t*>(message);
            if (client->type != m_atom)
                return false;
            seen = std::max<unsigned long>(seen, client->data.data32[0]);
            // Returning true consumes the marker, so the toolkit never handles it as an event of
            // its own.
            return true;
        }

    private:
        xcb_atom_t m_atom;
    };

    // XSync waits until the server has processed every request on our connection, so fake input
    // has reached the server on return.
    void flush()
    {
        if (auto* d = display())
            XSync(d, False);
    }

    // A paint the toolkit made goes to the server on the toolkit's own connection, perhaps still in
    // its output buffer: a reply there comes only after the server has drawn every request before it.
    void toolkitRoundTrip()
    {
        // Null without an application or on a platform other than xcb; the round trip is then
        // skipped.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (auto* connection = x11 ? x11->connection() : nullptr)
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    ::Window xWindow(const Window& window)
    {
        auto* surface = window.surface();
        auto* widget = surface ? static_cast<QWidget*>(surface->nativeWidget()) : nullptr;
        // 0 until the toolkit has made the native window, because calling winId() earlier would
        // make one.
        return widget && widget->testAttribute(Qt::WA_WState_Created) ? ::Window(widget->winId()) : 0;
    }

    std::optional<Rect> rootGeometry(Display* d, ::Window w)
    {
        ::Window root = 0, child = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth))
            return std::nullopt;
        // XGetGeometry places the window within its parent; translating the origin to the root
        // gives screen coordinates, which differ when a window manager has framed the window.
        if (!XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child))
            return std::nullopt;
        return Rect(x, y, width, height);
    }

    // The key of an X key symbol name ("Right"), 0 where the server has none.
    KeyCode keyCodeNamed(Display* d, const std::string& keysymName)
    {
        const KeySym symbol = XStringToKeysym(keysymName.c_str());
        return symbol == NoSymbol ? 0 : XKeysymToKeycode(d, symbol);
    }

    void pressModifiers(unsigned modifiers, bool down)
    {
        auto* d = display();
        // Modifiers go down in this order before the key and come up in the same order after it.
        const std::pair<unsigned, const char*> keys[] = { { real::shift, "Shift_L" }, { real::control, "Control_L" },
            { real::alt, "Alt_L" }, { real::super, "Super_L" } };
        for (auto& [flag, name] : keys)
            if (modifiers & flag)
                XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(name)), down, CurrentTime);
    }

} // namespace

bool RealDisplay::start(int width, int height)
{
    auto& state = server();
    // Once a server has been forked and kept, later calls return its outcome without forking
    // again. Failures before that point leave pid at -1, so a later call tries again.
    if (state.pid > 0)
        return state.available;
    // Xvfb writes the display number it picked, ended by a newline, to the descriptor that
    // -displayfd names.
    int fds[2];
    if (pipe(fds) != 0) {
        state.reason = "no pipe for Xvfb's display number";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    // Taken before the fork so the child can tell whether its parent is still the test process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would ever come, so the
        // child exits instead.
        if (getppid() != parent)
            _exit(1);
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
        // 127 is read below as "Xvfb is not installed".
        _exit(127);
    }
    // Only Xvfb keeps the write end, so a child that exits without writing gives end-of-file here.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        state.reason = "could not start Xvfb";
        return false;
    }
    state.pid = pid;
    std::string number;
    pollfd readable { fds[0], POLLIN, 0 };
    // Generous: a loaded machine can take seconds to start the server.
    for (int waited = 0; waited < 60000 && number.find('\n') == std::string::npos; waited += 100) {
        if (poll(&readable, 1, 100) > 0) {
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            // End-of-file: the child exited without writing a number.
            if (n <= 0)
                break;
            number.append(buffer, std::size_t(n));
        }
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        int status = 0;
        // WNOHANG because the child may still be running, with only the time limit reached.
        const bool ended = waitpid(pid, &status, WNOHANG) == pid;
        state.reason = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
            ? "Xvfb is not installed (scripts/bootstrap installs the xvfb package)"
            : "Xvfb could not start";
        stop();
        return false;
    }
    // Keeps what precedes the newline: "99\n" gives DISPLAY ":99".
    number.erase(number.find('\n'));
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The private server has no GPU, and every window here is drawn in software anyway. Without the
    // toolkit's GL integration, the software GL driver that the toolkit's file dialog would otherwise
    // load is never loaded: unloaded when the display closes, it leaves its option strings to the
    // leak check at exit.
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    unsetenv("WAYLAND_DISPLAY");
    // Set before display() is called, since display() connects only while the server is available.
    state.available = true;
    state.reason.clear();
    if (!display()) {
        state.available = false;
        state.reason = "could not connect to Xvfb";
        return false;
    }
    int eventBase, errorBase, major, minor;
    // Every fake key and pointer event goes through XTest, so without it the display is unusable
    // here.
    if (!XTestQueryExtension(display(), &eventBase, &errorBase, &major, &minor)) {
        state.available = false;
        state.reason = "the X server has no XTest extension";
    }
    return state.available;
}

void RealDisplay::stop()
{
    auto& state = server();
    if (state.pid > 0) {
        // Sends SIGTERM, then reaps the child so it does not linger as a zombie.
        kill(state.pid, SIGTERM);
        int status = 0;
        waitpid(state.pid, &status, 0);
    }
    state.pid = -1;
    state.available = false;
}

bool RealDisplay::available()
{
    return server().available;
}

const std::string& RealDisplay::unavailableReason()
{
    return server().reason;
}

namespace real {

    ScreenPoint screenPoint(const Window& window, Point pointInWindow)
    {
        const Point onScreen = window.convertPointToScreen(pointInWindow);
        // Screen coordinates are turned into the global top-left origin that X uses; the zero-size
        // rectangle carries only the point.
        const Rect global = Screen::rectToGlobalTopLeft({ onScreen, { 0, 0 } });
        return { int(std::lround(global.origin.x)), int(std::lround(global.origin.y)) };
    }

    ScreenPoint screenPoint(const View& view, Point pointInView)
    {
        auto window = view.window();
        // A view outside any window gives the point (0, 0).
        if (!window)
            return {};
        return screenPoint(*window, view.convertPointToView(pointInView, nullptr));
    }

    ScreenPoint screenPoint(const View& view)
    {
        const Rect bounds = view.bounds();
        return screenPoint(view, { bounds.midX(), bounds.midY() });
    }

    bool waitForWindow(Window& window, double timeoutSeconds)
    {
        // Three conditions must all hold: the toolkit shows the surface, its window handle is
        // exposed, and the server reports the window viewable. Only then does settle() run.
        return spinMainLoopUntil(
                   [&] {
                       auto* surface = window.surface();
                       if (!surface || !surface->isVisible())
                           return false;
                       auto* widget = static_cast<QWidget*>(surface->nativeWidget());
                       auto* handle = widget ? widget->windowHandle() : nullptr;
                       if (!handle || !handle->isExposed())
                           return false;
                       XWindowAttributes attributes;
                       return display() && XGetWindowAttributes(display(), ::Window(handle->winId()), &attributes)
                           && attributes.map_state == IsViewable;
                   },
                   timeoutSeconds)
            && settle(timeoutSeconds);
    }

    bool showAndFocus(Window& window, double timeoutSeconds)
    {
        window.makeKeyAndOrderFront();
        if (!waitForWindow(window, timeoutSeconds))
            return false;
        // Focus is given only after the map, because X refuses input focus on a window that is not
        // viewable.
        focusWindow(window);
        return settle(timeoutSeconds);
    }

    Pointer& pointer()
    {
        // Made once the display is there; until then, one that does nothing.
        static Pointer none(nullptr);
        // Emplaced on the first call that finds a display and kept after that; until then every
        // call returns the inert one.
        static std::optional<Pointer> harness;
        if (!harness && display())
            harness.emplace(display());
        return harness ? *harness : none;
    }

    void moveTo(ScreenPoint point)
    {
        pointer().moveTo(point);
    }

    void press(int button)
    {
        pointer().press(button);
    }

    void release(int button)
    {
        pointer().release(button);
    }

    void click(ScreenPoint point, int button)
    {
        moveTo(point);
        press(button);
        release(button);
    }

    void doubleClick(ScreenPoint point)
    {
        click(point);
        click(point);
    }

    bool clickAndSettle(const View& view)
    {
        click(screenPoint(view));
        return settle();
    }

    void drag(ScreenPoint from, ScreenPoint to, int steps)
    {
        auto& hand = pointer();
        hand.moveTo(from);
        hand.press();
        hand.glide(to, steps);
        hand.release();
    }

    void scroll(ScreenPoint point, int notches)
    {
        moveTo(point);
        // Buttons 4 and 5 are X's wheel up and down. Positive notches scroll down, so -3 gives
        // three clicks of button 4.
        const int button = notches > 0 ? 5 : 4;
        for (int i = 0; i < std::abs(notches); ++i) {
            press(button);
            release(button);
        }
    }

    void key(const std::string& keysymName, unsigned modifiers)
    {
        auto* d = display();
        const KeyCode code = d ? keyCodeNamed(d, keysymName) : 0;
        // A name the server has no key for sends nothing, not even the modifiers.
        if (!code)
            return;
        pressModifiers(modifiers, true);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        pressModifiers(modifiers, false);
        flush();
    }

    void holdKey(const std::string& keysymName)
    {
        auto* d = display();
        if (const KeyCode code = d ? keyCodeNamed(d, keysymName) : 0) {
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            flush();
        }
    }

    void releaseKey(const std::string& keysymName)
    {
        auto* d = display();
        if (const KeyCode code = d ? keyCodeNamed(d, keysymName) : 0) {
            XTestFakeKeyEvent(d, code, False, CurrentTime);
            flush();
        }
    }

    void type(const std::string& text)
    {
        auto* d = display();
        if (!d)
            return;
        for (char c : text) {
            // X names the printable ASCII key symbols by their code.
            const KeySym symbol = c == ' ' ? XK_space : c == '\n' ? XK_Return : KeySym(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(d, symbol);
            if (!code)
                continue;
            // Shift is needed when the symbol is on the key's second level but not its first, as
            // 'A' is on the 'a' key.
            const bool shifted
                = XkbKeycodeToKeysym(d, code, 0, 0) != symbol && XkbKeycodeToKeysym(d, code, 0, 1) == symbol;
            if (shifted)
                pressModifiers(shift, true);
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
            if (shifted)
                pressModifiers(shift, false);
        }
        flush();
    }

    unsigned long xWindowOf(const Window& window)
    {
        return xWindow(window);
    }

    void focusWindow(const Window& window)
    {
        auto* surface = window.surface();
        auto* widget = surface ? static_cast<QWidget*>(surface->nativeWidget()) : nullptr;
        if (!widget || !display())
            return;
        XSetInputFocus(display(), ::Window(widget->winId()), RevertToParent, CurrentTime);
        flush();
    }

    void focusElsewhere()
    {
        auto* d = display();
        if (!d)
            return;
        // Made once and reused for the process, so repeated calls map no new windows.
        static ::Window other = 0;
        if (!other) {
            // A small window of "another program" in the screen's corner.
            other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
            XMapWindow(d, other);
            XSync(d, False);
        }
        XSetInputFocus(d, other, RevertToParent, CurrentTime);
        flush();
    }

    namespace {
        ::Window inputFocus(Display* d)
        {
            ::Window focus = 0;
            int revertTo = 0;
            XSync(d, False);
            XGetInputFocus(d, &focus, &revertTo);
            return focus;
        }
    }

    bool hasInputFocus(const Window& window)
    {
        auto* d = display();
        const ::Window w = xWindow(window);
        if (!d || !w)
            return false;
        // The focus may lie on a window inside ours (a native editor's).
        for (::Window at = inputFocus(d); at && at != PointerRoot && at != DefaultRootWindow(d);) {
            if (at == w)
                return true;
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            // Fails when a window on the path has been destroyed; the focus then counts as not
            // ours.
            if (!XQueryTree(d, at, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            at = parent;
        }
        return false;
    }

    bool inputFocusIsNowhere()
    {
        auto* d = display();
        if (!d)
            return false;
        const ::Window focus = inputFocus(d);
        // None, PointerRoot and the root all mean that no top-level window holds the focus.
        return focus == None || focus == PointerRoot || focus == DefaultRootWindow(d);
    }

    std::optional<ServerWindow> serverWindow(const Window& window)
    {
        auto* d = display();
        const ::Window w = xWindow(window);
        if (!d || !w)
            return std::nullopt;
        XSync(d, False);
        auto geometry = rootGeometry(d, w);
        if (!geometry)
            return std::nullopt;
        ServerWindow result;
        result.geometry = *geometry;
        XSizeHints hints {};
        long supplied = 0;
        if (XGetWMNormalHints(d, w, &hints, &supplied)) {
            if (hints.flags & PMinSize)
                result.minimumSize = Size(hints.min_width, hints.min_height);
            if (hints.flags & PMaxSize)
                result.maximumSize = Size(hints.max_width, hints.max_height);
        }
        // With only_if_exists set, 0 comes back when no client has interned the name, so the
        // window cannot carry the property.
        const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", True);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (motif
            && XGetWindowProperty(d, w, motif, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && data) {
            // flags, functions, decorations, input mode, status; functions count when their flag is set.
            const auto* fields = reinterpret_cast<const unsigned long*>(data);
            if (format == 32 && count >= 2 && (fields[0] & 1))
                result.motifFunctions = fields[1];
            XFree(data);
        }
        // The title a window manager shows: _NET_WM_NAME (UTF-8), else WM_NAME.
        const Atom netName = XInternAtom(d, "_NET_WM_NAME", True);
        data = nullptr;
        if (netName
            && XGetWindowProperty(d, w, netName, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && data) {
            if (format == 8)
                result.title = std::string(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        const Atom windowType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", True);
        data = nullptr;
        if (windowType
            && XGetWindowProperty(d, w, windowType, 0, 32, False, XA_ATOM, &type, &format, &count, &after, &data)
                == Success
            && data) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            // The format check sits in the loop condition, so data of any other format yields no
            // types.
            for (unsigned long i = 0; format == 32 && i < count; ++i)
                if (char* name = XGetAtomName(d, atoms[i])) {
                    result.types.emplace_back(name);
                    XFree(name);
                }
            XFree(data);
        }
        if (::Window parent = 0; XGetTransientForHint(d, w, &parent))
            result.transientFor = parent;
        // WM_NAME is read only when _NET_WM_NAME gave no title.
        if (result.title.empty()) {
            char* name = nullptr;
            if (XFetchName(d, w, &name) && name) {
                result.title = name;
                XFree(name);
            }
        }
        return result;
    }

    // The root's mapped children, bottom first, as the X server stacks them.
    static std::vector<::Window> viewableChildrenOfRoot(Display* d)
    {
        std::vector<::Window> result;
        XSync(d, False);
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
            return result;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // Unmapped windows and those under an unmapped parent are left out; the stacking order
            // of the rest is kept.
            if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
                result.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return result;
    }

    std::vector<Rect> viewableTopLevelWindows()
    {
        std::vector<Rect> result;
        auto* d = display();
        if (!d)
            return result;
        for (auto window : viewableChildrenOfRoot(d))
            if (auto geometry = rootGeometry(d, window))
                result.push_back(*geometry);
        return result;
    }

    std::vector<unsigned long> stackedTopLevelWindows()
    {
        std::vector<unsigned long> result;
        if (auto* d = display())
            for (auto window : viewableChildrenOfRoot(d))
                result.push_back(window);
        return result;
    }

    WindowManagerClaim::WindowManagerClaim(bool stale)
    {
        auto* d = display();
        if (!d)
            return;
        // The EWMH check: the root names a window, and a live manager's window names itself too.
        // With stale, only the root names it, as a manager that has gone leaves things.
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        // Never mapped; it serves only as the window that the property names.
        m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
        auto name = [&](::Window on) {
            const ::Window named = m_window;
            XChangeProperty(
                d, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&named), 1);
        };
        name(DefaultRootWindow(d));
        if (!stale)
            name(m_window);
        XSync(d, False);
    }

    void WindowManagerClaim::endLeavingItsName()
    {
        auto* d = display();
        if (!d || !m_window)
            return;
        // The root keeps naming the destroyed window, so the claim goes stale.
        XDestroyWindow(d, m_window);
        XSync(d, False);
        m_window = 0;
    }

    WindowManagerClaim::~WindowManagerClaim()
    {
        auto* d = display();
        if (!d)
            return;
        // Clears the root's property, so after the destructor no window manager is named.
        XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
        if (m_window)
            XDestroyWindow(d, m_window);
        XSync(d, False);
    }

    struct ToolkitXErrors::Filter final : QAbstractNativeEventFilter {
        int errors = 0;
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            // In xcb, a response_type of 0 marks an X error. Returning false leaves the toolkit to
            // handle it as usual.
            if (type == "xcb_generic_event_t" && static_cast<xcb_generic_event_t*>(message)->response_type == 0)
                ++errors;
            return false;
        }
    };

    ToolkitXErrors::ToolkitXErrors()
        : m_filter(std::make_unique<Filter>())
    {
        // Without an application, no filter is installed and count() stays 0.
        if (auto* application = QCoreApplication::instance())
            application->installNativeEventFilter(m_filter.get());
    }

    ToolkitXErrors::~ToolkitXErrors()
    {
        if (auto* application = QCoreApplication::instance())
            application->removeNativeEventFilter(m_filter.get());
    }

    int ToolkitXErrors::count() const
    {
        return m_filter->errors;
    }

    PointerPicture pointerPicture()
    {
        PointerPicture picture;
        auto* d = display();
        int eventBase = 0, errorBase = 0;
        if (!d || !XFixesQueryExtension(d, &eventBase, &errorBase))
            return picture;
        XSync(d, False);
        // XFree is the deleter because Xlib allocated the image.
        std::unique_ptr<XFixesCursorImage, int (*)(void*)> image(XFixesGetCursorImage(d), XFree);
        if (!image)
            return picture;
        picture.width = image->width;
        picture.height = image->height;
        // XFixes gives one ARGB value per pixel in a long; each is stored here as unsigned.
        picture.pixels.assign(image->pixels, image->pixels + std::size_t(image->width) * image->height);
        return picture;
    }

    std::vector<unsigned> screenPixels(int x, int y, int width, int height)
    {
        return screenPixels(display(), x, y, width, height);
    }

    std::vector<unsigned> screenPixels(::_XDisplay* d, int x, int y, int width, int height)
    {
        std::vector<unsigned> result;
        // A rectangle reaching past the screen is an X error: it must lie within.
        if (!d || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > DisplayWidth(d, DefaultScreen(d))
            || y + height > DisplayHeight(d, DefaultScreen(d)))
            return result;
        // Waits for our earlier requests to reach the server before the pixels are read.
        XSync(d, False);
        XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return result;
        // Each channel from its mask, whatever the visual's order.
        auto channel = [](unsigned long pixel, unsigned long mask) {
            if (!mask)
                return 0u;
            int shift = 0;
            while (!((mask >> shift) & 1))
                ++shift;
            const unsigned long bits = mask >> shift;
            return unsigned(((pixel >> shift) & bits) * 255 / bits);
        };
        result.reserve(std::size_t(width) * std::size_t(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                // Packed as 0xRRGGBB.
                result.push_back(channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8
                    | channel(pixel, image->blue_mask));
            }
        XDestroyImage(image);
        return result;
    }

    std::vector<unsigned> screenPixels(const View& view, const Rect& rectInView)
    {
        const auto a = screenPoint(view, { rectInView.minX(), rectInView.minY() });
        const auto b = screenPoint(view, { rectInView.maxX(), rectInView.maxY() });
        // The two corners may come back in either vertical order on screen, so the smaller
        // coordinates and the distances give the rectangle.
        return screenPixels(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }

    namespace {
        // Reads a band 3 points wide around the focus ring's mask. For each side it counts the
        // pixels along the side whose strip across the band holds no blue, leaving out 2 × across
        // at each end for the corners. The result reads "top: 5 bare from 12", and is empty when
        // every side is covered.
        std::string readFocusRingGaps(const View& view)
        {
            constexpr double ringWidth = 3;
            const Rect around = view.focusRingMaskBounds().insetBy(-ringWidth, -ringWidth);
            const auto a = screenPoint(view, { around.minX(), around.minY() });
            const auto b = screenPoint(view, { around.maxX(), around.maxY() });
            const int width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
            const auto pixels = screenPixels(std::min(a.x, b.x), std::min(a.y, b.y), width, height);
            // Empty pixels mean the band reached past the screen, and width 0 means there is
            // nothing to read.
            if (width == 0 || pixels.size() != std::size_t(width * height))
                return "the band round the view cannot be read";
            // The ring width in screen pixels: 3 points over a band 106 points wide that covers
            // 212 pixels gives 6.
            const int across = std::max(1, int(std::lround(ringWidth * width / around.width())));
            const int corner = 2 * across;
            const auto blue = [&](int x, int y) {
                const unsigned p = pixels[std::size_t(y * width + x)];
                // Counts as blue when the blue channel exceeds the red channel by more than 100.
                return int(p & 0xff) - int(p >> 16 & 0xff) > 100;
            };
            // Whether a pixel across the band, from its outer edge at (x, y) inwards by (dx, dy), is blue.
            const auto covered = [&](int x, int y, int dx, int dy) {
                for (int i = 0; i < across; ++i)
                    if (blue(x + i * dx, y + i * dy))
                        return true;
                return false;
            };
            struct Side {
                const char* name;
                int length;
                std::function<bool(int)> covered;
            };
            const Side sides[] = {
                { "top", width, [&](int x) { return covered(x, 0, 0, 1); } },
                { "bottom", width, [&](int x) { return covered(x, height - 1, 0, -1); } },
                { "left", height, [&](int y) { return covered(0, y, 1, 0); } },
                { "right", height, [&](int y) { return covered(width - 1, y, -1, 0); } },
            };
            std::ostringstream gaps;
            for (const auto& side : sides) {
                int bare = 0, first = -1;
                for (int at = corner; at < side.length - corner; ++at)
                    if (!side.covered(at)) {
                        first = first < 0 ? at : first;
                        ++bare;
                    }
                if (bare)
                    gaps << (gaps.tellp() > 0 ? "; " : "") << side.name << ": " << bare << " bare from " << first;
            }
            return gaps.str();
        }
    } // namespace

    std::string focusRingGaps(const View& view)
    {
        if (!settle())
            return "the display did not settle";
        return readFocusRingGaps(view);
    }

    std::vector<unsigned> picturePixels(const View& view, const Rect& rectInView)
    {
        auto window = view.window();
        auto picture = window ? window->renderContent() : nullptr;
        if (!picture || picture->size().width <= 0)
            return {};
        // Pixels per point: a picture 400 points wide and 800 pixels wide gives 2.
        const double scale = picture->pixelsWide() / picture->size().width;
        // The picture's bottom is the content's, in the window's base coordinates.
        const Rect frame = window->frame();
        const Rect content = window->contentRectForFrameRect(frame);
        // Moves the rectangle from content coordinates to the frame's, which the picture covers.
        const Rect local = view.convertRectToView(rectInView, nullptr)
                               .offsetBy(frame.minX() - content.minX(), frame.minY() - content.minY());
        const int x0 = int(std::lround(local.minX() * scale));
        // Picture rows run top down while the window's coordinates rise from the bottom. With a
        // height of 300 and a rectangle whose maxY is 280, y0 is 20 × scale.
        const int y0 = int(std::lround((picture->size().height - local.maxY()) * scale));
        const int width = int(std::lround(local.width() * scale));
        const int height = int(std::lround(local.height() * scale));
        const auto& bitmap = picture->bitmap();
        // A rectangle reaching past the bitmap gives nothing, never a partial read.
        if (x0 < 0 || y0 < 0 || x0 + width > bitmap.width() || y0 + height > bitmap.height())
            return {};
        std::vector<unsigned> result;
        result.reserve(std::size_t(width) * std::size_t(height));
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x)
                result.push_back(bitmap.pixel(x, y) & 0xffffff);
        return result;
    }

    InkReading readInk(const std::vector<unsigned>& pixels)
    {
        if (pixels.empty())
            return {};
        std::vector<double> lightness;
        lightness.reserve(pixels.size());
        for (unsigned rgb : pixels)
            lightness.push_back(
                (0.299 * ((rgb >> 16) & 0xff) + 0.587 * ((rgb >> 8) & 0xff) + 0.114 * (rgb & 0xff)) / 255);
        auto sorted = lightness;
        // The median of a copy becomes the ground; with an even count it is the upper middle
        // value.
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        InkReading reading;
        reading.ground = sorted[sorted.size() / 2];
        for (double l : lightness)
            reading.ink += std::abs(l - reading.ground) > 0.3;
        return reading;
    }

    InkReading inkInside(const View& view)
    {
        return readInk(screenPixels(view, view.bounds().insetBy(3, 3)));
    }

    std::ostream& operator<<(std::ostream& out, const InkReading& reading)
    {
        // At the usual six digits, whatever precision the stream was given.
        std::ostringstream text;
        text << "ground " << reading.ground << ", " << reading.ink << " text pixels";
        return out << text.str();
    }

    ::testing::AssertionResult textDrawnOnce(const View& view, const Rect& line, double timeoutSeconds)
    {
        // Fewer text pixels than a short line's would compare noise.
        const auto picture = readInk(picturePixels(view, line));
        // The picture is the reference, so it needs enough ink to compare against.
        if (picture.ink < 150)
            return ::testing::AssertionFailure() << "the window's picture shows too little text: " << picture;
        InkReading screen;
        if (!spinMainLoopUntil(
                [&] {
                    screen = readInk(screenPixels(view, line));
                    // The screen must match the picture within 25%; 400 picture pixels allow 300
                    // to 500.
                    return screen.ink >= picture.ink * 0.75 && screen.ink <= picture.ink * 1.25;
                },
                timeoutSeconds))
            return ::testing::AssertionFailure() << "screen: " << screen << "; picture: " << picture;
        return ::testing::AssertionSuccess();
    }

    void resizeFromOutside(const Window& window, int width, int height)
    {
        auto* d = display();
        const ::Window w = xWindow(window);
        if (!d || !w)
            return;
        // Both sides are at least 1, because X refuses a size of zero.
        XResizeWindow(d, w, unsigned(std::max(1, width)), unsigned(std::max(1, height)));
        flush();
    }

    bool settle(double timeoutSeconds)
    {
        auto* d = display();
        if (!d || !QCoreApplication::instance())
            return spinMainLoopUntilQueuedWorkRan(timeoutSeconds);
        // A click the window manager holds reaches the toolkit only once the manager has handled it: a
        // marker sent before that would overtake it.
        if (!RunningWindowManager::caughtUp(timeoutSeconds))
            return false;
        // Kept across calls: the filter and the hidden window are made on the first call, and sent
        // numbers each marker.
        static unsigned long sent = 0;
        static MarkerFilter* filter = nullptr;
        static QWindow* marker = nullptr;
        // Interned with only_if_exists False, so the atom exists even on the first call.
        const Atom atom = XInternAtom(d, "_MUV_TEST_SETTLE", False);
        if (!filter) {
            filter = new MarkerFilter(xcb_atom_t(atom));
            QCoreApplication::instance()->installNativeEventFilter(filter);
            // Never shown: only a destination for the marker in the toolkit's own connection.
            marker = new QWindow;
            marker->create();
        }
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = ::Window(marker->winId());
        event.xclient.message_type = atom;
        event.xclient.format = 32;
        // A new number on each call, so a marker from an earlier call that timed out, with its
        // lower number, cannot satisfy this wait.
        event.xclient.data.l[0] = long(++sent);
        // With no event mask, the server delivers the event to the client that created the window,
        // which is the toolkit's connection.
        XSendEvent(d, event.xclient.window, False, NoEventMask, &event);
        flush();
        const unsigned long awaited = sent;
        if (!spinMainLoopUntil([&] { return filter->seen >= awaited; }, timeoutSeconds))
            return false;
        // The queued work, the work it queues in turn (a changed layer asks for its window's redraw in
        // a block of its own, and a redraw may lay out again) and the paints they ask for, which are
        // posted events; then the pixels are made sure of on the server, so that one read of the screen
        // shows them. Generations, not "until idle": an animating window is never idle.
        for (int generation = 0; generation < 3; ++generation) {
            // Three rounds, each running queued work and then the events that work posted.
            if (!spinMainLoopUntilQueuedWorkRan(timeoutSeconds))
                return false;
            QCoreApplication::sendPostedEvents();
        }
        // Ensures the server has drawn everything the toolkit has sent so far before anyone reads
        // the screen.
        toolkitRoundTrip();
        return true;
    }

} // namespace real

} // namespace platform::test
