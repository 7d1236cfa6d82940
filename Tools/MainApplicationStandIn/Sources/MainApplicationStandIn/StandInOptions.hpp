#pragma once

#include "Platform/Media/CMTime.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace MainApplicationStandIn {

// The program's command line.
struct StandInOptions {
    // The panel's named host: the extension's bundle identifier.
    std::string hostName = "com.muvola.MUV.MUVFCPBridge";
    // Our own identifier, given with the registration: the main application's bundle identifier.
    std::string identifier = "com.muvola.MUV";
    double duration = 300;
    platform::CMTime frameDuration = platform::CMTime::make(1001, 30000);
    std::size_t regionCount = 8;
    double sequenceStart = 0;
    bool play = false;
    // Where the playhead stands at start, in seconds from the timeline's start.
    double playhead = 0;
    // Writes a line for each playhead request and playhead move too (many a second while synced).
    bool verbose = false;
    std::optional<std::filesystem::path> fixturesFolder;
    std::optional<std::filesystem::path> outputFolder;
    // A file that receives every call as a JSON line, as it arrives.
    std::optional<std::filesystem::path> recordFile;
    bool help = false;

    // Reads the arguments after the program name. Throws platform::Error ("MainApplicationStandIn", 1)
    // naming the option at fault.
    static StandInOptions parse(const std::vector<std::string>& arguments);
    static std::string usage();

    // The fixtures folder to use: the one given, else "Fixtures" beside the program, else the sources'.
    std::filesystem::path resolvedFixturesFolder() const;
};

} // namespace MainApplicationStandIn
