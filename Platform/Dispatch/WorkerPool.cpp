#include "Platform/Dispatch/WorkerPool.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::detail {

namespace {

    std::atomic<bool> g_finishing { false };

    // Asked once per thread: a system call, and blocks run in place ask for it each time.
    pid_t currentThread()
    {
        thread_local const pid_t thread = gettid();
        return thread;
    }

    // What a thread of these runs now, for the report of work still running at the end. The label is
    // copied, cut short where long: the work, and the queue that owns the label, may be gone by the
    // time the report reads it.
    struct WorkerRecord {
        pid_t thread = currentThread();
        bool running = false;
        std::array<char, 96> label {};

        void start(const std::string* name)
        {
            running = true;
            const std::string_view text = name ? std::string_view(*name) : std::string_view("a timer source");
            const auto length = std::min(text.size(), label.size() - 1);
            std::copy_n(text.data(), length, label.data());
            label[length] = '\0';
        }
    };

    enum class WorkKind { timed, queued };

    // A deadline's work, a worker's or the main queue's block, or handing a block on to its queue, that
    // runs out of memory here is dropped and said (paced, as memory allows), rather than ending the
    // process: nothing on these threads is there to handle it. A queue whose block threw lets go of it
    // (SerialQueue::runClaimed, SerialQueue::drain).
    void runWork(const std::function<void()>& work, const char* label, WorkKind kind) noexcept
    {
        try {
            work();
            return;
        } catch (const std::bad_alloc&) {
        }
        try {
            static NeverDestroyed<std::vector<PacedLog>> logs(PacedLog::several(2, [](const std::string& line) {
                osLog({ "com.muvola.platform", "Dispatch" }, LogType::error, line);
            }));
            (*logs)[static_cast<std::size_t>(kind)].write(std::string("Not enough memory for ")
                + (kind == WorkKind::timed ? "a timed block" : "a block") + " of " + label + "; dropped it");
        } catch (const std::bad_alloc&) {
        }
    }

    class Pool {
    public:
        // A worker's first step records it: room for every one beforehand, as one may start short of
        // memory, with nothing on it to handle the want.
        Pool() { m_records.reserve(kMaxThreads); }

        void submit(std::function<void()> work, const std::string& label, ShutdownBehavior shutdown)
        {
            std::unique_lock lock(m_mutex);
            if (m_finishing && shutdown == ShutdownBehavior::skipOnShutdown) {
                lock.unlock();
                return; // dropped, outside the lock: its closure may hold anything
            }
            if (m_closed) {
                // The process is ending. The main thread destroys the static objects: their work
                // (a destructor waiting for its queue) runs in line, in order with the destruction;
                // other threads' work is kept and never run.
                if (isMainThread()) {
                    lock.unlock();
                    work();
                } else {
                    m_work.push_back({ std::move(work), &label, shutdown });
                }
                return;
            }
            m_work.push_back({ std::move(work), &label, shutdown });
            // Workers woken for earlier work still count as idle until they take it: compare with
            // the backlog, so new work never waits behind a block that is itself waiting.
            if (m_work.size() > static_cast<std::size_t>(m_idle) && m_threads < kMaxThreads && !startPausedLocked()) {
                ++m_threads;
                lock.unlock();
                // A process short of memory may have no room for another thread's stack: the work then
                // waits for the workers there are, rather than ending the process on the submitting
                // thread (often a worker itself). Started and told outside the lock, which the line's
                // pacing may take.
                if (startDetachedThread("a worker of the dispatch queues", [this] { loop(); }))
                    return;
                lock.lock();
                --m_threads;
                m_lastStartFailure = DispatchClock::now();
            }
            // Woken after the unlock, a worker does not block again at once on the mutex held here.
            lock.unlock();
            m_condition.notify_one();
        }

