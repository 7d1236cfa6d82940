/*
 * Tests BundleProperties and HardwareInfo against a substituted main bundle. It covers strict
 * parsing of the short version and build number, version texts per build flavour, and the about
 * and system texts. It also covers the caches folder under XDG_CACHE_HOME, the clamped relaunch
 * delay, a relaunch that passes arguments without a shell, and the machine field and hardware
 * texts.
 */
#include "QRVKUtils/Definitions/BundleProperties.hpp"
#include "QRVKUtils/Definitions/Detail/HardwareText.hpp"
#include "QRVKUtils/Definitions/HardwareInfo.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Testing/MainLoop.hpp"

#include "Platform/Testing/TestFolder.hpp"
using namespace platform::test;

#include <gtest/gtest.h>

#include <cmath>

using namespace QRVKUtils;
using platform::Value;
using platform::ValueDictionary;
using Version = BundleProperties::ApplicationVersion;

namespace {

// Sets the global build config for one scope and restores debug, the setting the other tests
// assume.
struct BuildConfigScope {
    explicit BuildConfigScope(BuildConfig config) { Log::setBuildConfig(config); }
    ~BuildConfigScope() { Log::setBuildConfig(BuildConfig::debug); }
};

// Builds an info dictionary with only the keys given; nullopt leaves out the short version, the
// build number or the name.
ValueDictionary info(std::optional<std::string> shortVersion, std::optional<std::string> build,
    std::optional<std::string> name = "Player")
{
    ValueDictionary dictionary;
    if (shortVersion)
        dictionary["CFBundleShortVersionString"] = *shortVersion;
    if (build)
        dictionary["CFBundleVersion"] = *build;
    if (name)
        dictionary["CFBundleName"] = *name;
    return dictionary;
}

} // namespace

