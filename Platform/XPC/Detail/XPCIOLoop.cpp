#include "Platform/XPC/Detail/XPCIOLoop.hpp"

#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/XPC/Detail/XPCSocket.hpp"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform::detail {

namespace {
    thread_local bool t_isLoopThread = false;

    // The id, and whether the registration is one-shot: its handler must then arm it again.
    std::uint64_t registrationData(std::uint64_t id, std::uint32_t events)
    {
        return (id << 1) | ((events & EPOLLONESHOT) ? 1u : 0u);
    }
} // namespace

// Several threads wait on one epoll set; the kernel wakes one of them for each event. A handler may
// run a connection's block and so take long: whenever the last waiting thread takes an event, another
// is started (up to a cap, and not for a pause after one could not start), so one slow block never
// holds back the other sockets.
struct XPCIOLoop::State {
    // Both -1 until the loop opens: it is opened on first use, and again at the next registration
    // when the process had no descriptor to spare. `openMutex` orders the openings.
    std::atomic<int> epollFd { -1 };
    std::atomic<int> wakeFd { -1 };
    std::mutex openMutex;
    std::mutex mutex;
    std::unordered_map<std::uint64_t, std::shared_ptr<Handler>> handlers;
    // A list, so that a prepared block is linked in without allocating.
    std::list<std::function<void()>> posted;
    bool runningPosted = false;
    std::uint64_t nextId = 1;
    int threads = 0;
    // When a spare thread last could not start.
    std::optional<DispatchClock::time_point> lastStartFailure;
    std::atomic<int> waiting { 0 };

    // Whether the loop runs; opens it when it does not, logging why it cannot.
    bool open()
    {
        if (epollFd.load(std::memory_order_acquire) >= 0)
            return true;
        std::lock_guard lock(openMutex);
        if (epollFd.load(std::memory_order_acquire) >= 0)
            return true;
        int epoll = epoll_create1(EPOLL_CLOEXEC);
        if (epoll < 0) {
            const int code = errno;
            xpcLogError(std::string("XPC: cannot start the IO loop: ") + std::strerror(code));
            errno = code;
            return false;
        }
        int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event {};
        // Edge-triggered: a post wakes one thread, not every waiting one.
        event.events = EPOLLIN | EPOLLET;
        event.data.u64 = 0;
        if (wake < 0 || epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &event) != 0) {
            const int code = errno;
            xpcLogError(std::string("XPC: cannot start the IO loop: ") + std::strerror(code));
            if (wake >= 0)
                ::close(wake);
            ::close(epoll);
            errno = code;
            return false;
        }
        wakeFd.store(wake, std::memory_order_release);
        epollFd.store(epoll, std::memory_order_release);
        addThread();
        // Blocks posted while the loop could not open and not yet run.
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(wake, &one, sizeof one);
        return true;
    }

    void addThread()
    {
        {
            std::lock_guard lock(mutex);
            if (threads >= XPCIOLoop::maximumThreads || startPausedLocked())
                return;
            ++threads;
        }
        // A process short of memory may have no room for another thread's stack: the loop goes on with
        // the threads it has (this one is a spare) and asks again after a pause, or at the next
        // registration where it has none.
        if (!startDetachedThread("a thread of the link's loop", [this] { run(); })) {
            std::lock_guard lock(mutex);
            --threads;
            lastStartFailure = DispatchClock::now();
        }
    }

    // Whether a start failed within the worker pool's pause, for the same reason: such a want lasts, and
    // every event the last waiting thread takes would ask again. Never without a thread: the loop would
    // then serve nothing until the next registration.
    bool startPausedLocked() const
    {
        return threads > 0 && lastStartFailure && DispatchClock::now() - *lastStartFailure < workerStartRetryPause;
    }

    void run()
    {
        t_isLoopThread = true;
        const int epollFd = this->epollFd.load(std::memory_order_acquire);
        for (;;) {
            // One event at a time: a slow handler must not hold back events taken with its own.
            epoll_event event;
            waiting.fetch_add(1, std::memory_order_relaxed);
            int count = epoll_wait(epollFd, &event, 1, -1);
            if (waiting.fetch_sub(1, std::memory_order_relaxed) == 1 && count > 0)
                addThread();
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                xpcLogError(std::string("XPC: the IO loop failed: ") + std::strerror(errno));
                return;
            }
            if (count == 0)
                continue;
            auto id = event.data.u64 >> 1;
            if (event.data.u64 & 1)
                event.events |= kOneShotDelivery;
            if (id == 0) {
                runPosted();
                continue;
            }
            std::shared_ptr<Handler> handler;
            {
                std::lock_guard lock(mutex);
                auto it = handlers.find(id);
                if (it != handlers.end())
                    handler = it->second;
            }
            if (handler)
                runOrLeave([&] { (*handler)(event.events); });
        }
    }

    // What a peer sent may be more than this process can hold: the handler or block is left, this
    // thread and the process go on (and with them the posted blocks behind it). A channel ends before
    // it lets such a failure go; this is for the rest too (an accept, say). Only a want of memory is
    // caught, as the line says: a thread that cannot start for the work (a worker) throws nothing, the
    // work waiting for one there is.
    template <class Block> static void runOrLeave(Block&& block)
    {
        if (!ranWithinMemory(std::forward<Block>(block)))
            xpcLogPacedIfMemoryAllows(XPCPeerLine::outOfMemory,
                [] { return "XPC: not enough memory to serve a socket of the link; left it"; });
    }

    // Posted blocks run one at a time, in order, whichever thread the wake-up reached.
    void runPosted()
    {
        std::uint64_t value;
        while (read(wakeFd.load(std::memory_order_acquire), &value, sizeof value) > 0) { }
        {
            std::lock_guard lock(mutex);
            if (runningPosted)
                return; // the thread running them takes these too
            runningPosted = true;
        }
        for (;;) {
            std::list<std::function<void()>> blocks;
            {
                std::lock_guard lock(mutex);
                if (posted.empty()) {
                    runningPosted = false;
                    return;
                }
                blocks.swap(posted);
            }
            for (auto& block : blocks)
                runOrLeave(block);
        }
    }
};

