/*
 * Checks the JSON helpers: sortedJSONArray, which orders objects by one string member;
 * containsValidChild and stringValueDictionary, which look at an object's members; and the
 * JSONUtilities readers, which accept only a top-level object. named builds a one-member object,
 * and data turns text into raw bytes for the readers.
 */
#include "MUVUtils/Utilities/JSONHelpers.hpp"

#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

using namespace MUVUtils;
using platform::Value;
using platform::ValueDictionary;

namespace {

JSONValue named(const char* key, Value name)
{
    // Builds an object with a single member, so each test element differs only in its key and its
    // value.
    return JSONValue(ValueDictionary { { key, std::move(name) } });
}

platform::Data data(const std::string& text)
{
    return platform::Data(text.begin(), text.end());
}

} // namespace

TEST(JSONHelpers, SortsByLowerCasedNameWithUnnamedElementsLastInTheirOrder)
{
    std::vector<JSONValue> elements { named("name", "beta"), named("other", 1), named("name", "Alpha"),
        named("name", 7), named("name", "alpha2"), named("name", Value()) };
    // Names compare lower-cased, so "Alpha" < "alpha2" < "beta". The elements that lack a usable
    // string (a different key, a number, a null) keep their input order after the named ones:
    // other:1, then 7, then null.
    auto sorted = sortedJSONArray(elements, "name");
    std::vector<JSONValue> expected { named("name", "Alpha"), named("name", "alpha2"), named("name", "beta"),
        named("other", 1), named("name", 7), named("name", Value()) };
    EXPECT_EQ(sorted, expected);

    // Many elements without the member: the order stays strict and the sort stays in bounds.
    std::vector<JSONValue> many(200, named("other", 1));
    many.push_back(named("name", "z"));
    EXPECT_EQ(sortedJSONArray(many, "name").front(), named("name", "z"));
}

TEST(JSONHelpers, ValidChildrenAndStringDictionaries)
{
    struct Case {
        const char* label;
        JSONValue value;
        bool containsValidChild;
    };
    // Only non-null members count as valid children, so zero and the empty string count, while
    // null members, an empty object and a non-object do not.
    const Case cases[] = {
        { "empty object", JSONValue(ValueDictionary {}), false },
        { "only nulls", JSONValue(ValueDictionary { { "a", Value() }, { "b", Value() } }), false },
        { "not an object", JSONValue(platform::ValueArray { Value(1) }), false },
        { "zero", JSONValue(ValueDictionary { { "a", Value() }, { "b", 0 } }), true },
        { "empty string", JSONValue(ValueDictionary { { "a", "" } }), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(containsValidChild(c.value), c.containsValidChild) << c.label;

    JSONValue mixed(
        ValueDictionary { { "gone", Value() }, { "text", "x" }, { "count", 3 }, { "ratio", 0.5 }, { "flag", true } });
    // Null members are dropped, and the other values become text: 3 gives "3", 0.5 gives "0.5" and
    // true gives "true".
    EXPECT_EQ(stringValueDictionary(mixed),
        (std::map<std::string, std::string> {
            { "text", "x" }, { "count", "3" }, { "ratio", "0.5" }, { "flag", "true" } }));
}

TEST(JSONUtilities, ReadsObjectsOnly)
{
    struct Case {
        const char* text;
        std::optional<ValueDictionary> expected;
    };
    const Case cases[] = {
        { "{}", ValueDictionary {} },
        { "{\"a\": 1, \"b\": [true]}", ValueDictionary { { "a", 1 }, { "b", platform::ValueArray { true } } } },
        { "[1, 2]", std::nullopt },
        { "not json", std::nullopt },
        { "", std::nullopt },
    };
    // Both readers must agree on every case. An array, invalid text and empty input all give
    // nullopt, and only object text gives a dictionary.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JSONUtilities::keyValueDictionary(data(c.text)), c.expected);
        EXPECT_EQ(JSONUtilities::dictionary(data(c.text)), c.expected);
    }
}
