#pragma once

namespace platform::detail {

class XPCChannel;

// What a thread that waits on a channel (XPCChannel::serveClaimedWhile) waits for, as its frames'
// handler knows it: the channel only passes it on.
struct XPCChannelWait {
protected:
    XPCChannelWait() = default;
    ~XPCChannelWait() = default;
};

// The thread a frame is handed on, for the frame handler to choose where the frame is handled.
struct XPCChannelServing {
    // The channel, for a frame handler that hands the frame on (XPCChannel::handOn).
    XPCChannel* channel = nullptr;
    // What the thread that waits on the channel gave serveClaimedWhile; none on a thread of the loop.
    XPCChannelWait* wait = nullptr;
    // On a thread of the loop, whether the frame is the first of a turn that may run handlers (not a
    // turn resumed on the thread of the posted blocks). Where the frame runs is the handler's rule.
    bool firstOfTurn = false;
};

} // namespace platform::detail
