/*
 * Checks DictionaryParser, which wraps a dictionary of values read from JSON text or built
 * directly and offers typed getters by key. A getter takes either a key enumeration, looked up by
 * its raw value, or a pair of names. Whether the entry is missing or of another kind, it throws a
 * platform::Error whose message names the key. The tests also cover decoding errors, booleans from
 * texts, URLs from paths, and the JSON, property-list, description and log forms, with messageOf
 * turning a thrown error into text for comparison.
 */
#include "QRVKUtils/Definitions/DictionaryParser.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/JSONCoder.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace QRVKUtils;

namespace {

// A key enumeration whose case names differ from the entry names they look up.
enum class TakeKey { fileName, count, ratio, flag, items, tags, address, nested };

// Both name tables are indexed by the enumeration's order, so a new case must be added at the same
// place in each.
std::string_view rawValue(TakeKey key)
{
    static constexpr std::array names { "file_name", "count", "ratio", "flag", "items", "tags", "address", "nested" };
    return names[static_cast<std::size_t>(key)];
}

std::string_view caseName(TakeKey key)
{
    static constexpr std::array names { "fileName", "count", "ratio", "flag", "items", "tags", "address", "nested" };
    return names[static_cast<std::size_t>(key)];
}

// Only platform::Error is caught, and any other exception passes on to the test. A call that
// returns gives "(no error)", so the comparison shows which call failed to throw.
std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const platform::Error& error) {
        return error.localizedDescription();
    }
    return "(no error)";
}

DictionaryParser parse(const std::string& json)
{
    return DictionaryParser::fromJSONData(json);
}

} // namespace

TEST(DictionaryParser, DecodingJSONText)
{
    auto parser = parse(R"({"a": 1})");
    EXPECT_EQ(parser.payload().size(), 1u);
    // An array is valid JSON but not a dictionary, so it fails after reading. The leading 0xFF
    // byte is not valid UTF-8, so that text fails before any JSON is read.
    EXPECT_EQ(messageOf([] { parse("[1, 2]"); }), "Failed to parse JSON");
    EXPECT_EQ(messageOf([] { parse("\xff{}"); }), "Failed to convert to data");
    // Unlike the array, a bare number is refused by the reader itself. It therefore shares the
    // reader's domain and code with the empty, non-JSON and truncated texts.
    for (const char* bad : { "", "not json", "5", "{\"a\":" }) {
        try {
            parse(bad);
            ADD_FAILURE() << bad;
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.domain(), platform::NSCocoaErrorDomain) << bad;
            EXPECT_EQ(error.code(), 3840) << bad;
        }
    }
    // Nesting beyond the reader's limit is refused, not recursed into.
    std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_THROW(parse(deep), platform::Error);
}

TEST(DictionaryParser, GettersAcceptOnlyTheirKindWithExactMessages)
{
    auto parser = parse(R"({"file_name": "take.wav", "count": 5, "ratio": 0.5, "flag": true, "text5": "5",
        "items": [{"a": 1}, {"b": 2}], "tags": ["x", "y"], "nested": {"k": "v"}, "mixed": ["x", 1]})");
    EXPECT_EQ(parser.string(TakeKey::fileName), "take.wav");
    EXPECT_EQ(parser.int_(TakeKey::count), 5);
    // double_ also accepts an integer entry, reading 5 as 5.0.
    EXPECT_EQ(parser.double_(TakeKey::count), 5.0);
    EXPECT_EQ(parser.float_(TakeKey::ratio), 0.5f);
    EXPECT_EQ(parser.double_(TakeKey::ratio), 0.5);
    EXPECT_TRUE(parser.bool_(TakeKey::flag));
    EXPECT_EQ(parser.dictionaries(TakeKey::items).size(), 2u);
    EXPECT_EQ(parser.strings(TakeKey::tags), (std::vector<std::string> { "x", "y" }));
    EXPECT_EQ(parser.dictionary(TakeKey::nested).at("k"), platform::Value("v"));

    // A present entry of the wrong kind gives the same message as a missing one. A number is no
    // string, the text "5" is no integer, 0.5 is not truncated, true is not 1, and one number
    // among strings rejects the whole list.
    const std::pair<const char*, std::function<void()>> failures[] = {
        { "No 'count' in payload", [&] { parser.string(TakeKey::count); } },
        { "No 'text5' in payload", [&] { parser.int_("text5", "text5"); } },
        { "No 'ratio' in payload", [&] { parser.int_(TakeKey::ratio); } },
        { "No 'flag' in payload", [&] { parser.int_(TakeKey::flag); } },
        { "No 'fileName' in payload", [&] { parser.double_(TakeKey::fileName); } },
        { "No 'tags' in payload", [&] { parser.dictionary(TakeKey::tags); } },
        { "No 'mixed' in payload", [&] { parser.strings("mixed", "mixed"); } },
        { "No 'items' in payload", [&] { parser.bool_(TakeKey::items); } },
        { "No 'address' in payload", [&] { parser.url(TakeKey::address); } },
    };
    for (const auto& [expected, call] : failures)
        EXPECT_EQ(messageOf(call), expected);

    auto missing = DictionaryParser(platform::ValueDictionary { { "count", 1 } });
    // The lookup uses file_name, but the message shows fileName, the case name.
    EXPECT_EQ(messageOf([&] { missing.string(TakeKey::fileName); }), "No 'fileName' in payload")
        << "the message names the case, the lookup uses the raw value";
    // Only the list-of-dictionaries getter appends the whole payload as JSON; the string getter
    // above does not.
    EXPECT_EQ(messageOf([&] { missing.dictionaries(TakeKey::items); }),
        "No 'items' in payload. The full payload is: {\"count\":1}");
}

