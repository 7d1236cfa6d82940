/*
 * Checks the pasteboard: lazy writers, conversion between data, text and property lists, shared
 * byte buffers, owners that supply declared types when read, and reads across several items.
 * Writers and owners are asked only when a type is read, and the answer is kept. The recording
 * helpers count or log each call, which shows when and how often the pasteboard asks. Each test
 * makes its own uniquely named pasteboard, so contents and change counts do not carry over between
 * tests.
 */
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/Testing/Bytes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace platform;
using platform::test::bytes;

namespace {

// Two custom types used by the writer and shared-data tests; only fcpxmlV10 is given a value.
const PasteboardType fcpxmlV10 { "com.apple.finalcutpro.xml.v1-10" };
const PasteboardType fcpxml { "com.apple.finalcutpro.xml" };

// Offers its types and notes every type it is asked to make.
class CountingWriter : public PasteboardWriting {
public:
    std::vector<PasteboardType> offered;
    std::map<PasteboardType, Value> values;
    // This is mutable because it is filled from the const pasteboardPropertyListForType.
    mutable std::vector<PasteboardType> asked;

    // The list is returned as set, duplicates included, so the pasteboard must remove the
    // duplicates itself.
    std::vector<PasteboardType> writableTypesForPasteboard(const Pasteboard&) const override { return offered; }
    std::optional<Value> pasteboardPropertyListForType(const PasteboardType& type) const override
    {
        asked.push_back(type);
        auto found = values.find(type);
        // A type with no value gives nothing: the type is offered but cannot be made.
        return found == values.end() ? std::nullopt : std::optional<Value>(found->second);
    }
};

class RecordingOwner : public PasteboardOwner {
public:
    std::vector<std::string> log;
    void pasteboardProvideDataForType(Pasteboard& pasteboard, const PasteboardType& type) override
    {
        log.push_back("provide " + type.rawValue);
        // The value is supplied by writing it back into the pasteboard; the read that triggered
        // this call answers from it.
        pasteboard.setStringForType("provided", type);
    }
    void pasteboardChangedOwner(Pasteboard&) override { log.push_back("lost"); }
};

} // namespace

TEST(PasteboardTest, WriterIsAskedOnlyForTheTypeThatIsReadAndOnlyOnce)
{
    auto pasteboard = Pasteboard::withUniqueName();
    auto writer = std::make_shared<CountingWriter>();
    // fcpxmlV10 is offered twice, but types() below lists it once, in first-offered order.
    writer->offered = { fcpxmlV10, fcpxmlV10, fcpxml, PasteboardType::string };
    writer->values[fcpxmlV10] = Value(bytes("<fcpxml/>"));

    long before = pasteboard->changeCount();
    ASSERT_TRUE(pasteboard->writeObjects({ writer }));
    EXPECT_GT(pasteboard->changeCount(), before);
    EXPECT_EQ(pasteboard->types(), (std::vector<PasteboardType> { fcpxmlV10, fcpxml, PasteboardType::string }));
    // Writing asks the writer for nothing; values are made only when read.
    EXPECT_TRUE(writer->asked.empty());

    EXPECT_EQ(pasteboard->dataForType(fcpxmlV10), bytes("<fcpxml/>"));
    // The second read uses the kept value, so asked still holds one entry.
    EXPECT_EQ(pasteboard->dataForType(fcpxmlV10), bytes("<fcpxml/>"));
    EXPECT_EQ(writer->asked, std::vector<PasteboardType> { fcpxmlV10 });

    // A type the writer offers but cannot make reads as nothing, and is not asked again.
    EXPECT_EQ(pasteboard->dataForType(PasteboardType::string), std::nullopt);
    EXPECT_EQ(pasteboard->stringForType(PasteboardType::string), std::nullopt);
    EXPECT_EQ(writer->asked, (std::vector<PasteboardType> { fcpxmlV10, PasteboardType::string }));
}

