#pragma once

#include "QRVKUtils/Definitions/HardwareInfo.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace QRVKUtils::HardwareInfo::Detail {

// The chip of a uname machine field; "aarch64" counts as arm64.
std::optional<ChipType> chipFromMachineField(const std::string& field);
// Whole gibibytes, rounded down: "16 GB memory".
std::string memoryText(std::uint64_t bytes);
// "<OS name> <version>\n<chipname>, <cores> cores. <memory>.\n\n".
std::string makeDescription(const std::string& operatingSystemName, const std::string& versionString,
    const std::string& chipname, int cores, const std::string& memory);

} // namespace QRVKUtils::HardwareInfo::Detail
