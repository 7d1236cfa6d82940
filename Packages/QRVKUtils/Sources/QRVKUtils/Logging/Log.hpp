#pragma once

#include "QRVKUtils/Logging/BuildConfig.hpp"

#include <concepts>
#include <memory>
#include <optional>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace QRVKUtils::Log {

// The level of an entry: debug (category "Debug"), default (category "Info", type info) and error
// (category "Errors", with "🚩 " in front).
enum class Level { debug, default_, error };

// The process-wide build flavour; `debug` until set. Safe to read and set from any thread.
BuildConfig buildConfig();
void setBuildConfig(BuildConfig config);

// The subsystem entries are written under: the main bundle's identifier, else "com.quorvane".
// Worked out once.
const std::string& subsystem();

// Writes one entry "<file name>:<function>:<line>:<values joined by blanks>". A value longer than a
// kilobyte is cut there and followed by "… (<its length> bytes)".
void write(Level level, std::string_view file, std::string_view function, unsigned line,
    const std::vector<std::string>& values);

// Writes the calling thread's call stack as one error entry.
void printCallStack(std::source_location location = std::source_location::current());

// How a value reads in an entry: absent values are "nil", texts themselves, numbers in decimal,
// anything with `description()` or `operator<<` by that.
namespace detail {

    std::string describeDouble(double value);

    template <typename T>
    concept HasDescription = requires(const T& value)
    {
        {
            value.description()
            } -> std::convertible_to<std::string>;
    };

    template <typename T>
    concept Streamable = requires(std::ostream& stream, const T& value)
    {
        stream << value;
    };

    template <typename T> std::string describe(const T& value);

    template <typename T> std::string describe(const std::optional<T>& value)
    {
        return value ? describe(*value) : std::string("nil");
    }

    template <typename T> std::string describe(const std::shared_ptr<T>& value)
    {
        return value ? describe(*value) : std::string("nil");
    }

    template <typename T> std::string describe(const T& value)
    {
        if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>)
            return "nil";
        else if constexpr (std::is_same_v<T, bool>)
            return value ? "true" : "false";
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return std::string(std::string_view(value));
        else if constexpr (std::is_floating_point_v<T>)
            return describeDouble(static_cast<double>(value));
        else if constexpr (std::is_integral_v<T>)
            return std::to_string(value);
        else if constexpr (HasDescription<T>)
            return std::string(value.description());
        else if constexpr (Streamable<T>) {
            std::ostringstream stream;
            stream << value;
            return stream.str();
        } else if constexpr (std::is_pointer_v<T>)
            return value ? describe(*value) : std::string("nil");
        else if constexpr (std::is_enum_v<T>)
            return std::to_string(static_cast<std::underlying_type_t<T>>(value));
        else
            static_assert(sizeof(T) == 0, "this value cannot be described in a log entry");
    }

    bool debugSuppressed();

} // namespace detail

// Log::debug("text", value, ...): the caller's file, function and line are taken from the call site.
// Under the release flavour nothing is evaluated beyond one comparison.
template <typename... Values> struct debug {
    debug(const Values&... values, std::source_location location = std::source_location::current())
    {
        if (detail::debugSuppressed())
            return;
        write(Level::debug, location.file_name(), location.function_name(), location.line(),
            { detail::describe(values)... });
    }
};
template <typename... Values> debug(const Values&...) -> debug<Values...>;

template <typename... Values> struct default_ {
    default_(const Values&... values, std::source_location location = std::source_location::current())
    {
        write(Level::default_, location.file_name(), location.function_name(), location.line(),
            { detail::describe(values)... });
    }
};
template <typename... Values> default_(const Values&...) -> default_<Values...>;

template <typename... Values> struct error {
    error(const Values&... values, std::source_location location = std::source_location::current())
    {
        write(Level::error, location.file_name(), location.function_name(), location.line(),
            { detail::describe(values)... });
    }
};
template <typename... Values> error(const Values&...) -> error<Values...>;

} // namespace QRVKUtils::Log
