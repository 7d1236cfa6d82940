#pragma once

#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

// Starts a thread running `body`. A process short of memory (no room for the thread's stack) or at
// its limit of threads may have no room for another: then nothing starts, a line naming `what` says
// so, and false is answered, for the caller to go on without the thread or to fail, with a clear
// error, the one operation that needed it. The line is paced for the whole process (about one a
// second, with a count), as such a want lasts and every start asks again. Not to be called under a
// lock that the dispatch timers or the worker pool take: the pacing uses both.
template <class Body> bool startThread(std::thread& thread, std::string_view what, Body&& body) noexcept;
// The same for a thread that runs on its own (detached).
template <class Body> bool startDetachedThread(std::string_view what, Body&& body) noexcept;

// The line startThread writes; made only as memory allows, else dropped.
void logThreadNotStarted(std::string_view what, std::error_code why) noexcept;

template <class Body> bool startThread(std::thread& thread, std::string_view what, Body&& body) noexcept
{
    try {
        thread = std::thread(std::forward<Body>(body));
        return true;
    } catch (const std::system_error& error) {
        logThreadNotStarted(what, error.code());
    } catch (const std::bad_alloc&) {
        logThreadNotStarted(what, std::make_error_code(std::errc::not_enough_memory));
    }
    return false;
}

template <class Body> bool startDetachedThread(std::string_view what, Body&& body) noexcept
{
    std::thread thread;
    if (!startThread(thread, what, std::forward<Body>(body)))
        return false;
    thread.detach();
    return true;
}

} // namespace platform
