#include "Platform/ProExtension/StopSignals.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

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

    void handleSignal(int signal)
    {
        int saved = errno;
        unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] auto written = write(g_pipe[1], &number, 1);
        errno = saved;
    }

} // namespace

void stopOnTerminationSignals(std::function<void()> stop)
{
    {
        std::lock_guard lock(stopMutex());
        stopBlock() = std::move(stop);
    }
    static bool installed = [] {
        if (pipe2(g_pipe, O_CLOEXEC) != 0)
            return false;
        // Without the thread the signals keep their default: they end the process at once.
        const bool started = startDetachedThread("the stop signals", [] {
            for (;;) {
                unsigned char number = 0;
                auto received = read(g_pipe[0], &number, 1);
                if (received < 0 && errno == EINTR)
                    continue;
                if (received <= 0)
                    return;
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
        });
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
