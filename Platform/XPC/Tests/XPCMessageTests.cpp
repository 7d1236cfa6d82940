#include "XPCTestSupport.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace xpctest;

namespace {

Data framed(const Data& payload)
{
    auto header = XPCFrame::header(payload.size());
    Data bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::vector<XPCArgumentValue> echoArguments(std::optional<Data> data)
{
    auto settings = std::make_shared<Settings>();
    settings->enabled = false;
    settings->count = -3;
    settings->rate = 44100.5;
    return { -2.25, std::int64_t { -9000000000 }, true, std::move(data), std::string("héllo <&>"),
        XPCMediaTime { -1001, 30000, 1, 0 }, settings };
}

} // namespace

TEST(XPCMessage, EveryArgumentKindRoundTrips)
{
    Settings::registerClass();
    auto* method = testInterface()->method("echo:");
    for (auto data :
        { std::optional<Data> {}, std::optional<Data> { Data {} }, std::optional<Data> { Data { 0, 1, 255 } } }) {
        XPCMessage message { XPCMessage::Type::call, "echo:", 42, echoArguments(data) };
        auto raw = XPCMessageCoder::decodeEnvelope(XPCMessageCoder::encode(message));
        EXPECT_EQ(raw.selector, "echo:");
        EXPECT_EQ(raw.replyId, 42u);
        auto decoded = XPCMessageCoder::decodeArguments(raw.arguments, method->arguments);
        ASSERT_EQ(decoded.size(), 7u);
        EXPECT_EQ(std::get<double>(decoded[0]), -2.25);
        EXPECT_EQ(std::get<std::int64_t>(decoded[1]), -9000000000);
        EXPECT_TRUE(std::get<bool>(decoded[2]));
        EXPECT_EQ(std::get<std::optional<Data>>(decoded[3]), data); // absent stays absent, empty stays empty
        EXPECT_EQ(std::get<std::string>(decoded[4]), "héllo <&>");
        EXPECT_EQ(std::get<XPCMediaTime>(decoded[5]), (XPCMediaTime { -1001, 30000, 1, 0 }));
        auto settings = std::dynamic_pointer_cast<Settings>(std::get<std::shared_ptr<XPCSecureCoding>>(decoded[6]));
        ASSERT_TRUE(settings);
        EXPECT_FALSE(settings->enabled);
        EXPECT_EQ(settings->count, -3);
        EXPECT_EQ(settings->rate, 44100.5);
    }
}

TEST(XPCMessage, ArchivesAreCheckedBeforeAnythingIsBuilt)
{
    Settings::registerClass();
    auto archive = XPCKeyedArchiver::archivedValue(Settings {});
    struct Case {
        const char* name;
        Value archive;
        std::vector<std::string> allowed;
    };
    ValueDictionary unknownClass = *archive.dictionaryValue();
    unknownClass["class"] = "Unregistered";
    ValueDictionary wrongType = *archive.dictionaryValue();
    (*wrongType["values"].dictionaryValue())["count"] = "seven";
    Case cases[] = {
        { "class outside the allow-list", archive, { "OtherClass" } },
        { "class not registered", Value(unknownClass), { "Unregistered" } },
        { "not an archive", Value(ValueDictionary { { "values", ValueDictionary {} } }), { "TestSettings" } },
    };
    for (auto& c : cases) {
        int before = Settings::constructed;
        EXPECT_THROW(XPCKeyedUnarchiver::unarchivedObject(c.archive, c.allowed), Error) << c.name;
        EXPECT_EQ(Settings::constructed, before) << c.name;
    }
    EXPECT_THROW(XPCKeyedUnarchiver::unarchivedObject(Value(wrongType), { "TestSettings" }), Error);
}

TEST(XPCMessage, MissingKeysDecodeAsZero)
{
    Settings::registerClass();
    Value archive(ValueDictionary { { "class", "TestSettings" }, { "values", ValueDictionary { { "count", 1 } } } });
    auto settings
        = std::dynamic_pointer_cast<Settings>(XPCKeyedUnarchiver::unarchivedObject(archive, { "TestSettings" }));
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->enabled);
    EXPECT_EQ(settings->count, 1);
    EXPECT_EQ(settings->rate, 0.0);
}

