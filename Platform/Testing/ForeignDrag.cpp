/*
 * Plays the source side of the X drag protocol on an X connection of its own. The constructor
 * makes a hidden one-pixel input-only window, interns the protocol's atoms and takes ownership of
 * XdndSelection; only when that works does it start a thread that serves the connection. The main
 * thread sends enter, position, drop and leave messages to the target window through moveTo and
 * release. The source thread answers requests for the document and records status and finished
 * replies in atomics that the main thread reads. The destructor wakes the thread through an
 * eventfd, joins it, then disconnects.
 */
#include "Platform/Testing/ForeignDrag.hpp"

#include "Platform/Qt/AppKit/Detail/Xcb.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::test::real {

using qt::detail::internAtom;
using qt::detail::XcbReply;

// The source thread holds a reference to this State, so it must outlive the thread; the destructor
// joins the thread before the unique_ptr frees it.
struct ForeignDrag::State {
    std::string mimeType;
    std::string document;
    Handing handing;
    std::string failure;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE, type = XCB_ATOM_NONE, enter = XCB_ATOM_NONE, position = XCB_ATOM_NONE,
               status = XCB_ATOM_NONE, leave = XCB_ATOM_NONE, dropped = XCB_ATOM_NONE, finishedType = XCB_ATOM_NONE,
               copy = XCB_ATOM_NONE, incremental = XCB_ATOM_NONE;
    // An eventfd the destructor writes to. It stays -1 unless the selection was owned, because the
    // constructor returns before making it otherwise.
    int stop = -1;
    std::thread thread;
    // Main thread only.
    xcb_window_t target = XCB_WINDOW_NONE;
    // Written by the source's thread.
    std::atomic<int> answers { 0 };
    // Bit 0 of the second word of the latest XdndStatus. `answers` counts the statuses, so moveTo
    // can tell a fresh answer from an older one.
    std::atomic<bool> lastTaken { false };
    std::atomic<bool> asked { false };
    // -1: not yet; 0: refused; 1: taken.
    std::atomic<int> finished { -1 };

    void send(xcb_atom_t message, const std::array<std::uint32_t, 5>& data) const
    {
        qt::detail::sendClientMessage(connection, target, message, data);
    }

    // Serves only requests for XdndSelection. A request for any type other than the drag's type is
    // refused by notifying with property None.
    void answer(const xcb_selection_request_event_t& request)
    {
        if (request.selection != selection)
            return;
        asked.store(true);
        xcb_atom_t property = request.property;
        if (request.target != type) {
            property = XCB_ATOM_NONE;
        } else if (handing == Handing::whole) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, type, 8,
                std::uint32_t(document.size()), document.data());
        } else {
            // Announced, and then nothing: the pieces never come.
            const std::uint32_t size = std::uint32_t(document.size());
            // The INCR type with the size as one 32-bit item announces an incremental transfer,
            // and nothing further is ever written.
            xcb_change_property(
                connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, incremental, 32, 1, &size);
        }
        // Each matched request gets a SelectionNotify: with the requested property when data was
        // written, or None when refused.
        qt::detail::sendSelectionNotify(connection, request, property);
        xcb_flush(connection);
    }

    // Drains the events xcb has already queued before each poll, since those no longer make the
    // descriptor readable. Returns once the stop eventfd is readable or the connection fails.
    void run()
    {
        for (;;) {
            while (auto* raw = xcb_poll_for_event(connection)) {
                XcbReply<xcb_generic_event_t> event(raw);
                // The high bit of response_type marks an event delivered by SendEvent, as the
                // target's client messages are; masking it lets those match.
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                    answer(*reinterpret_cast<const xcb_selection_request_event_t*>(raw));
                } else if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto& message = *reinterpret_cast<const xcb_client_message_event_t*>(raw);
                    if (message.type == status) {
                        lastTaken.store((message.data.data32[1] & 1) != 0);
                        answers.fetch_add(1);
                    } else if (message.type == finishedType) {
                        finished.store((message.data.data32[1] & 1) != 0 ? 1 : 0);
                    }
                }
            }
            pollfd descriptors[] { { xcb_get_file_descriptor(connection), POLLIN, 0 }, { stop, POLLIN, 0 } };
            // Waits with no time-out, for X traffic or for the destructor's write to `stop`.
            poll(descriptors, 2, -1);
            if ((descriptors[1].revents & POLLIN) || xcb_connection_has_error(connection))
                return;
        }
    }
};

