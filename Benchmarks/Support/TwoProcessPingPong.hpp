#pragma once

#include "ChildPeer.hpp"

#include "Platform/Foundation/Value.hpp"

namespace bench {

// The floor under a call to another process: the request's bytes to a child that answers each whole
// request with the reply's bytes, nothing else in between.
class TwoProcessPingPong : public ChildPeer {
public:
    TwoProcessPingPong(platform::Data request, platform::Data reply);
    // Writes the request and reads the whole reply; false when the child has gone.
    bool exchange();
    // The mean of `count` exchanges, in seconds; 0 when the child did not answer.
    double secondsPerExchange(int count);

private:
    platform::Data m_request;
    platform::Data m_answer;
};

} // namespace bench
