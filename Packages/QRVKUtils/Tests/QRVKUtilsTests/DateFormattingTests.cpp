#include "QRVKUtils/Extensions/Foundation/DateFormatting.hpp"

#include "Platform/Foundation/DateFormatter.hpp"

#include <gtest/gtest.h>

using namespace QRVKUtils;
using platform::Date;

namespace {

// The shared formatters take the locale and zone current at their first use: fix both before
// any test runs.
const bool fixedLocale = [] {
    platform::Locale::setCurrentIdentifier("en_US");
    platform::TimeZone::setCurrentIdentifier("America/New_York");
    return true;
}();

const Date sample = Date::fromUnix(1700000000); // 2023-11-14 22:13:20 UTC, 17:13:20 in New York

} // namespace

TEST(DateFormatting, SharedFormsInAFixedLocaleAndZone)
{
    ASSERT_TRUE(fixedLocale);
    struct Case {
        std::string (*form)(Date);
        const char* expected;
    };
    const Case cases[] = {
        { formattedString, "November 14, 2023 at 5:13:20 PM EST" },
        { formattedString2, "November 14, 2023 at 5:13 PM" },
        { formattedString3, "November 14, 2023" },
        { simpleString, "Nov 14, 5:13 PM" },
    };
    for (const auto& c : cases) {
        // ICU separates time and day period with a narrow no-break space; compare on plain blanks.
        auto text = c.form(sample);
        for (auto at = text.find("\u202f"); at != std::string::npos; at = text.find("\u202f"))
            text.replace(at, 3, " ");
        EXPECT_EQ(text, c.expected);
    }
}

TEST(DateFormatting, LongFormReadsBackAndOtherFormsDoNot)
{
    Date withFraction = Date::fromUnix(1700000000.75);
    // The long form shows whole seconds: the fraction neither shows nor rounds up.
    EXPECT_EQ(formattedString(withFraction), formattedString(sample));
    EXPECT_NE(formattedString(withFraction), formattedString(Date::fromUnix(1700000001)));
    EXPECT_EQ(toDate(formattedString(withFraction)), sample); // whole seconds
    EXPECT_FALSE(toDate(simpleString(sample)));
    EXPECT_FALSE(toDate("yesterday"));
}

TEST(DateFormatting, PosixTimestamps)
{
    struct Case {
        const char* text;
        std::optional<std::string> format;
        std::optional<double> unixSeconds;
    };
    const Case cases[] = {
        // The default form ends in UTC's "Z": read in UTC whatever the local zone.
        { "2023-11-14T22:13:20.5000000Z", std::nullopt, 1700000000.5 },
        { "2023-11-14T22:13:20.0000000+01:00", std::nullopt, std::nullopt },
        { "2023-11-14T22:13:20Z", std::nullopt, std::nullopt },
        // A format of the caller's is read in the current zone.
        { "2023-11-14 17:13", "yyyy-MM-dd HH:mm", 1700000000 - 20 },
    };
    for (const auto& c : cases) {
        auto date = dateFromPosix(c.text, c.format);
        ASSERT_EQ(date.has_value(), c.unixSeconds.has_value()) << c.text;
        if (date) {
            EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), *c.unixSeconds) << c.text;
        }
    }
    EXPECT_EQ(posixString(sample), "2023-11-14T22:13:20.0000000Z");
}

TEST(DateFormatting, DecimalNumbersUseTheLocaleGrouping)
{
    EXPECT_EQ(decimalString(std::int64_t(1234567)), "1,234,567");
    EXPECT_EQ(decimalString(2.71828), "2.718");
    EXPECT_EQ(decimalString(platform::Value(1000)), "1,000");
    EXPECT_FALSE(decimalString(platform::Value("1000")));
}
