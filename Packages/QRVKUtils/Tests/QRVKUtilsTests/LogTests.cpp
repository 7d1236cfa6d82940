/*
 * Tests for Log and related helpers. They cover how an entry is formatted, how long values are
 * cut, how each value type is described, how doubles are printed, how the build configuration
 * filters entries, whether changing that configuration is safe across threads, call-stack output,
 * the BuildConfig mappings and makeError's defaults. LogCapture collects what is written while it
 * exists, so each test checks the message, category, type and subsystem directly. The build
 * configuration is shared by the whole process, so any test that changes it sets it back to debug.
 */
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace QRVKUtils;

namespace {

// Restores the process-wide flavour after a test changes it.
struct BuildConfigScope {
    // The destructor always sets debug, not whatever was set before, because the other tests run
    // under debug.
    explicit BuildConfigScope(BuildConfig config) { Log::setBuildConfig(config); }
    ~BuildConfigScope() { Log::setBuildConfig(BuildConfig::debug); }
};

// Thing is described through description(), which the value test expects to appear as "<Thing>".
struct Thing {
    std::string description() const { return "<Thing>"; }
};

} // namespace

// A message is the file's last path component, the function, the line, a colon and the values
// joined by spaces. A trailing slash still gives the directory name, a file with no slash is kept
// whole, and newlines inside a value are kept. Errors gain a flag prefix and the Errors category.
TEST(Log, EntryFormatJoinsTheCallSiteAndTheValues)
{
    struct Case {
        Log::Level level;
        std::string file;
        std::vector<std::string> values;
        std::string expected;
        std::string category;
        platform::LogType type;
    };
    const Case cases[] = {
        { Log::Level::debug, "/src/a/Thing.ext", { "a", "nil", "3" }, "Thing.ext:run():12:a nil 3", "Debug",
            platform::LogType::debug },
        { Log::Level::error, "/src/a/Thing.ext", { "a", "nil", "3" }, "🚩 Thing.ext:run():12:a nil 3", "Errors",
            platform::LogType::error },
        { Log::Level::default_, "/src/a/Thing.ext", {}, "Thing.ext:run():12:", "Info", platform::LogType::info },
        { Log::Level::default_, "Bare", { "x" }, "Bare:run():12:x", "Info", platform::LogType::info },
        { Log::Level::default_, "/src/dir/", { "two\nlines" }, "dir:run():12:two\nlines", "Info",
            platform::LogType::info },
    };
    for (auto& test : cases) {
        platform::test::LogCapture capture;
        Log::write(test.level, test.file, "run()", 12, test.values);
        auto entries = capture.entries();
        ASSERT_EQ(entries.size(), 1u) << test.expected;
        EXPECT_EQ(entries[0].message, test.expected);
        EXPECT_EQ(entries[0].category, test.category);
        EXPECT_EQ(entries[0].type, test.type);
        // With no bundle identifier, the subsystem falls back to a fixed string.
        EXPECT_EQ(entries[0].subsystem, "com.quorvane") << "a test executable has no bundle identifier";
    }
}

// A value over 1024 bytes is cut to its first 1024 bytes, followed by "…" and its full length,
// while a value of exactly 1024 bytes is kept whole. The two-byte "é" would be split at byte 1024,
// so the cut moves back to 1023 bytes. The reported length is 1023 + 2 + 10 = 1035.
TEST(Log, LongValuesKeepTheirFirstKilobyteAndTheirLength)
{
    const std::string payload(50'000'000, 'x');
    const std::string accented = std::string(1023, 'a') + "é" + std::string(10, 'b'); // é straddles the cut
    platform::test::LogCapture capture;
    Log::debug("payload", payload, std::string(1024, 'k'));
    Log::write(Log::Level::error, "F", "f()", 1, { accented });
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_LT(entries[0].message.size(), 3000u);
    EXPECT_NE(entries[0].message.find(":payload " + std::string(1024, 'x') + "… (50000000 bytes) "), std::string::npos);
    EXPECT_NE(entries[0].message.find(" " + std::string(1024, 'k')), std::string::npos) << "a kilobyte is kept whole";
    EXPECT_EQ(entries[1].message, "🚩 F:f():1:" + std::string(1023, 'a') + "… (1035 bytes)");
}

TEST(Log, ValuesAreDescribedOneByOne)
{
    platform::test::LogCapture capture;
    std::optional<int> absent;
    std::optional<double> present = 0.5;
    std::shared_ptr<Thing> noThing;
    // clang-format off
    Log::default_("text", absent, 3, present, 2.0, true, Thing {}, noThing, nullptr); int line = __LINE__;
    // clang-format on
    auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0], "LogTests.cpp:TestBody():" + std::to_string(line) + ":text nil 3 0.5 2.0 true <Thing> nil nil");
}

// Whole numbers gain ".0". Numbers from 0.0001 to 1e15 print in plain decimal, and smaller or
// larger ones switch to exponent form such as 1e-05 and 1e+16. The text after the last colon is
// compared, which is the values part of the message.
TEST(Log, NumbersReadInTheirUsualDecimalForm)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 300, "300.0" },
        { 0.1, "0.1" },
        { -2.5, "-2.5" },
        { 0, "0.0" },
        { 0.0001, "0.0001" },
        { 1e15, "1000000000000000.0" },
        { 123456.789, "123456.789" },
        { 0.00001, "1e-05" },
        { 1e16, "1e+16" },
    };
    for (const auto& c : cases) {
        platform::test::LogCapture capture;
        Log::default_("Duration is now", c.value);
        auto messages = capture.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].substr(messages[0].rfind(':') + 1), std::string("Duration is now ") + c.text);
    }
}

