#include "Platform/Dispatch/WorkerPool.hpp"

#include <sys/prctl.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace platform::detail {

namespace {

    class Pool {
    public:
        void submit(std::function<void()> work)
        {
            std::unique_lock lock(m_mutex);
            m_work.push_back(std::move(work));
            // Workers woken for earlier work still count as idle until they take it: compare with
            // the backlog, so new work never waits behind a block that is itself waiting.
            if (m_work.size() > static_cast<std::size_t>(m_idle) && m_threads < kMaxThreads) {
                ++m_threads;
                std::thread([this] { loop(); }).detach();
                return;
            }
            // Woken after the unlock, a worker does not block again at once on the mutex held here.
            lock.unlock();
            m_condition.notify_one();
        }

    private:
        static constexpr int kMaxThreads = 64;

        void loop()
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                ++m_idle;
                m_condition.wait(lock, [this] { return !m_work.empty(); });
                --m_idle;
                auto work = std::move(m_work.front());
                m_work.pop_front();
                lock.unlock();
                work();
                work = nullptr;
                lock.lock();
            }
        }

        std::mutex m_mutex;
        std::condition_variable m_condition;
        std::deque<std::function<void()>> m_work;
        int m_threads = 0;
        int m_idle = 0;
    };

    // Fires deadlines with leader and followers: one thread (the leader) waits for the earliest
    // deadline and, once it falls due, hands the lead to an idle follower and runs the work itself.
    // The work thus starts on the thread that woke for it, with no second wake-up in between, and a
    // long piece of work never holds back the next deadline.
    class Scheduler {
    public:
        Scheduler() { startThreadLocked(); }

        std::uint64_t schedule(DispatchTime deadline, std::function<void()> work)
        {
            std::lock_guard lock(m_mutex);
            auto id = ++m_nextId;
            m_byDeadline.emplace(std::make_pair(deadline.uptime, id), std::move(work));
            m_deadlines.emplace(id, deadline.uptime);
            m_leaderCondition.notify_one();
            return id;
        }

        void cancel(std::uint64_t id)
        {
            std::lock_guard lock(m_mutex);
            auto it = m_deadlines.find(id);
            if (it == m_deadlines.end())
                return;
            m_byDeadline.erase(std::make_pair(it->second, id));
            m_deadlines.erase(it);
        }

    private:
        static constexpr int kMaxThreads = 64;

        void startThreadLocked()
        {
            ++m_threads;
            std::thread([this] { loop(); }).detach();
        }

        void loop()
        {
            // The default slack of 50 us lets the kernel fire each wait that much late.
            prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            std::unique_lock lock(m_mutex);
            for (;;) {
                ++m_followers;
                m_followerCondition.wait(lock, [this] { return !m_hasLeader; });
                --m_followers;
                m_hasLeader = true;
                auto work = takeDueWork(lock);
                m_hasLeader = false;
                bool wakeFollower = false;
                if (m_followers > 0)
                    wakeFollower = true;
                else if (m_threads < kMaxThreads)
                    startThreadLocked();
                // With every thread busy, this one leads again once its work is done.
                lock.unlock();
                if (wakeFollower)
                    m_followerCondition.notify_one();
                work();
                work = nullptr;
                lock.lock();
            }
        }

        // Waits, as the leader, for the earliest deadline and takes its work.
        std::function<void()> takeDueWork(std::unique_lock<std::mutex>& lock)
        {
            for (;;) {
                if (m_byDeadline.empty()) {
                    m_leaderCondition.wait(lock);
                    continue;
                }
                auto first = m_byDeadline.begin();
                auto deadline = first->first.first;
                if (DispatchClock::now() < deadline) {
                    m_leaderCondition.wait_until(lock, deadline);
                    continue;
                }
                auto work = std::move(first->second);
                m_deadlines.erase(first->first.second);
                m_byDeadline.erase(first);
                return work;
            }
        }

        std::mutex m_mutex;
        std::condition_variable m_leaderCondition;
        std::condition_variable m_followerCondition;
        std::map<std::pair<DispatchClock::time_point, std::uint64_t>, std::function<void()>> m_byDeadline;
        std::map<std::uint64_t, DispatchClock::time_point> m_deadlines;
        std::uint64_t m_nextId = 0;
        int m_threads = 0;
        int m_followers = 0;
        bool m_hasLeader = false;
    };

    // Never destroyed: detached threads use them until the process ends.
    Pool& pool()
    {
        static auto* instance = new Pool;
        return *instance;
    }

    Scheduler& scheduler()
    {
        static auto* instance = new Scheduler;
        return *instance;
    }

} // namespace

void submitToWorkerPool(std::function<void()> work)
{
    pool().submit(std::move(work));
}

std::uint64_t scheduleTimed(DispatchTime deadline, std::function<void()> work)
{
    return scheduler().schedule(deadline, std::move(work));
}

void cancelTimed(std::uint64_t id)
{
    scheduler().cancel(id);
}

} // namespace platform::detail
