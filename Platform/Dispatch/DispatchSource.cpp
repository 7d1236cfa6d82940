#include "Platform/Dispatch/DispatchSource.hpp"

#include "Platform/Dispatch/Detail/DispatchSourceState.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"

#include <atomic>
#include <mutex>
#include <utility>

namespace platform {

// Named rather than anonymous: the sources' states derive from it and have external linkage.
namespace sourcedetail {

    // What timer and data-add sources add to every source: a merged count of what fell due, handed
    // to the handler as `data()`.
    class SourceCore : public detail::DispatchSourceState {
    public:
        using DispatchSourceState::DispatchSourceState;

        std::uint64_t data() const { return m_data.load(std::memory_order_acquire); }

    protected:
        // Adds to the merged count and enqueues one delivery if none waits. Caller holds the lock.
        void signalLocked(std::uint64_t amount)
        {
            if (claimDeliveryLocked(amount))
                submitDelivery(false);
        }

        // Adds to the merged count; true when the caller must submit a delivery with submitDelivery,
        // which it may do after letting go of the lock.
        bool claimDeliveryLocked(std::uint64_t amount)
        {
            if (m_cancelled)
                return false;
            m_pending += amount;
            return DispatchSourceState::claimDeliveryLocked();
        }

        bool resumedLocked() override
        {
            m_activated = true;
            activatedLocked();
            return m_pending > 0;
        }

        virtual void activatedLocked() { }

        bool m_activated = false;
        std::uint64_t m_pending = 0;

    private:
        Delivery takeDeliveryLocked() override
        {
            if (m_pending == 0)
                return {};
            m_data.store(m_pending, std::memory_order_release);
            m_pending = 0;
            return { .runsHandler = true };
        }

        std::atomic<std::uint64_t> m_data { 0 };
    };

} // namespace sourcedetail

struct DispatchSourceTimer::State final : sourcedetail::SourceCore {
    using SourceCore::SourceCore;

    void schedule(DispatchTime deadline, double repeating)
    {
        std::lock_guard lock(m_mutex);
        disarmLocked();
        m_deadline = deadline;
        m_interval = dispatchInterval(repeating);
        m_hasDeadline = true;
        m_pending = 0;
        armLocked();
    }

    void activatedLocked() override { armLocked(); }
    void cancelledLocked() override { disarmLocked(); }

    void armLocked()
    {
        if (!m_activated || m_cancelled || !m_hasDeadline || m_timedId != 0)
            return;
        std::weak_ptr<DispatchSourceState> weak = shared_from_this();
        m_timedId = detail::scheduleTimed(m_deadline, [weak] {
            if (auto self = weak.lock())
                static_cast<State*>(self.get())->fire();
        });
    }

    void disarmLocked()
    {
        if (m_timedId != 0)
            detail::cancelTimed(m_timedId);
        m_timedId = 0;
    }

    // Runs on the thread that waited for the deadline: the handler runs right here when the queue
    // is idle, without waking a worker for it.
    void fire()
    {
        if (takeTick())
            submitDelivery(true);
    }

    // Counts the tick and arms the next deadline; true when a delivery must be submitted.
    bool takeTick()
    {
        std::lock_guard lock(m_mutex);
        m_timedId = 0;
        if (m_cancelled)
            return false;
        std::uint64_t ticks = 1;
        if (m_interval > DispatchClock::duration::zero()) {
            // Deadlines that passed while we were late merge into this tick; the phase is kept.
            auto now = DispatchClock::now();
            auto next = m_deadline.uptime + m_interval;
            if (next <= now) {
                auto missed = (now - next) / m_interval + 1;
                ticks += static_cast<std::uint64_t>(missed);
                next += m_interval * missed;
            }
            m_deadline = { next };
            armLocked();
        } else {
            m_hasDeadline = false;
        }
        return claimDeliveryLocked(ticks);
    }

    DispatchTime m_deadline;
    DispatchClock::duration m_interval {};
    bool m_hasDeadline = false;
    std::uint64_t m_timedId = 0;
};

std::shared_ptr<DispatchSourceTimer> DispatchSourceTimer::make(std::shared_ptr<DispatchQueue> queue)
{
    return std::shared_ptr<DispatchSourceTimer>(new DispatchSourceTimer(std::move(queue)));
}

DispatchSourceTimer::DispatchSourceTimer(std::shared_ptr<DispatchQueue> queue)
    : m_state(std::make_shared<State>(std::move(queue)))
{
}

DispatchSourceTimer::~DispatchSourceTimer()
{
    m_state->cancel();
}

void DispatchSourceTimer::schedule(DispatchTime deadline, double repeatingSeconds, double /*leewaySeconds*/)
{
    m_state->schedule(deadline, repeatingSeconds);
}

void DispatchSourceTimer::setEventHandler(std::function<void()> handler)
{
    m_state->setEventHandler(std::move(handler));
}
void DispatchSourceTimer::setCancelHandler(std::function<void()> handler)
{
    m_state->setCancelHandler(std::move(handler));
}
void DispatchSourceTimer::resume()
{
    m_state->resume();
}
void DispatchSourceTimer::suspend()
{
    m_state->suspend();
}
void DispatchSourceTimer::cancel()
{
    m_state->cancel();
}
bool DispatchSourceTimer::isCancelled() const
{
    return m_state->isCancelled();
}
std::uint64_t DispatchSourceTimer::data() const
{
    return m_state->data();
}

struct DispatchSourceUserDataAdd::State final : sourcedetail::SourceCore {
    using SourceCore::SourceCore;

    void add(std::uint64_t value)
    {
        if (value == 0)
            return;
        std::lock_guard lock(m_mutex);
        signalLocked(value);
    }
};

std::shared_ptr<DispatchSourceUserDataAdd> DispatchSourceUserDataAdd::make(std::shared_ptr<DispatchQueue> queue)
{
    return std::shared_ptr<DispatchSourceUserDataAdd>(new DispatchSourceUserDataAdd(std::move(queue)));
}

DispatchSourceUserDataAdd::DispatchSourceUserDataAdd(std::shared_ptr<DispatchQueue> queue)
    : m_state(std::make_shared<State>(std::move(queue)))
{
}

DispatchSourceUserDataAdd::~DispatchSourceUserDataAdd()
{
    m_state->cancel();
}

void DispatchSourceUserDataAdd::add(std::uint64_t value)
{
    m_state->add(value);
}
void DispatchSourceUserDataAdd::setEventHandler(std::function<void()> handler)
{
    m_state->setEventHandler(std::move(handler));
}
void DispatchSourceUserDataAdd::setCancelHandler(std::function<void()> handler)
{
    m_state->setCancelHandler(std::move(handler));
}
void DispatchSourceUserDataAdd::resume()
{
    m_state->resume();
}
void DispatchSourceUserDataAdd::suspend()
{
    m_state->suspend();
}
void DispatchSourceUserDataAdd::cancel()
{
    m_state->cancel();
}
bool DispatchSourceUserDataAdd::isCancelled() const
{
    return m_state->isCancelled();
}
std::uint64_t DispatchSourceUserDataAdd::data() const
{
    return m_state->data();
}

} // namespace platform