// Release drops only debug entries. Once the scope ends, debug entries appear again.
TEST(Log, ReleaseFlavourSilencesOnlyDebugEntries)
{
    platform::test::LogCapture capture;
    {
        BuildConfigScope scope(BuildConfig::release);
        Log::debug("hidden");
        Log::default_("shown");
        Log::error("flagged");
    }
    Log::debug("visible again");
    auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find(":shown"), std::string::npos);
    EXPECT_EQ(messages[1].rfind("🚩 LogTests.cpp:", 0), 0u);
    EXPECT_NE(messages[2].find(":visible again"), std::string::npos);
}

// The writer's last pass has i = 199, which is odd, so release is left set. Debug entries written
// while the two threads race may or may not appear, but any that do must be whole and in
// increasing order.
TEST(Log, BuildConfigIsSafeToChangeWhileOtherThreadsLog)
{
    platform::test::LogCapture capture;
    std::thread writer([] {
        for (int i = 0; i < 200; ++i)
            Log::setBuildConfig(i % 2 ? BuildConfig::release : BuildConfig::debug);
    });
    for (int i = 0; i < 200; ++i)
        Log::debug("racing", i);
    writer.join();
    // Whatever the race let through is whole and in order; the writer's last value holds.
    int last = -1;
    for (const auto& message : capture.messages()) {
        const auto at = message.find(":racing ");
        ASSERT_NE(at, std::string::npos) << message;
        // Adding 8 skips ":racing ", which is eight characters, to reach the number.
        const int i = std::stoi(message.substr(at + 8));
        EXPECT_GT(i, last);
        last = i;
    }
    EXPECT_EQ(Log::buildConfig(), BuildConfig::release);
    Log::debug("after the race");
    EXPECT_FALSE(capture.contains("after the race"));
    Log::setBuildConfig(BuildConfig::debug);
}

// The entry's call site is printCallStack's own location in Log.cpp, not the caller's. The frames
// follow a blank line, and there are more than three newlines in all.
TEST(Log, PrintCallStackWritesOneErrorEntryOfFrames)
{
    platform::test::LogCapture capture;
    Log::printCallStack();
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    auto& message = entries[0].message;
    EXPECT_EQ(message.rfind("🚩 Log.cpp:printCallStack():108:", 0), 0u) << message;
    auto body = message.find(":\n\n");
    ASSERT_NE(body, std::string::npos) << "the frames follow two line feeds";
    EXPECT_GT(std::count(message.begin(), message.end(), '\n'), 3);
    EXPECT_EQ(entries[0].type, platform::LogType::error);
}

TEST(BuildConfig, RawValuesDescriptionsAndFlags)
{
    struct Case {
        BuildConfig config;
        const char* raw;
        const char* description;
        bool internal, beta, release;
    };
    const Case cases[] = {
        { BuildConfig::debug, "debug", "DEBUG", true, true, false },
        { BuildConfig::beta, "beta", "BETA", true, true, false },
        { BuildConfig::publicBeta, "publicBeta", "PUBLIC BETA", false, true, false },
        { BuildConfig::release, "release", "", false, false, true },
        { BuildConfig::testing, "testing", "Testing only", true, true, false },
    };
    // The table's rows are in the same order as allBuildConfigs, and every raw value must map back
    // to its config.
    ASSERT_EQ(allBuildConfigs().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto& test = cases[i];
        EXPECT_EQ(allBuildConfigs()[i], test.config);
        EXPECT_EQ(rawValue(test.config), test.raw);
        EXPECT_EQ(description(test.config), test.description);
        EXPECT_EQ(isInternal(test.config), test.internal) << test.raw;
        EXPECT_EQ(isBeta(test.config), test.beta) << test.raw;
        EXPECT_EQ(isRelease(test.config), test.release) << test.raw;
        EXPECT_EQ(buildConfigFromRawValue(test.raw), test.config);
    }
    // Lookup by raw value is exact: a different case or a trailing space finds nothing.
    EXPECT_EQ(buildConfigFromRawValue("Release"), std::nullopt);
    EXPECT_EQ(buildConfigFromRawValue("release "), std::nullopt);
}

TEST(MakeError, DefaultsToCodeOneAndTheMainBundleIdentifier)
{
    // With no main bundle identifier, the domain falls back to "QRVKUtils", the code defaults to 1
    // and userInfo holds a single entry.
    auto plain = makeError("URL must be a directory");
    EXPECT_EQ(plain.code(), 1);
    EXPECT_EQ(plain.domain(), "QRVKUtils") << "no bundle identifier in a test executable";
    EXPECT_EQ(plain.localizedDescription(), "URL must be a directory");
    EXPECT_EQ(plain.userInfo().size(), 1u);

    // While a main bundle is set, its CFBundleIdentifier becomes the domain. The bundle is cleared
    // right away so that later tests see no bundle.
    platform::Bundle::setMain(
        platform::Bundle::make("/tmp", { { "CFBundleIdentifier", platform::Value("com.muvola.extension") } }));
    auto inBundle = makeError("URL must be a directory");
    platform::Bundle::setMain(nullptr);
    EXPECT_EQ(inBundle.domain(), "com.muvola.extension");

    auto explicitError = makeError("", 5, "Custom");
    EXPECT_EQ(explicitError.code(), 5);
    EXPECT_EQ(explicitError.domain(), "Custom");
    EXPECT_EQ(explicitError.localizedDescription(), "");
}
