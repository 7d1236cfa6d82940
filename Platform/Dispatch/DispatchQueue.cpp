#include "Platform/Dispatch/DispatchQueue.hpp"

#include "Platform/Dispatch/DispatchGroup.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace platform {

namespace {

    // Static initialisation runs on the main thread, before any thread of ours exists.
    const std::thread::id g_mainThreadId = std::this_thread::get_id();

    // The queues whose blocks the calling thread is running, linked from the innermost through the
    // scopes on its stack: marking one takes no memory, as a worker that starts short of it has
    // nothing above it to handle the want.
    struct CurrentQueueScope {
        explicit CurrentQueueScope(const DispatchQueue* queue)
            : queue(queue)
            , outer(innermost)
        {
            innermost = this;
        }
        ~CurrentQueueScope() { innermost = outer; }
        CurrentQueueScope(const CurrentQueueScope&) = delete;
        CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

        const DispatchQueue* const queue;
        CurrentQueueScope* const outer;
        static thread_local CurrentQueueScope* innermost;
    };
    thread_local CurrentQueueScope* CurrentQueueScope::innermost = nullptr;

    // Runs blocks one at a time, in order. Its drains run on the target queue or the worker pool.
    class SerialQueue final : public DispatchQueue {
    public:
        SerialQueue(
            std::string label, DispatchQoS qos, std::shared_ptr<DispatchQueue> target, ShutdownBehavior shutdown)
            : DispatchQueue(std::move(label), qos, Attributes::serial, std::move(target), shutdown)
        {
        }

        void async(std::function<void()> block) override
        {
            {
                std::lock_guard lock(m_mutex);
                m_blocks.push_back(std::move(block));
                if (m_draining)
                    return;
                m_draining = true;
            }
            scheduleDrainOrLetGo();
        }

        void asyncRunningHereIfIdle(std::function<void()> block) override
        {
            auto run = [](void* context) {
                auto& block = *static_cast<std::function<void()>*>(context);
                block();
                block = nullptr; // its captures go while the queue is still this thread's
            };
            if (!runHereIfIdle(run, &block))
                async(std::move(block));
        }

        bool runHereIfIdle(void (*run)(void*), void* context) override
        {
            // A queue with a target runs its blocks there.
            if (m_target)
                return false;
            // A busy queue says no at once, without the worker pool's lock; the claim below decides.
            {
                std::lock_guard lock(m_mutex);
                if (m_draining)
                    return false;
            }
            // Counted as running for the end of the program first: the finish must not find the
            // queue claimed and the block not yet running.
            detail::WorkRunInPlace inPlace(m_label, m_shutdown);
            if (!inPlace.admitted())
                return false;
            {
                std::lock_guard lock(m_mutex);
                if (m_draining)
                    return false;
                m_draining = true;
            }
            runClaimed(run, context);
            return true;
        }

    private:
        // A bounded batch per drain keeps a busy queue from starving others on the same target.
        static constexpr int kBatch = 16;

        // Runs a block on the calling thread for a queue this thread has marked as draining. The claim
        // goes whatever the block does: one that throws must not leave the queue taking blocks it never runs.
        void runClaimed(void (*run)(void*), void* context)
        {
            try {
                CurrentQueueScope scope(this);
                run(context);
            } catch (...) {
                letGoOfClaim();
                throw;
            }
            letGoOfClaim();
        }

        void letGoOfClaim()
        {
            {
                std::lock_guard lock(m_mutex);
                if (m_blocks.empty()) {
                    m_draining = false;
                    return;
                }
            }
            // Blocks submitted meanwhile go to a worker: the caller has its own work to return to.
            scheduleDrainOrLetGo();
        }

        // Asks for a drain of a queue marked as draining. Where no memory is left to ask for one, the queue
        // is let go all the same and the want goes to the caller: its blocks then run with the next one
        // submitted, rather than never.
        void scheduleDrainOrLetGo()
        {
            try {
                scheduleDrain();
            } catch (const std::bad_alloc&) {
                std::lock_guard lock(m_mutex);
                m_draining = false;
                throw;
            }
        }

        void scheduleDrain()
        {
            auto self = std::static_pointer_cast<SerialQueue>(shared_from_this());
            auto drain = [self] { self->drain(); };
            if (m_target)
                m_target->async(std::move(drain));
            else
                detail::submitToWorkerPool(std::move(drain), m_label, m_shutdown);
        }

        void drain()
        {
            CurrentQueueScope scope(this);
            for (;;) {
                for (int i = 0; i < kBatch; ++i) {
                    std::function<void()> block;
                    {
                        std::lock_guard lock(m_mutex);
                        if (m_blocks.empty()) {
                            m_draining = false;
                            return;
                        }
                        // Blocks not started are dropped once the program finishes; the queue keeps them
                        // (as draining, it starts nothing more), as their closures may hold anything.
                        if (m_shutdown == ShutdownBehavior::skipOnShutdown && detail::finishingWorkers())
                            return;
                        block = std::move(m_blocks.front());
                        m_blocks.pop_front();
                    }
                    // A block that throws (the worker drops one short of memory) must not leave the queue
                    // taking blocks it never runs.
                    try {
                        block();
                    } catch (...) {
                        block = nullptr;
                        letGoOfClaim();
                        throw;
                    }
                }
                {
                    std::lock_guard lock(m_mutex);
                    if (m_blocks.empty()) {
                        m_draining = false;
                        return;
                    }
                }
                // Where no memory is left to ask for another drain, this one goes on.
                try {
                    scheduleDrain();
                    return;
                } catch (const std::bad_alloc&) {
                }
            }
        }

        std::mutex m_mutex;
        std::deque<std::function<void()>> m_blocks;
        bool m_draining = false;
    };

