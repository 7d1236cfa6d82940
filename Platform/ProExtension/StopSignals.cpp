#include "Platform/ProExtension/StopSignals.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/XPC/MachXPCHost.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace platform {

namespace {

    // The handler may run on any thread and may do almost nothing: it writes the signal's number to a
    // pipe, and a thread of ours turns it into work for the main queue.
    int g_pipe[2] = { -1, -1 };

    std::mutex& stopMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::function<void()>& stopBlock()
    {
        static std::function<void()> block;
        return block;
    }

    // The status of an end without the finish; read on the signals' thread, perhaps while static
    // objects are destroyed.
    std::atomic<int> g_status { 0 };

    // The main thread did not come back to run the stop, or the finish did not end: the process ends
    // here, as its finish would have, but for what only the main thread could do.
    [[noreturn]] void endWithoutFinish()
    {
        MachXPCHost::removePublishedSockets();
        static constexpr char line[] = "A stop signal's finish did not end the process in time (its main thread "
                                       "did not come back to it): it ends without it, the sockets of its named "
                                       "hosts removed\n";
        [[maybe_unused]] auto written = write(STDERR_FILENO, line, sizeof line - 1);
        _exit(g_status.load());
    }

    void postStop()
    {
        DispatchQueue::main()->async([] {
            std::function<void()> block;
            {
                std::lock_guard lock(stopMutex());
                block = stopBlock();
            }
            if (block)
                block();
        });
    }

    // Turns each signal into a stop on the main queue, and ends the process itself once the first is
    // stopSignalPatience old.
    void takeSignals()
    {
        std::optional<std::chrono::steady_clock::time_point> deadline;
        for (;;) {
            int wait = -1;
            if (deadline) {
                const auto left = *deadline - std::chrono::steady_clock::now();
                if (left <= std::chrono::steady_clock::duration::zero())
                    endWithoutFinish();
                wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            }
            pollfd pipe { g_pipe[0], POLLIN, 0 };
            const int ready = poll(&pipe, 1, wait);
            unsigned char number = 0;
            const auto received = ready > 0 ? read(g_pipe[0], &number, 1) : 0;
            if (ready == 0 || ((ready < 0 || received < 0) && errno == EINTR))
                continue;
            if (ready < 0 || received <= 0) {
                // Not expected of a pipe of our own; the end stays bounded all the same.
                if (!deadline)
                    return;
                std::this_thread::sleep_until(*deadline);
                endWithoutFinish();
            }
            if (!deadline)
                deadline = std::chrono::steady_clock::now() + stopSignalPatience;
            try {
                postStop();
            } catch (const std::bad_alloc&) {
                // Short of memory the stop waits for the next signal, or the deadline ends the process.
            }
        }
    }

    void handleSignal(int signal)
    {
        int saved = errno;
        unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] auto written = write(g_pipe[1], &number, 1);
        errno = saved;
    }

} // namespace

void stopOnTerminationSignals(std::function<void()> stop, int status)
{
    {
        std::lock_guard lock(stopMutex());
        stopBlock() = std::move(stop);
    }
    g_status = status;
    static bool installed = [] {
        if (pipe2(g_pipe, O_CLOEXEC) != 0)
            return false;
        // Without the thread the signals keep their default: they end the process at once.
        const bool started = startDetachedThread("the stop signals", takeSignals);
        if (!started)
            return false;
        struct sigaction action { };
        action.sa_handler = handleSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        return true;
    }();
    (void)installed;
}

} // namespace platform
