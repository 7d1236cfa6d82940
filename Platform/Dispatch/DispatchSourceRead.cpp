#include "Platform/Dispatch/DispatchSourceRead.hpp"

#include "Platform/Dispatch/Detail/DispatchSourceState.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/Log/OSLog.hpp"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

struct DispatchSourceRead::State final : detail::DispatchSourceState {
    using DispatchSourceState::DispatchSourceState;

    int descriptor = -1;
    std::uint64_t id = 0;
    // In the epoll set (added once, until cancelled) and waiting for readiness now.
    bool registered = false;
    bool armed = false;
    // Readiness seen and not yet handed to the handler.
    bool ready = false;

    void becameReadable();
    void armLocked();

    bool resumedLocked() override;
    Delivery takeDeliveryLocked() override;
    void deliveryFinished() override;
    void cancelledLocked() override;
};

namespace {

    const OSLog& readSourceLog()
    {
        static const OSLog log { "com.muvola.platform", "Dispatch" };
        return log;
    }

    // The process's one epoll instance and the thread that waits on it. Each registration is one-shot:
    // a descriptor that became readable is not reported again until its source arms it anew, after its
    // handler ran, so the thread never spins on data a handler has yet to read.
    class ReadReactor {
    public:
        // Nothing when no epoll instance, or no thread to wait on it, can be made (the descriptor limit,
        // want of memory); tried again next time.
        static ReadReactor* shared()
        {
            static std::mutex creating;
            // Never destroyed: sources may be released from static destructors at exit.
            static ReadReactor* reactor = nullptr;
            std::lock_guard lock(creating);
            if (!reactor) {
                int epoll = ::epoll_create1(EPOLL_CLOEXEC);
                if (epoll < 0) {
                    osLog(readSourceLog(), LogType::error,
                        std::string("Descriptors cannot be watched: no epoll instance (") + std::strerror(errno) + ")");
                    return nullptr;
                }
                // A process short of memory may have no room for the thread that waits on it.
                auto made = std::unique_ptr<ReadReactor>(new ReadReactor(epoll));
                if (!startDetachedThread("the watch of descriptors", [made = made.get()] { made->run(); })) {
                    ::close(epoll);
                    return nullptr;
                }
                reactor = made.release();
            }
            return reactor;
        }

        std::uint64_t add(const std::shared_ptr<DispatchSourceRead::State>& state)
        {
            std::lock_guard lock(m_mutex);
            auto id = m_nextId++;
            m_states.emplace(id, state);
            return id;
        }

        // Arms the descriptor for one report of readiness; false when the kernel refuses it.
        bool arm(int descriptor, std::uint64_t id, bool added)
        {
            epoll_event event {};
            event.events = EPOLLIN | EPOLLONESHOT;
            event.data.u64 = id;
            return ::epoll_ctl(m_epoll, added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, descriptor, &event) == 0;
        }

        // The descriptor leaves the set before this returns. A descriptor closed already left it by
        // itself; the error is of no interest then.
        void remove(int descriptor, std::uint64_t id, bool added)
        {
            if (added)
                ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, descriptor, nullptr);
            std::lock_guard lock(m_mutex);
            m_states.erase(id);
        }

    private:
        explicit ReadReactor(int epoll)
            : m_epoll(epoll)
        {
        }

        void run()
        {
            epoll_event events[32];
            for (;;) {
                int count = ::epoll_wait(m_epoll, events, 32, -1);
                if (count < 0) {
                    if (errno == EINTR)
                        continue;
                    // Only a fault of this file could bring it here (a bad epoll descriptor).
                    osLog(readSourceLog(), LogType::fault,
                        std::string("Descriptors are no longer watched: ") + std::strerror(errno));
                    return;
                }
                for (int i = 0; i < count; ++i) {
                    std::shared_ptr<DispatchSourceRead::State> state;
                    // Copied out: the kernel's event is packed, its key not aligned for a reference.
                    const std::uint64_t key = events[i].data.u64;
                    {
                        std::lock_guard lock(m_mutex);
                        auto found = m_states.find(key);
                        if (found != m_states.end())
                            state = found->second.lock();
                    }
                    // Not found: cancelled since the kernel reported it.
                    if (state)
                        state->becameReadable();
                }
            }
        }

        const int m_epoll;
        std::mutex m_mutex;
        std::uint64_t m_nextId = 1;
        // Weak: a source that goes away cancels itself, which removes it here.
        std::map<std::uint64_t, std::weak_ptr<DispatchSourceRead::State>> m_states;
    };

} // namespace

void DispatchSourceRead::State::becameReadable()
{
    std::lock_guard lock(m_mutex);
    armed = false;
    if (m_cancelled)
        return;
    ready = true;
    enqueueLocked();
}

void DispatchSourceRead::State::armLocked()
{
    if (armed || m_cancelled || ready || m_suspendCount > 0)
        return;
    if (!ReadReactor::shared()->arm(descriptor, id, registered)) {
        osLog(readSourceLog(), LogType::error,
            "A descriptor cannot be watched for reading (" + std::string(std::strerror(errno)) + ")");
        return;
    }
    registered = true;
    armed = true;
}

bool DispatchSourceRead::State::resumedLocked()
{
    // Readiness seen while suspended is delivered now; otherwise watching starts again.
    armLocked();
    return ready;
}

detail::DispatchSourceState::Delivery DispatchSourceRead::State::takeDeliveryLocked()
{
    return { .runsHandler = std::exchange(ready, false) };
}

// The descriptor is watched again only once the handler read what it wanted.
void DispatchSourceRead::State::deliveryFinished()
{
    std::lock_guard lock(m_mutex);
    armLocked();
}

void DispatchSourceRead::State::cancelledLocked()
{
    ReadReactor::shared()->remove(descriptor, id, registered);
    registered = false;
    armed = false;
}

std::shared_ptr<DispatchSourceRead> DispatchSourceRead::make(int descriptor, std::shared_ptr<DispatchQueue> queue)
{
    auto* reactor = ReadReactor::shared();
    if (!reactor)
        return nullptr;
    auto state = std::make_shared<State>(std::move(queue));
    state->descriptor = descriptor;
    state->id = reactor->add(state);
    return std::shared_ptr<DispatchSourceRead>(new DispatchSourceRead(std::move(state)));
}

DispatchSourceRead::DispatchSourceRead(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

DispatchSourceRead::~DispatchSourceRead()
{
    m_state->cancel();
}

void DispatchSourceRead::setEventHandler(std::function<void()> handler)
{
    m_state->setEventHandler(std::move(handler));
}

void DispatchSourceRead::setCancelHandler(std::function<void()> handler)
{
    m_state->setCancelHandler(std::move(handler));
}

void DispatchSourceRead::resume()
{
    m_state->resume();
}

void DispatchSourceRead::suspend()
{
    m_state->suspend();
}

void DispatchSourceRead::cancel()
{
    m_state->cancel();
}

bool DispatchSourceRead::isCancelled() const
{
    return m_state->isCancelled();
}

int DispatchSourceRead::descriptor() const
{
    return m_state->descriptor;
}

} // namespace platform
