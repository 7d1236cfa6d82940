/*
 * Exercises the core value and service types: ValueDictionary's ordering and duplicate rules,
 * Value equality, property-list reading and writing in both formats, Bundle lookup from a folder,
 * NotificationCenter delivery and removal, and Error's fields and description. sampleValue builds
 * one dictionary holding every value kind, so the property-list tests can round-trip it and
 * compare it with a fresh copy. Each test makes its own center, folder or bundle, except the
 * main-bundle test, which changes process-wide state and restores it with setMain(nullptr) before
 * it ends.
 */
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace platform;

namespace {

// The dictionary has one member of each kind. big is 2^53 + 1, which a double cannot hold exactly,
// so a round trip keeps it only if integers stay integers. The NaN member compares equal only
// because Value equality treats NaNs as equal.
Value sampleValue()
{
    return Value(ValueDictionary {
        { "flag", Value(true) },
        { "count", Value(-42) },
        { "big", Value(9007199254740993LL) },
        { "ratio", Value(0.25) },
        { "name", Value("Grüße\tand tabs") },
        { "bytes", Value(Data { 0, 1, 2, 255 }) },
        { "when", Value(Date { 123456 }) }, // XML dates keep whole seconds
        { "list", Value(ValueArray { Value(1), Value("two"), Value(ValueDictionary {}) }) },
        { "notANumber", Value(std::nan("")) },
    });
}

} // namespace

// A dictionary keeps its members in key order, each key once, however they were added.
TEST(ValueDictionary, KeepsItsMembersInKeyOrderEachKeyOnce)
{
    auto keysAndValues = [](const ValueDictionary& dictionary) {
        std::string out;
        for (const auto& [key, value] : dictionary)
            out += key + "=" + std::to_string(value.integerValue().value_or(-1)) + " ";
        return out;
    };
    // From an initializer list, the first of a repeated key wins, so b keeps 1.
    ValueDictionary dictionary { { "b", 1 }, { "d", 2 }, { "b", 3 } }; // the first of a repeated key
    EXPECT_EQ(keysAndValues(dictionary), "b=1 d=2 ");
    // Members added later still land in key order, not in the order they were added.
    dictionary["c"] = 4;
    dictionary["a"] = 5;
    // Both calls return false for an existing key, but try_emplace leaves c at 4 while
    // insert_or_assign overwrites d with 7.
    EXPECT_FALSE(dictionary.try_emplace("c", 6).second);
    EXPECT_FALSE(dictionary.insert_or_assign("d", 7).second);
    EXPECT_EQ(keysAndValues(dictionary), "a=5 b=1 c=4 d=7 ");
    EXPECT_EQ(dictionary.at(std::string("c")), Value(4));
    // at on a missing key throws out_of_range rather than inserting.
    EXPECT_THROW(dictionary.at("e"), std::out_of_range);
    EXPECT_EQ(dictionary.erase("b"), 1u);
    EXPECT_EQ(dictionary.erase("b"), 0u);
    EXPECT_EQ(dictionary.find("b"), dictionary.end());
    // Erasing by iterator returns the next member in key order. After c comes d, and erasing a,
    // the first member, returns the new begin.
    EXPECT_EQ(dictionary.erase(dictionary.find("c"))->first, "d");
    EXPECT_EQ(dictionary.erase(dictionary.find("a")), dictionary.begin());
    EXPECT_EQ(keysAndValues(dictionary), "d=7 ");
    // Of members gathered in any order, the last of a repeated key.
    auto gathered = ValueDictionary::fromMembers({ { "z", 1 }, { "x", 2 }, { "z", 3 }, { "y", 4 }, { "x", 5 } });
    // fromMembers keeps the last of a repeated key, which is the opposite of the initializer list
    // above.
    EXPECT_EQ(keysAndValues(gathered), "x=5 y=4 z=3 ");
}