        // Drops the work queued that is skipped at the end, then waits until no work is queued or
        // running (work submitted meanwhile runs too, as a block may wait for one it queued), then
        // closes. Returns false, closed all the same, when work still ran at `deadline`.
        bool finish(DispatchClock::time_point deadline)
        {
            std::deque<Task> dropped;
            std::unique_lock lock(m_mutex);
            m_finishing = true;
            g_finishing = true;
            auto skipped = std::stable_partition(m_work.begin(), m_work.end(),
                [](const Task& task) { return task.shutdown != ShutdownBehavior::skipOnShutdown; });
            std::move(skipped, m_work.end(), std::back_inserter(dropped));
            m_work.erase(skipped, m_work.end());
            lock.unlock();
            dropped.clear();
            lock.lock();
            const bool idle = m_restCondition.wait_until(lock, deadline, [this] { return atRestLocked(); });
            m_closed = true;
            return idle;
        }

        // Whether a block may run in place now, as a posted one would start; if so it is counted as
        // running until endInPlace.
        bool beginInPlace(const WorkRunInPlace& run, ShutdownBehavior shutdown)
        {
            std::lock_guard lock(m_mutex);
            if (m_finishing && shutdown == ShutdownBehavior::skipOnShutdown)
                return false;
            if (m_closed && !isMainThread())
                return false;
            m_inPlace.push_back(&run);
            return true;
        }

        void endInPlace(const WorkRunInPlace& run)
        {
            std::lock_guard lock(m_mutex);
            std::erase(m_inPlace, &run);
            if (atRestLocked())
                m_restCondition.notify_all();
        }

        void appendRunning(std::vector<RunningWork>& list)
        {
            std::lock_guard lock(m_mutex);
            for (const auto* record : m_records)
                if (record->running)
                    list.push_back({ record->label.data(), record->thread });
            // Registered for as long as they run, so their labels are still there.
            for (const auto* run : m_inPlace)
                list.push_back({ run->label(), run->thread() });
        }

    private:
        static constexpr int kMaxThreads = 64;

        struct Task {
            std::function<void()> work;
            const std::string* label;
            ShutdownBehavior shutdown;
        };

        void loop()
        {
            WorkerRecord record;
            std::unique_lock lock(m_mutex);
            m_records.push_back(&record); // never removed: a worker never ends
            for (;;) {
                ++m_idle;
                m_condition.wait(lock, [this] { return !m_closed && !m_work.empty(); });
                --m_idle;
                auto task = std::move(m_work.front());
                m_work.pop_front();
                ++m_running;
                record.start(task.label);
                lock.unlock();
                runWork(task.work, record.label.data(), WorkKind::queued);
                task.work = nullptr;
                lock.lock();
                record.running = false;
                --m_running;
                if (atRestLocked())
                    m_restCondition.notify_all();
            }
        }

        bool atRestLocked() const { return m_work.empty() && m_running == 0 && m_inPlace.empty(); }

        // Whether a start failed within workerStartRetryPause. Never without a worker: none would come
        // free, and the work would wait for the next block submitted.
        bool startPausedLocked() const
        {
            return m_threads > 0 && m_lastStartFailure
                && DispatchClock::now() - *m_lastStartFailure < workerStartRetryPause;
        }

        std::mutex m_mutex;
        std::condition_variable m_condition;
        std::condition_variable m_restCondition;
        std::optional<DispatchClock::time_point> m_lastStartFailure;
        std::deque<Task> m_work;
        std::vector<const WorkerRecord*> m_records;
        // Blocks running in place on threads of their callers, nested ones too.
        std::vector<const WorkRunInPlace*> m_inPlace;
        int m_threads = 0;
        int m_idle = 0;
        int m_running = 0;
        bool m_finishing = false;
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
            // A thread's first step records it: room for every one beforehand, as one may start short
            // of memory, with nothing on it to handle the want.
            m_records.reserve(kMaxThreads);
        }

