#pragma once

#include "PanelHarness/ConnectedPanel.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

extern char** environ;

// The stand-in's own program, registering with this process's panel, so that measures of this
// process count only the panel's side.
class StandInProcess {
public:
    StandInProcess(const std::string& hostName, std::size_t regionCount, bool play = false)
    {
        std::vector<std::string> arguments { MUV_STANDIN_EXECUTABLE, "--host", hostName, "--regions",
            std::to_string(regionCount), "--sequence-start",
            std::to_string(int(PanelHarness::ConnectedPanel::sequenceStart)), "--fixtures", MUV_STANDIN_FIXTURES };
        if (play)
            arguments.push_back("--play");
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~StandInProcess()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};
