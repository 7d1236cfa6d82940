#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace QRVKUtils {

// The machine the process runs on, for diagnostics and support texts. Each fact is read once,
// on first use, and kept for the process.
namespace HardwareInfo {

    enum class ChipType { x86_64, arm64 };

    // "x86_64" and "arm64".
    std::string rawValue(ChipType chip);
    // Exactly the two raw values, case-sensitive.
    std::optional<ChipType> chipTypeFromRawValue(const std::string& text);
    // "x86-64" and "ARM64".
    std::string description(ChipType chip);

    // From the uname machine field; Linux names 64-bit ARM "aarch64", which counts as arm64.
    std::optional<ChipType> chip();
    // The processor's marketing name.
    const std::string& chipname();
    // Whole gibibytes of physical memory: "16 GB memory".
    const std::string& memory();
    // Processors this process may run on, read once.
    int cores();
    // "<OS name> <version>\n<chipname>, <cores> cores. <memory>.\n\n".
    const std::string& description();

} // namespace HardwareInfo

} // namespace QRVKUtils
