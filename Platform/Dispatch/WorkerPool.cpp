#include "Platform/Dispatch/WorkerPool.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::detail {

namespace {

    class Pool {
    public:
        void submit(std::function<void()> work)
        {
            std::unique_lock lock(m_mutex);
            if (m_closed) {
                // The process is ending. The main thread destroys the static objects: their work
                // (a destructor waiting for its queue) runs in line, in order with the destruction;
                // other threads' work is kept and never run.
                if (isMainThread()) {
                    lock.unlock();
                    work();
                } else {
                    m_work.push_back(std::move(work));
                }
                return;
            }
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

        // Waits until no work is queued or running (work submitted meanwhile runs too, as a block may
        // wait for one it queued), then closes. Returns false, closed all the same, when work still
        // ran at `deadline`.
        bool finish(DispatchClock::time_point deadline)
        {
            std::unique_lock lock(m_mutex);
            const bool idle
                = m_restCondition.wait_until(lock, deadline, [this] { return m_work.empty() && m_running == 0; });
            m_closed = true;
            return idle;
        }

    private:
        static constexpr int kMaxThreads = 64;

        void loop()
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                ++m_idle;
                m_condition.wait(lock, [this] { return !m_closed && !m_work.empty(); });
                --m_idle;
                auto work = std::move(m_work.front());
                m_work.pop_front();
                ++m_running;
                lock.unlock();
                work();
                work = nullptr;
                lock.lock();
                if (--m_running == 0 && m_work.empty())
                    m_restCondition.notify_all();
            }
        }

