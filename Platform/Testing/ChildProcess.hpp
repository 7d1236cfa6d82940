#pragma once

#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace platform::test {

// A program a test starts, with the test's environment. Killed and reaped when it goes out of scope,
// so a failing test leaves no process behind.
class ChildProcess {
public:
    ChildProcess() = default;
    // Starts `path` with `arguments` after the program name; `pid()` is -1 when it cannot start.
    // With `outputPath`, its standard output and error go to that file, for the test to show.
    ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
        const std::optional<std::string>& outputPath = std::nullopt)
    {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (outputPath) {
            posix_spawn_file_actions_addopen(&actions, 1, outputPath->c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() { killAndWait(); }
    ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }
    ChildProcess& operator=(ChildProcess&& other) noexcept
    {
        killAndWait();
        m_pid = std::exchange(other.m_pid, -1);
        m_status = std::exchange(other.m_status, std::nullopt);
        return *this;
    }

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }

    void sendSignal(int signal)
    {
        if (started() && !m_status)
            ::kill(m_pid, signal);
    }
    // Whether the process has ended; reaps it without waiting. Pair with spinMainLoopUntil.
    bool hasExited()
    {
        if (!started())
            return true;
        if (!m_status) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
        }
        return m_status.has_value();
    }
    // The wait status once ended (WIFEXITED, WEXITSTATUS…).
    std::optional<int> status() const { return m_status; }
    void killAndWait()
    {
        if (!started() || m_status)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_status = status;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Points XDG_RUNTIME_DIR at a fresh private folder for the scope: named hosts of the test and of the
// processes it starts meet there and nowhere else.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
        : m_environment("XDG_RUNTIME_DIR", m_folder.path().string())
    {
    }
    const std::filesystem::path& path() const { return m_folder.path(); }

private:
    TestFolder m_folder;
    ScopedEnvironment m_environment;
};

// A reply that arrives on another thread, kept for the test to read.
template <typename T> class ReplyBox {
public:
    void set(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    bool has() const
    {
        std::lock_guard lock(m_mutex);
        return m_value.has_value();
    }
    // A copy of the value; call after has() held.
    T value() const
    {
        std::lock_guard lock(m_mutex);
        return *m_value;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<T> m_value;
};

// Runs a program to its end, serving the main loop meanwhile; whether it exited with 0 in time.
inline bool runToSuccess(const std::string& path, const std::vector<std::string>& arguments, double timeoutSeconds = 60)
{
    ChildProcess program(path, arguments);
    if (!program.started() || !spinMainLoopUntil([&] { return program.hasExited(); }, timeoutSeconds))
        return false;
    return WIFEXITED(*program.status()) && WEXITSTATUS(*program.status()) == 0;
}

} // namespace platform::test
