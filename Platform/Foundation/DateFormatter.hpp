#pragma once

#include "Platform/Foundation/Value.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The process's current locale and time zone, as ICU sees them (from LANG/LC_* and TZ or
// /etc/localtime). Formatters take them when they are made. Tests set fixed ones first.
struct Locale {
    static std::string currentIdentifier();
    static void setCurrentIdentifier(const std::string& identifier);
};

struct TimeZone {
    static std::string currentIdentifier();
    static void setCurrentIdentifier(const std::string& identifier);
};

// Dates to text and back through ICU, in the platform's shape: date and time styles or a fixed
// pattern (ICU/Unicode pattern syntax), a locale and a time zone fixed when the formatter is
// made. Parsing is strict (not lenient). Format and parse may be called from several threads.
class DateFormatter {
public:
    enum class Style { none = 0, short_ = 1, medium = 2, long_ = 3, full = 4 };

    // An empty locale or time zone identifier means the current one.
    DateFormatter(Style dateStyle, Style timeStyle, const std::string& localeIdentifier = {},
        const std::string& timeZoneIdentifier = {});
    // A formatter with a fixed pattern ("yyyy-MM-dd'T'HH:mm:ss").
    explicit DateFormatter(const std::string& pattern, const std::string& localeIdentifier = {},
        const std::string& timeZoneIdentifier = {});
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    std::string string(Date date) const;
    // Nothing when the text does not match the whole form.
    std::optional<Date> date(const std::string& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Numbers in the decimal style of a locale (grouping separators, at most three fraction digits).
class NumberFormatter {
public:
    explicit NumberFormatter(const std::string& localeIdentifier = {});
    ~NumberFormatter();
    NumberFormatter(const NumberFormatter&) = delete;
    NumberFormatter& operator=(const NumberFormatter&) = delete;

    std::optional<std::string> string(std::int64_t value) const;
    std::optional<std::string> string(double value) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
