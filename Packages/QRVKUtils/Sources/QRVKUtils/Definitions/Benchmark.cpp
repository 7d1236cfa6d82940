/*
 * Times spans on the host clock, converted to seconds. start records the start time and label,
 * elapsed logs the time since that start without changing state, and stop logs and returns the
 * span and clears the running flag. Each call writes one debug line prefixed with a start or stop
 * marker, unless debug output is suppressed.
 */
#include "QRVKUtils/Definitions/Benchmark.hpp"

#include "QRVKUtils/Definitions/HostTime.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/HostClock.hpp"

namespace QRVKUtils {

namespace {

    constexpr std::string_view started = "\u23F1\U0001F7E2 ";
    constexpr std::string_view stopped = "\u23F1\U0001F534 ";

    // Callers build the text before this check, but nothing is written while debug output is
    // suppressed.
    void logDebug(std::string_view funcName, std::string_view file, unsigned line, std::string text)
    {
        if (Log::detail::debugSuppressed())
            return;
        Log::write(Log::Level::debug, file, funcName, line, { std::move(text) });
    }

} // namespace

Benchmark::Benchmark(std::optional<std::string> label)
{
    // Logged under the fixed function name init(label:) and this file's name, not the caller's.
    if (label)
        start("init(label:)", std::source_location::current().file_name(), std::move(*label));
}

double Benchmark::mediaTime()
{
    return hostTimeConvertedToTimeInterval(platform::HostClock::now());
}

void Benchmark::start(std::string_view funcName, std::string_view file, std::string label)
{
    // Restarting first stops the running span, which is logged under start's own name.
    if (m_isStarted)
        stop("start(funcName:file:label:)", std::source_location::current().file_name());
    m_label = std::move(label);
    m_isStarted = true;
    m_startScanTime = mediaTime();
    // The source line passed is this call's own line, while the function and file are the
    // caller's.
    logDebug(funcName, file, std::source_location::current().line(), std::string(started) + m_label);
}

void Benchmark::elapsed(std::string_view funcName, std::string_view file, const std::string& label)
{
    double seconds = mediaTime() - m_startScanTime;
    logDebug(funcName, file, std::source_location::current().line(),
        std::string(stopped) + label + " " + Log::detail::describeDouble(seconds) + " elapsed seconds.");
}

double Benchmark::stop(std::string_view funcName, std::string_view file)
{
    // -1.0 marks that no span is running; nothing is logged.
    if (!m_isStarted)
        return -1.0;
    // Stores the span, not an end time: started at 10.0 and stopped at 12.5 gives 2.5.
    m_endScanTime = mediaTime() - m_startScanTime;
    logDebug(funcName, file, std::source_location::current().line(),
        std::string(stopped) + m_label + " took " + Log::detail::describeDouble(m_endScanTime) + " seconds.");
    m_isStarted = false;
    return m_endScanTime;
}

} // namespace QRVKUtils