XPCIOLoop& XPCIOLoop::shared()
{
    static NeverDestroyed<XPCIOLoop> loop;
    return *loop;
}

XPCIOLoop::XPCIOLoop()
    : m_state(new State)
{
    m_state->open();
}

std::uint64_t XPCIOLoop::add(int fd, std::uint32_t events, Handler handler)
{
    if (!m_state->open())
        return 0;
    std::uint64_t id;
    bool threadless;
    {
        std::lock_guard lock(m_state->mutex);
        id = m_state->nextId++;
        m_state->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
        threadless = m_state->threads == 0;
    }
    if (threadless)
        m_state->addThread();
    epoll_event event {};
    event.events = events;
    event.data.u64 = registrationData(id, events);
    if (epoll_ctl(m_state->epollFd.load(std::memory_order_acquire), EPOLL_CTL_ADD, fd, &event) != 0) {
        const int code = errno;
        xpcLogError(std::string("XPC: cannot watch a socket: ") + std::strerror(code));
        {
            std::lock_guard lock(m_state->mutex);
            m_state->handlers.erase(id);
        }
        errno = code;
        return 0;
    }
    return id;
}

void XPCIOLoop::modify(std::uint64_t id, int fd, std::uint32_t events)
{
    epoll_event event {};
    event.events = events;
    event.data.u64 = registrationData(id, events);
    epoll_ctl(m_state->epollFd.load(std::memory_order_acquire), EPOLL_CTL_MOD, fd, &event);
}

void XPCIOLoop::remove(std::uint64_t id, int fd)
{
    epoll_ctl(m_state->epollFd.load(std::memory_order_acquire), EPOLL_CTL_DEL, fd, nullptr);
    std::shared_ptr<Handler> handler;
    {
        std::lock_guard lock(m_state->mutex);
        auto it = m_state->handlers.find(id);
        if (it == m_state->handlers.end())
            return;
        handler = std::move(it->second);
        m_state->handlers.erase(it);
    }
    // The handler may hold the last reference to its owner: release it on a loop thread. A thread
    // handling an event now holds its own reference until it is done. Where there is no memory to post
    // the release, it is let go here: a channel's end, which calls this, must not stop halfway.
    ranWithinMemory([&] { post([handler = std::move(handler)]() mutable { handler.reset(); }); });
}

void XPCIOLoop::post(std::function<void()> block)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->posted.push_back(std::move(block));
    }
    wakeForPosted();
}

void XPCIOLoop::wakeForPosted() noexcept
{
    if (int wake = m_state->wakeFd.load(std::memory_order_acquire); wake >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(wake, &one, sizeof one);
        return;
    }
    // No loop to wake (it could not open): a thread of its own runs the blocks, so that a channel
    // whose registration failed still ends and its connection hears of it. Without the memory for
    // one, the blocks wait for the next post or the loop's opening.
    startDetachedThread("the link's posted blocks", [state = m_state] {
        t_isLoopThread = true;
        state->runPosted();
    });
}

XPCIOLoop::Prepared::Prepared(std::function<void()> block)
{
    m_entry.push_back(std::move(block));
}

void XPCIOLoop::post(Prepared& prepared) noexcept
{
    if (prepared.isEmpty())
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->posted.splice(m_state->posted.end(), prepared.m_entry);
    }
    wakeForPosted();
}

bool XPCIOLoop::isLoopThread() const
{
    return t_isLoopThread;
}

bool XPCIOLoop::hasWaitingThread() const
{
    return m_state->waiting.load(std::memory_order_relaxed) > 0;
}

} // namespace platform::detail
