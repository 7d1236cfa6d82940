/*
 * Checks StandInOptions::parse over argument lists: the defaults with no arguments, every option
 * read into its field, and refusals thrown as platform::Error whose message names the offending
 * option. The flags --play, --verbose and --help take no value; every other option reads the next
 * argument.
 */
#include "MainApplicationStandIn/StandInOptions.hpp"

#include "Platform/Foundation/Error.hpp"

#include <gtest/gtest.h>

using namespace MainApplicationStandIn;

TEST(StandInOptions, DefaultsNameTheExtensionsHostAndTheMainApplication)
{
    // An empty list yields the defaults: the bridge host, the main application's identifier,
    // 30000/1001 frames a second, 300 s, stopped at 0, not verbose.
    auto options = StandInOptions::parse({});
    EXPECT_EQ(options.hostName, "com.muvola.MUV.MUVFCPBridge");
    EXPECT_EQ(options.identifier, "com.muvola.MUV");
    EXPECT_EQ(options.frameDuration, platform::CMTime::make(1001, 30000));
    EXPECT_EQ(options.duration, 300);
    EXPECT_FALSE(options.play);
    EXPECT_EQ(options.playhead, 0);
    EXPECT_FALSE(options.verbose);
}

TEST(StandInOptions, ReadsEveryOption)
{
    // All options at once, in one list, so no option's value can be taken for another option.
    auto options = StandInOptions::parse({ "--host", "com.example.Panel", "--identifier", "com.example.App",
        "--duration", "61.5", "--frame-duration", "1/24", "--regions", "10000", "--sequence-start", "3600", "--play",
        "--playhead", "42.5", "--verbose", "--fixtures", "/f", "--output", "/o", "--record", "/r.jsonl" });
    EXPECT_EQ(options.hostName, "com.example.Panel");
    EXPECT_EQ(options.identifier, "com.example.App");
    EXPECT_EQ(options.duration, 61.5);
    EXPECT_EQ(options.frameDuration, platform::CMTime::make(1, 24));
    EXPECT_EQ(options.regionCount, 10000u);
    EXPECT_EQ(options.sequenceStart, 3600);
    EXPECT_TRUE(options.play);
    EXPECT_EQ(options.playhead, 42.5);
    EXPECT_TRUE(options.verbose);
    EXPECT_EQ(options.fixturesFolder, "/f");
    EXPECT_EQ(options.outputFolder, "/o");
    EXPECT_EQ(options.recordFile, "/r.jsonl");
    // --help only sets the flag; acting on it is left to the caller.
    EXPECT_TRUE(StandInOptions::parse({ "--help" }).help);
}

TEST(StandInOptions, RefusesBadValuesNamingTheOption)
{
    // The first item of each case is the option the message must name: non-positive, non-finite or
    // suffixed numbers, a missing value, frame durations with a zero or negative term, no slash or
    // an oversized timescale, region counts of -1 or 100001, an empty host or one holding a path,
    // an empty identifier, negative start or playhead, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        { "--duration", "0" },
        { "--duration", "-5" },
        { "--duration", "nan" },
        { "--duration", "inf" },
        { "--duration", "10s" },
        { "--duration" },
        { "--frame-duration", "0/30000" },
        { "--frame-duration", "1001/-30000" },
        { "--frame-duration", "1001" },
        { "--frame-duration", "1/99999999999" },
        { "--regions", "-1" },
        { "--regions", "100001" },
        { "--host", "../escape" },
        { "--host", "" },
        { "--identifier", "" },
        { "--sequence-start", "-1" },
        { "--playhead", "-1" },
        { "--playhead", "nan" },
        { "--bogus" },
    };
    for (const auto& arguments : cases) {
        try {
            StandInOptions::parse(arguments);
            // Reaching here means the list was accepted when it should have been refused.
            ADD_FAILURE() << "accepted " << arguments[0];
        } catch (const platform::Error& error) {
            // The message must contain the option's own spelling, such as "--duration".
            EXPECT_NE(error.localizedDescription().find(arguments[0]), std::string::npos)
                << error.localizedDescription();
        }
    }
}
