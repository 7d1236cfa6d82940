#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace VURIVTests {

// A tiny HTTP/1.0 server on 127.0.0.1 for tests that fetch from the network: it answers GET requests
// for the paths it was given with their bodies and every other path with 404, one connection at a
// time, on a thread of its own, and counts the requests per path.
class LoopbackHTTPServer {
public:
    LoopbackHTTPServer();
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    // Serves `body` for `path` ("/picture.png") from now on.
    void serve(const std::string& path, std::vector<std::uint8_t> body, std::string contentType = "image/png");
    // Holds back the answer for `path` until `release(path)`: the request is counted, and the
    // server answers nothing else meanwhile.
    void hold(const std::string& path);
    void release(const std::string& path);
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    int requests(const std::string& path) const;
    bool isRunning() const { return m_socket >= 0; }

private:
    void run();
    void answer(int connection);

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<std::string, std::vector<std::uint8_t>>> m_bodies;
    std::map<std::string, int> m_requests;
    std::set<std::string> m_held;
    std::condition_variable m_released;
    std::thread m_thread;
};

} // namespace VURIVTests
