// A thread that waits for a frame on a channel (a reply to its call) and serves the channel itself
// meanwhile, sleeping on its socket instead of waiting for a thread of the loop.
#include "Platform/XPC/Detail/XPCChannel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace platform::detail {

namespace {
    // The time the calling thread has spent ready to run but waiting for a processor, as the kernel
    // counts it (the second field of its schedstat); none where it does not say.
    std::optional<std::chrono::nanoseconds> timeWaitedForAProcessor()
    {
        UniqueFd file(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC));
        char text[128];
        const auto size = file.isValid() ? ::read(file.get(), text, sizeof text) : -1;
        if (size <= 0)
            return std::nullopt;
        const char* end = text + size;
        std::uint64_t onProcessor = 0;
        std::uint64_t waited = 0;
        auto first = std::from_chars(text, end, onProcessor);
        if (first.ec != std::errc {} || first.ptr == end || *first.ptr != ' ')
            return std::nullopt;
        if (std::from_chars(first.ptr + 1, end, waited).ec != std::errc {})
            return std::nullopt;
        return std::chrono::nanoseconds(waited);
    }

    // Whether the calling thread may look for an answer instead of sleeping: it may run on more than
    // one processor, and those it ran on had no other work lately (since the last reading, it waited
    // for one less than an eighth of the time). Where they have, a look holds a processor the peer or
    // others wait for, and the kernel then makes this thread wait the longer for one when it wakes.
    // Read again every 16 chances, a reading costing a few system calls.
    bool processorsSeemFree(std::chrono::steady_clock::time_point now)
    {
        constexpr int kChancesBetweenReadings = 16;
        thread_local int chancesLeft = 0;
        thread_local bool free = false;
        thread_local std::optional<std::chrono::nanoseconds> lastWaited;
        thread_local std::chrono::steady_clock::time_point lastReading;
        if (chancesLeft-- > 0)
            return free;
        chancesLeft = kChancesBetweenReadings - 1;
        cpu_set_t set;
        CPU_ZERO(&set);
        const bool elsewhere = sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
        const auto waited = timeWaitedForAProcessor();
        free = elsewhere && waited && lastWaited && (*waited - *lastWaited) * 8 < now - lastReading;
        lastWaited = waited;
        lastReading = now;
        return free;
    }
} // namespace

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
    // A peer that answered the last wait at once, a moment ago, is still awake and likely to again:
    // looked for a while before sleeping, where it can answer meanwhile, on another free processor.
    // Looking in vain means the peer waits for a processor too, which looking takes from it: after
    // each such look in a row, twice as many chances to look are let pass.
    bool looks = false;
    if (waits && m_lastWaitQuick && start - m_lastWaitEnd < kPeerAwakeFor) {
        if (m_looksToLetPass > 0)
            --m_looksToLetPass;
        else
            looks = processorsSeemFree(start);
    }
    const auto lookUntil = looks ? start + kLookFor : start;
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
    if (waits) {
        m_lastWaitEnd = std::chrono::steady_clock::now();
        m_lastWaitQuick = !waiting() && m_lastWaitEnd - start <= kLookFor;
        if (looks && m_lastWaitQuick)
            m_looksInVain = 0;
        else if (looks) {
            m_looksInVain = std::min(m_looksInVain + 1, kMostLooksInVainCounted);
            m_looksToLetPass = (1 << m_looksInVain) - 1;
        }
    }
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
    pollfd fds[2] = {
        { m_fd.get(), static_cast<short>(POLLIN | POLLRDHUP | (m_watchingWrites.load() ? POLLOUT : 0)), 0 },
        { m_waiterWakeFd.load(std::memory_order_acquire), POLLIN, 0 },
    };
    int ready = 0;
    // While a peer that answers at once is expected to, the thread looks rather than sleeps: waking a
    // processor that went idle costs more than the answer takes.
    while (ready == 0 && std::chrono::steady_clock::now() < std::min(lookUntil, deadline))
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
