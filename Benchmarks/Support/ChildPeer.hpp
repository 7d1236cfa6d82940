#pragma once

#include <sys/types.h>

namespace bench {

// A child process on the other end of a Unix stream socket pair, ended with the object. Forked rather
// than a thread: across processes every wake-up is a switch between address spaces, as it is between
// the panel and the main application.
class ChildPeer {
public:
    ChildPeer(const ChildPeer&) = delete;
    ChildPeer& operator=(const ChildPeer&) = delete;

    // The child's process id; not positive when it did not start.
    pid_t pid() const { return m_pid; }

protected:
    // Forks; the child runs `serve` on its end of the pair and exits.
    template <typename Serve>
    explicit ChildPeer(Serve serve)
    {
        start();
        if (m_pid == 0) {
            serve(m_fds[1]);
            exitChild();
        }
    }
    ~ChildPeer();
    // This process's end of the pair.
    int fd() const { return m_fds[0]; }
    bool started() const { return m_pid > 0; }

private:
    void start();
    [[noreturn]] static void exitChild();
    int m_fds[2] = { -1, -1 };
    pid_t m_pid = -1;
};

} // namespace bench
