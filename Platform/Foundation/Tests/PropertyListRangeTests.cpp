// Property lists at the edges of their ranges, and lists shaped to make a reader work too hard.
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/BinaryPropertyLists.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

using namespace platform;
using platform::test::nestedBinaryArrays;

namespace {

using Format = PropertyList::Format;

// 0001-01-01 and 2100-01-01 as seconds since 2001-01-01.
constexpr double firstDayOfYearOne = -63113904000.0;
constexpr double firstDayOf2100 = 3124137600.0;

Value edgeValues()
{
    return Value(ValueDictionary {
        { "twoToThe63", Value(9223372036854775808ull) },
        { "twoToThe64MinusOne", Value(18446744073709551615ull) },
        { "smallest", Value(static_cast<long long>(INT64_MIN)) },
        { "yearOne", Value(Date { firstDayOfYearOne }) },
        { "year2100", Value(Date { firstDayOf2100 }) },
    });
}

// What Python's plistlib reads from `path`, one "key=value" line per member, sorted by key.
std::optional<std::string> readWithPython(const std::string& path)
{
    std::string command = "python3 -c 'import plistlib,sys\n"
                          "d = plistlib.load(open(sys.argv[1], \"rb\"))\n"
                          "print(\";\".join(f\"{k}={d[k]}\" for k in sorted(d)))' "
        + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    std::array<char, 512> buffer;
    while (auto count = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), count);
    if (pclose(pipe) != 0)
        return "failed: " + output;
    return output;
}

// A binary list of `levels` arrays, each holding the next one 255 times: about a kilobyte that
// stands for 255^levels objects.
Data sharedBinaryArrays(int levels)
{
    Data out { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
    std::vector<std::size_t> offsets;
    for (int i = 0; i <= levels; ++i) {
        offsets.push_back(out.size());
        if (i == levels) {
            out.push_back(0x08);
            break;
        }
        out.insert(out.end(), { 0xAF, 0x10, 0xFF });
        out.insert(out.end(), 255, std::uint8_t(i + 1));
    }
    auto table = out.size();
    for (auto offset : offsets)
        out.insert(out.end(), { std::uint8_t(offset >> 8), std::uint8_t(offset) });
    Data trailer(32, 0);
    trailer[6] = 2;
    trailer[7] = 1;
    trailer[15] = std::uint8_t(offsets.size());
    trailer[30] = std::uint8_t(table >> 8);
    trailer[31] = std::uint8_t(table);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

} // namespace

TEST(PropertyListRange, EdgesOfTheIntegerAndDateRangesRoundTripInBothFormatsAndPythonReadsThem)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 here";
    test::TestFolder folder;
    for (auto format : { Format::binary, Format::xml }) {
        auto data = PropertyList::write(edgeValues(), format);
        EXPECT_EQ(PropertyList::read(data), edgeValues()) << PropertyList::read(data).description();
        auto path = folder / (format == Format::binary ? "edges.bplist" : "edges.plist");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        auto python = readWithPython(path);
        ASSERT_TRUE(python);
        EXPECT_EQ(*python,
            "smallest=-9223372036854775808;twoToThe63=9223372036854775808;twoToThe64MinusOne=18446744073709551615;"
            "year2100=2100-01-01 00:00:00;yearOne=0001-01-01 00:00:00\n");
    }
}

TEST(PropertyListRange, BinaryDatesKeepTheirFractionAndXMLDatesAreWholeSeconds)
{
    struct Case {
        double seconds;
        const char* xml;
    };
    const Case cases[] = {
        { 12.5, "2001-01-01T00:00:12Z" },
        { -0.25, "2000-12-31T23:59:59Z" },
        { 1e9 + 0.001, "2032-09-09T01:46:40Z" },
        { firstDayOfYearOne + 0.75, "0001-01-01T00:00:00Z" },
    };
    for (const auto& item : cases) {
        Value date(Date { item.seconds });
        EXPECT_EQ(PropertyList::read(PropertyList::write(date, Format::binary)), date) << item.seconds;
        auto xml = PropertyList::writeXML(date);
        EXPECT_NE(xml.find(std::string("<date>") + item.xml + "</date>"), std::string::npos) << xml;
        EXPECT_EQ(PropertyList::read(std::string_view(xml)).dateValue()->timeIntervalSinceReferenceDate,
            std::floor(item.seconds));
    }
    // A fraction written by another program is still read.
    auto text = std::string("<plist version=\"1.0\"><date>2001-01-01T00:00:12.5Z</date></plist>");
    EXPECT_EQ(PropertyList::read(std::string_view(text)), Value(Date { 12.5 }));
}

