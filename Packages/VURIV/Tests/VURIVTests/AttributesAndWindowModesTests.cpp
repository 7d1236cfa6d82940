/*
 * Tests how parsed XML is flattened into attributes and how the typed getters read attribute
 * lists, then the window modes' titles, toggles and keyed coding. Two helpers serve the checks:
 * one turns an attribute list into "name.key=value" strings, and one turns an XML string into its
 * root element.
 */
#include "VURIV/Windows/Attributes/Attribute.hpp"
#include "VURIV/Windows/PortablePanels/WindowModes.hpp"

#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Foundation/XMLElementModel.hpp"

#include <gtest/gtest.h>

using namespace VURIV;
using namespace platform;

namespace {

std::vector<std::string> flattened(const std::vector<Attribute>& attributes)
{
    std::vector<std::string> out;
    for (const auto& attribute : attributes)
        out.push_back(attribute.name + "." + attribute.key + "=" + std::any_cast<std::string>(attribute.value));
    return out;
}

XMLElementModel root(const char* xml)
{
    return *XMLDocumentModel::parse(xml).rootElement();
}

} // namespace

TEST(Attributes, FlattenDepthFirstWithKeysSortedIgnoringCase)
{
    // The root clip has no attributes, so none of it appears. Video's keys come out A, b, c,
    // ignoring case, then its child param, then the sibling audio: depth-first order.
    const auto tree = root(R"(<clip>
        <video c="3" A="1" b="2"><param name="x"/></video>
        <audio lane="-1"/>
    </clip>)");
    EXPECT_EQ(flattened(toAttributes(tree)),
        (std::vector<std::string> { "video.A=1", "video.b=2", "video.c=3", "param.name=x", "audio.lane=-1" }));
    // An element given explicitly is processed whatever the receiver is.
    const auto audio = tree.firstChild("audio");
    ASSERT_TRUE(audio);
    // Given audio as the element, only that subtree is flattened.
    EXPECT_EQ(flattened(toAttributes(tree, *audio)), (std::vector<std::string> { "audio.lane=-1" }));
}

TEST(Attributes, GettersParseTheFirstAttributeWithTheKey)
{
    const std::vector<Attribute> attributes {
        { "a", "offset", std::string("12.0") },
        { "a", "count", std::string("+7") },
        { "b", "count", std::string("9") },
        { "a", "flag", 1 },
        { "b", "flag", std::string("true") },
        { "a", "caf\xC3\xA9", std::string("composed") },
    };
    // "+7" reads as 7. The first "count" wins, so b's 9 is never consulted.
    EXPECT_EQ(getIntValue(attributes, "count"), 7);
    // "12.0" is not an integer, though it reads as a double on the next line.
    EXPECT_EQ(getIntValue(attributes, "offset"), std::nullopt);
    EXPECT_EQ(getDoubleValue(attributes, "offset"), 12.0);
    // The first "flag" holds no text, so the later text one is not consulted.
    EXPECT_EQ(getStringValue(attributes, "flag"), std::nullopt);
    EXPECT_EQ(getBoolValue(attributes, "flag"), std::nullopt);
    EXPECT_EQ(getStringValue(attributes, "missing"), std::nullopt);
    // Keys compare canonically: a decomposed é finds the composed one.
    EXPECT_EQ(getStringValue(attributes, "cafe\xCC\x81"), "composed");
    // Canonical comparison does not fold case, so an upper-case key finds nothing.
    EXPECT_EQ(getStringValue(attributes, "CAF\xC3\x89"), std::nullopt);
}

