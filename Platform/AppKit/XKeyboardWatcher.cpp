#include "Platform/AppKit/XKeyboardWatcher.hpp"

#include "Platform/Log/OSLog.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#if MUV_HAVE_XKB
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace platform {

#if MUV_HAVE_XKB

namespace {
    const OSLog& keyboardLog()
    {
        static const OSLog log { "com.muvola.platform", "Keyboard" };
        return log;
    }
} // namespace

struct XKeyboardWatcher::Impl {
    Display* display = nullptr;
    int xkbEventBase = 0;
    Atom rulesNames = None;
    int stopFd = -1;
    // Set when the server went away (on the watcher's thread, like every use of the connection).
    bool lost = false;
    Handler handler;
    std::thread thread;
    mutable std::mutex mutex;
    State state;

    ~Impl()
    {
        if (display)
            XCloseDisplay(display);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    // The layout and variant lists from the root window's rules-names property (rules, model, layouts,
    // variants, options, each ended by a NUL), which every loader of a keymap sets.
    void readNames(State& into)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), rulesNames, 0, 1024, False, XA_STRING, &type,
                &format, &count, &after, &data)
                != Success
            || !data)
            return;
        std::string text(reinterpret_cast<const char*>(data), count);
        XFree(data);
        std::string fields[5];
        std::size_t field = 0;
        for (char c : text) {
            if (c == '\0') {
                if (++field == 5)
                    break;
            } else {
                fields[field].push_back(c);
            }
        }
        into.layouts = fields[2];
        into.variants = fields[3];
    }

    unsigned readGroup()
    {
        XkbStateRec xkbState {};
        if (XkbGetState(display, XkbUseCoreKbd, &xkbState) != Success)
            return 0;
        return xkbState.group;
    }

    void publish(const State& next)
    {
        {
            std::lock_guard lock(mutex);
            if (next == state)
                return;
            state = next;
        }
        handler(next);
    }

    // Watcher thread: the connection is used by this thread alone once it runs.
    void run()
    {
        pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { stopFd, POLLIN, 0 } };
        for (;;) {
            while (!lost && XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                State next = [this] {
                    std::lock_guard lock(mutex);
                    return state;
                }();
                if (event.type == xkbEventBase) {
                    auto* xkb = reinterpret_cast<XkbAnyEvent*>(&event);
                    if (xkb->xkb_type == XkbStateNotify)
                        next.group = unsigned(reinterpret_cast<XkbStateNotifyEvent*>(&event)->group);
                    else
                        readNames(next);
                } else if (event.type == PropertyNotify && event.xproperty.atom == rulesNames) {
                    readNames(next);
                    next.group = readGroup();
                } else {
                    continue;
                }
                publish(next);
            }
            if (lost) {
                osLog(keyboardLog(), LogType::error, "The X server closed the keyboard watcher's connection");
                return;
            }
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            if (fds[0].revents & (POLLERR | POLLHUP)) {
                osLog(keyboardLog(), LogType::error, "The X server closed the keyboard watcher's connection");
                return;
            }
        }
    }
};

std::unique_ptr<XKeyboardWatcher> XKeyboardWatcher::start(Handler handler)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int reason = 0;
    // XkbOpenDisplay checks the extension as it connects.
    Display* display = XkbOpenDisplay(name, &eventBase, &errorBase, &major, &minor, &reason);
    if (!display)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = display;
    impl->xkbEventBase = eventBase;
    impl->handler = std::move(handler);
    // A server that goes away ends the watch, not the process (Xlib's default exits).
    XSetIOErrorExitHandler(
        display, [](Display*, void* data) { static_cast<Impl*>(data)->lost = true; }, impl.get());
    impl->rulesNames = XInternAtom(display, "_XKB_RULES_NAMES", False);
    impl->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->stopFd < 0)
        return nullptr;
    // Group switches, new keymaps and changed names; the rules-names property is set after the keymap
    // is loaded, so its change is watched as well.
    XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbNamesNotifyMask,
        XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbNamesNotifyMask);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    impl->readNames(impl->state);
    impl->state.group = impl->readGroup();
    XFlush(display);
    auto* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<XKeyboardWatcher>(new XKeyboardWatcher(std::move(impl)));
}

XKeyboardWatcher::~XKeyboardWatcher()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_impl->stopFd, &one, sizeof one);
    m_impl->thread.join();
}

XKeyboardWatcher::State XKeyboardWatcher::state() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state;
}

#else

// Built without Xlib's keyboard extension: there is never an X keyboard to watch.
struct XKeyboardWatcher::Impl { };

std::unique_ptr<XKeyboardWatcher> XKeyboardWatcher::start(Handler)
{
    return nullptr;
}

XKeyboardWatcher::~XKeyboardWatcher() = default;

XKeyboardWatcher::State XKeyboardWatcher::state() const
{
    return {};
}

#endif

XKeyboardWatcher::XKeyboardWatcher(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

} // namespace platform
