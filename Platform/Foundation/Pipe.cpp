/*
 * Owns the two descriptors of a close-on-exec pipe and closes whichever ones are still open when
 * destroyed. A closed descriptor is marked as -1. readToEnd polls the reading ends of up to two
 * pipes together, appending whatever each one yields until each reports end of file or an error.
 */
#include "Platform/Foundation/Pipe.hpp"

#include "Platform/Foundation/Error.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

Pipe::Pipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw Error::posix(errno);
    m_read = ends[0];
    m_write = ends[1];
}

Pipe::~Pipe()
{
    if (m_read >= 0)
        ::close(m_read);
    closeWritingEnd();
}

void Pipe::closeWritingEnd()
{
    if (m_write >= 0)
        ::close(m_write);
    // Marking the descriptor -1 lets a second call, or the destructor, skip closing it again.
    m_write = -1;
}

std::pair<Data, Data> Pipe::readToEnd(Pipe* first, Pipe* second)
{
    std::pair<Data, Data> result;
    Data* sinks[2] = { &result.first, &result.second };
    pollfd fds[2] = {
        { first ? first->m_read : -1, POLLIN, 0 },
        { second ? second->m_read : -1, POLLIN, 0 },
    };
    std::uint8_t buffer[64 * 1024];
    // poll ignores negative descriptors; the loop ends when both ends have reported end of file.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // A poll error other than an interrupted call ends the loop, returning what was read so
        // far.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int index = 0; index < 2; ++index) {
            if (fds[index].fd < 0 || fds[index].revents == 0)
                continue;
            // Hang-up shows up in revents, and the read then returns 0, which ends that side.
            ssize_t count = ::read(fds[index].fd, buffer, sizeof buffer);
            if (count > 0)
                sinks[index]->insert(sinks[index]->end(), buffer, buffer + count);
            else if (count == 0 || errno != EINTR)
                fds[index].fd = -1;
        }
    }
    return result;
}

} // namespace platform
