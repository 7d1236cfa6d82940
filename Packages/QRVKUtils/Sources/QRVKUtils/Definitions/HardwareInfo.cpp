/*
 * Answers questions about the host machine. Each public getter keeps its answer in a
 * function-local static, so the first call reads the system and every later call returns that same
 * answer. `description` is built from `chipname`, `cores` and `memory`, so it too shows whatever
 * those said first. The Detail functions only shape text and take no system input.
 */
#include "QRVKUtils/Definitions/HardwareInfo.hpp"

#include "QRVKUtils/Definitions/Detail/HardwareText.hpp"

#include "Platform/Foundation/ProcessInfo.hpp"

namespace QRVKUtils::HardwareInfo {

std::string rawValue(ChipType chip)
{
    // With the two enumerators, anything that is not `x86_64` is `arm64`.
    return chip == ChipType::x86_64 ? "x86_64" : "arm64";
}

std::optional<ChipType> chipTypeFromRawValue(const std::string& text)
{
    if (text == "x86_64")
        return ChipType::x86_64;
    if (text == "arm64")
        return ChipType::arm64;
    return std::nullopt;
}

std::string description(ChipType chip)
{
    return chip == ChipType::x86_64 ? "x86-64" : "ARM64";
}

std::optional<ChipType> Detail::chipFromMachineField(const std::string& field)
{
    // A single byte at or above 0x80 rejects the whole field, so only ASCII text is ever compared.
    for (unsigned char c : field) {
        if (c >= 0x80)
            return std::nullopt;
    }
    // Trim control characters (the field's trailing zero bytes) from both ends.
    auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
    // For example, "arm64\0\0\0" trims to "arm64". A trailing space is not a control character,
    // though, so "x86_64 " stays as it is and matches nothing.
    std::size_t begin = 0, end = field.size();
    while (begin < end && isControl(static_cast<unsigned char>(field[begin])))
        ++begin;
    while (end > begin && isControl(static_cast<unsigned char>(field[end - 1])))
        --end;
    auto text = field.substr(begin, end - begin);
    if (text == "aarch64")
        return ChipType::arm64;
    return chipTypeFromRawValue(text);
}

std::optional<ChipType> chip()
{
    // Worked out once; a missing machine field, or one that matches nothing, keeps nothing for the
    // whole process.
    static const std::optional<ChipType> value = [] {
        auto field = platform::ProcessInfo::machineField();
        return field ? Detail::chipFromMachineField(*field) : std::nullopt;
    }();
    return value;
}

const std::string& chipname()
{
    static const std::string value = platform::ProcessInfo::processorName();
    return value;
}

std::string Detail::memoryText(std::uint64_t bytes)
{
    // Shifting by 30 divides by 2^30 and rounds down, so 17179869184 bytes give "16 GB memory" and
    // 1.5 GiB gives "1 GB memory".
    return std::to_string(bytes >> 30) + " GB memory";
}

const std::string& memory()
{
    static const std::string value = Detail::memoryText(platform::ProcessInfo::physicalMemory());
    return value;
}

int cores()
{
    // Read once, like the other facts: a report made later says what the first one said.
    static const int value = platform::ProcessInfo::activeProcessorCount();
    return value;
}

std::string Detail::makeDescription(const std::string& operatingSystemName, const std::string& versionString,
    const std::string& chipname, int cores, const std::string& memory)
{
    // For example, ("OS", "1.0", "Chip", 8, "16 GB memory") gives "OS 1.0\nChip, 8 cores. 16 GB
    // memory.\n\n".
    return operatingSystemName + " " + versionString + "\n" + chipname + ", " + std::to_string(cores) + " cores. "
        + memory + ".\n\n";
}

const std::string& description()
{
    // Goes through the cached getters, so the description agrees with what they return.
    static const std::string value = Detail::makeDescription(platform::ProcessInfo::operatingSystemName(),
        platform::ProcessInfo::operatingSystemVersionString(), chipname(), cores(), memory());
    return value;
}

} // namespace QRVKUtils::HardwareInfo
