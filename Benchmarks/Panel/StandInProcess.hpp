#pragma once

#include "PanelHarness/ConnectedPanel.hpp"

#include "StandInProgram.hpp"

#include <cstddef>
#include <string>
#include <vector>

// The stand-in's own program, registering with this process's panel, so that measures of this
// process count only the panel's side.
class StandInProcess {
public:
    StandInProcess(const std::string& hostName, std::size_t regionCount, bool play = false)
        : m_program(arguments(hostName, regionCount, play))
    {
    }

    bool started() const { return m_program.started(); }
    pid_t pid() const { return m_program.pid(); }

private:
    static std::vector<std::string> arguments(const std::string& hostName, std::size_t regionCount, bool play)
    {
        std::vector<std::string> arguments { "--host", hostName, "--regions", std::to_string(regionCount),
            "--sequence-start", std::to_string(int(PanelHarness::ConnectedPanel::sequenceStart)), "--fixtures",
            MUV_STANDIN_FIXTURES };
        if (play)
            arguments.push_back("--play");
        return arguments;
    }

    StandInProgram m_program;
};
