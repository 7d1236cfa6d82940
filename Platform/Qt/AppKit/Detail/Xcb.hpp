#pragma once

// Also read by the other program of the real drag test (Tools/DragPeer).

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform::qt::detail {

// What libxcb hands over (replies, events, errors), freed with free() as libxcb asks.
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename Reply> using XcbReply = std::unique_ptr<Reply, XcbFree>;

// The atom of `name`, made where the server has none yet; with `onlyIfExists`, none instead. None as
// well where the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists = false);

// Answers a selection request: the data is in `property` of the requestor's window, or (none) it was
// refused. Not flushed.
void sendSelectionNotify(
    xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t property);

// One client message of 32-bit data (the drag protocol's messages), sent to `window` and flushed.
void sendClientMessage(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, const std::array<std::uint32_t, 5>& data);

} // namespace platform::qt::detail
