/*
 * Wraps ICU date and number formatters in platform types, and reads and sets the process-wide
 * default locale and time zone. Each formatter builds its ICU object once, in its constructor, and
 * fixes the locale and time zone there. An empty identifier resolves to the default at that
 * moment, so a later change of default leaves existing formatters as they are. When ICU cannot
 * build the object, the pointer stays null and every call gives empty text or nothing. Calls on
 * one formatter are serialised by that formatter's own mutex, and all access to the defaults goes
 * through one shared static mutex.
 */
#include "Platform/Foundation/DateFormatter.hpp"

#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

namespace platform {

namespace {

    // This function-local static is built on its first call, so it is ready even when reached
    // during static initialisation. Every read or write of ICU's default locale or time zone in
    // this file holds it.
    std::mutex& defaultsMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    icu::Locale localeFor(const std::string& identifier)
    {
        // The default is copied into the returned Locale by value, so a formatter keeps it even if
        // the default changes afterwards.
        if (identifier.empty()) {
            std::lock_guard lock(defaultsMutex());
            return icu::Locale::getDefault();
        }
        return icu::Locale::createCanonical(identifier.c_str());
    }

    // The caller owns the returned zone; both constructors hand it straight to adoptTimeZone,
    // which takes ownership.
    icu::TimeZone* timeZoneFor(const std::string& identifier)
    {
        if (identifier.empty()) {
            std::lock_guard lock(defaultsMutex());
            return icu::TimeZone::createDefault();
        }
        return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier));
    }

    icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
    {
        switch (style) {
        case DateFormatter::Style::none:
            return icu::DateFormat::kNone;
        case DateFormatter::Style::short_:
            return icu::DateFormat::kShort;
        case DateFormatter::Style::medium:
            return icu::DateFormat::kMedium;
        case DateFormatter::Style::long_:
            return icu::DateFormat::kLong;
        case DateFormatter::Style::full:
            return icu::DateFormat::kFull;
        }
        // This is reached only by a Style value outside the listed enumerators, such as one cast
        // from an integer; it formats as kNone.
        return icu::DateFormat::kNone;
    }

    // Converts ICU's UTF-16 text to UTF-8 by appending it to an empty string.
    std::string utf8(const icu::UnicodeString& text)
    {
        std::string out;
        text.toUTF8String(out);
        return out;
    }

} // namespace

std::string Locale::currentIdentifier()
{
    std::lock_guard lock(defaultsMutex());
    return icu::Locale::getDefault().getName();
}

void Locale::setCurrentIdentifier(const std::string& identifier)
{
    std::lock_guard lock(defaultsMutex());
    UErrorCode status = U_ZERO_ERROR;
    // The status is not examined, so this setter reports nothing to its caller.
    icu::Locale::setDefault(icu::Locale::createCanonical(identifier.c_str()), status);
}

std::string TimeZone::currentIdentifier()
{
    std::lock_guard lock(defaultsMutex());
    // createDefault gives a copy that the caller owns; the unique_ptr frees it once the ID has
    // been read.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    return utf8(id);
}

void TimeZone::setCurrentIdentifier(const std::string& identifier)
{
    std::lock_guard lock(defaultsMutex());
    // adoptDefault takes ownership of the new zone, so it is not freed here.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
}

// ICU formatters are not safe for concurrent use; one lock per formatter serialises calls.
struct DateFormatter::Impl {
    // Null when ICU could not build a formatter; string and date then return early, without taking
    // the lock.
    std::unique_ptr<icu::DateFormat> format;
    std::mutex mutex;
};

DateFormatter::DateFormatter(
    Style dateStyle, Style timeStyle, const std::string& localeIdentifier, const std::string& timeZoneIdentifier)
    : m_impl(std::make_unique<Impl>())
{
    auto locale = localeFor(localeIdentifier);
    m_impl->format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    // With both styles none, the instance built above is replaced by a SimpleDateFormat with an
    // empty pattern, which turns every date into empty text.
    if (dateStyle == Style::none && timeStyle == Style::none) {
        // ICU has no form for "no date, no time"; the platform gives empty text.
        UErrorCode status = U_ZERO_ERROR;
        m_impl->format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), locale, status);
    }
    // The time zone and strict parsing are applied only when a formatter exists, so a failed build
    // stays null.
    if (m_impl->format) {
        m_impl->format->adoptTimeZone(timeZoneFor(timeZoneIdentifier));
        m_impl->format->setLenient(false);
    }
}

DateFormatter::DateFormatter(
    const std::string& pattern, const std::string& localeIdentifier, const std::string& timeZoneIdentifier)
    : m_impl(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(pattern), localeFor(localeIdentifier), status);
    // On a malformed pattern the local unique_ptr frees the ICU object and format stays null.
    if (U_SUCCESS(status)) {
        format->adoptTimeZone(timeZoneFor(timeZoneIdentifier));
        format->setLenient(false);
        m_impl->format = std::move(format);
    }
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(Date date) const
{
    if (!m_impl->format)
        return {};
    std::lock_guard lock(m_impl->mutex);
    icu::UnicodeString text;
    // ICU's UDate counts milliseconds since 1970, so seconds are scaled up: 1.5 becomes 1500.0.
    m_impl->format->format(date.timeIntervalSince1970() * 1000.0, text);
    return utf8(text);
}

std::optional<Date> DateFormatter::date(const std::string& text) const
{
    if (!m_impl->format)
        return std::nullopt;
    std::lock_guard lock(m_impl->mutex);
    auto input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    UDate parsed = m_impl->format->parse(input, position);
    // Accepted only when ICU set no error index and consumed every character; trailing text after
    // a valid match fails because the index stops short of the length. Empty input is refused even
    // where an empty pattern would match it.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length() || input.isEmpty())
        return std::nullopt;
    // Milliseconds are turned back into seconds: 1500.0 becomes 1.5.
    return Date::fromUnix(parsed / 1000.0);
}

struct NumberFormatter::Impl {
    std::unique_ptr<icu::NumberFormat> format;
    std::mutex mutex;
};

NumberFormatter::NumberFormatter(const std::string& localeIdentifier)
    : m_impl(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_impl->format.reset(icu::NumberFormat::createInstance(localeFor(localeIdentifier), UNUM_DECIMAL, status));
    // On failure the pointer is cleared, so both string overloads return nothing. Otherwise at
    // most three fraction digits are kept: 2.71828 becomes 2.718 in an English locale.
    if (U_FAILURE(status))
        m_impl->format.reset();
    else
        m_impl->format->setMaximumFractionDigits(3);
}

NumberFormatter::~NumberFormatter() = default;

std::optional<std::string> NumberFormatter::string(std::int64_t value) const
{
    if (!m_impl->format)
        return std::nullopt;
    std::lock_guard lock(m_impl->mutex);
    icu::UnicodeString text;
    // The cast selects ICU's 64-bit integer overload, so large values are not passed through
    // double.
    m_impl->format->format(static_cast<int64_t>(value), text);
    return utf8(text);
}

std::optional<std::string> NumberFormatter::string(double value) const
{
    if (!m_impl->format)
        return std::nullopt;
    std::lock_guard lock(m_impl->mutex);
    icu::UnicodeString text;
    m_impl->format->format(value, text);
    return utf8(text);
}

} // namespace platform
