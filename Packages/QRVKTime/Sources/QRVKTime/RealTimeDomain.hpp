#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Decoder;
class Encoder;
}

namespace QRVKTime {

class TimeFormatter;

// Clock time in plain seconds: 75.5 s shows as 01:15.500, and typed text reads back as seconds.
// Keeps one position, `masterSeconds`, for the time formatter.
class RealTimeDomain {
public:
    enum class HoursFormat {
        enable, // always an hours field
        disable, // never; minutes count past 59
        auto_, // an hours field from one hour on
    };

    // A short and a long text of one position, for views that pick by their width.
    class DisplayString {
    public:
        DisplayString(std::string compact, std::string full);
        // compact: whole seconds, a partial second shown as the next one (59.2 s is 01:00);
        // full: with milliseconds.
        explicit DisplayString(double seconds);

        const std::string& compact() const { return m_compact; }
        const std::string& full() const { return m_full; }

        // `compact` when width < threshold, `full` otherwise (also when either is not a number).
        const std::string& string(double width, double widthThreshold) const;

        bool operator==(const DisplayString&) const = default;

        // An object with the two string keys "compact" and "full"; both are required.
        void encode(platform::Encoder& encoder) const;
        static DisplayString decode(const platform::Decoder& decoder);

    private:
        std::string m_compact;
        std::string m_full;
    };

    // The position in seconds; 0 until the time formatter moves it.
    double masterSeconds() const { return m_masterSeconds; }

    // "-" for a negative position, then [h:]mm:ss[.mmm]. Fields are truncated, never rounded.
    // A position that is not a number shows as 0; positions beyond about 285 million years show as
    // that bound, so no input can overflow the whole-number fields.
    static std::string string(double seconds, HoursFormat showHours, bool showMilliseconds);
    // Reads "[-]s", "[-]m:s" or "[-]h:m:s"; each field a decimal number (fractions allowed). A field
    // between colons that is no number counts as 0; a text without colons that is no number, or
    // another count of fields, gives nothing.
    static std::optional<double> parse(std::string_view text);

    // The text of masterSeconds + offset.
    std::string string(HoursFormat showHours, bool showMilliseconds, double offset) const;

private:
    friend class TimeFormatter;
    double m_masterSeconds = 0;
};

} // namespace QRVKTime

template <> struct std::hash<QRVKTime::RealTimeDomain::DisplayString> {
    std::size_t operator()(const QRVKTime::RealTimeDomain::DisplayString& value) const noexcept;
};