TEST(PasteboardTest, ValuesReadAsDataTextAndPropertyList)
{
    struct Case {
        const char* name;
        Value stored;
        std::optional<std::string> text;
        std::optional<Value> propertyList;
    };
    ValueArray paths { Value("/a"), Value("/b") };
    const Case cases[] = {
        { "text", Value("h\xC3\xA9llo"), "h\xC3\xA9llo", Value("h\xC3\xA9llo") },
        { "UTF-8 bytes", Value(bytes("plain")), "plain", std::nullopt },
        { "other bytes", Value(Data { 0xff, 0xfe, 0x00 }), std::nullopt, std::nullopt },
        // Not text, though each is shaped like UTF-8: an overlong '/', a surrogate, past U+10FFFF.
        { "overlong form", Value(Data { 'a', 0xc0, 0xaf }), std::nullopt, std::nullopt },
        { "surrogate", Value(Data { 0xed, 0xa0, 0x80 }), std::nullopt, std::nullopt },
        { "past the last code point", Value(Data { 0xf4, 0x90, 0x80, 0x80 }), std::nullopt, std::nullopt },
        { "property list", Value(paths), std::nullopt, Value(paths) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = PasteboardItem::make();
        const PasteboardType type { "org.example.value" };
        // Every kind of value can be stored; conversion happens only on read.
        ASSERT_TRUE(item->setPropertyListForType(c.stored, type));
        // Text comes from strings and from bytes that are valid UTF-8; the three malformed byte
        // cases and the array give none.
        EXPECT_EQ(item->stringForType(type), c.text);
        // A property list comes from strings and arrays, but not from raw bytes, even bytes that
        // are valid text.
        EXPECT_EQ(item->propertyListForType(type), c.propertyList);
        auto data = item->dataForType(type);
        ASSERT_TRUE(data);
        // dataForType always gives bytes: data as stored, a string as its bytes, and an array as
        // XML whose first five bytes are <?xml.
        if (c.stored.isData())
            EXPECT_EQ(*data, *c.stored.dataValue());
        else if (c.stored.isString())
            EXPECT_EQ(*data, bytes(*c.stored.stringValue()));
        else
            EXPECT_EQ(std::string(data->begin(), data->begin() + 5), "<?xml");
    }
}

TEST(PasteboardTest, DataIsSharedWithReadersAndStillReadsAsTextAndPropertyList)
{
    auto pasteboard = Pasteboard::withUniqueName();
    // With no owner, every value in this test must be set directly.
    pasteboard->declareTypes({ fcpxmlV10, PasteboardType::string }, nullptr);
    const auto plist = bytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><string>hi</string></plist>");
    pasteboard->setDataForType(plist, fcpxmlV10);
    auto first = pasteboard->sharedDataForType(fcpxmlV10);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, plist);
    EXPECT_EQ(pasteboard->sharedDataForType(fcpxmlV10), first); // the item's bytes, not a copy
    EXPECT_EQ(pasteboard->dataForType(fcpxmlV10), plist);
    // The same bytes read as text and, since they are an XML property list holding a string, as
    // the Value "hi".
    EXPECT_EQ(pasteboard->stringForType(fcpxmlV10), std::string(plist.begin(), plist.end()));
    EXPECT_EQ(pasteboard->propertyListForType(fcpxmlV10), Value("hi"));
    // The item itself reports the stored bytes as a data Value, not as the parsed list.
    EXPECT_EQ(pasteboard->pasteboardItems()[0]->pasteboardPropertyListForType(fcpxmlV10), Value(plist));

    // New data replaces the item's value; bytes already handed out stay as they were.
    pasteboard->setDataForType(Data { 0xff, 0xfe }, fcpxmlV10);
    EXPECT_EQ(*first, plist);
    EXPECT_EQ(*pasteboard->sharedDataForType(fcpxmlV10), (Data { 0xff, 0xfe }));
    // These two bytes read as neither text nor a property list.
    EXPECT_EQ(pasteboard->stringForType(fcpxmlV10), std::nullopt);
    EXPECT_EQ(pasteboard->propertyListForType(fcpxmlV10), std::nullopt);
    // A value set otherwise is made into bytes as dataForType makes them; a type without one gives none.
    pasteboard->setStringForType("text", fcpxmlV10);
    EXPECT_EQ(*pasteboard->sharedDataForType(fcpxmlV10), bytes("text"));
    // The string type is declared but never set and has no owner, so it has no bytes; fcpxml was
    // never declared.
    EXPECT_EQ(pasteboard->sharedDataForType(PasteboardType::string), nullptr);
    EXPECT_EQ(pasteboard->sharedDataForType(fcpxml), nullptr);
}

