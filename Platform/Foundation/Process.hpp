#pragma once

#include "Platform/Foundation/Pipe.hpp"
#include "Platform/Foundation/Url.hpp"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A child program started straight from its executable and argument list, never through a shell,
// so an argument is only ever an argument. Standard output and error go to pipes when given,
// otherwise they are the parent's.
class Process {
public:
    // The platform's process priority classes with their raw values.
    enum class QualityOfService : int {
        userInteractive = 33,
        userInitiated = 25,
        utility = 17,
        background = 9,
        default_ = -1,
    };

    enum class TerminationReason { exit, uncaughtSignal };

    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    const std::optional<Url>& executableURL() const { return m_executableURL; }
    void setExecutableURL(Url url) { m_executableURL = std::move(url); }
    const std::vector<std::string>& arguments() const { return m_arguments; }
    void setArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    // Kept as given; on Linux the child's nice value follows it (see `niceValue`).
    QualityOfService qualityOfService() const { return m_qualityOfService; }
    void setQualityOfService(QualityOfService qos) { m_qualityOfService = qos; }
    // The nice value a child of `qos` runs at. Only lower priorities are possible without
    // privileges, so the classes above the default run at the parent's priority.
    static int niceValue(QualityOfService qos);

    const std::shared_ptr<Pipe>& standardOutput() const { return m_standardOutput; }
    void setStandardOutput(std::shared_ptr<Pipe> pipe) { m_standardOutput = std::move(pipe); }
    const std::shared_ptr<Pipe>& standardError() const { return m_standardError; }
    void setStandardError(std::shared_ptr<Pipe> pipe) { m_standardError = std::move(pipe); }

    // Starts the child. Throws a POSIX-domain error with the executable's path when it cannot
    // start (missing file, no permission), or when the process was already started.
    void run();
    // Blocks until the child has ended. Returns at once when it never started.
    void waitUntilExit();
    // Asks a running child to end (SIGTERM). Safe from any thread while another waits.
    void terminate();

    bool isRunning() const;
    pid_t processIdentifier() const;
    // The exit status, or the signal number when a signal ended the child; absent before the end.
    std::optional<int> terminationStatus() const;
    std::optional<TerminationReason> terminationReason() const;

private:
    std::optional<Url> m_executableURL;
    std::vector<std::string> m_arguments;
    QualityOfService m_qualityOfService = QualityOfService::default_;
    std::shared_ptr<Pipe> m_standardOutput;
    std::shared_ptr<Pipe> m_standardError;

    // Guards the fields below: `terminate` may run on another thread than `waitUntilExit`.
    mutable std::mutex m_mutex;
    pid_t m_pid = -1;
    bool m_launched = false;
    bool m_exited = false;
    int m_status = 0;
    TerminationReason m_reason = TerminationReason::exit;
};

} // namespace platform
