/*
 * Exercises the coding layer through JSON. Types write themselves into an Encoder's containers and
 * rebuild themselves from a Decoder, with a Value tree between them and the text. Track is the
 * sample model, mixing strings, integers, an optional, an array of Marker cases, a raw-valued
 * enumeration, Data and Date. Marker is an enumeration whose cases are encoded as single-key
 * dictionaries. The tests check the tree's shape, a lossless JSON round trip, the kind, coding
 * path and message of each DecodingError, and the refusal of values JSON cannot hold.
 */
#include "Platform/Foundation/JSONCoder.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

enum class Shade { light, dark };
// Raw-value mapping for Shade. shadeFromRawValue returns nullopt for any text but the two names,
// and decodeRawValue turns that into dataCorrupted, as the "grey" case shows.
std::string rawValue(Shade shade)
{
    return shade == Shade::light ? "light" : "dark";
}
std::optional<Shade> shadeFromRawValue(const std::string& text)
{
    if (text == "light")
        return Shade::light;
    if (text == "dark")
        return Shade::dark;
    return std::nullopt;
}

// An enumeration without raw values, one case carrying values.
struct Marker {
    enum class Kind { none, at };
    Kind kind = Kind::none;
    double seconds = 0;

    // A case without values is written as its name mapped to an empty dictionary ({"none":{}}).
    // The at case writes seconds into the nested container that encodeEnumCase returns.
    void encode(Encoder& encoder) const
    {
        if (kind == Kind::none) {
            encodeEnumCase(encoder, "none");
            return;
        }
        auto values = encodeEnumCase(encoder, "at");
        values.encode("seconds", seconds);
    }
    static Marker decode(const Decoder& decoder)
    {
        // decodeEnumCase looks only at keys that name a listed case and needs exactly one of them.
        // Zero or two such keys give typeMismatch with "Invalid number of keys found, expected
        // one."
        auto decoded = decodeEnumCase(decoder, { "none", "at" });
        if (decoded.caseName == "none")
            return {};
        // A missing seconds fails here with keyNotFound at the path markers.Index 0.at.
        return { Kind::at, decoded.values.decode<double>("seconds") };
    }
    bool operator==(const Marker&) const = default;
};

struct Track {
    std::string name;
    std::int32_t index = 0;
    std::optional<std::string> note;
    std::vector<Marker> markers;
    Shade shade = Shade::light;
    Data thumbnail;
    Date created;

    void encode(Encoder& encoder) const
    {
        auto container = encoder.container();
        container.encode("name", name);
        container.encode("index", index);
        // encodeIfPresent leaves the key out entirely when note is empty, so the tree has no note
        // entry rather than a null.
        container.encodeIfPresent("note", note);
        container.encode("markers", markers);
        container.encode("shade", shade);
        container.encode("thumbnail", thumbnail);
        container.encode("created", created);
    }
    // Fields are decoded in order, so the first failure decides the reported error. An object
    // without name fails with keyNotFound on name at the empty path, even though other keys are
    // present.
    explicit Track(const Decoder& decoder)
    {
        auto container = decoder.container();
        name = container.decode<std::string>("name");
        index = container.decode<std::int32_t>("index");
        note = container.decodeIfPresent<std::string>("note");
        markers = container.decode<std::vector<Marker>>("markers");
        // Decodes a string at shade, then maps it through shadeFromRawValue; an unmapped string
        // becomes dataCorrupted at the path shade.
        shade = decodeRawValue<std::string>(container.decoder("shade"), shadeFromRawValue);
        thumbnail = container.decode<Data>("thumbnail");
        created = container.decode<Date>("created");
    }
    Track() = default;
    bool operator==(const Track&) const = default;
};

Track sampleTrack()
{
    Track track;
    track.name = "Drums";
    track.index = 3;
    track.markers = { {}, { Marker::Kind::at, 1.5 } };
    track.shade = Shade::dark;
    track.thumbnail = { 0, 1, 255 };
    track.created = Date { 12.5 };
    return track;
}

// Runs body and returns the DecodingError it throws. If nothing is thrown, it records a test
// failure and returns a dataCorrupted error with an empty path, so the caller's checks still run.
template <class F> DecodingError captureDecodingError(F body)
{
    try {
        body();
    } catch (const DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "no decoding error";
    return DecodingError::dataCorrupted({}, "none");
}

} // namespace

TEST(Coding, EncodesIntoAValueTree)
{
    auto tree = Encoder::encodeToValue(sampleTrack());
    auto markers = tree.find("markers")->arrayValue();
    ASSERT_EQ(markers->size(), 2u);
    // The none case becomes a one-key dictionary whose value is an empty dictionary.
    EXPECT_EQ((*markers)[0], Value(ValueDictionary { { "none", ValueDictionary {} } }));
    EXPECT_EQ(*(*markers)[1].find("at")->find("seconds"), Value(1.5));
    EXPECT_EQ(*tree.find("shade"), Value("dark"));
    EXPECT_EQ(tree.find("note"), nullptr);
}

TEST(Coding, JSONRoundTripKeepsEveryField)
{
    auto track = sampleTrack();
    track.note = "loud";
    auto text = JSONEncoder().encode(track);
    // Data is encoded as Base64. Bytes 0, 1 and 255 give the six-bit groups 000000 000000 000111
    // 111111, which read "AAH/".
    EXPECT_NE(text.find("\"thumbnail\":\"AAH/\""), std::string::npos) << text;
    EXPECT_NE(text.find("{\"none\":{}}"), std::string::npos) << text;
    EXPECT_EQ(JSONDecoder().decode<Track>(text), track);
}

