/*
 * Times the bare cost of passing a request and its reply through a Unix socket pair between this
 * thread and a peer thread. The constructor starts the peer, which reads one request-sized block
 * and writes the reply, over and over. exchange does the opposite on this end, and the timing
 * methods repeat it, optionally with both threads pinned to separate cores.
 */
#include "RawSocketPingPong.hpp"
#include "SecondsPer.hpp"
#include "SocketIO.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace bench {

using platform::Data;

// Builds one buffer of header, then payload: the inner copy returns the end of the header's bytes,
// and the payload is copied from there. A header of h bytes and a payload of p bytes fill the h +
// p bytes exactly.
Data frameBytes(const platform::XPCMessage& message)
{
    auto payload = platform::XPCMessageCoder::encode(message);
    auto header = platform::XPCFrame::header(payload.size());
    Data bytes(header.size() + payload.size());
    std::copy(payload.begin(), payload.end(), std::copy(header.begin(), header.end(), bytes.begin()));
    return bytes;
}

RawSocketPingPong::RawSocketPingPong(Data request, Data reply)
    : m_request(std::move(request))
    , m_reply(std::move(reply))
    , m_answer(m_reply.size())
{
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds);
    // The peer's buffer is made and touched here, before the first exchange, as a program that reads
    // into one buffer again and again would have it: faulting it in is no part of a copy.
    m_peer = std::thread([fd = m_fds[1], &reply = m_reply, buffer = Data(m_request.size())]() mutable {
        while (readExactly(fd, buffer.data(), buffer.size()))
            if (!writeAll(fd, reply.data(), reply.size()))
                break;
    });
}

RawSocketPingPong::~RawSocketPingPong()
{
    // Shutting this end makes the peer's read see the end of the stream, so its loop returns and
    // join does not block. Both descriptors are closed only after the thread is gone.
    shutdown(m_fds[0], SHUT_RDWR);
    m_peer.join();
    close(m_fds[0]);
    close(m_fds[1]);
}

bool RawSocketPingPong::exchange()
{
    return writeAll(m_fds[0], m_request.data(), m_request.size())
        && readExactly(m_fds[0], m_answer.data(), m_answer.size());
}

double RawSocketPingPong::secondsPerExchange(int count)
{
    return secondsPer(count, [&] { return exchange(); });
}

double RawSocketPingPong::secondsPerExchangeOnTwoCores(int count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0)
        return 0;
    int cores[2] = { -1, -1 };
    // Takes the first two allowed CPUs in order: with an allowed set of 2, 5 and 7, this thread
    // goes to 2 and the peer to 5.
    for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cores[found++] = cpu;
    if (cores[1] < 0)
        return 0;
    auto pin = [](pthread_t thread, int core) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        return pthread_setaffinity_np(thread, sizeof one, &one) == 0;
    };
    double seconds = 0;
    if (pin(pthread_self(), cores[0]) && pin(m_peer.native_handle(), cores[1]))
        seconds = secondsPerExchange(count);
    // The original mask goes back on both threads whether pinning worked or not.
    pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
    pthread_setaffinity_np(m_peer.native_handle(), sizeof allowed, &allowed);
    return seconds;
}

} // namespace bench
