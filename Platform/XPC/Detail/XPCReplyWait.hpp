#pragma once

#include "Platform/XPC/Detail/XPCChannelServing.hpp"
#include "Platform/XPC/XPCConnection.hpp"

#include <cstdint>

namespace platform {

// What the thread that waits for a reply is waiting for, handed with the frames it reads while it
// serves the connection's channel. Private to the connection's files, as the channel's serving is.
struct XPCConnection::ReplyWait : detail::XPCChannelWait {
    std::uint64_t replyId = 0;
    // A frame went to the queue: what follows, the reply too, goes there behind it, in order.
    bool handedOn = false;
};

} // namespace platform
