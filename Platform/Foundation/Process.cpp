#include "Platform/Foundation/Process.hpp"

#include "Platform/Foundation/Error.hpp"

#include <cerrno>
#include <csignal>
#include <new>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

int Process::niceValue(QualityOfService qos)
{
    switch (qos) {
    case QualityOfService::background:
        return 19;
    case QualityOfService::utility:
        return 10;
    default:
        return 0;
    }
}

Process::~Process()
{
    // A child still running when its object goes is left alone, as the platform does; a finished
    // one that nobody waited for is reaped so it leaves no zombie.
    std::lock_guard lock(m_mutex);
    if (m_launched && !m_exited) {
        int status = 0;
        ::waitpid(m_pid, &status, WNOHANG);
    }
}

void Process::run()
{
    std::string path = m_executableURL ? m_executableURL->path() : std::string();
    {
        std::lock_guard lock(m_mutex);
        if (m_launched)
            throw Error::posix(EBUSY, path);
    }
    if (path.empty())
        throw Error::posix(ENOENT, path);

    std::vector<char*> argv;
    argv.push_back(path.data());
    for (auto& argument : m_arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // A pipe whose writing end already went to an earlier child cannot be handed on.
    for (const auto* pipe : { m_standardOutput.get(), m_standardError.get() }) {
        if (pipe && pipe->writingDescriptor() < 0)
            throw Error::posix(EBADF, path);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (m_standardOutput)
        posix_spawn_file_actions_adddup2(&actions, m_standardOutput->writingDescriptor(), STDOUT_FILENO);
    if (m_standardError)
        posix_spawn_file_actions_adddup2(&actions, m_standardError->writingDescriptor(), STDERR_FILENO);

    pid_t pid = -1;
    int result = 0;
    auto spawn = [&] { result = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ); };
    if (int nice = niceValue(m_qualityOfService); nice != 0) {
        // On Linux the nice value belongs to a thread, and a child starts with that of the thread that
        // spawned it: a thread of its own takes the child's value and spawns it, so the child runs at
        // that priority from its first instruction and the caller's thread keeps its own. posix_spawn
        // has no attribute for it, and a fork of our own would redo its file actions and its report of
        // a failed exec. Lowering the value below the caller's needs a privilege; without it the child
        // keeps the caller's, as before.
        try {
            std::thread([&] {
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice);
                spawn();
            }).join();
        } catch (const std::system_error& error) {
            posix_spawn_file_actions_destroy(&actions);
            throw Error::posix(error.code().value(), path);
        } catch (const std::bad_alloc&) {
            posix_spawn_file_actions_destroy(&actions);
            throw Error::posix(ENOMEM, path);
        }
    } else {
        spawn();
    }
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        throw Error::posix(result, path);

    // The parent's copies of the writing ends go, so reading ends when the child closes its own.
    if (m_standardOutput)
        m_standardOutput->closeWritingEnd();
    if (m_standardError)
        m_standardError->closeWritingEnd();

    std::lock_guard lock(m_mutex);
    m_pid = pid;
    m_launched = true;
}

void Process::waitUntilExit()
{
    pid_t pid;
    {
        std::lock_guard lock(m_mutex);
        if (!m_launched || m_exited)
            return;
        pid = m_pid;
    }
    // Wait without reaping first: until the child is reaped under the lock, its pid cannot be
    // reused, so a concurrent `terminate` never signals a stranger.
    siginfo_t info {};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }

    std::lock_guard lock(m_mutex);
    if (m_exited)
        return;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    m_exited = true;
    if (WIFSIGNALED(status)) {
        m_reason = TerminationReason::uncaughtSignal;
        m_status = WTERMSIG(status);
    } else {
        m_reason = TerminationReason::exit;
        m_status = WEXITSTATUS(status);
    }
}

void Process::terminate()
{
    std::lock_guard lock(m_mutex);
    if (m_launched && !m_exited)
        ::kill(m_pid, SIGTERM);
}

bool Process::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_launched && !m_exited;
}

pid_t Process::processIdentifier() const
{
    std::lock_guard lock(m_mutex);
    return m_launched ? m_pid : 0;
}

std::optional<int> Process::terminationStatus() const
{
    std::lock_guard lock(m_mutex);
    if (!m_exited)
        return std::nullopt;
    return m_status;
}

std::optional<Process::TerminationReason> Process::terminationReason() const
{
    std::lock_guard lock(m_mutex);
    if (!m_exited)
        return std::nullopt;
    return m_reason;
}

} // namespace platform
