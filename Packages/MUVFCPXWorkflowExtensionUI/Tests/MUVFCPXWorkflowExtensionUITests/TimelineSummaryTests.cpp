/*
 * Tests for TimelineSummary's parsing helpers. number accepts a text only when the whole of it is
 * a finite C-locale number. color builds a colour from exactly four such numbers and falls back to
 * opaque black otherwise. regions collects well-formed regions from a parsed document, in document
 * order. parse refuses text that is not XML, is over maximumSize, or that a conforming parser
 * rejects, including entity definitions.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TimelineSummary.hpp"

#include <gtest/gtest.h>

#include "Platform/Testing/DecimalCommaLocale.hpp"

using namespace MUVFCPXWorkflowExtensionUI;
using platform::Color;

TEST(TimelineSummary, NumbersAreWholeFiniteCLocaleTexts)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // An exponent and a leading plus are accepted. Surrounding blanks, a decimal comma, NaN and
    // infinity are refused. "1e999" overflows to infinity and is refused the same way.
    const Case cases[] = { { "12.5", 12.5 }, { "-3", -3 }, { "1e2", 100 }, { "+4", 4 }, { " 12.5", std::nullopt },
        { "12.5 ", std::nullopt }, { "", std::nullopt }, { "12,5", std::nullopt }, { "nan", std::nullopt },
        { "NaN", std::nullopt }, { "inf", std::nullopt }, { "-infinity", std::nullopt }, { "1e999", std::nullopt },
        { "abc", std::nullopt } };
    for (const auto& test : cases)
        EXPECT_EQ(TimelineSummary::number(test.text), test.value) << test.text;
}

TEST(TimelineSummary, NumbersIgnoreADecimalCommaLocale)
{
    // The locale is switched only for this test's scope. The test is skipped with the reason when
    // the system cannot provide a decimal-comma locale.
    platform::test::DecimalCommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << locale.reason();
    EXPECT_EQ(TimelineSummary::number("12.5"), 12.5);
    EXPECT_EQ(TimelineSummary::number("12,5"), std::nullopt);
    // Colour fields are split at commas and each is read as a C-locale number, so the commas never
    // act as decimal marks.
    EXPECT_EQ(TimelineSummary::color("0.5,0.25,1,1"), Color::calibratedRGB(0.5, 0.25, 1, 1));
}

TEST(TimelineSummary, ColoursNeedExactlyFourNumbers)
{
    const Color black = Color::calibratedRGB(0, 0, 0, 1);
    struct Case {
        const char* text;
        Color color;
    };
    // Fields that are not numbers are dropped before counting: "0.5,x,0.25,1,1" leaves four
    // numbers. In "1, 0, 0, 1" the leading blanks make three fields unreadable, leaving only "1",
    // so the result is black.
    const Case cases[] = { { "1,0,0,1", Color::calibratedRGB(1, 0, 0, 1) },
        { "0.5,x,0.25,1,1", Color::calibratedRGB(0.5, 0.25, 1, 1) }, { "1, 0, 0, 1", black }, { "1,0,0", black },
        { "1,0,0,1,1", black }, { "nan,0,0,1", black }, { "", black } };
    for (const auto& test : cases)
        EXPECT_EQ(TimelineSummary::color(test.text), test.color) << test.text;
}

TEST(TimelineSummary, RegionsKeepOrderAndSkipTheMalformed)
{
    // Only A and the unnamed last region survive. The second has no name attribute, the third has
    // an unreadable start, and "Deep" sits inside a nested element and is not collected.
    const std::string text = R"(<any><region start="1" duration="2" name="A" color="1,0,0,1"/>
        <region start="3" duration="2" color="1,0,0,1"/><region start="x" duration="2" name="B" color=""/>
        <group><region start="9" duration="1" name="Deep" color="0,0,0,1"/></group>
        <region start="5" duration="0.5" name="" color="0,1,0,1"/></any>)";
    auto document = TimelineSummary::parse(platform::Data(text.begin(), text.end()));
    ASSERT_TRUE(document);
    auto regions = TimelineSummary::regions(*document);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].name, "A");
    EXPECT_EQ(regions[0].time, 1);
    EXPECT_EQ(regions[0].duration, 2);
    // An empty name attribute still counts as present, so this region is kept.
    EXPECT_EQ(regions[1].name, "");
    EXPECT_EQ(regions[1].color, Color::calibratedRGB(0, 1, 0, 1));

    const std::string empty = "<timeline/>";
    auto none = TimelineSummary::parse(platform::Data(empty.begin(), empty.end()));
    ASSERT_TRUE(none);
    // A well-formed document with no regions parses and yields an empty list.
    EXPECT_TRUE(TimelineSummary::regions(*none).empty());
}

TEST(TimelineSummary, RefusesTextThatIsNotXMLTooLargeOrDefinesEntities)
{
    const std::string notXML = "regions";
    EXPECT_FALSE(TimelineSummary::parse(platform::Data(notXML.begin(), notXML.end())));
    // maximumSize + 1 spaces must give no document.
    EXPECT_FALSE(TimelineSummary::parse(platform::Data(TimelineSummary::maximumSize + 1, ' ')));
    // Text a conforming parser refuses gives no document, so no region can come from it.
    const std::string refused[] = {
        R"(<!DOCTYPE t [<!ENTITY n "Injected">]><t><region start="1" duration="1" name="&n;" color="1,1,1,1"/></t>)",
        R"(<!DOCTYPE t [<!ENTITY lol "lol"><!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]>)"
        R"(<t><region start="1" duration="1" name="&lol1;" color="1,1,1,1"/></t>)",
        R"(<t><region start="1" duration="1" name="&lol9;" color="1,1,1,1"/></t>)",
        R"(<t><region start="1" duration="1" name="a" name="b" color="1,1,1,1"/></t>)",
        R"(<t><region start="1" duration="1" name="a<b" color="1,1,1,1"/></t>)",
        R"(<t><region start="1" duration="1" name="a" color="1,1,1,1"/></t><t/>)",
    };
    // Each refused text is printed when a case fails.
    for (const auto& text : refused)
        EXPECT_FALSE(TimelineSummary::parse(platform::Data(text.begin(), text.end()))) << text;
}
