#pragma once

#include <cstdint>

namespace platform {

// The virtual key codes that Event::keyCode() gives for the keys views and windows handle themselves
// (the toolkit's keys are mapped to these where events are made), with the platform's raw values.
namespace keyCode {
    inline constexpr std::uint16_t return_ = 0x24;
    inline constexpr std::uint16_t tab = 0x30;
    inline constexpr std::uint16_t space = 0x31;
    inline constexpr std::uint16_t escape = 0x35;
    inline constexpr std::uint16_t keypadEnter = 0x4C;
    inline constexpr std::uint16_t home = 0x73;
    inline constexpr std::uint16_t pageUp = 0x74;
    inline constexpr std::uint16_t end = 0x77;
    inline constexpr std::uint16_t pageDown = 0x79;
    inline constexpr std::uint16_t leftArrow = 0x7B;
    inline constexpr std::uint16_t rightArrow = 0x7C;
    inline constexpr std::uint16_t downArrow = 0x7D;
    inline constexpr std::uint16_t upArrow = 0x7E;
} // namespace keyCode

} // namespace platform