TEST(PropertyListRange, AnXMLFileWithASubSecondDateIsReadByPython)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 here";
    test::TestFolder folder;
    auto path = folder / "preferences.plist";
    PropertyList::writeFile(
        path, Value(ValueDictionary { { "saved", Value(Date { 12.5 }) }, { "name", Value("x") } }), Format::xml);
    EXPECT_EQ(readWithPython(path), "name=x;saved=2001-01-01 00:00:12\n");
}

// Other readers of the format refuse NaN and times outside the years 1 to 9999: such a date is refused
// when read, with a message that says so, and never written.
TEST(PropertyListRange, DatesOutsideTheYearsOneTo9999AreRefusedWhenReadAndWhenWritten)
{
    const double lastSecondOf9999 = 252423993599.0;
    EXPECT_EQ(PropertyList::read(PropertyList::write(Value(Date { lastSecondOf9999 }), Format::binary)),
        Value(Date { lastSecondOf9999 }));
    for (double seconds :
        { std::nan(""), double(INFINITY), -double(INFINITY), firstDayOfYearOne - 1, lastSecondOf9999 + 1 }) {
        SCOPED_TRACE(seconds);
        // A binary list holding the date, made from one holding 0 (0x33, then the eight bytes).
        auto binary = PropertyList::write(Value(Date { 0 }), Format::binary);
        ASSERT_EQ(binary[8], 0x33);
        auto bits = std::bit_cast<std::uint64_t>(seconds);
        for (int i = 0; i < 8; ++i)
            binary[9 + i] = std::uint8_t(bits >> (56 - 8 * i));
        try {
            PropertyList::read(binary);
            ADD_FAILURE() << "read";
        } catch (const Error& error) {
            EXPECT_NE(
                error.localizedDescription().find("date that is not a time in the years 1 to 9999"), std::string::npos)
                << error.localizedDescription();
        }
        for (auto format : { Format::binary, Format::xml })
            EXPECT_THROW(PropertyList::write(Value(Date { seconds }), format), Error);
    }
    for (const char* date : { "0000-12-31T23:59:59Z", "-0001-01-01T00:00:00Z" }) {
        auto text = std::string("<plist version=\"1.0\"><date>") + date + "</date></plist>";
        EXPECT_THROW(PropertyList::read(std::string_view(text)), Error) << date;
    }
}