        std::uint64_t schedule(DispatchTime deadline, std::function<void()> work, const std::string* label)
        {
            std::unique_lock lock(m_mutex);
            auto id = ++m_nextId;
            m_byDeadline.emplace(std::make_pair(deadline.uptime, id), Timed { std::move(work), label });
            m_deadlines.emplace(id, deadline.uptime);
            if (m_leaderBusy)
                armStandbyLocked();
            else
                m_leaderCondition.notify_one();
            // The leader and the standby start with the first deadline, and again with a later one
            // where the process had no room for them then.
            while (m_threads < 2 && startThread(lock)) { }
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

        void appendRunning(std::vector<RunningWork>& list)
        {
            std::lock_guard lock(m_mutex);
            for (const auto* record : m_records)
                if (record->running)
                    list.push_back({ record->label.data(), record->thread });
        }

    private:
        static constexpr int kMaxThreads = 64;

        struct Timed {
            std::function<void()> work;
            const std::string* label;
        };

        // Starts another deadline thread, letting go of the lock meanwhile (the line told where it cannot
        // start may take it: its pacing sets a deadline). A process short of memory may have no room for
        // it: the threads there are go on, and the next lead asks again.
        bool startThread(std::unique_lock<std::mutex>& lock)
        {
            ++m_threads;
            lock.unlock();
            const bool started = startDetachedThread("a thread of the dispatch timers", [this] { loop(); });
            lock.lock();
            if (!started)
                --m_threads;
            return started;
        }

        void loop()
        {
            // The default slack of 50 us lets the kernel fire each wait that much late.
            prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            WorkerRecord record;
            std::unique_lock lock(m_mutex);
            m_records.push_back(&record); // never removed: these threads never end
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
                        startThread(lock);
                } else {
                    ++m_idle;
                    m_idleCondition.wait(lock);
                    --m_idle;
                    continue;
                }
                lead(lock, record);
            }
        }

        // Returns when a standby took the lead while this thread's work ran.
        void lead(std::unique_lock<std::mutex>& lock, WorkerRecord& record)
        {
            for (;;) {
                auto timed = takeDueWork(lock);
                const auto term = m_leadTerm;
                m_leaderBusy = true;
                armStandbyLocked();
                ++m_running;
                record.start(timed.label);
                lock.unlock();
                runWork(timed.work, record.label.data(), WorkKind::timed);
                timed.work = nullptr;
                lock.lock();
                record.running = false;
                if (--m_running == 0)
                    m_restCondition.notify_all();
                if (term != m_leadTerm)
                    return;
                m_leaderBusy = false;
                disarmStandbyLocked();
            }
        }

        // Waits, as the leader, for the earliest deadline and takes its work.
        Timed takeDueWork(std::unique_lock<std::mutex>& lock)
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
        std::map<std::pair<DispatchClock::time_point, std::uint64_t>, Timed> m_byDeadline;
        std::vector<const WorkerRecord*> m_records;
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

    Pool& pool()
    {
        static NeverDestroyed<Pool> instance;
        return *instance;
    }

    Scheduler& scheduler()
    {
        static NeverDestroyed<Scheduler> instance;
        return *instance;
    }

} // namespace

void submitToWorkerPool(std::function<void()> work, const std::string& label, ShutdownBehavior shutdown)
{
    pool().submit(std::move(work), label, shutdown);
}

void runMainQueueBlock(const std::function<void()>& block, const std::string& label) noexcept
{
    runWork(block, label.c_str(), WorkKind::queued);
}

std::uint64_t scheduleTimed(DispatchTime deadline, std::function<void()> work, const std::string* label)
{
    return scheduler().schedule(deadline, std::move(work), label);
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

bool finishingWorkers()
{
    return g_finishing.load(std::memory_order_relaxed);
}

std::vector<RunningWork> runningWork()
{
    std::vector<RunningWork> list;
    scheduler().appendRunning(list);
    pool().appendRunning(list);
    // A deadline's block run in place on its timer thread is in both records.
    std::vector<RunningWork> unique;
    for (auto& work : list)
        if (std::none_of(unique.begin(), unique.end(),
                [&](const RunningWork& seen) { return seen.thread == work.thread && seen.label == work.label; }))
            unique.push_back(std::move(work));
    return unique;
}

WorkRunInPlace::WorkRunInPlace(const std::string& label, ShutdownBehavior shutdown)
    : m_label(label)
    , m_thread(currentThread())
    , m_admitted(pool().beginInPlace(*this, shutdown))
{
}

WorkRunInPlace::~WorkRunInPlace()
{
    if (m_admitted)
        pool().endInPlace(*this);
}

} // namespace platform::detail
