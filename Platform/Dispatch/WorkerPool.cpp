#include "Platform/Dispatch/WorkerPool.hpp"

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

    class Scheduler {
    public:
        Scheduler()
        {
            std::thread([this] { loop(); }).detach();
        }

        std::uint64_t schedule(DispatchTime deadline, std::function<void()> work)
        {
            std::lock_guard lock(m_mutex);
            auto id = ++m_nextId;
            m_byDeadline.emplace(std::make_pair(deadline.uptime, id), std::move(work));
            m_deadlines.emplace(id, deadline.uptime);
            m_condition.notify_one();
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
        void loop()
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                if (m_byDeadline.empty()) {
                    m_condition.wait(lock);
                    continue;
                }
                auto first = m_byDeadline.begin();
                auto deadline = first->first.first;
                if (DispatchClock::now() < deadline) {
                    m_condition.wait_until(lock, deadline);
                    continue;
                }
                auto work = std::move(first->second);
                m_deadlines.erase(first->first.second);
                m_byDeadline.erase(first);
                lock.unlock();
                work();
                work = nullptr;
                lock.lock();
            }
        }

        std::mutex m_mutex;
        std::condition_variable m_condition;
        std::map<std::pair<DispatchClock::time_point, std::uint64_t>, std::function<void()>> m_byDeadline;
        std::map<std::uint64_t, DispatchClock::time_point> m_deadlines;
        std::uint64_t m_nextId = 0;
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
