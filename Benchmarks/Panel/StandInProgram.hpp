#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// The stand-in's own program (MUV_STANDIN_EXECUTABLE, or another build's named by MUV_STANDIN_PROGRAM)
// with these arguments, ended with the object,
// under a soft limit of descriptors where one is given (whatever this process's limit is then).
class StandInProgram {
public:
    explicit StandInProgram(std::vector<std::string> arguments, std::optional<long> descriptorLimit = std::nullopt)
    {
        const char* other = std::getenv("MUV_STANDIN_PROGRAM");
        arguments.insert(arguments.begin(), other && *other ? other : MUV_STANDIN_EXECUTABLE);
        if (descriptorLimit)
            arguments.insert(arguments.begin(),
                { "/bin/sh", "-c", "ulimit -S -n " + std::to_string(*descriptorLimit) + " && exec \"$0\" \"$@\"" });
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~StandInProgram()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    StandInProgram(const StandInProgram&) = delete;
    StandInProgram& operator=(const StandInProgram&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};
