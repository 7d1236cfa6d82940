#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// How often the threads of a process have gone to sleep and been woken (voluntary) or been put off a
// core for another (involuntary), summed over the threads it has now, from /proc. Read before and
// after a number of calls, the difference per call is what a round trip costs that side in wake-ups.
struct ContextSwitches {
    double voluntary = 0;
    double involuntary = 0;

    static ContextSwitches of(pid_t pid = getpid())
    {
        ContextSwitches total;
        std::error_code error;
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            std::ifstream status(task.path() / "status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                    total.voluntary += std::stod(line.substr(line.find(':') + 1));
                else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    total.involuntary += std::stod(line.substr(line.find(':') + 1));
            }
        }
        return total;
    }

    ContextSwitches operator-(const ContextSwitches& earlier) const
    {
        return { voluntary - earlier.voluntary, involuntary - earlier.involuntary };
    }
    ContextSwitches& operator+=(const ContextSwitches& more)
    {
        voluntary += more.voluntary;
        involuntary += more.involuntary;
        return *this;
    }
};

} // namespace bench