    // Hands each block to its target or the worker pool at once.
    class ConcurrentQueue final : public DispatchQueue {
    public:
        ConcurrentQueue(
            std::string label, DispatchQoS qos, std::shared_ptr<DispatchQueue> target, ShutdownBehavior shutdown)
            : DispatchQueue(std::move(label), qos, Attributes::concurrent, std::move(target), shutdown)
        {
        }

        void async(std::function<void()> block) override
        {
            auto self = shared_from_this();
            auto run = [self, block = std::move(block)] {
                CurrentQueueScope scope(self.get());
                block();
            };
            if (m_target)
                m_target->async(std::move(run));
            else
                detail::submitToWorkerPool(std::move(run), m_label, m_shutdown);
        }
    };

    class MainQueue final : public DispatchQueue {
    public:
        MainQueue()
            : DispatchQueue("com.apple.main-thread", DispatchQoS::userInteractive(), Attributes::serial, nullptr)
        {
        }

        void async(std::function<void()> block) override
        {
            RunLoop::main().perform([this, block = std::move(block)] {
                CurrentQueueScope scope(this);
                detail::runMainQueueBlock(block, label());
            });
        }
    };

} // namespace

std::string description(QoSClass qosClass)
{
    switch (qosClass) {
    case QoSClass::background:
        return "background";
    case QoSClass::utility:
        return "utility";
    case QoSClass::default_:
        return "default";
    case QoSClass::userInitiated:
        return "userInitiated";
    case QoSClass::userInteractive:
        return "userInteractive";
    case QoSClass::unspecified:
        return "unspecified";
    }
    return "unspecified";
}

DispatchClock::duration dispatchInterval(double seconds)
{
    using namespace std::chrono;
    if (!(seconds > 0))
        return DispatchClock::duration::zero();
    constexpr double limit = 1e9; // about 31 years; keeps the arithmetic far from overflow
    return duration_cast<DispatchClock::duration>(duration<double>(std::min(seconds, limit)));
}

bool isMainThread()
{
    return std::this_thread::get_id() == g_mainThreadId;
}

DispatchQueue::DispatchQueue(std::string label, DispatchQoS qos, Attributes attributes,
    std::shared_ptr<DispatchQueue> target, ShutdownBehavior shutdown)
    : m_label(std::move(label))
    , m_qos(qos)
    , m_attributes(attributes)
    , m_target(std::move(target))
    , m_shutdown(shutdown)
{
}

std::shared_ptr<DispatchQueue> DispatchQueue::make(std::string label, DispatchQoS qos, Attributes attributes,
    std::shared_ptr<DispatchQueue> target, ShutdownBehavior shutdown)
{
    if (attributes == Attributes::serial)
        return std::make_shared<SerialQueue>(std::move(label), qos, std::move(target), shutdown);
    return std::make_shared<ConcurrentQueue>(std::move(label), qos, std::move(target), shutdown);
}

std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    static NeverDestroyed<std::shared_ptr<DispatchQueue>> queue(std::make_shared<MainQueue>());
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(QoSClass qosClass)
{
    static auto* queues = [] {
        auto* list = new std::vector<std::shared_ptr<DispatchQueue>>;
        for (auto qos : { QoSClass::background, QoSClass::utility, QoSClass::default_, QoSClass::userInitiated,
                 QoSClass::userInteractive, QoSClass::unspecified })
            list->push_back(std::make_shared<ConcurrentQueue>("com.apple.root." + description(qos) + "-qos",
                DispatchQoS { qos, 0 }, nullptr, ShutdownBehavior::blockShutdown));
        return list;
    }();
    return (*queues)[static_cast<size_t>(qosClass)];
}

void DispatchQueue::async(std::shared_ptr<DispatchWorkItem> item)
{
    async([item = std::move(item)] { item->perform(); });
}

void DispatchQueue::async(DispatchGroup& group, std::function<void()> block)
{
    group.enter();
    async([&group, block = std::move(block)] {
        // Left whatever the block does: one dropped short of memory must not keep the group's waiters.
        try {
            block();
        } catch (...) {
            group.leave();
            throw;
        }
        group.leave();
    });
}

void DispatchQueue::sync(const std::function<void()>& block)
{
    if (this == main().get() && isMainThread()) {
        block();
        return;
    }
    if (isSerial() && isCurrent()) {
        std::fprintf(stderr, "DispatchQueue::sync called on queue \"%s\" already owned by the current thread\n",
            m_label.c_str());
        std::abort();
    }
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    // What the block throws (a want of memory, which its thread would drop) goes to the caller, which
    // must not wait for good.
    std::exception_ptr thrown;
    async([&] {
        try {
            block();
        } catch (...) {
            thrown = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        condition.notify_one();
    });
    std::unique_lock lock(mutex);
    condition.wait(lock, [&] { return done; });
    if (thrown)
        std::rethrow_exception(thrown);
}

void DispatchQueue::asyncAfter(DispatchTime deadline, std::function<void()> block)
{
    if (deadline <= DispatchTime::now()) {
        async(std::move(block));
        return;
    }
    // The work holds the queue, and with it the label.
    detail::scheduleTimed(
        deadline,
        [self = shared_from_this(), block = std::move(block)]() mutable {
            self->asyncRunningHereIfIdle(std::move(block));
        },
        &m_label);
}

void DispatchQueue::asyncAfter(DispatchTime deadline, std::shared_ptr<DispatchWorkItem> item)
{
    asyncAfter(deadline, [item = std::move(item)] { item->perform(); });
}

bool DispatchQueue::isCurrent() const
{
    if (this == main().get() && isMainThread())
        return true;
    for (auto* scope = CurrentQueueScope::innermost; scope; scope = scope->outer)
        if (scope->queue == this)
            return true;
    return false;
}

} // namespace platform