TEST(PropertyListRange, WhatCannotBeKeptIsRefusedNotWrapped)
{
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case cases[] = {
        { "integer over 2^64 − 1", "<integer>18446744073709551616</integer>" },
        { "integer under −2^63", "<integer>-9223372036854775809</integer>" },
        { "date with a month 13", "<date>2001-13-01T00:00:00Z</date>" },
        { "key without a value", "<dict><key>a</key></dict>" },
        { "value without a key", "<dict><string>a</string></dict>" },
    };
    for (const auto& item : cases) {
        auto text = "<plist version=\"1.0\">" + item.xml + "</plist>";
        EXPECT_THROW(PropertyList::read(std::string_view(text)), Error) << item.name;
    }
    // Sixteen bytes beyond 64 bits in a binary list.
    Data beyond { 'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 8 };
    Data trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;
    trailer[31] = 25;
    beyond.insert(beyond.end(), trailer.begin(), trailer.end());
    EXPECT_THROW(PropertyList::read(beyond), Error);
    beyond[16] = 0; // now 2^64 − 1: kept
    EXPECT_EQ(PropertyList::read(beyond), Value(18446744073709551615ull));
}

TEST(PropertyListRange, NestingAndSharedObjectsAreRefusedWithoutExhaustingTheStackOrTheMemory)
{
    // 100,000 nested arrays in under a megabyte: refused at the nesting limit, not parsed to the bottom.
    auto deep = nestedBinaryArrays(100'000);
    ASSERT_LT(deep.size(), 1'000'000u);
    EXPECT_THROW(PropertyList::read(deep), Error);
    EXPECT_EQ(PropertyList::read(nestedBinaryArrays(500)).kind(), Value::Kind::array); // within the limit

    std::string xml = "<plist version=\"1.0\">";
    for (int i = 0; i < 100'000; ++i)
        xml += "<array>";
    for (int i = 0; i < 100'000; ++i)
        xml += "</array>";
    xml += "</plist>";
    EXPECT_THROW(PropertyList::read(std::string_view(xml)), Error);

    // Four levels of 255 references to the next level: 4 billion objects from about a kilobyte.
    auto shared = sharedBinaryArrays(4);
    EXPECT_THROW(PropertyList::read(shared), Error);
    EXPECT_EQ(PropertyList::read(sharedBinaryArrays(2)).arrayValue()->size(), 255u); // 65,281 objects: kept
}

// Lists read against one budget share its allowance: each is within it alone, not both together.
// Only binary lists are read that way; XML is refused before any of it is parsed.
TEST(PropertyListRange, ListsReadAgainstOneBudgetShareItsAllowance)
{
    auto half = sharedBinaryArrays(2); // 65,281 objects
    auto budget = PropertyList::ReadBudget::forInput(half.size());
    budget.objects = 3 * 65'281 / 2;
    EXPECT_EQ(PropertyList::readBinary(half.data(), half.size(), budget).arrayValue()->size(), 255u);
    EXPECT_FALSE(budget.exceeded);
    EXPECT_THROW(PropertyList::readBinary(half.data(), half.size(), budget), Error);
    EXPECT_TRUE(budget.exceeded);

    // Bytes as well: a list of text spends what it holds, its Value and its text's block.
    auto text = PropertyList::write(Value(std::string(100, 'a')));
    budget = PropertyList::ReadBudget::forInput(text.size());
    EXPECT_NO_THROW(PropertyList::readBinary(text.data(), text.size(), budget));
    const auto cost = PropertyList::ReadBudget::forInput(text.size()).bytes - budget.bytes;
    EXPECT_GE(cost, sizeof(Value) + 101);
    budget.bytes = cost + cost / 2;
    EXPECT_NO_THROW(PropertyList::readBinary(text.data(), text.size(), budget));
    EXPECT_EQ(budget.bytes, cost / 2);
    EXPECT_THROW(PropertyList::readBinary(text.data(), text.size(), budget), Error);

    auto xml = PropertyList::write(Value(1), Format::xml);
    budget = PropertyList::ReadBudget::forInput(xml.size());
    EXPECT_THROW(PropertyList::readBinary(xml.data(), xml.size(), budget), Error);
    EXPECT_EQ(budget.objects, PropertyList::ReadBudget::forInput(xml.size()).objects);
}

// A container whose count is over the objects the budget has left is refused as it is met, before
// room is made for its entries or any of them is read.
TEST(PropertyListRange, AContainerLargerThanTheBudgetLeftIsRefusedBeforeItsEntriesAreRead)
{
    Data array { 0xAF, 0x11, 0x03, 0xE8 }; // 1,000 entries, each a reference to the one integer
    for (int entry = 0; entry < 1000; ++entry)
        test::appendReference(array, 1, 2);
    auto list = test::binaryPropertyList({ array, { 0x10, 0x01 } }, 2);
    auto budget = PropertyList::ReadBudget::forInput(list.size());
    budget.objects = 100;
    EXPECT_THROW(PropertyList::readBinary(list.data(), list.size(), budget), Error);
    EXPECT_TRUE(budget.exceeded);
    EXPECT_EQ(budget.objects, 99u); // the array itself, none of its entries
    budget.objects = 1001;
    EXPECT_EQ(PropertyList::readBinary(list.data(), list.size(), budget).arrayValue()->size(), 1000u);

    // 512 arrays nested in one another, each claiming about all the objects of the budget: what the
    // open arrays make room for is charged as each is met, so the second or third is refused for want of
    // bytes, not the whole stack reserved until the depth limit refuses it.
    constexpr std::size_t levels = 512;
    constexpr std::size_t claimed = (std::size_t { 1 } << 18) - 2 * levels;
    std::vector<Data> nested;
    for (std::size_t level = 0; level < levels; ++level) {
        nested.push_back({ 0xAF, 0x12 });
        test::appendReference(nested.back(), claimed, 4);
        test::appendReference(nested.back(), level + 1, 2); // the first entry: the next array
    }
    nested.push_back({ 0x09 });
    nested.back().resize(2 * claimed, 0); // room for every array's claimed references, shared
    auto deep = test::binaryPropertyList(nested, 2);
    budget = PropertyList::ReadBudget::forInput(deep.size());
    EXPECT_THROW(PropertyList::readBinary(deep.data(), deep.size(), budget), Error);
    EXPECT_TRUE(budget.exceeded);
    EXPECT_LE(PropertyList::ReadBudget::forInput(deep.size()).objects - budget.objects, 3u);
}

// An object referred to again and again is copied at most twice: from its second reading on, its
// references share one value, which a change through a non-const accessor copies first. Each reference
// is charged what reading it again would, as if it were a copy of its own.
TEST(PropertyListRange, AnObjectReferredToAgainIsSharedAndChargedAsACopy)
{
    auto text = [](std::uint8_t marker, std::size_t length, std::size_t unitSize) {
        Data object { marker, 0x10, std::uint8_t(length) };
        for (std::size_t i = 0; i < length; ++i) {
            object.insert(object.end(), unitSize - 1, 0);
            object.push_back(std::uint8_t('a' + i % 26));
        }
        return object;
    };
    auto container = [&](std::uint8_t marker, std::size_t first) {
        Data object { marker };
        test::appendReference(object, first + 1, 2);
        test::appendReference(object, first + 2, 2);
        return std::vector<Data> { object, text(0x5F, 1, 1), text(0x5F, 40, 1) };
    };
    struct Case {
        const char* name;
        std::function<std::vector<Data>(std::size_t first)> objects; // the shared object's, from `first` on
        std::function<const void*(const Value&)> storage;
        std::function<void(Value&)> change; // through a non-const accessor; none for text
    };
    const Case cases[] = {
        { "text", [&](std::size_t) { return std::vector<Data> { text(0x5F, 40, 1) }; },
            [](const Value& value) -> const void* { return value.stringValue(); }, nullptr },
        { "UTF-16 text", [&](std::size_t) { return std::vector<Data> { text(0x6F, 40, 2) }; },
            [](const Value& value) -> const void* { return value.stringValue(); }, nullptr },
        { "data", [&](std::size_t) { return std::vector<Data> { text(0x4F, 40, 1) }; },
            [](const Value& value) -> const void* { return value.dataValue(); },
            [](Value& value) { value.dataValue()->push_back(1); } },
        { "array", [&](std::size_t first) { return container(0xA2, first); },
            [](const Value& value) -> const void* { return value.arrayValue(); },
            [](Value& value) { value.arrayValue()->emplace_back(1); } },
        { "dictionary", [&](std::size_t first) { return container(0xD1, first); },
            [](const Value& value) -> const void* { return value.dictionaryValue(); },
            [](Value& value) { value.dictionaryValue()->emplace("b", 1); } },
    };
    constexpr std::size_t references = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The top array refers to one object, or to as many copies of it.
        auto list = [&](bool copies) {
            std::vector<Data> objects { { 0xA6 } };
            for (std::size_t i = 0; i < references; ++i) {
                auto first = objects.size();
                test::appendReference(objects.front(), copies ? first : 1, 2);
                if (copies || i == 0)
                    for (auto& object : c.objects(first))
                        objects.push_back(object);
            }
            return test::binaryPropertyList(objects, 2);
        };
        auto read = [](const Data& bytes, PropertyList::ReadBudget& left) {
            left = PropertyList::ReadBudget::forInput(1 << 20);
            return PropertyList::readBinary(bytes.data(), bytes.size(), left);
        };
        PropertyList::ReadBudget sharedLeft, copiesLeft;
        auto shared = read(list(false), sharedLeft);
        const auto copies = read(list(true), copiesLeft);
        ASSERT_EQ(shared, copies);
        EXPECT_EQ(sharedLeft.objects, copiesLeft.objects);
        EXPECT_EQ(sharedLeft.copiedBytes, copiesLeft.copiedBytes);
        EXPECT_LE(sharedLeft.bytes, copiesLeft.bytes);

        auto& entries = *shared.arrayValue();
        std::set<const void*> held;
        for (const auto& entry : entries)
            held.insert(c.storage(entry));
        EXPECT_EQ(held.size(), 2u); // the first reading's, and the second's that the others share
        if (c.change) {
            auto changed = entries[2];
            c.change(changed);
            EXPECT_NE(changed, entries[3]);
            EXPECT_EQ(entries[3], copies.arrayValue()->at(3));
            EXPECT_NE(c.storage(changed), c.storage(entries[3]));
        }
    }
}

// What a list shares is written once and referred to again, so a list read from a few hundred bytes is
// not written out at each of its 64,000 references; read back, it is the same value. A shared container
// still counts its nesting at every reference.
TEST(PropertyListRange, WhatAValueSharesIsWrittenOnceAndReadBackTheSame)
{
    // Three levels of arrays, each referring 40 times to the next, down to one number.
    constexpr std::size_t levels = 3, width = 40;
    std::vector<Data> objects;
    for (std::size_t level = 0; level < levels; ++level) {
        objects.push_back({ 0xAF, 0x10, std::uint8_t(width) });
        for (std::size_t i = 0; i < width; ++i)
            test::appendReference(objects.back(), level + 1, 1);
    }
    objects.push_back({ 0x10, 7 });
    const auto list = test::binaryPropertyList(objects, 1);
    const auto value = PropertyList::read(list);
    const auto written = PropertyList::write(value, Format::binary);
    EXPECT_LT(written.size(), 4 * list.size());
    EXPECT_EQ(PropertyList::read(written), value);

    constexpr std::size_t limit = 512;
    auto around = [](std::size_t arrays, Value inner) {
        for (std::size_t i = 0; i < arrays; ++i)
            inner = Value(ValueArray { inner });
        return inner;
    };
    const auto shared = Value::sharing(around(3, Value(true)));
    // The top array holds the shared one and a chain of arrays around it, its deepest array at
    // depth chain + 3.
    for (auto [chain, fits] : { std::pair { limit - 4, true }, { limit - 3, false } }) {
        SCOPED_TRACE(chain);
        const Value top(ValueArray { shared, around(chain, shared) });
        if (fits)
            EXPECT_EQ(PropertyList::read(PropertyList::write(top, Format::binary)), top);
        else
            EXPECT_THROW(PropertyList::write(top, Format::binary), Error);
    }
}

// A shared container met again where its nesting would pass the depth limit is refused, as reading it
// again would be: the limit falls at the same depth whether the container was met before or not.
TEST(PropertyListRange, ASharedContainerIsRefusedWhereReadingItAgainWouldPassTheDepthLimit)
{
    constexpr std::size_t limit = 512, height = 3;
    // The top array refers `before` times to a container `height` deep, then to a chain of `chain`
    // arrays around it.
    auto list = [&](std::size_t before, std::size_t chain) {
        const std::size_t shared = 1, firstOfChain = shared + height;
        std::vector<Data> objects { { std::uint8_t(0xA0 | (before + 1)) } };
        for (std::size_t i = 0; i < before; ++i)
            test::appendReference(objects.front(), shared, 2);
        test::appendReference(objects.front(), firstOfChain, 2);
        for (std::size_t level = 0; level < height; ++level) {
            objects.push_back({ 0xA1 });
            test::appendReference(objects.back(), level + 1 < height ? shared + level + 1 : firstOfChain + chain, 2);
        }
        for (std::size_t level = 0; level < chain; ++level) {
            objects.push_back({ 0xA1 });
            test::appendReference(objects.back(), level + 1 < chain ? firstOfChain + level + 1 : shared, 2);
        }
        objects.push_back({ 0x09 });
        return test::binaryPropertyList(objects, 2);
    };
    // Its deepest array at depth chain + height + 1, counting the top one.
    const std::size_t deepest = limit - height - 1;
    for (std::size_t before : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(before);
        EXPECT_NO_THROW(PropertyList::read(list(before, deepest)));
        EXPECT_THROW(PropertyList::read(list(before, deepest + 1)), Error);
    }
}

// Each object is charged what it holds, not only its decoded bytes: 260,100 references to one 64-byte
// text decode to 16.6 MB, within the allowance of a 1 KB list, but hold over twice that (a Value and
// a heap block each), and are refused.
TEST(PropertyListRange, WhatObjectsHoldIsChargedNotOnlyTheirBytes)
{
    std::vector<Data> objects { { 0xA4, 0, 1, 0, 1, 0, 1, 0, 1 } };
    for (std::size_t level = 1; level <= 2; ++level) {
        objects.push_back({ 0xAF, 0x10, 0xFF });
        for (int i = 0; i < 255; ++i)
            test::appendReference(objects.back(), level + 1, 2);
    }
    objects.push_back({ 0x5F, 0x10, 64 });
    objects.back().resize(objects.back().size() + 64, 'x');
    auto fanOut = test::binaryPropertyList(objects, 2);
    ASSERT_LT(fanOut.size(), 2000u);
    auto budget = PropertyList::ReadBudget::forInput(fanOut.size());
    ASSERT_LT(260'100u * 64, budget.bytes);
    EXPECT_THROW(PropertyList::readBinary(fanOut.data(), fanOut.size(), budget), Error);
    EXPECT_TRUE(budget.exceeded);
    // As many objects that hold little are read: one array of small integers at the objects' limit.
    const auto limit = PropertyList::ReadBudget::forInput(0).objects;
    auto plain = PropertyList::write(Value(ValueArray(limit - 1, Value(7))));
    EXPECT_EQ(PropertyList::read(plain).arrayValue()->size(), limit - 1);
}

// Text in a binary list is UTF-8 once read, or the list is refused: "ASCII" strings and keys with a
// byte over 0x7F, as UTF-16 strings with an unpaired surrogate are. UIDs, like integers, are at most
// 64 bits.
TEST(PropertyListRange, TextThatWouldNotBeUTF8AndUIDsOver64BitsAreRefused)
{
    auto inDictionary = [](Data key) { return test::binaryPropertyList({ { 0xD1, 1, 2 }, key, { 0x09 } }); };
    Data uid16 { 0x8F };
    uid16.insert(uid16.end(), 16, 0x01);
    struct Case {
        const char* name;
        Data list;
        std::optional<Value> read; // nothing: refused
    };
    const Case cases[] = {
        { "ASCII", test::binaryPropertyList({ { 0x53, 'a', 'b', 'c' } }), Value("abc") },
        { "Latin-1 byte", test::binaryPropertyList({ { 0x53, 'a', 0xE9, 'b' } }), std::nullopt },
        { "overlong slash", test::binaryPropertyList({ { 0x52, 0xC0, 0xAF } }), std::nullopt },
        { "encoded surrogates", test::binaryPropertyList({ { 0x56, 0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80 } }),
            std::nullopt },
        { "UTF-8 in an ASCII string", test::binaryPropertyList({ { 0x52, 0xC3, 0xA9 } }), std::nullopt },
        { "the same text as UTF-16", test::binaryPropertyList({ { 0x61, 0x00, 0xE9 } }), Value("\u00e9") },
        { "unpaired surrogate", test::binaryPropertyList({ { 0x61, 0xD8, 0x00 } }), std::nullopt },
        { "key with a byte over 0x7F", inDictionary({ 0x51, 0xE9 }), std::nullopt },
        { "ASCII key", inDictionary({ 0x51, 'k' }), Value(ValueDictionary { { "k", true } }) },
        { "UID of 8 bytes", test::binaryPropertyList({ { 0x87, 0xFF, 0, 0, 0, 0, 0, 0, 1 } }),
            Value(ValueDictionary { { "CF$UID", Value(0xFF00000000000001ull) } }) },
        { "UID of 16 bytes", test::binaryPropertyList({ uid16 }), std::nullopt },
        { "UID of 9 bytes", test::binaryPropertyList({ { 0x88, 0, 0, 0, 0, 0, 0, 0, 0, 1 } }), std::nullopt },
    };
    for (const auto& c : cases) {
        if (c.read)
            EXPECT_EQ(PropertyList::read(c.list), *c.read) << c.name;
        else
            EXPECT_THROW(PropertyList::read(c.list), Error) << c.name;
    }
    // The byte over 0x7F anywhere in a text longer than the reader checks at once, as a value and as a key.
    for (std::size_t at = 0; at < 19; ++at) {
        Data text { 0x5F, 0x10, 19 };
        text.insert(text.end(), 19, 'a');
        text[3 + at] = 0x80;
        EXPECT_THROW(PropertyList::read(test::binaryPropertyList({ text })), Error) << at;
        EXPECT_THROW(PropertyList::read(inDictionary(text)), Error) << at;
    }
}

// Keys in any order make the same dictionary, and of a key repeated the last value is kept, in both
// formats: whether each member goes just after the one placed before it or elsewhere.
TEST(PropertyListRange, ADictionaryKeepsTheLastOfRepeatedKeysInAnyOrder)
{
    // A dictionary of `keys` (one-letter texts) each with the integer of its position.
    auto dictionary = [](std::string_view keys) {
        // Past 14 members the count follows the marker as an integer object.
        std::vector<Data> objects { keys.size() < 15 ? Data { std::uint8_t(0xD0 | keys.size()) }
                                                     : Data { 0xDF, 0x10, std::uint8_t(keys.size()) } };
        for (std::size_t i = 0; i < 2 * keys.size(); ++i)
            objects[0].push_back(std::uint8_t(1 + i));
        for (char key : keys)
            objects.push_back({ 0x51, std::uint8_t(key) });
        for (std::size_t i = 0; i < keys.size(); ++i)
            objects.push_back({ 0x10, std::uint8_t(i) });
        return test::binaryPropertyList(objects);
    };
    auto expected = [](std::string_view keys) {
        ValueDictionary members;
        for (std::size_t i = 0; i < keys.size(); ++i)
            members.insert_or_assign(std::string(1, keys[i]), Value(static_cast<long long>(i)));
        return Value(members);
    };
    for (std::string_view keys :
        { "abcde", "edcba", "aab", "abab", "bab", "acbd", "dbacb", "ecdcba", "abca", "cabcab", "aaaa",
            // 20 keys each twice, shuffled: past 16 members an unstable sort would keep either of a pair.
            "fpmtpkkbiltaiossclhermhgrncbnqjqdgoedfja" }) {
        EXPECT_EQ(PropertyList::read(dictionary(keys)), expected(keys)) << keys;
        std::string xml = "<plist version=\"1.0\"><dict>";
        for (std::size_t i = 0; i < keys.size(); ++i)
            xml += "<key>" + std::string(1, keys[i]) + "</key><integer>" + std::to_string(i) + "</integer>";
        xml += "</dict></plist>";
        EXPECT_EQ(PropertyList::read(Data(xml.begin(), xml.end())), expected(keys)) << keys;
    }
}

// A key object that many dictionaries refer to is held once from its second reading on: each dictionary
// holds the shared text, not a copy. Each reference is charged what reading the key again would cost.
TEST(PropertyListRange, AKeyReferredToAgainIsSharedAndChargedAsACopy)
{
    constexpr std::size_t dictionaries = 6;
    for (std::uint8_t marker : { 0x5F, 0x6F }) { // ASCII and UTF-16 text
        SCOPED_TRACE(int(marker));
        // The top array's dictionaries `{key: true}` refer to one key of 40 units, or each to a copy.
        auto list = [&](bool copies) {
            std::vector<Data> objects { { std::uint8_t(0xA0 | dictionaries) } };
            for (std::size_t i = 0; i < dictionaries; ++i)
                test::appendReference(objects.front(), 1 + i, 2);
            const std::size_t firstKey = 1 + dictionaries, yes = firstKey + (copies ? dictionaries : 1);
            for (std::size_t i = 0; i < dictionaries; ++i) {
                objects.push_back({ 0xD1 });
                test::appendReference(objects.back(), firstKey + (copies ? i : 0), 2);
                test::appendReference(objects.back(), yes, 2);
            }
            for (std::size_t i = 0; i < (copies ? dictionaries : 1); ++i) {
                Data key { marker, 0x10, 40 };
                for (int unit = 0; unit < 40; ++unit) {
                    if (marker == 0x6F)
                        key.push_back(0);
                    key.push_back(std::uint8_t('a' + unit % 26));
                }
                objects.push_back(key);
            }
            objects.push_back({ 0x09 });
            return test::binaryPropertyList(objects, 2);
        };
        auto read = [](const Data& bytes, PropertyList::ReadBudget& left) {
            left = PropertyList::ReadBudget::forInput(1 << 20);
            return PropertyList::readBinary(bytes.data(), bytes.size(), left);
        };
        PropertyList::ReadBudget sharedLeft, copiesLeft;
        const auto shared = read(list(false), sharedLeft);
        const auto copies = read(list(true), copiesLeft);
        ASSERT_EQ(shared, copies);
        EXPECT_EQ(sharedLeft.objects, copiesLeft.objects);
        EXPECT_EQ(sharedLeft.copiedBytes, copiesLeft.copiedBytes);
        EXPECT_LE(sharedLeft.bytes, copiesLeft.bytes);
        std::set<const std::string*> texts;
        for (const auto& entry : *shared.arrayValue())
            texts.insert(&entry.dictionaryValue()->begin()->first.str());
        EXPECT_EQ(texts.size(), 2u); // the first reading's, and the second's that the others share
    }
}

// Arrays and dictionaries nested as deep as the limit allows are written and read back in both
// formats; one level more is refused by both writers and both readers.
TEST(PropertyListRange, BothFormatsReadBackWhatTheyWriteNestedToTheLimitAndRefuseOneLevelMore)
{
    constexpr int limit = 512;
    auto nested = [](int levels, Value innermost, bool dictionaries = false) {
        // Moved in, not copied from a list: each level would copy all below it.
        for (int level = 0; level < levels; ++level) {
            if (dictionaries) {
                ValueDictionary outer;
                outer.emplace("k", std::move(innermost));
                innermost = Value(std::move(outer));
            } else {
                ValueArray outer;
                outer.push_back(std::move(innermost));
                innermost = Value(std::move(outer));
            }
        }
        return innermost;
    };
    struct Case {
        const char* name;
        Value value;
        bool written;
    };
    const Case cases[] = {
        { "arrays to the limit holding a leaf", nested(limit, Value("leaf")), true },
        { "arrays to the limit, the innermost empty", nested(limit - 1, Value(ValueArray {})), true },
        { "dictionaries to the limit holding a leaf", nested(limit, Value(1), true), true },
        { "one array more", nested(limit, Value(ValueArray {})), false },
        { "one dictionary more", nested(limit + 1, Value(1), true), false },
    };
    for (auto format : { Format::binary, Format::xml }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format == Format::xml ? " as XML" : " as binary"));
            if (!c.written) {
                EXPECT_THROW(PropertyList::write(c.value, format), Error);
                continue;
            }
            try {
                EXPECT_EQ(PropertyList::read(PropertyList::write(c.value, format)), c.value);
            } catch (const Error& error) {
                ADD_FAILURE() << error.localizedDescription();
            }
        }
    }

    // Lists from elsewhere.
    auto xmlArrays = [](int levels) {
        std::string xml = "<plist version=\"1.0\">";
        for (int level = 0; level < levels; ++level)
            xml += "<array>";
        for (int level = 0; level < levels; ++level)
            xml += "</array>";
        return xml + "</plist>";
    };
    EXPECT_EQ(PropertyList::read(std::string_view(xmlArrays(limit))), nested(limit - 1, Value(ValueArray {})));
    EXPECT_THROW(PropertyList::read(std::string_view(xmlArrays(limit + 1))), Error);
    EXPECT_EQ(PropertyList::read(nestedBinaryArrays(limit - 1)), nested(limit - 1, Value(ValueArray {})));
    EXPECT_THROW(PropertyList::read(nestedBinaryArrays(limit)), Error);
}