        std::mutex m_mutex;
        std::condition_variable m_condition;
        std::condition_variable m_restCondition;
        std::deque<std::function<void()>> m_work;
        int m_threads = 0;
        int m_idle = 0;
        int m_running = 0;
        bool m_closed = false;
    };

    // Fires deadlines with a leader and a standby. The leader waits for the earliest deadline and runs
    // its work itself: the work starts on the thread that woke for it, with no second wake-up. While it
    // runs, a timer set for the next deadline watches for it: should the work still run then, the
    // standby waiting on that timer takes the lead, so that a long piece of work never holds back
    // another deadline. A timer file descriptor, because it is set again without waking its waiter:
    // waking a thread to hand on the lead each time cost the tick beside it tens of microseconds.
    class Scheduler {
    public:
        Scheduler()
            : m_standbyTimer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC))
        {
            if (m_standbyTimer < 0) {
                std::perror("dispatch: cannot make the deadline threads' timer");
                std::abort();
            }
            std::lock_guard lock(m_mutex);
            startThreadLocked(); // the leader
            startThreadLocked(); // the standby
        }

        std::uint64_t schedule(DispatchTime deadline, std::function<void()> work)
        {
            std::lock_guard lock(m_mutex);
            auto id = ++m_nextId;
            m_byDeadline.emplace(std::make_pair(deadline.uptime, id), std::move(work));
            m_deadlines.emplace(id, deadline.uptime);
            if (m_leaderBusy)
                armStandbyLocked();
            else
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

        // Fires no more deadlines from now on, and waits for the work already firing. Returns false
        // when some still ran at `deadline`.
        bool finish(DispatchClock::time_point deadline)
        {
            std::unique_lock lock(m_mutex);
            m_closed = true;
            return m_restCondition.wait_until(lock, deadline, [this] { return m_running == 0; });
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
                if (!m_hasLeader) {
                    m_hasLeader = true;
                } else if (!m_hasStandby) {
                    m_hasStandby = true;
                    standBy(lock);
                    m_hasStandby = false;
                    // The next long piece of work needs a standby too.
                    if (m_idle > 0)
                        m_idleCondition.notify_one();
                    else if (m_threads < kMaxThreads)
                        startThreadLocked();
                } else {
                    ++m_idle;
                    m_idleCondition.wait(lock);
                    --m_idle;
                    continue;
                }
                lead(lock);
            }
        }

        // Returns when a standby took the lead while this thread's work ran.
        void lead(std::unique_lock<std::mutex>& lock)
        {
            for (;;) {
                auto work = takeDueWork(lock);
                const auto term = m_leadTerm;
                m_leaderBusy = true;
                armStandbyLocked();
                ++m_running;
                lock.unlock();
                work();
                work = nullptr;
                lock.lock();
                if (--m_running == 0)
                    m_restCondition.notify_all();
                if (term != m_leadTerm)
                    return;
                m_leaderBusy = false;
                disarmStandbyLocked();
            }
        }

        // Waits, as the leader, for the earliest deadline and takes its work.
        std::function<void()> takeDueWork(std::unique_lock<std::mutex>& lock)
        {
            for (;;) {
                if (m_closed || m_byDeadline.empty()) {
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

        // Waits on the timer until a deadline falls due while the leader is busy, and takes the lead.
        void standBy(std::unique_lock<std::mutex>& lock)
        {
            for (;;) {
                lock.unlock();
                std::uint64_t expirations = 0;
                [[maybe_unused]] auto read = ::read(m_standbyTimer, &expirations, sizeof expirations);
                lock.lock();
                // The leader may have set the timer again before this thread got the lock.
                itimerspec left {};
                if (timerfd_gettime(m_standbyTimer, &left) == 0 && left.it_value.tv_sec == 0
                    && left.it_value.tv_nsec == 0)
                    m_armedFor.reset();
                if (m_closed || !m_leaderBusy || m_byDeadline.empty())
                    continue; // the work ended before the deadline, or the process is ending
                if (DispatchClock::now() >= m_byDeadline.begin()->first.first) {
                    ++m_leadTerm;
                    m_leaderBusy = false;
                    return;
                }
                armStandbyLocked(); // the deadline it was set for was cancelled; a later one waits
            }
        }

        // Sets the timer for the earliest deadline, unless it is set for that or earlier already.
        void armStandbyLocked()
        {
            if (m_byDeadline.empty())
                return;
            const auto deadline = m_byDeadline.begin()->first.first;
            if (m_armedFor && *m_armedFor <= deadline)
                return;
            const auto nanoseconds = std::max<std::int64_t>(
                1, std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count());
            itimerspec when {};
            when.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
            when.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
            timerfd_settime(m_standbyTimer, TFD_TIMER_ABSTIME, &when, nullptr);
            m_armedFor = deadline;
        }

        void disarmStandbyLocked()
        {
            if (!m_armedFor)
                return;
            itimerspec never {};
            timerfd_settime(m_standbyTimer, 0, &never, nullptr);
            m_armedFor.reset();
        }

        std::mutex m_mutex;
        std::condition_variable m_leaderCondition;
        std::condition_variable m_idleCondition;
        std::condition_variable m_restCondition;
        std::map<std::pair<DispatchClock::time_point, std::uint64_t>, std::function<void()>> m_byDeadline;
        std::map<std::uint64_t, DispatchClock::time_point> m_deadlines;
        std::uint64_t m_nextId = 0;
        // Never closed, as the scheduler is never destroyed.
        const int m_standbyTimer;
        std::optional<DispatchClock::time_point> m_armedFor;
        int m_threads = 0;
        int m_idle = 0;
        int m_running = 0;
        bool m_closed = false;
        bool m_hasLeader = false;
        bool m_hasStandby = false;
        bool m_leaderBusy = false;
        // Counts the standby's takeovers: a busy leader that finds it changed leads no more.
        std::uint64_t m_leadTerm = 0;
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

bool finishWorkers(DispatchClock::time_point deadline)
{
    // Deadlines first: their work may queue more for the pool, never the other way round once the
    // scheduler is closed.
    const bool timersRested = scheduler().finish(deadline);
    return pool().finish(deadline) && timersRested;
}

} // namespace platform::detail
