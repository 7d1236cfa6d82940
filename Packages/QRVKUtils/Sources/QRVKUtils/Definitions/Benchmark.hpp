#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace QRVKUtils {

// A developer's stopwatch on the monotonic media clock. Start, intermediate and final times go to
// the debug log under the caller's function and file (nothing is written in release builds; the
// times are still measured). Belongs to one thread at a time.
class Benchmark {
public:
    // Started at once when a label is given.
    explicit Benchmark(std::optional<std::string> label = std::nullopt);
    virtual ~Benchmark() = default;

    // Media-clock time of the last start.
    double startScanTime() const { return m_startScanTime; }
    // The duration measured by the last stop, in seconds.
    double endScanTime() const { return m_endScanTime; }
    const std::string& label() const { return m_label; }
    bool isStarted() const { return m_isStarted; }

    // A running measurement is stopped (and logged) first.
    virtual void start(std::string_view funcName, std::string_view file, std::string label);
    // Logs the time since the last start under `label`; changes nothing.
    virtual void elapsed(std::string_view funcName, std::string_view file, const std::string& label);
    // The measured seconds, logged; -1.0 (and nothing logged) when not started.
    virtual double stop(std::string_view funcName, std::string_view file);

    // The same, with the caller's own function and file.
    void start(std::string label, std::source_location location = std::source_location::current())
    {
        start(location.function_name(), location.file_name(), std::move(label));
    }
    void elapsed(const std::string& label, std::source_location location = std::source_location::current())
    {
        elapsed(location.function_name(), location.file_name(), label);
    }
    double stop(std::source_location location = std::source_location::current())
    {
        return stop(location.function_name(), location.file_name());
    }

    // Seconds of the media clock (the host clock), monotonic.
    static double mediaTime();

private:
    double m_startScanTime = 0;
    double m_endScanTime = 0;
    std::string m_label;
    bool m_isStarted = false;
};

} // namespace QRVKUtils