ForeignDrag::ForeignDrag(std::string mimeType, std::string document, Handing handing)
    : m_state(std::make_unique<State>())
{
    auto& s = *m_state;
    s.mimeType = std::move(mimeType);
    s.document = std::move(document);
    s.handing = handing;
    // Each early return leaves the thread unstarted, so started() is false and failure() gives the
    // reason.
    if (!RealDisplay::available()) {
        s.failure = "no real display";
        return;
    }
    s.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(s.connection)) {
        s.failure = "no connection to the X server";
        return;
    }
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(s.connection)).data;
    s.window = xcb_generate_id(s.connection);
    // The window is never mapped; it only owns the selection and names the source in every
    // message.
    xcb_create_window(s.connection, XCB_COPY_FROM_PARENT, s.window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    s.selection = internAtom(s.connection, "XdndSelection");
    s.type = internAtom(s.connection, s.mimeType);
    s.enter = internAtom(s.connection, "XdndEnter");
    s.position = internAtom(s.connection, "XdndPosition");
    s.status = internAtom(s.connection, "XdndStatus");
    s.leave = internAtom(s.connection, "XdndLeave");
    s.dropped = internAtom(s.connection, "XdndDrop");
    s.finishedType = internAtom(s.connection, "XdndFinished");
    s.copy = internAtom(s.connection, "XdndActionCopy");
    s.incremental = internAtom(s.connection, "INCR");
    // Setting an owner has no reply, so ownership is confirmed by asking for the owner back.
    xcb_set_selection_owner(s.connection, s.window, s.selection, XCB_CURRENT_TIME);
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(s.connection, xcb_get_selection_owner(s.connection, s.selection), nullptr));
    if (!owner || owner->owner != s.window) {
        s.failure = "the source could not own the drag's data";
        return;
    }
    s.stop = eventfd(0, EFD_CLOEXEC);
    s.thread = std::thread([&s] { s.run(); });
}

ForeignDrag::~ForeignDrag()
{
    auto& s = *m_state;
    // Writing 1 makes the eventfd readable, which ends run(). The join must come before closing
    // `stop` and disconnecting, since the thread still uses both.
    if (s.thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(s.stop, &one, sizeof one);
        s.thread.join();
    }
    if (s.stop >= 0)
        close(s.stop);
    if (s.connection)
        xcb_disconnect(s.connection);
}

bool ForeignDrag::started() const
{
    return m_state->thread.joinable();
}

const std::string& ForeignDrag::failure() const
{
    return m_state->failure;
}

std::optional<bool> ForeignDrag::moveTo(const Window& window, ScreenPoint point, double timeoutSeconds)
{
    auto& s = *m_state;
    real::moveTo(point);
    const auto target = xcb_window_t(xWindowOf(window));
    // XdndEnter goes out only when the window changes, so the first call always enters.
    if (target != s.target) {
        s.target = target;
        // Version 5, the type in the message itself.
        s.send(s.enter, { s.window, 5u << 24, s.type, XCB_ATOM_NONE, XCB_ATOM_NONE });
    }
    // The count is taken before the position is sent, so only a status that arrives after it ends
    // the spin.
    const int before = s.answers.load();
    // x fills the high 16 bits and y the low 16 bits: (300, 40) gives 300 << 16 | 40 = 19660840.
    s.send(s.position,
        { s.window, 0, std::uint32_t(point.x) << 16 | std::uint32_t(point.y & 0xffff), XCB_CURRENT_TIME, s.copy });
    if (!spinMainLoopUntil([&] { return s.answers.load() > before; }, timeoutSeconds))
        return std::nullopt;
    return s.lastTaken.load();
}

bool ForeignDrag::release()
{
    auto& s = *m_state;
    // A drop needs at least one status and a latest one that took the drag; with no answer yet,
    // the drag leaves.
    const bool taken = s.answers.load() > 0 && s.lastTaken.load();
    if (taken)
        s.send(s.dropped, { s.window, 0, XCB_CURRENT_TIME, 0, 0 });
    else
        s.send(s.leave, { s.window, 0, 0, 0, 0 });
    return taken;
}

bool ForeignDrag::asked() const
{
    return m_state->asked.load();
}

std::optional<bool> ForeignDrag::finished() const
{
    const int finished = m_state->finished.load();
    // -1 gives nothing, 1 gives true and 0 gives false.
    return finished < 0 ? std::nullopt : std::optional<bool>(finished == 1);
}

} // namespace platform::test::real
