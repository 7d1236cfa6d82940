#pragma once

#include "Platform/Testing/ChildProcess.hpp"

#include <poll.h>

#include <chrono>
#include <string>

namespace platform::test {

// A private X server (Xvfb) for tests that need real X input. It picks a free display itself and names
// it through -displayfd, so parallel tests never meet; stopped when it goes out of scope. Where it cannot
// start, `display()` is empty and `whyNot()` says why, for the test to skip with.
class XvfbServer {
public:
    XvfbServer()
    {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            m_whyNot = "no pipe for Xvfb's display number";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = { "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr };
        pid_t pid = -1;
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (pid <= 0) {
            ::close(pipeEnds[0]);
            m_whyNot = "Xvfb is not installed (scripts/bootstrap installs the xvfb package)";
            return;
        }
        m_process.adopt(pid);
        // Xvfb writes the display number once it accepts connections; a loaded machine may take a while.
        std::string number;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (number.find('\n') == std::string::npos) {
            auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd poller { pipeEnds[0], POLLIN, 0 };
            if (left.count() <= 0 || ::poll(&poller, 1, int(left.count())) <= 0)
                break;
            char buffer[16];
            auto count = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (count <= 0)
                break;
            number.append(buffer, std::size_t(count));
        }
        ::close(pipeEnds[0]);
        if (number.find('\n') == std::string::npos) {
            m_whyNot = "Xvfb could not start";
            m_process.killAndWait();
            return;
        }
        m_display = ":" + number.substr(0, number.find('\n'));
    }

    // ":N", or empty when the server did not start.
    const std::string& display() const { return m_display; }
    const std::string& whyNot() const { return m_whyNot; }

private:
    ChildProcess m_process;
    std::string m_display;
    std::string m_whyNot;
};

} // namespace platform::test