TEST(BundleProperties, ParsesTheApplicationVersionStrictly)
{
    struct Case {
        std::optional<std::string> shortVersion;
        std::optional<std::string> build;
        Version expected;
    };
    // The short version counts only with at least three components; "2.4" gives all zeros and
    // extra components are ignored. Each part, and the build number, parses as a whole signed
    // 64-bit integer or becomes 0: "x", "812a", empty parts and out-of-range values give 0. Signs
    // are accepted, and a missing short version zeros the build too.
    const Case cases[] = {
        { "2.4.1", "812", { 2, 4, 1, 812 } },
        { "2.4", "812", { 0, 0, 0, 812 } },
        { "2.4.1.7", "812", { 2, 4, 1, 812 } },
        { "2.x.1", "812", { 2, 0, 1, 812 } },
        { "2.4.1", "812a", { 2, 4, 1, 0 } },
        { "+2.-4..", "", { 2, -4, 0, 0 } },
        { "99999999999999999999.1.1", "-9223372036854775808", { 0, 1, 1, INT64_MIN } },
        { std::nullopt, "812", { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        MainBundleScope bundle("/nonexistent/Player.app", info(c.shortVersion, c.build));
        // A default-constructed version reads the main bundle in place for this iteration.
        EXPECT_EQ(Version(), c.expected) << c.shortVersion.value_or("<none>") << " / " << c.build.value_or("");
    }
}

TEST(BundleProperties, VersionTextsFollowTheBuildFlavour)
{
    struct Case {
        BuildConfig config;
        ValueDictionary info;
        std::optional<std::string> appVersion;
        std::optional<std::string> versionBuild;
        std::optional<std::string> full;
    };
    // Release keeps the space before an empty flavour text, hence "2.4.1 " and a double space
    // before "(Build". Without a name there is no full version, without a build no build texts,
    // and without a short version none at all.
    const Case cases[] = {
        { BuildConfig::debug, info("2.4.1", "812"), "2.4.1 DEBUG", "2.4.1 DEBUG (Build 812)",
            "Player 2.4.1 DEBUG (Build 812)" },
        { BuildConfig::release, info("2.4.1", "812"), "2.4.1 ", "2.4.1  (Build 812)", "Player 2.4.1  (Build 812)" },
        { BuildConfig::publicBeta, info("3.0.0", "9"), "3.0.0 PUBLIC BETA", "3.0.0 PUBLIC BETA (Build 9)",
            "Player 3.0.0 PUBLIC BETA (Build 9)" },
        { BuildConfig::debug, info("2.4.1", "812", std::nullopt), "2.4.1 DEBUG", "2.4.1 DEBUG (Build 812)",
            std::nullopt },
        { BuildConfig::debug, info("2.4.1", std::nullopt), "2.4.1 DEBUG", std::nullopt, std::nullopt },
        { BuildConfig::debug, info(std::nullopt, "812"), std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        BuildConfigScope flavour(c.config);
        MainBundleScope bundle("/nonexistent/Player.app", c.info);
        BundleProperties properties;
        EXPECT_EQ(properties.appVersion(), c.appVersion);
        EXPECT_EQ(properties.versionBuildNumber(), c.versionBuild);
        EXPECT_EQ(properties.fullApplicationVersion(), c.full);
    }
}

TEST(BundleProperties, AboutTextEndsEachLineAndIsEmptyWithNothingKnown)
{
    TestFolder folder;
    {
        auto dictionary = info("2.4.1", "812");
        dictionary["NSHumanReadableCopyright"] = "© Muvola";
        MainBundleScope bundle(folder.path(), dictionary);
        BundleProperties properties;
        auto text = properties.appVersionAndCopyright();
        EXPECT_EQ(text.rfind("Player 2.4.1 DEBUG (Build 812)\nBuilt on ", 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - 11), "\n© Muvola\n");
        // The system description appends a blank line and the hardware description to the about
        // text.
        EXPECT_EQ(properties.systemDescription(), text + "\n" + HardwareInfo::description());
    }
    MainBundleScope bundle("/nonexistent/Player.app", {});
    // With no keys at all the about text is empty, not lines with empty values.
    EXPECT_EQ(BundleProperties().appVersionAndCopyright(), "");
}

TEST(BundleProperties, CachesFolderIsNamedAfterTheBundleIdentifier)
{
    // The caches folder is XDG_CACHE_HOME joined with the bundle identifier; without an identifier
    // there is none.
    ScopedEnvironment cache("XDG_CACHE_HOME", "/var/cache-test");
    {
        MainBundleScope bundle("/opt/Player.app", { { "CFBundleIdentifier", "com.muvola.player" } });
        EXPECT_EQ(BundleProperties::cachesDirectory()->path(), "/var/cache-test/com.muvola.player");
    }
    MainBundleScope bundle("/opt/Player.app", {});
    EXPECT_FALSE(BundleProperties::cachesDirectory());
}

TEST(BundleProperties, RelaunchWaitsAtMostADay)
{
    struct Case {
        double delay;
        time_t seconds;
        long nanoseconds;
    };
    // Delays are clamped to 0…86400 seconds. NaN, negative and infinite delays give no wait, while
    // a huge finite one is capped. 1.5 splits into 1 s and 500000000 ns, but at the cap the
    // fraction is dropped: 86400.5 becomes exactly 86400 s.
    const Case cases[] = {
        { 1.5, 1, 500000000 },
        { 0, 0, 0 },
        { -3, 0, 0 },
        { std::nan(""), 0, 0 },
        { HUGE_VAL, 0, 0 },
        { 86400.5, 86400, 0 },
        { 1e300, 86400, 0 },
    };
    for (const auto& c : cases) {
        auto wait = BundleProperties::relaunchWait(c.delay);
        EXPECT_EQ(wait.tv_sec, c.seconds) << c.delay;
        EXPECT_EQ(wait.tv_nsec, c.nanoseconds) << c.delay;
    }
}

TEST(BundleProperties, RelaunchStartsTheProgramWithoutAShellAndExits)
{
    // The exit is checked in a fresh start of this program: a fork of one whose earlier tests left
    // worker threads holds their thread-locals without the threads, which the leak check at its exit
    // reports. The fresh start runs this body again up to the exit: it takes the folder from the
    // environment left for it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* folderVariable = "QRVK_RELAUNCH_TEST_FOLDER";
    std::optional<TestFolder> folder;
    std::string path;
    // The first run makes the folder and hands its path on through the environment. The re-run
    // finds the variable and reuses the path without owning the folder, so both look for the
    // marker in one place.
    if (const char* inherited = std::getenv(folderVariable))
        path = inherited;
    else
        path = folder.emplace().path().string();
    ScopedEnvironment handedOn(folderVariable, path);
    // A path that a shell would take apart: it must reach the program as one argument.
    auto marker = path + "/re launched; $(touch pwned)\"";
    // The relaunch must end the process with exit code 0; the empty pattern accepts any output.
    EXPECT_EXIT(BundleProperties::relaunch(0.05, { "/usr/bin/touch", marker }), ::testing::ExitedWithCode(0), "");
    // The command runs after the 0.05 s delay, so the main loop is spun until the marker file
    // appears, with 10 as the limit.
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return std::filesystem::exists(marker); }, 10));
    // No "pwned" file in the working directory shows the $(...) text was never run by a shell.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(HardwareInfo, ReadsTheMachineFieldAndWritesLinuxTexts)
{
    struct Case {
        std::string field;
        std::optional<HardwareInfo::ChipType> chip;
    };
    // The field is read up to its first zero byte, so padding is ignored. Matching is exact and
    // case-sensitive: "aarch64" and "arm64" both mean arm64, and extra bytes after a name defeat
    // the match.
    const Case cases[] = {
        { std::string("x86_64\0\0\0", 9), HardwareInfo::ChipType::x86_64 },
        { std::string("aarch64\0\0", 9), HardwareInfo::ChipType::arm64 },
        { "arm64", HardwareInfo::ChipType::arm64 },
        { "i386", std::nullopt },
        { "ARM64", std::nullopt },
        { "x86_64\xc3\xa9", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HardwareInfo::Detail::chipFromMachineField(c.field), c.chip) << c.field;
    EXPECT_FALSE(HardwareInfo::chipTypeFromRawValue("ARM64"));
    EXPECT_EQ(HardwareInfo::description(HardwareInfo::ChipType::arm64), "ARM64");
    EXPECT_EQ(HardwareInfo::description(HardwareInfo::ChipType::x86_64), "x86-64");
    // Memory is counted in whole gigabytes rounded down, so one byte short of 8 GiB gives 7.
    EXPECT_EQ(HardwareInfo::Detail::memoryText(8589934591ull), "7 GB memory");
    EXPECT_EQ(HardwareInfo::Detail::memoryText(17179869184ull), "16 GB memory");
    // The description puts the system name and version on one line, then chip, cores and memory,
    // ending in a blank line.
    EXPECT_EQ(HardwareInfo::Detail::makeDescription(
                  "Debian GNU/Linux", "Version 12 (Kernel 6.1.0)", "Xeon", 8, "16 GB memory"),
        "Debian GNU/Linux Version 12 (Kernel 6.1.0)\nXeon, 8 cores. 16 GB memory.\n\n");
    auto text = HardwareInfo::description();
    // The live description keeps that same ending.
    EXPECT_EQ(text.substr(text.size() - 3), ".\n\n");
}
