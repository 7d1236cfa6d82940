#include "Platform/Dispatch/DirectoryWatchSource.hpp"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

struct DirectoryWatchSource::State : std::enable_shared_from_this<DirectoryWatchSource::State> {
    std::mutex mutex;
    std::shared_ptr<DispatchQueue> queue;
    std::function<void()> handler;
    std::function<void()> cancelHandler;
    unsigned eventMask = 0;
    int fd = -1; // guarded by the reactor's lock
    int suspendCount = 1;
    bool cancelled = false;
    bool ended = false;
    bool eventQueued = false;
    unsigned pending = 0;
    std::atomic<std::uint64_t> delivered { 0 };

    void signal(unsigned bits, bool endsWatch);
    void enqueueLocked();
    void deliver();
    void cancel();
    void deliverCancelLocked();
};

namespace {

    // One thread waits on every watch descriptor of the process (epoll) and hands what it reads to
    // the sources. Closing a descriptor happens under the same lock as reading one, so the thread
    // never reads a number that was closed and given to someone else in between.
    class Reactor {
    public:
        static Reactor& shared()
        {
            // Never destroyed: sources may be released from static destructors at exit.
            static Reactor* reactor = new Reactor;
            return *reactor;
        }

        bool add(int fd, const std::shared_ptr<DirectoryWatchSource::State>& state)
        {
            std::lock_guard lock(m_mutex);
            epoll_event event {};
            event.events = EPOLLIN;
            event.data.fd = fd;
            if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
                return false;
            m_sources[fd] = state;
            return true;
        }

        // Closes the state's descriptor once; later calls do nothing.
        void close(DirectoryWatchSource::State& state)
        {
            std::lock_guard lock(m_mutex);
            if (state.fd < 0)
                return;
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, state.fd, nullptr);
            m_sources.erase(state.fd);
            ::close(state.fd);
            state.fd = -1;
        }

        bool isOpen(DirectoryWatchSource::State& state)
        {
            std::lock_guard lock(m_mutex);
            return state.fd >= 0;
        }

    private:
        Reactor()
        {
            m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
            std::thread([this] { run(); }).detach();
        }

        void run()
        {
            epoll_event events[32];
            for (;;) {
                int count = ::epoll_wait(m_epoll, events, 32, -1);
                if (count < 0) {
                    if (errno == EINTR)
                        continue;
                    return;
                }
                for (int i = 0; i < count; ++i)
                    drain(events[i].data.fd);
            }
        }

        void drain(int fd)
        {
            std::shared_ptr<DirectoryWatchSource::State> state;
            unsigned bits = 0;
            bool ends = false;
            {
                std::lock_guard lock(m_mutex);
                auto found = m_sources.find(fd);
                if (found == m_sources.end())
                    return;
                state = found->second.lock();
                alignas(inotify_event) char buffer[8192];
                for (;;) {
                    auto length = ::read(fd, buffer, sizeof buffer);
                    if (length <= 0)
                        break;
                    for (char* cursor = buffer; cursor < buffer + length;) {
                        auto* event = reinterpret_cast<inotify_event*>(cursor);
                        // An overflowed kernel queue lost events: report a change so that the
                        // receiver looks for itself.
                        if (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_Q_OVERFLOW))
                            bits |= DirectoryWatchSource::writeEvent;
                        if (event->mask & (IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED)) {
                            bits |= DirectoryWatchSource::deleteEvent;
                            ends = true;
                        }
                        if (event->mask & IN_MOVE_SELF) {
                            bits |= DirectoryWatchSource::renameEvent;
                            ends = true;
                        }
                        cursor += sizeof(inotify_event) + event->len;
                    }
                }
                if (ends) {
                    // The watch is over: stop polling the descriptor now; the source closes it.
                    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
                }
            }
            if (state && (bits || ends))
                state->signal(bits, ends);
        }

        std::mutex m_mutex;
        int m_epoll = -1;
        std::map<int, std::weak_ptr<DirectoryWatchSource::State>> m_sources;
    };

} // namespace

void DirectoryWatchSource::State::signal(unsigned bits, bool endsWatch)
{
    std::lock_guard lock(mutex);
    if (cancelled)
        return;
    pending |= bits & eventMask;
    if (endsWatch)
        ended = true;
    if (suspendCount > 0)
        return;
    if (pending || ended)
        enqueueLocked();
}

void DirectoryWatchSource::State::enqueueLocked()
{
    if (eventQueued)
        return;
    eventQueued = true;
    queue->async([self = shared_from_this()] { self->deliver(); });
}

void DirectoryWatchSource::State::deliver()
{
    std::function<void()> running;
    bool ends = false;
    {
        std::lock_guard lock(mutex);
        eventQueued = false;
        if (cancelled || suspendCount > 0)
            return;
        ends = ended;
        if (pending) {
            delivered.store(pending, std::memory_order_release);
            pending = 0;
            running = handler;
        }
    }
    if (running)
        running();
    if (ends)
        cancel();
}

void DirectoryWatchSource::State::deliverCancelLocked()
{
    auto running = std::exchange(cancelHandler, nullptr);
    if (running)
        queue->async(std::move(running));
}

void DirectoryWatchSource::State::cancel()
{
    std::function<void()> released; // destroyed after the lock is let go
    {
        std::lock_guard lock(mutex);
        if (cancelled)
            return;
        cancelled = true;
        released = std::exchange(handler, nullptr);
        if (suspendCount == 0)
            deliverCancelLocked();
    }
    Reactor::shared().close(*this);
}

std::shared_ptr<DirectoryWatchSource> DirectoryWatchSource::make(
    const std::string& path, unsigned eventMask, std::shared_ptr<DispatchQueue> queue, int* error)
{
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
        | IN_ONLYDIR | IN_EXCL_UNLINK;
    if (::inotify_add_watch(fd, path.c_str(), mask) < 0) {
        if (error)
            *error = errno;
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<DirectoryWatchSource> source(new DirectoryWatchSource);
    source->m_state = std::make_shared<State>();
    source->m_state->queue = std::move(queue);
    source->m_state->eventMask = eventMask;
    source->m_state->fd = fd;
    if (!Reactor::shared().add(fd, source->m_state)) {
        if (error)
            *error = errno;
        ::close(fd);
        source->m_state->fd = -1;
        return nullptr;
    }
    return source;
}

DirectoryWatchSource::~DirectoryWatchSource()
{
    if (m_state)
        m_state->cancel();
}

void DirectoryWatchSource::setEventHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->cancelled)
        std::swap(m_state->handler, handler);
}

void DirectoryWatchSource::setCancelHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->cancelled)
        std::swap(m_state->cancelHandler, handler);
}

void DirectoryWatchSource::resume()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->suspendCount == 0)
        return;
    if (--m_state->suspendCount > 0)
        return;
    if (m_state->cancelled)
        m_state->deliverCancelLocked();
    else if (m_state->pending || m_state->ended)
        m_state->enqueueLocked();
}

void DirectoryWatchSource::cancel()
{
    m_state->cancel();
}

bool DirectoryWatchSource::isCancelled() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->cancelled;
}

std::uint64_t DirectoryWatchSource::data() const
{
    return m_state->delivered.load(std::memory_order_acquire);
}

bool DirectoryWatchSource::hasOpenDescriptor() const
{
    return Reactor::shared().isOpen(*m_state);
}

} // namespace platform