TEST(Attributes, ConversionRules)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> integer;
        std::optional<double> real;
        bool boolean;
    };
    // Integers take an optional sign and digits only. Doubles also take decimals and hexadecimal,
    // so "0x10" reads as 16.0. A leading or trailing space fails both. 2^63 overflows int64 yet
    // fits in a double. Every text gives an engaged bool that is true only for exactly "true":
    // comparing the optional with a plain false passes only when a value is present.
    const Case cases[] = {
        { "-5", -5, -5.0, false },
        { "+7", 7, 7.0, false },
        { "12.0", std::nullopt, 12.0, false },
        { " 12", std::nullopt, std::nullopt, false },
        { "12 ", std::nullopt, std::nullopt, false },
        { " 1.5", std::nullopt, std::nullopt, false },
        { "1.5", std::nullopt, 1.5, false },
        { "0x10", std::nullopt, 16.0, false },
        { "9223372036854775807", INT64_MAX, 9223372036854775807.0, false },
        { "-9223372036854775808", INT64_MIN, -9223372036854775808.0, false },
        { "9223372036854775808", std::nullopt, 9223372036854775808.0, false },
        { "+", std::nullopt, std::nullopt, false },
        { "", std::nullopt, std::nullopt, false },
        { "true", std::nullopt, std::nullopt, true },
        { "TRUE", std::nullopt, std::nullopt, false },
        { "True", std::nullopt, std::nullopt, false },
        { "1", 1, 1.0, false },
        { "yes", std::nullopt, std::nullopt, false },
    };
    for (const auto& test : cases) {
        const std::vector<Attribute> attributes { { "e", "k", std::string(test.text) } };
        EXPECT_EQ(getIntValue(attributes, "k"), test.integer) << test.text;
        EXPECT_EQ(getDoubleValue(attributes, "k"), test.real) << test.text;
        EXPECT_EQ(getBoolValue(attributes, "k"), test.boolean) << test.text;
    }
    // The length 2 keeps the NUL ahead of the '1'. The double getter refuses the text rather than
    // reading only up to the NUL.
    const std::vector<Attribute> withNul { { "e", "k",
        std::string("\0"
                    "1",
            2) } };
    EXPECT_EQ(getDoubleValue(withNul, "k"), std::nullopt);
}

namespace {

// Gives Encoder::encodeToValue a type whose encode member writes one dockable mode.
struct CodedModes {
    DockableWindowMode dockable;
    void encode(Encoder& encoder) const { VURIV::encode(encoder, dockable); }
};

} // namespace

TEST(WindowModes, TitlesAndToggles)
{
    EXPECT_EQ(description(DockableWindowMode::automatic), "automatic");
    EXPECT_EQ(menuTitle(DockableWindowMode::docked), "Detach");
    EXPECT_EQ(menuTitle(DockableWindowMode::undocked), "Dock");
    // automatic reads as "Detach", the same as docked.
    EXPECT_EQ(menuTitle(DockableWindowMode::automatic), "Detach");
    EXPECT_EQ(toggled(DockableWindowMode::automatic), DockableWindowMode::automatic);
    EXPECT_EQ(toggled(toggled(DockableWindowMode::docked)), DockableWindowMode::docked);
    EXPECT_EQ(menuTitle(FloatingWindowMode::floating), "Floating");
    EXPECT_EQ(toggled(FloatingWindowMode::normal), FloatingWindowMode::floating);
}

TEST(WindowModes, KeyedCodingAndItsErrors)
{
    // undocked encodes as a one-key dictionary whose value is an empty dictionary.
    const auto tree = Encoder::encodeToValue(CodedModes { DockableWindowMode::undocked });
    EXPECT_EQ(tree, Value(ValueDictionary { { "undocked", ValueDictionary {} } }));
    EXPECT_EQ(decodeDockableWindowMode(Decoder(tree)), DockableWindowMode::undocked);

    // No keys, two case keys, and a lone key belonging to the other enum all fail with the same
    // count message. A key that is not a dockable case counts as no case key at all.
    const Value bad[] = {
        Value(ValueDictionary {}),
        Value(ValueDictionary { { "docked", ValueDictionary {} }, { "undocked", ValueDictionary {} } }),
        Value(ValueDictionary { { "floating", ValueDictionary {} } }),
    };
    for (const auto& value : bad) {
        try {
            decodeDockableWindowMode(Decoder(value));
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    // A case key whose value is not a keyed container fails as the decoder does.
    const Value textInside(ValueDictionary { { "floating", Value(std::string("yes")) } });
    try {
        decodeFloatingWindowMode(Decoder(textInside));
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_NE(error.debugDescription(), "Invalid number of keys found, expected one.");
    }
}
