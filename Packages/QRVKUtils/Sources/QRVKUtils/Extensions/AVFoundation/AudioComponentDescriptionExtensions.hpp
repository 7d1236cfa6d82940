#pragma once

#include "Platform/Media/AudioComponentDescription.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace QRVKUtils {

// The compact identity of an audio unit: type, subtype and manufacturer, each as lower-case
// hexadecimal of at least two digits, with no separator ("6175667864656c7974657374").
std::string uid(const platform::AudioComponentDescription& description);

// Parses a uid of 24 hexadecimal digits, with or without "0x" in any case; in a text of several
// blank-separated words, the first word that begins with "0x" is taken. Flags are 0.
std::optional<platform::AudioComponentDescription> audioComponentDescription(std::string_view uid);

} // namespace QRVKUtils
