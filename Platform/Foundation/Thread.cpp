/*
 * Linux implementation of the thread facts. isMainThread forwards to the dispatch layer.
 * callStackSymbols captures return addresses with glibc's backtrace and passes each symbol line
 * through demangleFrame. setName calls pthread_setname_np on the calling thread.
 */
#include "Platform/Foundation/Thread.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace platform {

namespace {

    // backtrace_symbols gives "binary(mangled+0x12) [0xaddr]"; the mangled name is made readable.
    std::string demangleFrame(const std::string& frame)
    {
        auto open = frame.find('(');
        auto plus = frame.find('+', open == std::string::npos ? 0 : open);
        // Lines without a parenthesized name, such as "app(+0x12) [0x4005]", are returned
        // unchanged.
        if (open == std::string::npos || plus == std::string::npos || plus <= open + 1)
            return frame;
        auto mangled = frame.substr(open + 1, plus - open - 1);
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
        // C functions and other names that do not demangle keep their raw text.
        if (status != 0 || !name)
            return frame;
        // Example: "app(_ZN3foo3barEv+0x12) [0x4005]" becomes "app(foo::bar()+0x12) [0x4005]".
        return frame.substr(0, open + 1) + name.get() + frame.substr(plus);
    }

} // namespace

bool Thread::isMainThread()
{
    return platform::isMainThread();
}

std::vector<std::string> Thread::callStackSymbols()
{
    void* addresses[128];
    int count = backtrace(addresses, 128);
    // backtrace_symbols returns one malloc'd block holding every string, freed once here.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(addresses, count), &std::free);
    std::vector<std::string> result;
    if (!symbols)
        return result;
    // Frame 0 is this function; the caller's frame comes first, as on the platform.
    for (int i = 1; i < count; ++i)
        result.push_back(demangleFrame(symbols.get()[i]));
    return result;
}

void Thread::setName(const std::string& name)
{
    // Linux allows 16 bytes including the terminating NUL, so longer names are cut rather than
    // refused.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

} // namespace platform
