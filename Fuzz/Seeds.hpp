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

// Writes `seeds` into the folder MUV_FUZZ_WRITE_SEEDS names, if any, one file each.
inline void writeSeeds(const Seeds& seeds)
{
    const char* folder = std::getenv("MUV_FUZZ_WRITE_SEEDS");
    if (!folder)
        return;
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds)
        std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void initialize(const Seeds& seeds)
{
    // Inputs are mostly refused, each with a log line: kept out of the fuzzer's output.
    platform::addLogObserver([](const platform::LogEntry&) {}, platform::LogObserving::instead);
    writeSeeds(seeds);
}

// Small forms of the XML texts that made readers slow or wrong before: a document type's own part
// holding parameter-entity references (with and without an outside definition) or processing
// instructions, whose names the parser keeps; namespace names that grow as they are decoded; blanks
// written as references. `type` follows "<!DOCTYPE " (the root's name and outside definition) and
// `root` is the document's element, so that each target starts from them in its own format.
inline Seeds hostileXML(const std::string& type, const std::string& root)
{
    std::string references, targets, euros;
    for (int i = 0; i < 64; ++i) {
        references += "%n" + std::to_string(i) + ";";
        targets += "<?n" + std::to_string(i) + "?>";
    }
    for (char last : { '\xC0', '\xC1', '\xC2', '\xC3' })
        euros += "<e xmlns:p=\"" + std::string(64, '\x80') + last + "\"/>";
    const auto name = type.substr(0, type.find(' '));
    return {
        { "hostile-subset-references", "<!DOCTYPE " + type + " [" + references + "]>" + root },
        { "hostile-subset-references-alone", "<!DOCTYPE " + name + " [" + references + "]>" + root },
        { "hostile-subset-targets", "<!DOCTYPE " + type + " [" + targets + "]>" + root },
        { "hostile-growing-namespaces",
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?><" + name + ">" + euros + "</" + name + ">" },
        { "hostile-blank-references", "<" + name + "><a/>&#9;<b/>\n  &#32;<c/></" + name + ">" },
    };
}

inline std::string text(const std::uint8_t* bytes, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

} // namespace fuzz
