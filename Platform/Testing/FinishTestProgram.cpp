#include "Platform/Testing/FinishTestProgram.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"

#include <execinfo.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// The sanitizer runtime's printer, symbolized with file and line; absent from a program built without
// a sanitizer, which then prints the C library's bare frames.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace platform::test {

namespace {

    sem_t g_printed;

    // Runs on the stuck thread itself: a stack can be read only by its own thread, short of a
    // debugger. Signal-safe as far as the printers allow; the thread is stuck, not in the allocator.
    void printOwnStack(int)
    {
        const int savedErrno = errno;
        if (__sanitizer_print_stack_trace) {
            __sanitizer_print_stack_trace();
        } else {
            void* frames[64];
            backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
        }
        sem_post(&g_printed);
        errno = savedErrno;
    }

    void failWithStacks(const std::vector<RunningWork>& running)
    {
        std::fprintf(stderr, "FAILED: background work still running at the end of the test program\n");
        // Loads the unwinder now, not inside the handler.
        void* frame = nullptr;
        backtrace(&frame, 1);
        sem_init(&g_printed, 0, 0);
        const int signal = SIGRTMIN + 4;
        struct sigaction action { };
        action.sa_handler = printOwnStack;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        for (const auto& work : running) {
            std::fprintf(stderr, "still running: %s, thread %d\n", work.label.c_str(), int(work.thread));
            std::fflush(stderr);
            if (syscall(SYS_tgkill, getpid(), work.thread, signal) != 0) {
                std::fprintf(stderr, "(no stack: the thread cannot be signalled)\n");
                continue;
            }
            // Bounded: a thread that blocks the signal, or spins where a sanitizer defers it, prints
            // nothing.
            timespec until {};
            clock_gettime(CLOCK_REALTIME, &until);
            until.tv_sec += 20;
            int waited;
            while ((waited = sem_timedwait(&g_printed, &until)) != 0 && errno == EINTR)
                ;
            if (waited != 0)
                std::fprintf(stderr, "(no stack: the thread did not take the signal)\n");
        }
        std::fflush(nullptr);
        std::_Exit(1);
    }

} // namespace

void finishTestProgram(int result, std::chrono::milliseconds patience)
{
    finishBackgroundWork(result, patience, failWithStacks);
}

} // namespace platform::test
