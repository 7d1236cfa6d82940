/*
 * Thin wrappers over libxcb requests. They intern an atom with one blocking round trip, and they
 * build and send the two events the selection and drag protocols need: a SelectionNotify answer
 * and a 32-bit ClientMessage.
 */
#include "Platform/Qt/AppKit/Detail/Xcb.hpp"

#include <algorithm>
#include <cstdint>

namespace platform::qt::detail {

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists)
{
    // The request carries the name's length in 16 bits, and `onlyIfExists` becomes the request's
    // flag.
    const auto cookie = xcb_intern_atom(connection, onlyIfExists, std::uint16_t(name.size()), name.data());
    // Blocks until the server answers; an error or a broken connection gives a null reply, and so
    // XCB_ATOM_NONE.
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void sendSelectionNotify(
    xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    // Zero-initialised, so the fields not set below (sequence, padding) go out as zero.
    xcb_selection_notify_event_t notify {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // With no event mask, the X server delivers a sent event to the client that created the
    // requestor window.
    xcb_send_event(
        connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

void sendClientMessage(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, const std::array<std::uint32_t, 5>& data)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    // All five words land in the 32-bit view of the message's data.
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // Flushed here, unlike sendSelectionNotify, so the message leaves before the caller goes on.
    xcb_flush(connection);
}

} // namespace platform::qt::detail
