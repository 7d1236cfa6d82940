/*
 * Tests PropertyListEncoder and PropertyListDecoder on a small Settings struct that writes itself
 * through a keyed container and reads itself back. The struct is round-tripped in both formats,
 * the errors for unrepresentable values and non-list bytes are checked, python3's plistlib reads
 * the output as an outside check, and a binary list's trailer count shows that shared keys are
 * stored once.
 */
#include "Platform/Foundation/PropertyListCoder.hpp"

#include "Platform/Testing/TestFolder.hpp"
using namespace platform::test;

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace platform;

namespace {

struct Settings {
    std::string name;
    double gain = 0;
    bool enabled = false;
    std::vector<std::int64_t> channels;
    std::optional<std::string> comment;

    // The keys here must match those read in decode. encodeIfPresent leaves comment out when it is
    // unset, which is why the outside reader expects no comment key.
    void encode(Encoder& encoder) const
    {
        auto container = encoder.container();
        container.encode("name", name);
        container.encode("gain", gain);
        container.encode("enabled", enabled);
        container.encode("channels", channels);
        container.encodeIfPresent("comment", comment);
    }
    static Settings decode(const Decoder& decoder)
    {
        auto container = decoder.container();
        // Aggregate initialization fills the members in declaration order, so the decoded values
        // must follow the field order.
        return { container.decode<std::string>("name"), container.decode<double>("gain"),
            container.decode<bool>("enabled"), container.decode<std::vector<std::int64_t>>("channels"),
            container.decodeIfPresent<std::string>("comment") };
    }
    bool operator==(const Settings&) const = default;
};

Settings sample()
{
    // The angle brackets and ampersand must be escaped in XML, and comment stays unset.
    return { "Mix <A> & B", -3.5, true, { 1, 2 }, std::nullopt };
}

} // namespace

TEST(PropertyListCoder, RoundTripsInBothFormatsAndDetectsTheFormat)
{
    for (auto format : { PropertyList::Format::binary, PropertyList::Format::xml }) {
        PropertyListEncoder encoder;
        encoder.outputFormat = format;
        auto data = encoder.encode(sample());
        PropertyList::Format detected;
        // The decoder reports the format it found alongside the value.
        EXPECT_EQ(PropertyListDecoder().decode<Settings>(data, &detected), sample());
        EXPECT_EQ(detected, format);
    }
    auto binary = PropertyListEncoder().encode(sample());
    // With no format set, the encoder writes binary, whose data starts with bplist.
    EXPECT_EQ(std::string(binary.begin(), binary.begin() + 6), "bplist");
}

TEST(PropertyListCoder, ReportsNullsAndForeignBytes)
{
    // A null inside an array has no property-list form, so encoding throws.
    EXPECT_THROW(PropertyListEncoder().encode(std::vector<std::optional<int>> { 1, std::nullopt }), EncodingError);
    try {
        PropertyListDecoder().decode<Settings>(Data { 'n', 'o', 'p', 'e' });
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.debugDescription(), "The given data was not a valid property list.");
    }
}

TEST(PropertyListCoder, AnIndependentReaderReadsWhatWeWrite)
{
    // The outside check needs python3, so without it the test is skipped rather than failed.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    TestFolder folder;
    std::string paths;
    for (auto format : { PropertyList::Format::binary, PropertyList::Format::xml }) {
        PropertyListEncoder encoder;
        encoder.outputFormat = format;
        auto data = encoder.encode(sample());
        auto path = folder / (format == PropertyList::Format::xml ? "xml.plist" : "binary.plist");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        paths += " " + path;
    }
    // One interpreter start checks both files: every value, and that kinds stayed apart.
    std::string script = "import plistlib,sys\n"
                         "want={'name':'Mix <A> & B','gain':-3.5,'enabled':True,'channels':[1,2]}\n"
                         "for p in sys.argv[1:]:\n"
                         " d=plistlib.load(open(p,'rb'))\n"
                         " assert d==want and type(d['channels'][0]) is int and type(d['enabled']) is bool, p\n";
    auto scriptPath = folder / "check.py";
    std::ofstream(scriptPath) << script;
    // Each path was added with a leading space, so they follow the script as separate arguments.
    auto command = "python3 " + scriptPath + paths;
    // A failed assertion makes python3 exit nonzero, which fails this check.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(PropertyListCoder, ABinaryListWritesEachKeyOnceHoweverManyDictionariesShareIt)
{
    // Two dictionaries with the same 20 keys: more keys than the writer looks up one by one, so the
    // lookup changes on the way.
    ValueDictionary first;
    ValueDictionary second;
    for (int i = 0; i < 20; ++i) {
        // Same keys in both dictionaries but different values, integers in one and strings in the
        // other, so only the keys can be shared.
        first["key" + std::to_string(i)] = Value(static_cast<long long>(i));
        second["key" + std::to_string(i)] = Value("v" + std::to_string(i));
    }
    const Value root(ValueArray { Value(first), Value(second) });
    const auto data = PropertyList::write(root, PropertyList::Format::binary);
    EXPECT_EQ(PropertyList::read(data), root);
    // The trailer's object count: the array, two dictionaries, 20 keys, 40 values.
    ASSERT_GE(data.size(), 32u);
    std::uint64_t objects = 0;
    // The 8 bytes starting 24 bytes from the end hold the object count, read big-endian.
    for (std::size_t i = data.size() - 24; i < data.size() - 16; ++i)
        objects = (objects << 8) | data[i];
    // 1 array + 2 dictionaries + 20 keys + 40 values = 63. Writing each key once per dictionary
    // would make 83.
    EXPECT_EQ(objects, 63u);
}
