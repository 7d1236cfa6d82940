#include "Platform/XPC/UniqueFd.hpp"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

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
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    const auto softLimit = static_cast<std::size_t>(limit.rlim_cur);
    // Asked of the kernel without opening anything (reading /proc/self/fd would take a descriptor of its
    // own): poll() marks each number that is not an open descriptor. New descriptors take the lowest
    // free numbers, so the free ones gather at the top of the range; counted from there, an ordinary
    // process answers after its first batch, and only one near its limit looks further down.
    std::array<pollfd, 256> batch {};
    std::size_t free = 0;
    std::size_t end = softLimit;
    while (end > 0) {
        const std::size_t size = std::min(end, batch.size());
        const std::size_t first = end - size;
        for (std::size_t i = 0; i < size; ++i)
            batch[i] = { static_cast<int>(first + i), 0, 0 };
        int ready;
        do
            ready = ::poll(batch.data(), static_cast<nfds_t>(size), 0);
        while (ready < 0 && errno == EINTR);
        if (ready < 0)
            return true; // cannot tell: the making itself will say
        free += static_cast<std::size_t>(std::count_if(
            batch.begin(), batch.begin() + size, [](const pollfd& each) { return each.revents & POLLNVAL; }));
        if (free >= count)
            return true;
        end = first;
    }
    errno = EMFILE;
    return false;
}

} // namespace platform
