#include "ChildPeer.hpp"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

void ChildPeer::start()
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        close(m_fds[0]);
        return;
    }
    close(m_fds[1]);
    m_fds[1] = -1;
}

void ChildPeer::exitChild()
{
    // No destructors or exit handlers of the parent's objects run in the child.
    _exit(0);
}

ChildPeer::~ChildPeer()
{
    if (m_fds[0] >= 0) {
        shutdown(m_fds[0], SHUT_RDWR);
        close(m_fds[0]);
    }
    if (m_pid > 0)
        waitpid(m_pid, nullptr, 0);
}

} // namespace bench
