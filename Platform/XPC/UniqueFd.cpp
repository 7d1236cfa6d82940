#include "Platform/XPC/UniqueFd.hpp"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool canMakeDescriptors(std::size_t count)
{
    if (count == 0)
        return true;
    std::vector<UniqueFd> made;
    made.reserve(count);
    // An eventfd, as a toolkit's event loop makes for its wake-ups; the rest are copies of it.
    made.emplace_back(eventfd(0, EFD_CLOEXEC));
    while (made.back().isValid() && made.size() < count)
        made.emplace_back(fcntl(made.front().get(), F_DUPFD_CLOEXEC, 0));
    if (made.back().isValid())
        return true;
    const int code = errno;
    made.clear();
    errno = code;
    return false;
}

} // namespace platform
