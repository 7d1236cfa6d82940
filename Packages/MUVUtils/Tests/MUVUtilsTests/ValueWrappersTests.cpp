/*
 * Tests the small value wrappers and helpers: optional strings and doubles that turn empty text or
 * zero into nil, and a delimited-string collection that keeps its text but compares by its parsed
 * elements. It also covers an emptiness check, the minimizable state's raw and control-state
 * values, and the combo box title helpers. Coding cases go through the platform JSON encoder and
 * decoder. They therefore fix both the rule applied in memory and what a decoded value keeps.
 */
#include "MUVUtils/Extensions/AppKit/AppKitHelpers.hpp"
#include "MUVUtils/PropertyWrappers/DelimitedStringCollection.hpp"
#include "MUVUtils/PropertyWrappers/MinimizableState.hpp"
#include "MUVUtils/PropertyWrappers/NilEmptyString.hpp"
#include "MUVUtils/PropertyWrappers/ZeroNilDouble.hpp"

#include "Platform/Foundation/JSONCoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

using namespace MUVUtils;

TEST(ValueWrappers, NilEmptyStringDropsOnlyTheEmptyTextExceptWhenDecoded)
{
    EXPECT_FALSE(NilEmptyString(std::string()).wrappedValue());
    EXPECT_FALSE(NilEmptyString(std::nullopt).wrappedValue());
    NilEmptyString blank;
    // Only the empty string is dropped; whitespace is kept.
    blank.setWrappedValue(" ");
    EXPECT_EQ(blank.wrappedValue(), " ");

    platform::JSONEncoder encoder;
    // A nil value leaves the key out rather than writing null.
    EXPECT_EQ(encoder.encode(NilEmptyString()), "{}");
    EXPECT_EQ(encoder.encode(NilEmptyString(std::string("a"))), R"({"wrappedValue":"a"})");
    platform::JSONDecoder decoder;
    // Decoding bypasses the rule: an empty string read from JSON stays empty instead of becoming
    // nil.
    EXPECT_EQ(decoder.decode<NilEmptyString>(R"({"wrappedValue":""})").wrappedValue(), "");
    EXPECT_FALSE(decoder.decode<NilEmptyString>(R"({"wrappedValue":null})").wrappedValue());
}

TEST(ValueWrappers, ZeroNilDoubleDropsZeroOfEitherSignOnly)
{
    struct Case {
        double value;
        bool kept;
    };
    // Both signed zeros are dropped, yet 1e-300 is kept, so the rule is exact equality with zero
    // and uses no tolerance.
    for (const auto& c : { Case { -0.0, false }, Case { 0.0, false }, Case { 1e-300, true }, Case { -2, true } }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZeroNilDouble(c.value).wrappedValue().has_value(), c.kept);
    }
    // NaN compares unequal to zero, so it is kept.
    EXPECT_TRUE(std::isnan(*ZeroNilDouble(std::nan("")).wrappedValue()));
    platform::JSONDecoder decoder;
    // As with strings, a decoded zero is kept.
    EXPECT_EQ(decoder.decode<ZeroNilDouble>(R"({"wrappedValue":0})").wrappedValue(), 0.0);
    EXPECT_FALSE(decoder.decode<ZeroNilDouble>("{}").wrappedValue());
    // The two 2.5 values collapse into one, and the nil that zero becomes is the second element.
    std::unordered_set<ZeroNilDouble> set { ZeroNilDouble(2.5), ZeroNilDouble(2.5), ZeroNilDouble(0.0) };
    EXPECT_EQ(set.size(), 2u);
}

TEST(ValueWrappers, DelimitedCollectionKeepsItsTextAndTrimsItsElements)
{
    DelimitedStringCollection tags(std::string(" drums ,bass,, drums,Keys "));
    // Elements are trimmed, the empty one is dropped and the repeated drums is dropped, keeping
    // first-seen order and the original case.
    EXPECT_EQ(tags.value(), (std::vector<std::string> { "drums", "bass", "Keys" }));
    EXPECT_EQ(tags.stringValue(), " drums ,bass,, drums,Keys ");
    EXPECT_EQ(tags.description(), tags.stringValue());

    tags.setValue({ "x", "y" });
    // Setting elements rewrites the text, joined by a comma and a space.
    EXPECT_EQ(tags.stringValue(), "x, y");
    // contains matches a substring without regard to case, letters beyond ASCII included.
    EXPECT_TRUE(DelimitedStringCollection(std::string("drums, bass")).contains("BAS"));
    EXPECT_TRUE(DelimitedStringCollection(std::string("Über")).contains("über"));
    EXPECT_FALSE(DelimitedStringCollection(std::string("drums")).contains("keys"));
    // Equal lists are equal whatever their text.
    EXPECT_EQ(DelimitedStringCollection(std::string("a,b")), DelimitedStringCollection(std::string(" a , b ")));
    EXPECT_EQ(std::hash<DelimitedStringCollection> {}(DelimitedStringCollection(std::string("a,b"))),
        std::hash<DelimitedStringCollection> {}(DelimitedStringCollection(std::vector<std::string> { "a", "b" })));
    EXPECT_TRUE(DelimitedStringCollection().value().empty());
}

TEST(ValueWrappers, EmptinessAndMinimizableState)
{
    EXPECT_TRUE(isEmptyOrNil(std::optional<std::vector<int>>(std::vector<int> {})));
    EXPECT_TRUE(isEmptyOrNil(std::optional<std::string>("")));
    EXPECT_TRUE(isEmptyOrNil(std::nullopt));
    EXPECT_FALSE(isEmptyOrNil(std::optional<std::string>("a")));

    EXPECT_EQ(rawValue(MinimizableState::minimized), "minimized");
    EXPECT_EQ(minimizableStateFromRawValue("full"), MinimizableState::full);
    EXPECT_FALSE(minimizableStateFromRawValue("Full"));
    // full maps to the on state and minimized to off.
    EXPECT_EQ(stateValue(MinimizableState::full), platform::ControlStateValue::on);
    EXPECT_EQ(stateValue(MinimizableState::minimized), platform::ControlStateValue::off);
}

TEST(ComboBoxHelpers, TitlesSkipItemsThatAreNotTextAndTheSelectedTitleFallsBackToTheTypedText)
{
    auto box = std::make_shared<platform::ComboBox>(platform::Rect { 0, 0, 120, 24 });
    box->addItemsWithObjectValues({ platform::Value("Bars"), platform::Value(3.5), platform::Value("Timecode") });
    // The number item is skipped, so titles do not line up with item indices.
    EXPECT_EQ(itemTitles(*box), (std::vector<std::string> { "Bars", "Timecode" }));
    box->selectItemAtIndex(2);
    EXPECT_EQ(titleOfSelectedItem(*box), "Timecode");
    box->setStringValue("Feet");
    // Typed text wins over the earlier selection.
    EXPECT_EQ(titleOfSelectedItem(*box), "Feet");
    box->selectItemAtIndex(1);
    // A selected item that is no text gives the box's text.
    EXPECT_EQ(titleOfSelectedItem(*box), box->stringValue());
}
