/*
 * Runs the script texts that the public helpers write. A helper builds a text with quoted or
 * shellQuoted, and execute hands it to runAsync. On a global queue, runSource parses that text
 * back into a shell command or an open-file request and runs it, and finish turns any ScriptError
 * into the future's exception, except a cancelled authentication. Privileged shell commands go
 * through the runner installed by setPrivilegeRunner, read under a mutex, or through pkexec when
 * none is installed. Only the exact layouts written by shellScriptSource and openSource are
 * understood; any other text gives a syntax error.
 */
#include "MUVUtils/Utilities/AppleScript.hpp"

#include "QRVKUtils/Definitions/ProcessHandler.hpp"
#include "QRVKUtils/Definitions/RandomIdentifier.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/Foundation/Process.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <memory>
#include <mutex>
#include <sstream>

namespace MUVUtils {

namespace Log = QRVKUtils::Log;

namespace {

    constexpr const char* shellPath = "/bin/sh";
    constexpr const char* pkexecPath = "/usr/bin/pkexec";
    // The literal must follow this prefix directly, because runSource starts reading a quote right
    // at the prefix's end.
    constexpr const char* shellScriptPrefix = "do shell script ";
    // The suffix starts with two spaces, and runSource compares the text after the literal to this
    // exact constant, so shellScriptSource must append this same constant.
    constexpr const char* administratorSuffix = "  with administrator privileges";
    // The number the script host gives a script it cannot compile.
    constexpr std::int16_t syntaxErrorNumber = -2741;

    // What running a script reported: the error number and, when there is one, its message.
    struct ScriptError {
        std::int16_t number = 0;
        std::optional<std::string> message;

        // For example, number 1 with message x gives { NSAppleScriptErrorNumber = 1;
        // NSAppleScriptErrorMessage = "x"; }, and with no message the second entry is left out.
        std::string description() const
        {
            std::ostringstream text;
            text << "{ NSAppleScriptErrorNumber = " << number << ";";
            if (message)
                text << " NSAppleScriptErrorMessage = \"" << *message << "\";";
            text << " }";
            return text.str();
        }
    };

    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    std::mutex& runnerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // It stays empty until setPrivilegeRunner installs a runner, and it is read and written only
    // while runnerMutex is held.
    AppleScript::PrivilegeRunner& installedRunner()
    {
        static AppleScript::PrivilegeRunner runner;
        return runner;
    }

    AppleScript::CommandResult runTool(const std::string& executable, const std::vector<std::string>& arguments)
    {
        QRVKUtils::ProcessHandler handler(
            platform::Url::fileURLWithPath(executable, false), arguments, platform::QoSClass::default_);
        auto output = handler.run();
        // The status is -1 when the handler reports none, and the output loses its surrounding
        // whitespace and line feeds.
        return { handler.terminationStatus().value_or(-1), platform::trimmingWhitespacesAndNewlines(output) };
    }

    AppleScript::CommandResult runPrivileged(const std::vector<std::string>& arguments)
    {
        // The runner is copied under the lock and called after the lock is released. A slow runner
        // therefore never holds the mutex, and setPrivilegeRunner can replace it in the meantime.
        AppleScript::PrivilegeRunner runner;
        {
            std::lock_guard lock(runnerMutex());
            runner = installedRunner();
        }
        if (runner)
            return runner(arguments);
        // With no runner installed, the whole vector goes to pkexec, for example pkexec /bin/sh -c
        // command.
        return runTool(pkexecPath, arguments);
    }

    // Reads a script string literal starting at the opening quote at `position`; gives the text and
    // the position after the closing quote.
    std::optional<std::pair<std::string, std::size_t>> readLiteral(const std::string& source, std::size_t position)
    {
        // Gives nothing when the position is past the end or does not hold a quote. For example,
        // the source "a\"b" read from 0 gives the text a"b and position 6.
        if (position >= source.size() || source[position] != '"')
            return std::nullopt;
        std::string text;
        for (std::size_t index = position + 1; index < source.size(); ++index) {
            char character = source[index];
            if (character == '"')
                return std::make_pair(text, index + 1);
            if (character != '\\') {
                text += character;
                continue;
            }
            // A backslash as the last character has nothing to escape, so the literal is rejected.
            if (++index >= source.size())
                return std::nullopt;
            switch (source[index]) {
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            default:
                // Only the five escapes that quoted writes are accepted; any other escape rejects
                // the literal.
                return std::nullopt;
            }
        }
        // The text ended before a closing quote was found.
        return std::nullopt;
    }

