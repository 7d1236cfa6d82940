#pragma once

#include "ChildPeer.hpp"

#include <cstdint>

typedef struct sd_bus sd_bus;

namespace bench {

// What a Linux developer would pick instead of the link: an sd-bus method call to a child that answers
// it, peer to peer over the socket pair (no bus daemon), one 64-bit argument and one 64-bit reply.
class SdBusPeerCall : public ChildPeer {
public:
    SdBusPeerCall();
    ~SdBusPeerCall();
    // One blocking call; false when it failed.
    bool call(std::uint64_t value);
    // The mean of `count` calls, in seconds; 0 when a call failed.
    double secondsPerCall(int count);
    // `count` calls sent at once without blocking, then this thread's loop dispatches until every reply
    // has come: the mean seconds a call; 0 when a call failed.
    double secondsPerCallSentBackToBack(int count);
    // One call sent without blocking, then this thread's loop waits and dispatches until the reply's
    // handler runs, as a program whose event loop owns the bus does: the seconds from the send to the
    // start of the handler; a negative value when the call failed.
    double secondsToReplyHandler(std::uint64_t value);

private:
    sd_bus* m_bus = nullptr;
};

} // namespace bench
