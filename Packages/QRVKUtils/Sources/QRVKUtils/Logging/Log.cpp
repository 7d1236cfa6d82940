#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/DoubleDescription.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Foundation/Thread.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/Log/OSLog.hpp"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace QRVKUtils::Log {

namespace {

    // Written before other threads log, read from any thread: atomic so a late change is no data race.
    std::atomic<BuildConfig> g_buildConfig { BuildConfig::debug };

    // The file name of a path: the text after the last "/", trailing slashes ignored.
    std::string_view lastPathComponent(std::string_view path)
    {
        while (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
        auto slash = path.rfind('/');
        return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
    }

    // "void ns::Type::run(int) const" reads as "run()": the bare name the way callers know it.
    std::string shortFunctionName(std::string_view function)
    {
        auto open = function.find('(');
        auto head = function.substr(0, open);
        if (auto colons = head.rfind("::"); colons != std::string_view::npos)
            head = head.substr(colons + 2);
        if (auto blank = head.rfind(' '); blank != std::string_view::npos)
            head = head.substr(blank + 1);
        if (open == std::string_view::npos && !function.empty() && function.back() == ')')
            return std::string(head);
        return std::string(head) + "()";
    }

    const platform::OSLog& handle(Level level)
    {
        static const platform::OSLog debugLog { subsystem(), "Debug" };
        static const platform::OSLog infoLog { subsystem(), "Info" };
        static const platform::OSLog errorLog { subsystem(), "Errors" };
        switch (level) {
        case Level::debug:
            return debugLog;
        case Level::default_:
            return infoLog;
        case Level::error:
            return errorLog;
        }
        return infoLog;
    }

    platform::LogType logType(Level level)
    {
        switch (level) {
        case Level::debug:
            return platform::LogType::debug;
        case Level::default_:
            return platform::LogType::info;
        case Level::error:
            return platform::LogType::error;
        }
        return platform::LogType::info;
    }

    // A value from a peer can be megabytes (a dragged item's contents): an entry keeps its first
    // kilobyte, cut at a character boundary, and says how long it was.
    constexpr std::size_t kMaximumValueBytes = 1024;

    void appendCapped(std::string& text, const std::string& value)
    {
        if (value.size() <= kMaximumValueBytes) {
            text += value;
            return;
        }
        text.append(value, 0, platform::characterStartAtOrBefore(value, kMaximumValueBytes));
        text += "… (" + std::to_string(value.size()) + " bytes)";
    }

    std::string entryText(Level level, std::string_view file, std::string_view function, unsigned line,
        const std::vector<std::string>& values, bool capped)
    {
        std::string text = level == Level::error ? "🚩 " : "";
        text += lastPathComponent(file);
        text += ':';
        text += function;
        text += ':';
        text += std::to_string(line);
        text += ':';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                text += ' ';
            if (capped)
                appendCapped(text, values[i]);
            else
                text += values[i];
        }
        return text;
    }

    void writeEntry(Level level, std::string_view file, std::string_view function, unsigned line,
        const std::vector<std::string>& values, bool capped)
    {
        if (level == Level::debug && detail::debugSuppressed())
            return;
        // A compiler's full signature has a blank or a scope; a name given by hand ("run()",
        // "createBin(suite:in:)") has neither and stands as it is.
        auto name = function.find(' ') == std::string_view::npos && function.find("::") == std::string_view::npos
            ? std::string(function)
            : shortFunctionName(function);
        platform::osLog(handle(level), logType(level), entryText(level, file, name, line, values, capped));
    }

} // namespace

BuildConfig buildConfig()
{
    return g_buildConfig.load(std::memory_order_relaxed);
}

void setBuildConfig(BuildConfig config)
{
    g_buildConfig.store(config, std::memory_order_relaxed);
}

const std::string& subsystem()
{
    static const std::string text = platform::Bundle::main()->bundleIdentifier().value_or("com.quorvane");
    return text;
}

void write(Level level, std::string_view file, std::string_view function, unsigned line,
    const std::vector<std::string>& values)
{
    writeEntry(level, file, function, line, values, true);
}

void printCallStack(std::source_location location)
{
    std::string text = "\n";
    for (auto& symbol : platform::Thread::callStackSymbols()) {
        text += '\n';
        text += symbol;
    }
    // Our own frames, never a peer's bytes: the whole stack is kept. The entry names this
    // facility's own place, not the caller's.
    (void)location;
    writeEntry(Level::error, __FILE__, "printCallStack()", 108, { text }, false);
}

namespace detail {

    bool debugSuppressed()
    {
        return g_buildConfig.load(std::memory_order_relaxed) == BuildConfig::release;
    }

    std::string describeDouble(double value)
    {
        return platform::doubleDescription(value);
    }

} // namespace detail

} // namespace QRVKUtils::Log
