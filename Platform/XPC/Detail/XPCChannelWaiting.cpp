// A thread that waits for a frame on a channel (a reply to its call) and serves the channel itself
// meanwhile, sleeping on its socket instead of waiting for a thread of the loop.
#include "Platform/XPC/Detail/XPCChannel.hpp"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace platform::detail {

void XPCChannel::wakeWaitingThread()
{
    // After the waiter's state changed: the sleeping thread says so before it looks at that state.
    if (m_waiterSleeps.load(std::memory_order_seq_cst)) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(m_waiterWakeFd.load(std::memory_order_acquire), &one, sizeof one);
    }
}

bool XPCChannel::claimForWaiting()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_started || m_ending || m_loopId.load(std::memory_order_relaxed) == 0)
            return false;
        if (!m_waiterWake.isValid()) {
            m_waiterWake = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
            if (!m_waiterWake.isValid())
                return false;
            m_waiterWakeFd.store(m_waiterWake.get(), std::memory_order_release);
        }
    }
    std::uint32_t idle = 0;
    if (!m_pendingEvents.compare_exchange_strong(idle, kServing, std::memory_order_seq_cst))
        return false;
    // Disarmed while this thread serves: what arrives wakes it alone. A sender that changes the events
    // watched meanwhile arms the registration again; the loop thread it wakes leaves the events here.
    XPCIOLoop::shared().modify(m_loopId.load(std::memory_order_acquire), m_fd.get(), EPOLLONESHOT);
    return true;
}

void XPCChannel::serveClaimedWhile(
    const std::function<bool()>& waiting, std::chrono::steady_clock::time_point deadline, Wait& wait)
{
    m_wait = &wait;
    m_waiting = &waiting;
    const auto start = std::chrono::steady_clock::now();
    const bool waits = waiting();
    const auto lookUntil = waits ? m_look.lookUntil(start, deadline) : start;
    try {
        // Frames the reader holds from an earlier turn are handed now. Bytes that came before the
        // disarming are not read for: the wait below finds them ready at once, and a reply that has not
        // come yet costs no read that finds nothing.
        std::uint32_t events = m_reader.bufferedBytes() > 0 ? EPOLLIN : 0;
        for (;;) {
            events |= m_pendingEvents.exchange(kServing, std::memory_order_seq_cst) & ~kServing;
            beginTurn();
            if (!m_ended && events)
                handleEvents(events);
            if (m_ended || !waiting() || std::chrono::steady_clock::now() >= deadline)
                break;
            // A turn spent leaves bytes on the socket: the wait below finds them ready at once.
            events = waitHere(waiting, lookUntil, deadline);
        }
    } catch (...) {
        m_wait = nullptr;
        m_waiting = nullptr;
        letGoAfterThrow();
        throw;
    }
    if (waits)
        m_look.waited(start, std::chrono::steady_clock::now(), !waiting());
    // The rest of the turn is the loop's, on a thread that runs none of its frames: the waiting
    // thread returns to its caller next.
    m_wait = nullptr;
    m_waiting = nullptr;
    m_mayRunFirstHere = false;
    // The registration was disarmed for the wait: armed again whatever the turn, so that what is ready
    // now reports itself to the loop at once.
    serveRestOfTurnAndLetGo(true);
}

std::uint32_t XPCChannel::waitHere(const std::function<bool()>& waiting,
    std::chrono::steady_clock::time_point lookUntil, std::chrono::steady_clock::time_point deadline)
{
    m_waiterSleeps.store(true, std::memory_order_seq_cst);
    // Events the loop left, or a wait settled elsewhere, before this thread said it sleeps are taken
    // now rather than slept on.
    if ((m_pendingEvents.load(std::memory_order_seq_cst) & ~kServing) != 0 || !waiting()) {
        m_waiterSleeps.store(false, std::memory_order_seq_cst);
        return 0;
    }
    // Held for its frames handed on or its answers, it waits for the resume, or for room to write when
    // output waits, not for input it may not read: nor for the peer's end, which the poll would report
    // again and again, and which is read once the channel reads again.
    const short input = m_held ? 0 : POLLIN | POLLRDHUP;
    const short output = m_watchingWrites.load() ? POLLOUT : 0;
    pollfd fds[2] = {
        { input | output ? m_fd.get() : -1, static_cast<short>(input | output), 0 },
        { m_waiterWakeFd.load(std::memory_order_acquire), POLLIN, 0 },
    };
    int ready = 0;
    // While a peer that answers at once is expected to, the thread looks rather than sleeps: waking a
    // processor that went idle costs more than the answer takes.
    while (ready == 0 && std::chrono::steady_clock::now() < lookUntil)
        ready = ::poll(fds, 2, 0);
    if (ready == 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Poll's milliseconds are an int: a far deadline is slept on a piece at a time.
        const auto timeout
            = std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, std::numeric_limits<int>::max());
        ready = ::poll(fds, 2, static_cast<int>(timeout));
    }
    m_waiterSleeps.store(false, std::memory_order_seq_cst);
    if (ready <= 0)
        return 0;
    if (fds[1].revents) {
        std::uint64_t count;
        [[maybe_unused]] auto read = ::read(fds[1].fd, &count, sizeof count);
    }
    // Linux gives poll's and epoll's events the same bits.
    static_assert(POLLIN == EPOLLIN && POLLOUT == EPOLLOUT && POLLRDHUP == EPOLLRDHUP && POLLHUP == EPOLLHUP
        && POLLERR == EPOLLERR);
    return static_cast<std::uint16_t>(fds[0].revents);
}

} // namespace platform::detail
