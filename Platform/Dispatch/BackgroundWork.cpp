/*
 * Keeps process-wide lists of handlers for the program's finish and runs them around the wait for
 * the worker queues. Both lists live in one never-destroyed registry under a mutex.
 * finishBackgroundWork sets one deadline, runs the beginning handlers, and waits for the workers
 * until that deadline. If they come to rest, it runs the finish handlers in reverse order;
 * otherwise it logs what still runs and ends the process with _Exit.
 */
#include "Platform/Dispatch/BackgroundWork.hpp"

#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

    struct FinishHandlers {
        std::mutex mutex;
        std::vector<std::function<void()>> handlers;
        std::vector<std::function<void(DispatchClock::time_point)>> beginning;
    };

    FinishHandlers& finishHandlers()
    {
        // Never destroyed, so handlers can still be added or run while other static objects are
        // being destroyed.
        static NeverDestroyed<FinishHandlers> instance;
        return *instance;
    }

} // namespace

void onFinishBackgroundWork(std::function<void()> handler)
{
    std::lock_guard lock(finishHandlers().mutex);
    finishHandlers().handlers.push_back(std::move(handler));
}

void onFinishBackgroundWorkBegins(std::function<void(DispatchClock::time_point)> handler)
{
    std::lock_guard lock(finishHandlers().mutex);
    finishHandlers().beginning.push_back(std::move(handler));
}

namespace {

    void runBeginningHandlers(DispatchClock::time_point deadline)
    {
        std::vector<std::function<void(DispatchClock::time_point)>> beginning;
        {
            std::lock_guard lock(finishHandlers().mutex);
            // Swapped out so the handlers run without the lock held; a handler added afterwards
            // goes to the next call, so after beginFinishingBackgroundWork, finishBackgroundWork
            // runs only later additions.
            beginning.swap(finishHandlers().beginning);
        }
        for (auto& handler : beginning)
            handler(deadline);
    }

} // namespace

void beginFinishingBackgroundWork(std::chrono::milliseconds patience)
{
    runBeginningHandlers(DispatchClock::now() + patience);
}

void finishBackgroundWork(int exitStatus, std::chrono::milliseconds patience,
    const std::function<void(const std::vector<RunningWork>&)>& stillRunning)
{
    // One deadline for the handlers and the queues: the handlers' time is part of the patience.
    const auto deadline = DispatchClock::now() + patience;
    runBeginningHandlers(deadline);
    // True here means the queues came to rest before the deadline.
    if (detail::finishWorkers(deadline)) {
        std::vector<std::function<void()>> handlers;
        {
            std::lock_guard lock(finishHandlers().mutex);
            handlers.swap(finishHandlers().handlers);
        }
        for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler)
            (*handler)();
        return;
    }
    const auto running = detail::runningWork();
    std::string names;
    for (const auto& work : running)
        names += (names.empty() ? "" : ", ") + work.label + " (thread " + std::to_string(work.thread) + ")";
    NSLog("background work still running at exit: " + (names.empty() ? std::string("none left") : names)
        + "; the process ends without destroying its static objects");
    // _Exit does not flush stdio buffers, so the log line is flushed first.
    std::fflush(nullptr);
    if (stillRunning)
        stillRunning(running);
    // Skips static destructors and atexit handlers, leaving objects that running work may still
    // use untouched.
    std::_Exit(exitStatus);
}

} // namespace platform
