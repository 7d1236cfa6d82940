#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/BinaryPropertyLists.hpp"
#include "Platform/Testing/TestEnvelope.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using test::appendReference;

namespace {

// `levels` arrays of `fan` (at most 14) references each to the next, around a `true`: fan^levels leaves.
Data sharedFan(std::size_t levels, std::size_t fan)
{
    std::vector<Data> objects;
    for (std::size_t level = 0; level < levels; ++level) {
        objects.push_back({ std::uint8_t(0xA0 | fan) });
        for (std::size_t i = 0; i < fan; ++i)
            appendReference(objects.back(), level + 1, 1);
    }
    objects.push_back({ 0x09 });
    return test::binaryPropertyList(objects);
}

// An array of `references` references to one dictionary of `keys` keys, each holding `true`.
Data sharedDictionary(std::size_t references, std::size_t keys)
{
    std::vector<Data> objects { { 0xAF, 0x11, std::uint8_t(references >> 8), std::uint8_t(references) } };
    for (std::size_t i = 0; i < references; ++i)
        appendReference(objects.back(), 1, 2);
    test::appendSharedDictionaryObjects(objects, keys);
    return test::binaryPropertyList(objects, 2);
}

// An array of `references` references to one text of `length` bytes.
Data sharedText(std::size_t references, std::size_t length)
{
    std::vector<Data> objects { { 0xAF, 0x10, std::uint8_t(references) } };
    for (std::size_t i = 0; i < references; ++i)
        appendReference(objects.back(), 1, 1);
    objects.push_back({ 0x5F, 0x11, std::uint8_t(length >> 8), std::uint8_t(length) });
    objects.back().resize(objects.back().size() + length, 'x');
    return test::binaryPropertyList(objects);
}

} // namespace

// Lists of a hundred bytes to a few kilobytes whose shared references stay within the allowance of a
// stored list (which reads each in a tenth of a second or more) are refused as a message's argument
// once they reach a small multiple of the message, before anything like the rest is built.
TEST(XPCReadBound, SharedReferencesInAMessageAreRefusedPastASmallMultipleOfIt)
{
    struct Case {
        const char* name;
        Data list;
    };
    const std::vector<Case> cases {
        { "arrays of two references, 16 deep", test::sharedDoublingArrays(16) },
        { "arrays of 14 references, 4 deep", sharedFan(4, 14) },
        { "arrays of 14 references, 3 deep", sharedFan(3, 14) },
        { "255 references to a dictionary of 255 keys", sharedDictionary(255, 255) },
        // Within what its values may hold, but not what copies of text may.
        { "100 references to a text of 200 bytes", sharedText(100, 200) },
    };
    for (auto& c : cases) {
        auto stored = PropertyList::ReadBudget::forInput(c.list.size());
        EXPECT_NO_THROW(PropertyList::readBinary(c.list.data(), c.list.size(), stored)) << c.name;
        test::TestEnvelope envelope;
        envelope.byte(test::TestEnvelope::call).u64(0).text("take:").u32(1).list(c.list).u32(0);
        std::string refusal;
        auto message = XPCMessageCoder::decodeEnvelope(envelope.payload(), refusal);
        ASSERT_TRUE(message) << c.name << ": " << refusal;
        EXPECT_FALSE(XPCMessageCoder::decodeArguments(*message, { { XPCArgumentKind::optionalData } }, refusal))
            << c.name << " was read";
        EXPECT_EQ(refusal, "Argument 0 takes the message past what its arguments may cost") << c.name;
    }
}

// What this library's writer makes is read within the bound, in the densest shapes it writes: many
// small objects, and dictionaries sharing their keys.
TEST(XPCReadBound, EveryShapeTheWriterMakesIsReadWithinTheBound)
{
    auto many = [](std::size_t count, const Value& value) { return Value(ValueArray(count, value)); };
    auto dictionary = [](const std::vector<std::string>& keys, const Value& value) {
        ValueDictionary members;
        for (auto& key : keys)
            members.emplace(key, value);
        return Value(std::move(members));
    };
    struct Case {
        const char* name;
        Value value;
    };
    const std::vector<Case> cases {
        { "flags", many(20000, true) },
        { "empty arrays", many(20000, ValueArray {}) },
        { "one-byte data", many(5000, Data { 1 }) },
        { "small dictionaries sharing their keys", many(30, dictionary({ "a", "b", "c", "d" }, ValueDictionary {})) },
        { "dictionaries sharing their keys",
            many(2000, dictionary({ "a", "b", "c", "d", "e", "f", "g", "h" }, ValueDictionary {})) },
        { "dictionaries sharing keys of 40 bytes",
            many(2000, dictionary({ std::string(40, 'a'), std::string(40, 'b'), std::string(40, 'c') }, true)) },
        { "one small dictionary", Value(ValueDictionary { { "value", Value(1) }, { "timescale", Value(600) } }) },
    };
    for (auto& c : cases) {
        auto list = PropertyList::write(c.value);
        auto budget = XPCMessageCoder::readBudget(list.size());
        Value read;
        EXPECT_NO_THROW(read = PropertyList::readBinary(list.data(), list.size(), budget)) << c.name;
        EXPECT_EQ(read, c.value) << c.name;
    }
}
