#pragma once

#include <string>
#include <vector>

namespace platform {

// Facts about threads of the process.
class Thread {
public:
    // Whether the calling thread is the process's main thread.
    static bool isMainThread();

    // The calling thread's call stack, innermost frame first, one demangled text per frame.
    static std::vector<std::string> callStackSymbols();

    // Names the calling thread (shown by debuggers and in /proc); cut to the kernel's 15 bytes.
    static void setName(const std::string& name);
};

} // namespace platform