TEST(XPCMessage, MalformedMessagesAreRefused)
{
    auto* ping = testInterface()->method("ping:");
    auto encode = [](const Value& value) { return PropertyList::write(value); };
    struct Case {
        const char* name;
        Data payload;
    };
    Case envelopes[] = {
        { "garbage", Data { 'n', 'o', 'p', 'e' } },
        { "empty", Data {} },
        { "not a dictionary", encode(Value(ValueArray { 1, 2 })) },
        { "unknown type", encode(Value(ValueDictionary { { "type", "shout" }, { "arguments", ValueArray {} } })) },
        { "call without selector",
            encode(Value(ValueDictionary { { "type", "call" }, { "arguments", ValueArray {} } })) },
        { "reply without id", encode(Value(ValueDictionary { { "type", "reply" }, { "arguments", ValueArray {} } })) },
        { "negative id",
            encode(Value(ValueDictionary { { "type", "reply" }, { "id", -4 }, { "arguments", ValueArray {} } })) },
        { "no arguments", encode(Value(ValueDictionary { { "type", "call" }, { "selector", "ping:" } })) },
    };
    for (auto& c : envelopes)
        EXPECT_THROW(XPCMessageCoder::decodeEnvelope(c.payload), Error) << c.name;

    struct ArgumentCase {
        const char* name;
        ValueArray values;
        std::vector<XPCArgument> declared;
    };
    using K = XPCArgumentKind;
    ArgumentCase arguments[] = {
        { "too few", {}, ping->arguments },
        { "too many", { 1, 2 }, ping->arguments },
        { "double for integer", { 1.5 }, ping->arguments },
        { "integer for double", { 1 }, { { K::double_ } } },
        { "two data items", { ValueArray { Data {}, Data {} } }, { { K::optionalData } } },
        { "text that is not UTF-8", { std::string("\xff\xfe") }, { { K::string } } },
        { "time without timescale", { ValueDictionary { { "value", 1 }, { "flags", 1 }, { "epoch", 0 } } },
            { { K::mediaTime } } },
        { "time with a timescale beyond 32 bits",
            { ValueDictionary { { "value", 1 }, { "timescale", 1LL << 40 }, { "flags", 1 }, { "epoch", 0 } } },
            { { K::mediaTime } } },
        { "object that is text", { "TestSettings" }, { { K::object, { "TestSettings" } } } },
    };
    for (auto& c : arguments)
        EXPECT_THROW(XPCMessageCoder::decodeArguments(c.values, c.declared), Error) << c.name;
}

TEST(XPCMessage, FrameReaderSplitsAStreamFedByteByByte)
{
    Data first { 1, 2, 3 }, second {}, third(70000, 9);
    Data stream;
    for (auto* payload : { &first, &second, &third }) {
        auto bytes = framed(*payload);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    XPCFrameReader reader;
    std::vector<Data> frames;
    for (auto byte : stream) {
        ASSERT_TRUE(reader.append(&byte, 1));
        while (auto frame = reader.nextFrame())
            frames.push_back(std::move(*frame));
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], first);
    EXPECT_EQ(frames[1], second);
    EXPECT_EQ(frames[2], third);
}

TEST(XPCMessage, FrameReaderRefusesALengthOverTheCap)
{
    XPCFrameReader reader(1024);
    Data bytes = framed(Data(10, 1));
    Data huge { 0xff, 0xff, 0xff, 0x7f, 1, 2, 3 };
    bytes.insert(bytes.end(), huge.begin(), huge.end());
    EXPECT_FALSE(reader.append(bytes.data(), bytes.size()));
    EXPECT_TRUE(reader.isBroken());
    EXPECT_EQ(reader.refusedLength(), 0x7fffffffu);
    // The frame before the broken prefix still comes out.
    auto frame = reader.nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), 10u);
}