TEST(Coding, DecodingErrorsCarryKindPathAndDescription)
{
    struct Case {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
        const char* description;
    };
    // Coding paths join keys with dots and give array positions as "Index n". An empty path means
    // the failure is at the top-level object.
    const Case cases[] = {
        { R"({"index":1,"markers":[],"shade":"dark","thumbnail":"","created":0})", DecodingError::Kind::keyNotFound, "",
            "No value associated with key \"name\"." },
        { R"({"name":5})", DecodingError::Kind::typeMismatch, "name",
            "Expected to decode String but found a number instead." },
        { R"({"name":null})", DecodingError::Kind::valueNotFound, "name",
            "Expected String value but found null instead." },
        { R"({"name":"a","index":4294967296})", DecodingError::Kind::dataCorrupted, "index",
            "Parsed number <4294967296> does not fit in Int32." },
        { R"({"name":"a","index":1,"markers":[{"none":{}},{"at":{},"none":{}}]})", DecodingError::Kind::typeMismatch,
            "markers.Index 1", "Invalid number of keys found, expected one." },
        { R"({"name":"a","index":1,"markers":[{}]})", DecodingError::Kind::typeMismatch, "markers.Index 0",
            "Invalid number of keys found, expected one." },
        { R"({"name":"a","index":1,"markers":[{"at":{}}]})", DecodingError::Kind::keyNotFound, "markers.Index 0.at",
            "No value associated with key \"seconds\"." },
        { R"({"name":"a","index":1,"markers":[],"shade":"grey"})", DecodingError::Kind::dataCorrupted, "shade",
            "Cannot initialize from invalid raw value grey" },
        { R"({"name":"a","index":1,"markers":[],"shade":"dark","thumbnail":"A\nA="})",
            DecodingError::Kind::dataCorrupted, "thumbnail", "Encountered Data is not valid Base64." },
        { R"({"name":)", DecodingError::Kind::dataCorrupted, "", "The given data was not valid JSON." },
    };
    for (const auto& c : cases) {
        auto error = captureDecodingError([&] { JSONDecoder().decode<Track>(c.json); });
        EXPECT_EQ(error.kind(), c.kind) << c.json;
        EXPECT_EQ(describeCodingPath(error.codingPath()), c.path) << c.json;
        EXPECT_EQ(error.debugDescription(), c.description) << c.json;
    }
}

TEST(Coding, EnumCaseKeysThatNameNoCaseAreNotCounted)
{
    // The key comment names no case and is skipped. The key At differs in case from at, so it
    // matches no name and leaves zero case keys.
    auto marker = JSONDecoder().decode<Marker>(R"({"at":{"seconds":2},"comment":{}})");
    EXPECT_EQ(marker, (Marker { Marker::Kind::at, 2 }));
    auto error = captureDecodingError([] { JSONDecoder().decode<Marker>(R"({"At":{"seconds":2}})"); });
    EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
}

TEST(Coding, ContainersAndCollectionsDecode)
{
    auto tree = JSONDecoder::parse(R"({"list":[1,null,2.0],"map":{"b":2,"a":1}})");
    // The Decoder is built straight from a parsed Value tree, with an empty coding path and the
    // JSON decoder's options.
    Decoder decoder(tree, {}, JSONDecoder::options());
    auto container = decoder.container();
    EXPECT_EQ(container.allKeys(), (std::vector<std::string> { "list", "map" }));
    auto list = container.nestedUnkeyedContainer("list");
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.decode<int>(), 1);
    EXPECT_TRUE(list.decodeNil());
    EXPECT_EQ(list.decode<long>(), 2); // a whole double reads as an integer
    EXPECT_TRUE(list.isAtEnd());
    // Decoding past the end of an unkeyed container throws rather than yielding a value.
    EXPECT_THROW(list.decode<int>(), DecodingError);
    auto map = container.decode<std::map<std::string, int>>("map");
    EXPECT_EQ(map, (std::map<std::string, int> { { "a", 1 }, { "b", 2 } }));
    // The same list read as optional doubles maps null to nullopt and the integer 1 to 1.0.
    EXPECT_EQ(container.decode<std::vector<std::optional<double>>>("list"),
        (std::vector<std::optional<double>> { 1.0, std::nullopt, 2.0 }));
}

TEST(Coding, RefusesValuesAndInputTheFormatCannotHold)
{
    // NaN has no JSON form, and 2^63 is one past the largest signed 64-bit integer; both are
    // refused while encoding.
    EXPECT_THROW(JSONEncoder().encode(std::vector<double> { std::nan("") }), EncodingError);
    EXPECT_THROW(Encoder::encodeToValue(std::uint64_t(1) << 63), EncodingError);
    // maximumDepth + 1 nested arrays is one level too many, and the parser reports it as
    // dataCorrupted.
    std::string deep(JSONDecoder::maximumDepth + 1, '[');
    deep += std::string(JSONDecoder::maximumDepth + 1, ']');
    auto error = captureDecodingError([&] { JSONDecoder::parse(deep); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
}