TEST(PasteboardTest, DeclaredTypesAreSuppliedByTheOwnerWhenRead)
{
    auto pasteboard = Pasteboard::withUniqueName();
    auto owner = std::make_shared<RecordingOwner>();
    // declareTypes returns the new change count, and the owner is not asked anything yet.
    long count = pasteboard->declareTypes({ PasteboardType::string, PasteboardType::fileURL }, owner);
    EXPECT_EQ(count, pasteboard->changeCount());
    EXPECT_EQ(pasteboard->types(), (std::vector<PasteboardType> { PasteboardType::string, PasteboardType::fileURL }));
    EXPECT_TRUE(owner->log.empty());

    EXPECT_EQ(pasteboard->stringForType(PasteboardType::string), "provided");
    // The owner is asked once, for the type that was read, and the value it writes becomes the
    // answer.
    EXPECT_EQ(owner->log, std::vector<std::string> { "provide public.utf8-plain-text" });

    // Data set before a read needs no owner.
    pasteboard->setStringForType("file:///tmp/x", PasteboardType::fileURL);
    EXPECT_EQ(pasteboard->stringForType(PasteboardType::fileURL), "file:///tmp/x");

    // Clearing tells the owner it has lost the pasteboard, drops all types and items, and raises
    // the change count.
    pasteboard->clearContents();
    EXPECT_EQ(owner->log.back(), "lost");
    EXPECT_TRUE(pasteboard->types().empty());
    EXPECT_TRUE(pasteboard->pasteboardItems().empty());
    EXPECT_GT(pasteboard->changeCount(), count);
}

TEST(PasteboardTest, ReadsUseTheFirstItemOfferingTheType)
{
    auto pasteboard = Pasteboard::withUniqueName();
    auto first = PasteboardItem::make();
    first->setStringForType("file:///a", PasteboardType::fileURL);
    auto second = PasteboardItem::make();
    second->setStringForType("file:///b", PasteboardType::fileURL);
    second->setStringForType("text", PasteboardType::string);
    // Both items offer fileURL, and reads take the first item's value.
    pasteboard->writeObjects({ first, second });

    EXPECT_EQ(pasteboard->pasteboardItems().size(), 2u);
    EXPECT_EQ(pasteboard->pasteboardItems()[0], first);
    // types() merges the items' types in first-seen order, without duplicates.
    EXPECT_EQ(pasteboard->types(), (std::vector<PasteboardType> { PasteboardType::fileURL, PasteboardType::string }));
    EXPECT_EQ(pasteboard->stringForType(PasteboardType::fileURL), "file:///a");
    EXPECT_EQ(pasteboard->stringForType(PasteboardType::string), "text");
    EXPECT_EQ(
        pasteboard->availableTypeFromArray({ PasteboardType::URL, PasteboardType::string }), PasteboardType::string);
    EXPECT_EQ(
        first->availableTypeFromArray({ PasteboardType::string, PasteboardType::fileURL }), PasteboardType::fileURL);

    // Pasteboards with the same name are the same object, while each unique name gives a new
    // pasteboard.
    EXPECT_EQ(Pasteboard::general(), Pasteboard::withName(Pasteboard::generalName));
    EXPECT_NE(Pasteboard::withUniqueName(), Pasteboard::withUniqueName());
}