    // A whole line of the form prefix "literal" and nothing after it.
    std::optional<std::string> literalLine(const std::string& line, const std::string& prefix)
    {
        // An rfind that starts at 0 only tests whether the line begins with the prefix.
        if (line.rfind(prefix, 0) != 0)
            return std::nullopt;
        auto literal = readLiteral(line, prefix.size());
        // The closing quote must be the line's last character; any text after it rejects the line.
        if (!literal || literal->second != line.size())
            return std::nullopt;
        return literal->first;
    }

    std::optional<ScriptError> runShellScript(const std::string& command, bool privileged)
    {
        // The command goes to sh -c as a single argument, so the shell parses it once. The
        // privileged vector also names the shell, because the runner or pkexec executes it.
        auto result = privileged ? runPrivileged({ shellPath, "-c", command }) : runTool(shellPath, { "-c", command });
        if (result.status == 0)
            return std::nullopt;
        // Status 126 counts as a cancellation only on the privileged path, and finish just logs
        // it; an unprivileged 126 is an ordinary failure.
        if (privileged && result.status == AppleScript::dismissedAuthenticationStatus)
            return ScriptError { static_cast<std::int16_t>(AppleScript::ErrorCode::userCanceledErr), std::nullopt };
        // Any other nonzero status is cast to 16 bits, and the trimmed output becomes the message
        // when there is any.
        ScriptError error { static_cast<std::int16_t>(result.status), std::nullopt };
        if (!result.output.empty())
            error.message = result.output;
        return error;
    }

    std::optional<ScriptError> openWithApplication(const std::string& application, const std::string& file)
    {
        // The process object is shared so that the detached waiter keeps it alive after this
        // function returns.
        auto process = std::make_shared<platform::Process>();
        process->setExecutableURL(platform::Url::fileURLWithPath(application, false));
        process->setArguments({ file });
        try {
            // Only a failure to start is reported; the application's exit status is never
            // examined.
            process->run();
        } catch (const platform::Error& error) {
            return ScriptError { -10814, error.localizedDescription() };
        }
        // The application lives on by itself; a waiter reaps it when it ends, where the process has
        // room for one.
        platform::startDetachedThread("the wait for an opened application", [process] { process->waitUntilExit(); });
        return std::nullopt;
    }

    std::optional<ScriptError> runSource(const std::string& source)
    {
        // The shellScriptSource layout is tried first: the prefix, a literal, then either nothing
        // or exactly the administrator suffix, which selects the privileged run.
        if (source.rfind(shellScriptPrefix, 0) == 0) {
            auto literal = readLiteral(source, std::string(shellScriptPrefix).size());
            if (literal) {
                auto rest = source.substr(literal->second);
                // Any other text after the literal falls through to the open-file check.
                if (rest.empty() || rest == administratorSuffix)
                    return runShellScript(literal->first, !rest.empty());
            }
        }

        std::vector<std::string> lines;
        std::istringstream stream(source);
        // getline drops the line feeds, so the four lines of openSource come back as four
        // elements, and a trailing line feed would not add a fifth.
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        // The activate and end tell lines must match the text of openSource exactly, four-space
        // indent included.
        if (lines.size() == 4 && lines[1] == "    activate" && lines[3] == "end tell") {
            auto application = literalLine(lines[0], "tell application ");
            auto file = literalLine(lines[2], "    open POSIX file ");
            // openSource writes open POSIX file when posix is true and open file otherwise; both
            // forms open the same path here.
            if (!file)
                file = literalLine(lines[2], "    open file ");
            if (application && file)
                return openWithApplication(*application, *file);
        }
        // Every text that matches neither layout ends here.
        return ScriptError { syntaxErrorNumber, std::nullopt };
    }

    // Does nothing on success. Otherwise it logs the description, lets a user cancellation pass
    // without an exception, and throws with the message, or a generic text when there is none.
    void finish(const std::optional<ScriptError>& error)
    {
        if (!error)
            return;
        Log::error(error->description());
        if (AppleScript::errorCodeFromRawValue(error->number) == AppleScript::ErrorCode::userCanceledErr)
            return;
        throw QRVKUtils::makeError(error->message.value_or("There was an error"));
    }

    std::future<void> runAsync(std::function<void()> work)
    {
        // The promise is shared so that the queued work owns it after this call returns. The
        // future is taken before queuing because the worker may set the value at any moment
        // afterwards.
        auto promise = std::make_shared<std::promise<void>>();
        auto future = promise->get_future();
        platform::DispatchQueue::global()->async([work = std::move(work), promise] {
            try {
                work();
                promise->set_value();
            } catch (...) {
                // Any exception from the work, including one thrown by finish, is stored in the
                // future and rethrown by get().
                promise->set_exception(std::current_exception());
            }
        });
        return future;
    }

