#include "RawSocketPingPong.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace bench {

using platform::Data;

namespace {

    bool readExactly(int fd, std::uint8_t* bytes, std::size_t count)
    {
        while (count > 0) {
            auto received = read(fd, bytes, count);
            if (received <= 0)
                return false;
            bytes += received;
            count -= static_cast<std::size_t>(received);
        }
        return true;
    }

    bool writeAll(int fd, const std::uint8_t* bytes, std::size_t count)
    {
        while (count > 0) {
            auto written = write(fd, bytes, count);
            if (written <= 0)
                return false;
            bytes += written;
            count -= static_cast<std::size_t>(written);
        }
        return true;
    }

} // namespace

Data frameBytes(const platform::XPCMessage& message)
{
    auto payload = platform::XPCMessageCoder::encode(message);
    auto header = platform::XPCFrame::header(payload.size());
    Data bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

RawSocketPingPong::RawSocketPingPong(Data request, Data reply)
    : m_request(std::move(request))
    , m_reply(std::move(reply))
    , m_answer(m_reply.size())
{
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds);
    m_peer = std::thread([fd = m_fds[1], &reply = m_reply, size = m_request.size()] {
        Data buffer(size);
        while (readExactly(fd, buffer.data(), buffer.size()))
            if (!writeAll(fd, reply.data(), reply.size()))
                break;
    });
}

RawSocketPingPong::~RawSocketPingPong()
{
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
    count = std::max(count, 1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        exchange();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

} // namespace bench
