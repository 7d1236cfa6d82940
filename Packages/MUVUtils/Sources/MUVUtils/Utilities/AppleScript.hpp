#pragma once

#include "Platform/Foundation/Url.hpp"

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace MUVUtils {

// Script helpers: run a shell command (optionally with administrator rights, for which the system
// asks the user), open a file with an application, and move or remove items with administrator
// rights. Linux has no script host, so `execute(command)` understands exactly the script texts
// these helpers write and refuses any other. Texts are escaped when written into a script and
// unescaped when read back, and the shell receives every path single-quoted, so no quote,
// backslash or line feed in a path or command changes what runs.
//
// Every operation runs on a global queue, never the caller's thread; its future completes when the
// work has finished and throws the failure. A cancelled authentication is only logged.
struct AppleScript {
    enum class ErrorCode : std::int16_t { userCanceledErr = -128 };
    static std::optional<ErrorCode> errorCodeFromRawValue(std::int16_t rawValue);

    // What a command run with administrator rights gave back.
    struct CommandResult {
        int status = 0;
        std::string output;
    };
    // Runs an argument vector with administrator rights. The default goes through pkexec, whose
    // status 126 means the person dismissed the authentication.
    using PrivilegeRunner = std::function<CommandResult(const std::vector<std::string>& arguments)>;
    static void setPrivilegeRunner(PrivilegeRunner runner);
    static constexpr int dismissedAuthenticationStatus = 126;

    static std::future<void> execute(std::string command);
    static std::future<void> execute(std::string shellScript, bool withAdministratorPrivledges);
    static std::future<void> open(const platform::Url& application, const platform::Url& with, bool posix);
    // Moves the source next to the destination under a temporary name first, so a failed move
    // leaves the destination as it was; only then is the destination replaced.
    static std::future<void> authMoveItem(const platform::Url& at, const platform::Url& to);
    static std::future<void> authRemoveItem(const platform::Url& at);

    // The script texts the helpers run.
    static std::string shellScriptSource(const std::string& command, bool withAdministratorPrivledges);
    static std::string openSource(const platform::Url& application, const platform::Url& with, bool posix);
    // The shell commands of the privileged helpers. Throw for a path holding NUL or a line feed.
    static std::string authMoveCommand(const platform::Url& at, const platform::Url& to);
    static std::string authRemoveCommand(const platform::Url& at);

    // A script string literal: the text between double quotes, with backslash, double quote, line
    // feed, carriage return and tab escaped.
    static std::string quoted(const std::string& text);
    // The text as one shell word in single quotes.
    static std::string shellQuoted(const std::string& text);
};

} // namespace MUVUtils
