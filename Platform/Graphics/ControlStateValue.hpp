#pragma once

namespace platform {

// The state a control shows: off, on, or mixed (some of both), with the raw values interface files
// and archives store; any other number is kept as given.
struct ControlStateValue {
    long rawValue = 0;

    static const ControlStateValue mixed;
    static const ControlStateValue off;
    static const ControlStateValue on;

    constexpr explicit operator int() const { return static_cast<int>(rawValue); }
    constexpr bool operator==(const ControlStateValue&) const = default;
};
inline constexpr ControlStateValue ControlStateValue::mixed { -1 };
inline constexpr ControlStateValue ControlStateValue::off { 0 };
inline constexpr ControlStateValue ControlStateValue::on { 1 };

} // namespace platform