    void refuseUnsafePath(const platform::Url& url)
    {
        auto path = url.path();
        // Only NUL and line feed are refused here; every other character is left to shellQuoted.
        if (path.find('\0') != std::string::npos || path.find('\n') != std::string::npos)
            throw QRVKUtils::makeError("The path holds a character that cannot be passed on safely");
    }

} // namespace

std::optional<AppleScript::ErrorCode> AppleScript::errorCodeFromRawValue(std::int16_t rawValue)
{
    // Only -128 maps to a code; every other number gives nothing.
    if (rawValue == static_cast<std::int16_t>(ErrorCode::userCanceledErr))
        return ErrorCode::userCanceledErr;
    return std::nullopt;
}

void AppleScript::setPrivilegeRunner(PrivilegeRunner runner)
{
    // The new runner is used by every later privileged command. An empty function brings back
    // pkexec, because runPrivileged tests the runner before calling it.
    std::lock_guard lock(runnerMutex());
    installedRunner() = std::move(runner);
}

std::string AppleScript::quoted(const std::string& text)
{
    // Escapes the same five characters that readLiteral unescapes, so reading quoted(t) from 0
    // gives back t. For example, a"b becomes "a\"b".
    std::string result = "\"";
    for (char character : text) {
        switch (character) {
        case '\\':
            result += "\\\\";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            result += character;
        }
    }
    return result + "\"";
}

std::string AppleScript::shellQuoted(const std::string& text)
{
    // Each single quote closes the quoting, adds an escaped quote and reopens it. For example,
    // it's becomes 'it'\''s'.
    std::string result = "'";
    for (char character : text) {
        if (character == '\'')
            result += "'\\''";
        else
            result += character;
    }
    return result + "'";
}

std::string AppleScript::shellScriptSource(const std::string& command, bool withAdministratorPrivledges)
{
    // Writes the exact layout that runSource checks first, with the suffix placed after the
    // closing quote.
    return shellScriptPrefix + quoted(command) + (withAdministratorPrivledges ? administratorSuffix : "");
}

std::string AppleScript::openSource(const platform::Url& application, const platform::Url& with, bool posix)
{
    // Four lines joined by line feeds with no trailing one, which runSource matches line by line.
    return "tell application " + quoted(application.path()) + "\n    activate\n    open" + (posix ? " POSIX" : "")
        + " file " + quoted(with.path()) + "\nend tell";
}

std::string AppleScript::authMoveCommand(const platform::Url& at, const platform::Url& to)
{
    refuseUnsafePath(at);
    refuseUnsafePath(to);
    // Built from a string, not a literal prepended to one: GCC 12 warns falsely (-Wrestrict) on the latter.
    auto temporary = to.deletingLastPathComponent().appendingPathComponent(
        std::string(".") + to.lastPathComponent() + ".moving-" + QRVKUtils::RandomIdentifier::uniqueId());
    // The source is first moved next to the destination: when that fails nothing was removed.
    return "mv -T -- " + shellQuoted(at.path()) + " " + shellQuoted(temporary.path()) + " && rm -rf -- "
        + shellQuoted(to.path()) + " && mv -T -- " + shellQuoted(temporary.path()) + " " + shellQuoted(to.path());
}

std::string AppleScript::authRemoveCommand(const platform::Url& at)
{
    refuseUnsafePath(at);
    // rm -rf also succeeds when the path does not exist.
    return "rm -rf -- " + shellQuoted(at.path());
}

std::future<void> AppleScript::execute(std::string command)
{
    // Returns at once; parsing and running both happen on the global queue.
    return runAsync([command = std::move(command)] { finish(runSource(command)); });
}

std::future<void> AppleScript::execute(std::string shellScript, bool withAdministratorPrivledges)
{
    return execute(shellScriptSource(shellScript, withAdministratorPrivledges));
}

std::future<void> AppleScript::open(const platform::Url& application, const platform::Url& with, bool posix)
{
    return execute(openSource(application, with, posix));
}

std::future<void> AppleScript::authMoveItem(const platform::Url& at, const platform::Url& to)
{
    std::string command;
    try {
        command = authMoveCommand(at, to);
    } catch (...) {
        // A refused path reaches the caller through the future, like any other failure, and is not
        // thrown from this call.
        return runAsync([error = std::current_exception()] { std::rethrow_exception(error); });
    }
    return execute(command, true);
}

std::future<void> AppleScript::authRemoveItem(const platform::Url& at)
{
    std::string command;
    try {
        command = authRemoveCommand(at);
    } catch (...) {
        return runAsync([error = std::current_exception()] { std::rethrow_exception(error); });
    }
    return execute(command, true);
}

} // namespace MUVUtils
