/*
 * Checks how seconds become clock text and how clock text becomes seconds. It also checks
 * DisplayString, which pairs a rounded-up compact text with a full text carrying milliseconds,
 * picks one of them by a pair of numbers, and hashes and codes by the two texts. The only state is
 * the process-wide formatter, which is static, plus one instance call.
 */
#include "QRVKTime/RealTimeDomain.hpp"

#include "Platform/Foundation/JSONCoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using namespace QRVKTime;
using Hours = RealTimeDomain::HoursFormat;

// Fields are cut, never rounded: 59.9999 gives "00:59" or "00:59.999". Hours::auto_ adds an hour
// field from 3600 up, and disable folds hours into minutes, so 3725.5 gives "62:05". The minus
// sign comes from the value, not from the cut fields, so -0.0004 keeps it while -0.0 does not.
TEST(RealTimeDomain, WritesTruncatedClockText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        Hours hours;
        bool milliseconds;
        const char* text;
    };
    const Case cases[] = {
        { 75.5, Hours::auto_, true, "01:15.500" },
        { 3725.5, Hours::auto_, true, "1:02:05.500" },
        { 3725.5, Hours::disable, false, "62:05" },
        { 5, Hours::enable, false, "0:00:05" },
        { -5, Hours::auto_, false, "-00:05" },
        { 0, Hours::auto_, false, "00:00" },
        { 0, Hours::auto_, true, "00:00.000" },
        { -0.0, Hours::auto_, true, "00:00.000" },
        { -0.0004, Hours::auto_, true, "-00:00.000" },
        { 59.9999, Hours::auto_, false, "00:59" },
        { 59.9999, Hours::auto_, true, "00:59.999" },
        { 3600, Hours::auto_, false, "1:00:00" },
        { 3599, Hours::auto_, false, "59:59" },
        { 360000, Hours::auto_, false, "100:00:00" },
        // Inputs that would overflow the whole-number fields show as 0 or as the largest position.
        { nan, Hours::auto_, true, "00:00.000" },
        { inf, Hours::auto_, false, "2500000000000:00:00" },
        { -inf, Hours::disable, false, "-150000000000000:00" },
        { 1e300, Hours::auto_, true, "2500000000000:00:00.000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RealTimeDomain::string(c.seconds, c.hours, c.milliseconds), c.text);
    }
    // The rule is truncation of seconds × 1000, whatever the product comes to.
    auto expected = static_cast<long long>(1.001 * 1000) % 1000 == 1 ? "00:01.001" : "00:01.000";
    EXPECT_EQ(RealTimeDomain::string(1.001, Hours::auto_, true), expected);
    // The instance overload takes the seconds last, after the hours mode and the milliseconds
    // flag.
    EXPECT_EQ(RealTimeDomain().string(Hours::auto_, false, 61), "01:01");
}

// Plain numbers with a sign or exponent are read whole. Text with colons splits into at most three
// groups, where a group that fails to read counts as zero, so ":" gives 0 and "x:30" gives 30.
// Spaces, commas, a lone "-" and a fourth group fail the whole parse.
TEST(RealTimeDomain, ParsesSecondsAndClockText)
{
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        { "90", 90 },
        { "-5", -5 },
        { "+5", 5 },
        { "1:30", 90 },
        { "-1:30", -90 },
        { "1:02:03.5", 3723.5 },
        { "1:02:05.500", 3725.5 },
        { "2.5e1", 25 },
        { "1:2:3:4", std::nullopt },
        { "abc", std::nullopt },
        { ":", 0 },
        { "x:30", 30 },
        { " 5", std::nullopt },
        { "5 ", std::nullopt },
        { "", std::nullopt },
        { "-", std::nullopt },
        { "1, 5", std::nullopt },
        { "1,5", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RealTimeDomain::parse(c.text), c.seconds);
    }
    // The plain-number path also accepts "inf", so infinity reaches callers unless they check for
    // it.
    EXPECT_TRUE(std::isinf(*RealTimeDomain::parse("inf")));
}

// compact() takes the ceiling of the seconds before formatting, so 59.2 becomes 60 and shows
// "01:00". string(a, b) gives the compact text when a is below b, and the full text when a equals
// b or a is NaN.
TEST(RealTimeDomain, DisplayStringRoundsCompactUpAndPicksByWidth)
{
    RealTimeDomain::DisplayString partial(59.2);
    EXPECT_EQ(partial.compact(), "01:00");
    EXPECT_EQ(partial.full(), "00:59.200");
    EXPECT_EQ(RealTimeDomain::DisplayString(-0.0).compact(), "00:00");
    EXPECT_EQ(RealTimeDomain::DisplayString(-0.5).compact(), "00:00"); // the ceiling is -0.0, which has no sign
    EXPECT_EQ(RealTimeDomain::DisplayString(-1.5).compact(), "-00:01");
    EXPECT_EQ(partial.string(50, 60), "01:00");
    EXPECT_EQ(partial.string(60, 60), "00:59.200");
    EXPECT_EQ(partial.string(std::nan(""), 60), "00:59.200");
    EXPECT_EQ(RealTimeDomain::DisplayString(std::nan("")).compact(), "00:00");

    // Equality and hashing go by the two texts alone, so a value built from seconds meets one
    // built from the same texts.
    std::unordered_set<RealTimeDomain::DisplayString> set { partial,
        RealTimeDomain::DisplayString("01:00", "00:59.200") };
    EXPECT_EQ(set.size(), 1u);
}

// Coding writes keys "compact" and "full". Decoding throws DecodingError when either key is
// missing or is not a string.
TEST(RealTimeDomain, DisplayStringCodingNeedsBothKeys)
{
    RealTimeDomain::DisplayString value("01:00", "00:59.200");
    auto text = platform::JSONEncoder().encode(value);
    EXPECT_EQ(platform::JSONDecoder().decode<RealTimeDomain::DisplayString>(text), value);
    EXPECT_NE(text.find("\"compact\""), std::string::npos);
    EXPECT_THROW(platform::JSONDecoder().decode<RealTimeDomain::DisplayString>(R"({"compact":"01:00"})"),
        platform::DecodingError);
    EXPECT_THROW(platform::JSONDecoder().decode<RealTimeDomain::DisplayString>(R"({"compact":"01:00","full":1})"),
        platform::DecodingError);
}
