#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <thread>

namespace bench {

// The bytes the link writes for a message: the frame header, then the encoded message.
platform::Data frameBytes(const platform::XPCMessage& message);

// The floor under a call over the link: the same request and reply bytes through a Unix stream socket
// pair, with no coding, queues or dispatch. A peer thread reads each whole request and answers with
// the whole reply.
class RawSocketPingPong {
public:
    RawSocketPingPong(platform::Data request, platform::Data reply);
    ~RawSocketPingPong();
    RawSocketPingPong(const RawSocketPingPong&) = delete;
    RawSocketPingPong& operator=(const RawSocketPingPong&) = delete;

    // Writes the request and reads the whole reply; false when the peer has gone.
    bool exchange();
    // The mean of `count` exchanges, in seconds: the baseline a benchmark sets its path beside.
    double secondsPerExchange(int count);
    // The same with the caller and the peer held on two different cores for the run, as two processes
    // are when one of them keeps a core busy; 0 when fewer than two cores are allowed. The scheduler
    // otherwise tends to run both threads on one core, where a wake-up is a cheap local switch.
    double secondsPerExchangeOnTwoCores(int count);

private:
    platform::Data m_request;
    platform::Data m_reply;
    platform::Data m_answer;
    int m_fds[2] = { -1, -1 };
    std::thread m_peer;
};

} // namespace bench
