#include "Platform/AppKit/XKeyboardWatcher.hpp"

#include "Platform/Dispatch/DispatchSourceRead.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#if MUV_HAVE_XKB
#include <xcb/xcb.h>
// The extension's header names a field `explicit`, a keyword of C++.
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit
#endif

namespace platform {

#if MUV_HAVE_XKB

namespace {
    const OSLog& keyboardLog()
    {
        static const OSLog log { "com.muvola.platform", "Keyboard" };
        return log;
    }

    template <typename T> struct FreeDeleter {
        void operator()(T* pointer) const { std::free(pointer); }
    };
    template <typename T> using Reply = std::unique_ptr<T, FreeDeleter<T>>;
} // namespace

// xcb rather than Xlib: a connection that breaks is only reported by xcb, whereas Xlib hands it to the
// process's I/O error handler, which the toolkit makes exit the program.
struct XKeyboardWatcher::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t rulesNames = 0;
    std::uint8_t xkbEventBase = 0;
    Handler handler;
    // The connection is used on this queue alone once the source runs.
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<DispatchSourceRead> source;
    mutable std::mutex mutex;
    State state;

    ~Impl()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    // The layout and variant lists from the root window's rules-names property (rules, model, layouts,
    // variants, options, each ended by a NUL), which every loader of a keymap sets.
    void readNames(State& into)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, rulesNames, XCB_ATOM_STRING, 0, 1024), nullptr));
        if (!reply || reply->format != 8)
            return;
        std::string text(static_cast<const char*>(xcb_get_property_value(reply.get())),
            std::size_t(xcb_get_property_value_length(reply.get())));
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
        Reply<xcb_xkb_get_state_reply_t> reply(
            xcb_xkb_get_state_reply(connection, xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
        return reply ? reply->group : 0;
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

    void handle(const xcb_generic_event_t& event)
    {
        State next = [this] {
            std::lock_guard lock(mutex);
            return state;
        }();
        const auto type = event.response_type & 0x7f;
        if (type == xkbEventBase) {
            const auto& xkb = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
            if (xkb.xkbType == XCB_XKB_STATE_NOTIFY)
                next.group = xkb.group;
            else
                readNames(next);
        } else if (type == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == rulesNames) {
            readNames(next);
            next.group = readGroup();
        } else {
            return;
        }
        publish(next);
    }

    // Handles what the server sent, including events that replies read along the way.
    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            handle(*event);
            std::free(event);
        }
        if (xcb_connection_has_error(connection)) {
            osLog(keyboardLog(), LogType::error, "The X server closed the keyboard watcher's connection");
            source->cancel();
        }
    }
};

std::unique_ptr<XKeyboardWatcher> XKeyboardWatcher::start(Handler handler)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    impl->connection = xcb_connect(name, &screenNumber);
    if (xcb_connection_has_error(impl->connection))
        return nullptr;
    auto* connection = impl->connection;
    Reply<xcb_xkb_use_extension_reply_t> extension(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    const auto* data = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!extension || !extension->supported || !data || !data->present)
        return nullptr;
    impl->xkbEventBase = data->first_event;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    impl->root = screens.data->root;
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 16, "_XKB_RULES_NAMES"), nullptr));
    if (!atom)
        return nullptr;
    impl->rulesNames = atom->atom;
    impl->queue = DispatchQueue::make("com.muvola.platform.keyboard-watcher");
    impl->source = DispatchSourceRead::make(xcb_get_file_descriptor(connection), impl->queue);
    if (!impl->source)
        return nullptr;
    impl->handler = std::move(handler);
    // Group switches, new keymaps and changed names; the rules-names property is set after the keymap
    // is loaded, so its change is watched as well.
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY
        | XCB_XKB_EVENT_TYPE_NAMES_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    xcb_xkb_select_events_details_t details {};
    xcb_xkb_select_events_aux(connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, 0, 0, &details);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, impl->root, XCB_CW_EVENT_MASK, &mask);
    impl->readNames(impl->state);
    impl->state.group = impl->readGroup();
    xcb_flush(connection);
    auto* raw = impl.get();
    impl->source->setEventHandler([raw] { raw->drain(); });
    // Events may wait in the connection's queue already, read along with the replies above.
    impl->queue->async([raw] { raw->drain(); });
    impl->source->resume();
    return std::unique_ptr<XKeyboardWatcher>(new XKeyboardWatcher(std::move(impl)));
}

XKeyboardWatcher::~XKeyboardWatcher()
{
    m_impl->source->cancel();
    // A handler under way finishes before the connection closes.
    m_impl->queue->sync([] {});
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