// Equal is the same stored value: kinds apart, contents compared, any NaN the same as another.
TEST(Value, EqualsTheSameKindAndContentsWithEveryNaNTheSame)
{
    const double nan = std::nan("");
    // The cases cover NaNs of different sign and payload, NaN nested in arrays and dictionaries
    // and in a shared copy, signed zeros, and kind mismatches: integer 1 is not real 1.0, and NaN
    // is not the empty Value.
    struct Case {
        Value a, b;
        bool equal;
    } cases[] = {
        { Value(nan), Value(nan), true },
        { Value(nan), Value(-std::nan("1")), true },
        { Value(ValueArray { Value(nan) }), Value::sharing(Value(ValueArray { Value(nan) })), true },
        { Value(ValueDictionary { { "x", Value(nan) } }), Value(ValueDictionary { { "x", Value(nan) } }), true },
        { Value(0.0), Value(-0.0), true },
        { Value(nan), Value(1.0), false },
        { Value(nan), Value(), false },
        { Value(1), Value(1.0), false },
    };
    for (const auto& [a, b, equal] : cases) {
        // Each pair is checked both ways, so equality must also be symmetric, and description()
        // shows which pair failed.
        EXPECT_EQ(a == b, equal) << a.description() << " vs " << b.description();
        EXPECT_EQ(b == a, equal) << b.description() << " vs " << a.description();
    }
}

TEST(PropertyList, RoundTripsEveryKindInBothFormatsAndDetectsTheFormat)
{
    // Each format is written, read back and detected from the bytes alone.
    for (auto format : { PropertyList::Format::binary, PropertyList::Format::xml }) {
        auto data = PropertyList::write(sampleValue(), format);
        PropertyList::Format detected {};
        auto value = PropertyList::read(data, &detected);
        EXPECT_EQ(detected, format);
        // This comparison passes only because the NaN member equals itself.
        EXPECT_EQ(value, sampleValue()) << value.description();
        // Booleans, integers and doubles stay apart.
        EXPECT_TRUE(value.find("flag")->isBool());
        EXPECT_TRUE(value.find("count")->isInteger());
        EXPECT_TRUE(value.find("ratio")->isReal());
    }
    // Written in the writer's default format, a fractional date must survive whole. The sample
    // date avoids fractions because XML dates keep whole seconds.
    auto fractional = PropertyList::read(PropertyList::write(Value(Date { 12.5 })));
    EXPECT_EQ(fractional.dateValue()->timeIntervalSinceReferenceDate, 12.5);
}

TEST(PropertyList, BadInputThrowsTheFormatError)
{
    auto binary = PropertyList::write(sampleValue(), PropertyList::Format::binary);
    // Keeping only the first half of a valid binary list leaves a correct header with the rest
    // gone.
    Data truncated(binary.begin(), binary.begin() + static_cast<long>(binary.size() / 2));
    // The inputs are empty data, plain text, the truncated list, and a bare binary header with
    // nothing after it.
    std::vector<Data> inputs {
        Data {},
        Data { 'h', 'e', 'l', 'l', 'o' },
        truncated,
        Data { 'b', 'p', 'l', 'i', 's', 't', '0', '0' },
    };
    std::string deep;
    // 2000 unclosed nested arrays; nesting this deep is expected to be refused with the same
    // format error.
    for (int i = 0; i < 2000; ++i)
        deep += "<array>";
    inputs.push_back(Data(deep.begin(), deep.end()));
    for (auto& input : inputs) {
        try {
            PropertyList::read(input);
            ADD_FAILURE() << "accepted " << input.size() << " bytes";
        } catch (const Error& error) {
            // Every bad input must give one domain and code, whatever the fault.
            EXPECT_EQ(error.domain(), NSCocoaErrorDomain);
            EXPECT_EQ(error.code(), 3840);
        }
    }
    // A Value with no contents cannot be written.
    EXPECT_THROW(PropertyList::write(Value()), Error);
}

TEST(Bundle, ReadsIdentifierInfoAndResourcesFromItsFolder)
{
    test::TestFolder folder;
    PropertyList::writeFile(folder.path() / "Info.plist",
        Value(ValueDictionary {
            { "CFBundleIdentifier", Value("com.example.thing") }, { "CFBundleShortVersionString", Value("2.4.1") } }),
        PropertyList::Format::xml);
    std::filesystem::create_directories(folder.path() / "Resources" / "Images");
    std::ofstream(folder.path() / "Resources" / "Images" / "play.svg") << "<svg/>";

    // Bundle::at reads Info.plist from the folder and looks for resources under Resources.
    auto bundle = Bundle::at(folder.path());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.example.thing");
    EXPECT_EQ(bundle->stringForInfoDictionaryKey("CFBundleShortVersionString"), "2.4.1");
    EXPECT_EQ(bundle->stringForInfoDictionaryKey("Missing"), std::nullopt);
    // A resource can be named with its extension apart, or inside the name with an empty type.
    EXPECT_TRUE(bundle->pathForResource("play", "svg", "Images"));
    EXPECT_TRUE(bundle->pathForResource("play.svg", "", "Images"));
    EXPECT_FALSE(bundle->pathForResource("play", "png", "Images"));
    // A name that climbs out of the resource folder is not found, even though Info.plist exists at
    // that path.
    EXPECT_FALSE(bundle->pathForResource("../Info", "plist"));
    // A folder that does not exist gives no bundle.
    EXPECT_FALSE(Bundle::at(folder.path() / "nothing"));
}

