#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Facts about the process and the machine, from uname, sysconf, /proc and /etc/os-release.
// Reads the system on every call; callers that keep a fact cache it themselves.
class ProcessInfo {
public:
    // Physical memory in bytes (sysconf pages × page size).
    static std::uint64_t physicalMemory();
    // Processors online.
    static int activeProcessorCount();
    // Processors the calling thread may run on (its CPU set); activeProcessorCount where the set
    // cannot be read.
    static int processorsThisThreadMayUse();
    // The time the calling thread has spent ready to run but waiting for a processor, as the kernel
    // counts it (/proc/thread-self/schedstat); nothing where it does not say.
    static std::optional<std::chrono::nanoseconds> timeThisThreadWaitedForAProcessor();
    // The uname machine field as raw bytes, zero bytes included ("x86_64", "aarch64"); nothing
    // when uname fails.
    static std::optional<std::string> machineField();
    // The processor's marketing name: "model name" of /proc/cpuinfo (x86), else its "Model" or
    // "Hardware" line (ARM boards), else the uname machine text.
    static std::string processorName();
    // The operating system's name from os-release ("Debian GNU/Linux"), else "Linux".
    static std::string operatingSystemName();
    // "Version <VERSION_ID> (Kernel <uname release>)", the parts known.
    static std::string operatingSystemVersionString();

    static int processIdentifier();
    // The program's arguments as it was started (/proc/self/cmdline), program first.
    static std::vector<std::string> arguments();
    // The running executable's absolute path (/proc/self/exe).
    static std::string executablePath();
};

} // namespace platform
