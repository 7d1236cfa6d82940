/*
 * Serves canned HTTP responses for tests on a loopback port, from one background thread that
 * accepts connections and answers them one at a time. Tests register bodies per path with serve,
 * can make requests to a path wait with hold until release, and can read how many requests each
 * path received. The body, hold and count maps are only accessed under m_mutex, and m_released
 * wakes answers that wait on a held path. The destructor sets m_stop and notifies, so a blocked
 * answer and both polling loops end before the thread is joined.
 */
#include "LoopbackHTTPServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace VURIVTests {

LoopbackHTTPServer::LoopbackHTTPServer()
{
    // If the socket cannot be created, the constructor returns without starting the thread.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then writes the chosen one back into
    // `address`.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_socket, 8) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_socket);
        // Marks setup as failed: no thread is started and the destructor skips the close.
        m_socket = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackHTTPServer::~LoopbackHTTPServer()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that a waiter in answer cannot miss it between checking its
        // predicate and starting to wait.
        m_stop = true;
    }
    m_released.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
}

void LoopbackHTTPServer::serve(const std::string& path, std::vector<std::uint8_t> body, std::string contentType)
{
    std::lock_guard lock(m_mutex);
    // A later call for the same path replaces the earlier body and content type.
    m_bodies[path] = { std::move(contentType), std::move(body) };
}

void LoopbackHTTPServer::hold(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // Requests to a held path are counted but not answered until release. Connections are served
    // one at a time, so every later connection waits as well.
    m_held.insert(path);
}

void LoopbackHTTPServer::release(const std::string& path)
{
    {
        std::lock_guard lock(m_mutex);
        m_held.erase(path);
    }
    m_released.notify_all();
}

std::string LoopbackHTTPServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int LoopbackHTTPServer::requests(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_requests.find(path);
    return found == m_requests.end() ? 0 : found->second;
}

void LoopbackHTTPServer::run()
{
    // Polled with a short period so that the destructor's stop is seen without a wake-up pipe.
    while (!m_stop) {
        pollfd listening { m_socket, POLLIN, 0 };
        // The 50 ms timeout lets the loop recheck m_stop.
        if (::poll(&listening, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::close(connection);
    }
}

void LoopbackHTTPServer::answer(int connection)
{
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers, 64 KiB, or stop; any request body is not
    // read.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !m_stop) {
        pollfd readable { connection, POLLIN, 0 };
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        // A closed or failing peer gets no response.
        if (got <= 0)
            return;
        request.append(buffer, std::size_t(got));
    }
    // "GET /path HTTP/1.1"
    const auto first = request.find(' ');
    const auto second = request.find(' ', first + 1);
    // "GET /a HTTP/1.1" yields "/a". A request line without two spaces yields "", which is counted
    // and looked up under "" like any other path.
    const std::string path = first == std::string::npos || second == std::string::npos
        ? ""
        : request.substr(first + 1, second - first - 1);
    std::string head;
    std::vector<std::uint8_t> body;
    {
        std::unique_lock lock(m_mutex);
        // Counted before the wait, so a test can see a held request arrive.
        ++m_requests[path];
        m_released.wait(lock, [&] { return m_stop || !m_held.contains(path); });
        auto found = m_bodies.find(path);
        if (found != m_bodies.end()) {
            body = found->second.second;
            head = "HTTP/1.0 200 OK\r\nContent-Type: " + found->second.first + "\r\n";
        } else {
            const std::string text = "not found";
            body.assign(text.begin(), text.end());
            head = "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n";
        }
    }
    // Content-Length and Connection: close tell the client where the body ends.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    std::string out = head;
    out.append(body.begin(), body.end());
    std::size_t sent = 0;
    while (sent < out.size() && !m_stop) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a failed send drops the rest of
        // the response.
        const ssize_t wrote = ::send(connection, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return;
        sent += std::size_t(wrote);
    }
}

} // namespace VURIVTests
