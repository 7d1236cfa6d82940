/*
 * Runs a forked child that answers each request-sized read with the reply's bytes, while exchange
 * writes the request and reads a reply-sized answer on this side.
 */
#include "TwoProcessPingPong.hpp"
#include "SecondsPer.hpp"
#include "SocketIO.hpp"

namespace bench {

using platform::Data;

TwoProcessPingPong::TwoProcessPingPong(Data request, Data reply)
    : ChildPeer([&](int fd) {
        Data buffer(request.size());
        while (readExactly(fd, buffer.data(), buffer.size()))
            if (!writeAll(fd, reply.data(), reply.size()))
                break;
    })
    , m_request(std::move(request))
    , m_answer(reply.size())
{
}

bool TwoProcessPingPong::exchange()
{
    return started() && writeAll(fd(), m_request.data(), m_request.size())
        && readExactly(fd(), m_answer.data(), m_answer.size());
}

double TwoProcessPingPong::secondsPerExchange(int count)
{
    return secondsPer(count, [&] { return exchange(); });
}

} // namespace bench