TEST(Bundle, TestsCanInstallAMainBundleWithOrWithoutAnIdentifier)
{
    // The main bundle is process-wide, so this test must leave it as it found it.
    EXPECT_FALSE(Bundle::main()->bundleIdentifier()) << "a plain test executable has no identifier";
    Bundle::setMain(Bundle::make("/tmp", { { "CFBundleIdentifier", Value("com.example.main") } }));
    EXPECT_EQ(Bundle::main()->bundleIdentifier(), "com.example.main");
    // Resetting with nullptr restores the default main bundle, so later tests again see no
    // identifier.
    Bundle::setMain(nullptr);
    EXPECT_FALSE(Bundle::main()->bundleIdentifier());
}

TEST(NotificationCenter, DeliversByNameAndSenderUntilTheObserverIsGone)
{
    auto center = NotificationCenter::make();
    auto sender = std::make_shared<int>(1);
    auto otherSender = std::make_shared<int>(2);
    std::vector<std::string> seen;
    // A nullptr sender matches posts from any sender.
    auto any = center->addObserver("changed", nullptr, nullptr, [&](const Notification& n) {
        seen.push_back("any:" + std::to_string(n.userInfo.at("n").integerValue().value_or(-1)));
    });
    auto specific = center->addObserver(
        "changed", sender.get(), nullptr, [&](const Notification&) { seen.push_back("specific"); });
    // Post 1 reaches both observers, post 2 only the any-sender one, and the other name reaches
    // neither. After the token is dropped, post 4 reaches only any. The expected order also has
    // observers called in the order they were added.
    center->post("changed", sender, { { "n", Value(1) } });
    center->post("changed", otherSender, { { "n", Value(2) } });
    center->post("other", sender, { { "n", Value(3) } });
    specific.reset(); // dropping the token removes the observer
    center->post("changed", sender, { { "n", Value(4) } });
    EXPECT_EQ(seen, (std::vector<std::string> { "any:1", "specific", "any:2", "any:4" }));
}

TEST(NotificationCenter, AnObserverWithAQueueRunsThereAndPostWaitsForIt)
{
    auto center = NotificationCenter::make();
    auto queue = DispatchQueue::make("test.notifications");
    bool ranOnQueue = false;
    auto token
        = center->addObserver("ping", nullptr, queue, [&](const Notification&) { ranOnQueue = queue->isCurrent(); });
    // post returns only after the queued block has run, so the flag is already set when it is
    // checked.
    center->post("ping");
    EXPECT_TRUE(ranOnQueue);
}

TEST(NotificationCenter, RemovingByOwnerRemovesEveryObservation)
{
    auto center = NotificationCenter::make();
    int owner = 0;
    int calls = 0;
    // The last argument ties both observations to owner. Both tokens stay alive, so only
    // removeObserver(&owner) can stop delivery.
    auto first = center->addObserver(
        "a", nullptr, nullptr, [&](const Notification&) { ++calls; }, &owner);
    auto second = center->addObserver(
        "b", nullptr, nullptr, [&](const Notification&) { ++calls; }, &owner);
    center->removeObserver(&owner);
    center->post("a");
    center->post("b");
    EXPECT_EQ(calls, 0);
}

TEST(Error, CarriesDomainCodeAndDescription)
{
    auto error = Error::withDescription("Domain", 7, "Something failed");
    EXPECT_EQ(error.localizedDescription(), "Something failed");
    EXPECT_STREQ(error.what(), "Something failed");
    // description joins domain, code and the quoted message in this fixed layout.
    EXPECT_EQ(error.description(), "Error Domain=Domain Code=7 \"Something failed\"");
    // Error::posix files the errno under the POSIX domain and puts the path in userInfo under
    // NSFilePathErrorKey.
    auto posix = Error::posix(ENOENT, "/nowhere");
    EXPECT_EQ(posix.domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(posix.code(), ENOENT);
    EXPECT_EQ(*posix.userInfo().at(NSFilePathErrorKey).stringValue(), "/nowhere");
}
