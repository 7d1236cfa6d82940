#pragma once
// What every fuzz target does before its first input: keep the platform's log quiet (expected
// refusals would flood the output) and, when MUV_FUZZ_WRITE_SEEDS names a folder, write its seeds
// there, one file each.

#include "Platform/Log/OSLog.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

using Seeds = std::vector<std::pair<std::string, std::string>>;

inline void initialize(const Seeds& seeds)
{
    // Inputs are mostly refused, each with a log line: kept out of the fuzzer's output.
    platform::addLogObserver([](const platform::LogEntry&) {}, platform::LogObserving::instead);
    const char* folder = std::getenv("MUV_FUZZ_WRITE_SEEDS");
    if (!folder)
        return;
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds)
        std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string text(const std::uint8_t* bytes, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

} // namespace fuzz
