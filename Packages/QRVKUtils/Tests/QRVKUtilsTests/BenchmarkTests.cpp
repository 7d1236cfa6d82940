/*
 * Tests Benchmark with the log captured. Stopping an unstarted watch returns -1 and logs nothing.
 * Start logs a green-marked label, and elapsed and stop log red-marked lines with a seconds
 * figure. Stop returns and records the measured seconds. Starting a running watch stops it first,
 * and release builds measure without logging.
 */
#include "QRVKUtils/Definitions/Benchmark.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace QRVKUtils;

namespace {

// Marker prefixes the log text carries: green on start, red on elapsed and stop, each ending in a
// space.
const std::string green = "\u23F1\U0001F7E2 ";
const std::string red = "\u23F1\U0001F534 ";

// "number" when `message` is `before`, a decimal number, then `after` at its end.
std::string secondsIn(const std::string& message, const std::string& before, const std::string& after)
{
    // The number is whatever lies between the end of `before` and the start of the `after` suffix.
    auto start = message.find(before);
    if (start == std::string::npos || !message.ends_with(after))
        return "missing";
    start += before.size();
    auto number = message.substr(start, message.size() - after.size() - start);
    // Digits, ".", "e" and "-" cover plain and exponent notation such as 1.5e-05.
    if (number.empty() || number.find_first_not_of("0123456789.e-") != std::string::npos)
        return "not a number: " + number;
    return "number";
}

} // namespace

TEST(Benchmark, StopWithoutStartGivesMinusOneAndLogsNothing)
{
    platform::test::LogCapture capture;
    Benchmark idle;
    EXPECT_FALSE(idle.isStarted());
    EXPECT_EQ(idle.label(), "");
    // -1.0 is what stopping a never-started watch returns, and no entry is written for it.
    EXPECT_EQ(idle.stop("f()", "/src/Caller.cpp"), -1.0);
    EXPECT_TRUE(capture.entries().empty());
}

TEST(Benchmark, StartElapsedAndStopWriteTheirTexts)
{
    platform::test::LogCapture capture;
    Benchmark watch;
    watch.start("load()", "/src/Loader.cpp", "Loading");
    watch.elapsed("load()", "/src/Loader.cpp", "Halfway");
    double seconds = watch.stop("load()", "/src/Loader.cpp");
    EXPECT_GE(seconds, 0.0);
    // endScanTime records the value stop returned; startScanTime is the media-clock reading at
    // start, hence positive.
    EXPECT_EQ(watch.endScanTime(), seconds);
    EXPECT_GT(watch.startScanTime(), 0.0);
    EXPECT_FALSE(watch.isStarted());
    EXPECT_EQ(watch.stop("load()", "/src/Loader.cpp"), -1.0) << "a second stop";

    auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 3u);
    // Each entry begins with the caller file's last path component and the function, separated by
    // colons.
    EXPECT_TRUE(messages[0].starts_with("Loader.cpp:load():")) << messages[0];
    EXPECT_TRUE(messages[0].ends_with(":" + green + "Loading")) << messages[0];
    // Elapsed ends in " elapsed seconds."; stop writes the start label, " took ", the seconds and
    // " seconds.".
    EXPECT_EQ(secondsIn(messages[1], ":" + red + "Halfway ", " elapsed seconds."), "number") << messages[1];
    EXPECT_EQ(secondsIn(messages[2], ":" + red + "Loading took ", " seconds."), "number") << messages[2];
}

TEST(Benchmark, MeasuresTheTimeBetweenStartAndStopOnTheMediaClock)
{
    using Clock = std::chrono::steady_clock;
    platform::test::LogCapture quiet;
    Benchmark watch;
    auto outerStart = Clock::now();
    double mediaBefore = Benchmark::mediaTime();
    watch.start("run()", "/src/Runner.cpp", "Run");
    double mediaAfterStart = Benchmark::mediaTime();
    auto innerStart = Clock::now();
    // At least this long passes between start and stop, however the thread is scheduled.
    constexpr std::chrono::milliseconds interval(50);
    // Sleeps again for any remainder until 50 ms have passed on the steady clock, so the lower
    // bound below holds.
    while (Clock::now() - innerStart < interval)
        std::this_thread::sleep_for(interval - (Clock::now() - innerStart));
    double seconds = watch.stop("run()", "/src/Runner.cpp");
    double outer = std::chrono::duration<double>(Clock::now() - outerStart).count();

    // The result lies between the interval slept and the outer steady-clock span plus 1 ms of
    // slack between clocks. The start stamp falls between media readings taken just before and
    // just after start.
    EXPECT_GE(seconds, 0.05);
    EXPECT_LE(seconds, outer + 1e-3);
    EXPECT_GE(watch.startScanTime(), mediaBefore);
    EXPECT_LE(watch.startScanTime(), mediaAfterStart);
}

TEST(Benchmark, StartingARunningWatchEndsTheEarlierMeasurementFirst)
{
    platform::test::LogCapture capture;
    // Constructing with a label starts the watch at once, which writes the first entry.
    Benchmark watch(std::string("First"));
    EXPECT_TRUE(watch.isStarted());
    watch.start("next()", "/src/Caller.cpp", "Second");
    EXPECT_EQ(watch.label(), "Second");
    auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].ends_with(green + "First"));
    // Restarting logs the earlier label's "took" line before the new start entry.
    EXPECT_NE(messages[1].find(red + "First took "), std::string::npos) << messages[1];
    EXPECT_TRUE(messages[2].starts_with("Caller.cpp:next():"));
    EXPECT_TRUE(messages[2].ends_with(green + "Second"));
}

TEST(Benchmark, ReleaseBuildsMeasureWithoutLogging)
{
    // The build config is global, so it is set back to debug before the checks, letting later
    // tests log again.
    Log::setBuildConfig(BuildConfig::release);
    platform::test::LogCapture capture;
    Benchmark watch(std::string("Quiet"));
    // Even with logging off, stop still returns a real measurement.
    EXPECT_GE(watch.stop(), 0.0);
    Log::setBuildConfig(BuildConfig::debug);
    EXPECT_TRUE(capture.entries().empty());
}