TEST(DictionaryParser, BooleansFromTexts)
{
    struct Case {
        platform::Value stored;
        bool expected;
    };
    // Only true itself, the text true in any letter case, and "1" read as true; "yes", "0" and the
    // empty text read as false.
    const Case cases[] = {
        { true, true },
        { false, false },
        { "TRUE", true },
        { "True", true },
        { "1", true },
        { "yes", false },
        { "0", false },
        { "false", false },
        { "", false },
    };
    for (const auto& test : cases)
        EXPECT_EQ(
            DictionaryParser(platform::ValueDictionary { { "flag", test.stored } }).bool_(TakeKey::flag), test.expected)
            << test.stored.description();
}

TEST(DictionaryParser, URLsFromPathsAndAddresses)
{
    auto url = [](const char* text) {
        return DictionaryParser(platform::ValueDictionary { { "address", text } }).url(TakeKey::address);
    };
    // A plain path becomes a file URL, and a text with a scheme is kept as written. An empty text
    // or one with blanks fails, with the text appended to the message.
    EXPECT_EQ(url("/tmp/take.wav"), platform::Url::fileURLWithPath("/tmp/take.wav"));
    EXPECT_EQ(url("file:///tmp/take.wav").absoluteString(), "file:///tmp/take.wav");
    EXPECT_EQ(messageOf([&] { url(""); }), "Failed to parse URL with path ");
    EXPECT_EQ(messageOf([&] { url("not a url"); }), "Failed to parse URL with path not a url");
}

TEST(DictionaryParser, SerialisedForms)
{
    auto parser = parse(R"({"b": [1, 2.5, "x"], "a": {"n": null}})");
    // The description is compact JSON with keys sorted, a before b, and it keeps the null.
    EXPECT_EQ(parser.description(), R"({"a":{"n":null},"b":[1,2.5,"x"]})");
    auto json = parser.jsonValue();
    ASSERT_TRUE(json);
    EXPECT_EQ(std::string(json->begin(), json->end()), parser.description());
    EXPECT_EQ(parser.plistValue(), std::nullopt) << "property lists hold no null";

    auto plist = DictionaryParser(platform::ValueDictionary { { "k", "v" } }).plistValue();
    ASSERT_TRUE(plist);
    EXPECT_NE(std::string(plist->begin(), plist->end()).find("<key>k</key>"), std::string::npos);

    auto unwritable = DictionaryParser(platform::ValueDictionary { { "d", platform::Data { 1, 2 } } });
    // Raw data has no JSON form, so description gives nil, jsonValue gives none, and the payload
    // suffix of an error reads nil.
    EXPECT_EQ(unwritable.description(), "nil");
    EXPECT_EQ(unwritable.jsonValue(), std::nullopt);
    EXPECT_EQ(messageOf([&] { unwritable.dictionaries("x", "x"); }), "No 'x' in payload. The full payload is: nil");

    platform::test::LogCapture capture;
    DictionaryParser(platform::ValueDictionary { { "k", 1 } }).print();
    ASSERT_EQ(capture.entries().size(), 1u);
    // print writes exactly one log entry, ending with a colon and the compact JSON.
    EXPECT_TRUE(capture.entries()[0].message.ends_with(R"(:{"k":1})")) << capture.entries()[0].message;
}
