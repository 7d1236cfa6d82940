#pragma once

#include "Platform/Dispatch/DispatchQoS.hpp"
#include "Platform/Foundation/Pipe.hpp"
#include "Platform/Foundation/Process.hpp"
#include "Platform/Foundation/Url.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QRVKUtils {

// Runs one command-line tool to completion on the calling thread and hands back what it wrote:
// standard output's text and a line feed, then standard error's text and a line feed (a stream
// that is not UTF-8 adds nothing). Arguments go to the tool as they are, never through a shell.
// Make a fresh handler for each run.
class ProcessHandler {
public:
    ProcessHandler(const platform::Url& url, std::vector<std::string> args, platform::QoSClass qos);
    virtual ~ProcessHandler() = default;

    const std::shared_ptr<platform::Process>& process() const { return m_process; }
    // A replacement runs with its own executable, arguments and streams.
    void setProcess(std::shared_ptr<platform::Process> process) { m_process = std::move(process); }
    const std::shared_ptr<platform::Pipe>& outputPipe() const { return m_outputPipe; }
    const std::shared_ptr<platform::Pipe>& errorPipe() const { return m_errorPipe; }
    platform::QoSClass qos() const { return m_qos; }
    void setQos(platform::QoSClass qos) { m_qos = qos; }

    // Launches the tool and blocks until it has exited. A launch failure is thrown unchanged
    // (nothing is read); a failing exit status is no error, see `terminationStatus`.
    virtual std::string run();
    // Asks a running tool to end; otherwise logs "Process isn't running". Any thread.
    virtual void cancel();

    // The tool's exit status (or ending signal) after `run`; absent before it has ended.
    std::optional<int> terminationStatus() const;

    // The process priority the handler gives the tool for `qos`.
    static platform::Process::QualityOfService processQualityOfService(platform::QoSClass qos);

private:
    std::shared_ptr<platform::Process> m_process;
    std::shared_ptr<platform::Pipe> m_outputPipe;
    std::shared_ptr<platform::Pipe> m_errorPipe;
    platform::QoSClass m_qos;
};

} // namespace QRVKUtils
