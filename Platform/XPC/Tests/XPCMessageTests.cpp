/*
 * Tests for encoding XPC messages with XPCMessageCoder and reading them back, either decoded from
 * the payload as it was encoded or passed first through an XPCFrameReader that puts the envelope
 * last, as a connection does, and then checked against the method's declared argument kinds. The
 * helpers at the top turn the decoders' refusals, which come back as an empty optional plus a
 * reason string, into platform::Error, so that tests can use EXPECT_THROW and compare reason
 * texts. The frame reader tests feed bytes either through append or through directSpace followed
 * by commitDirect, in pieces of varied size. Tests that refuse new threads run in a child process
 * through EXPECT_EXIT, and the child's exit code names the step that failed.
 */
#include "XPCTestSupport.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/BinaryPropertyLists.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/NoNewThreads.hpp"
#include "Platform/XPC/Detail/XPCFrameHeap.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

using namespace platform;
using namespace xpctest;

namespace {

// Builds one value of each kind that the echo: method declares, in the order that
// EveryArgumentKindRoundTrips reads them back: double, 64-bit integer, flag, optional data, text,
// media time and a Settings object. The integer lies outside 32 bits and the text holds non-ASCII
// and markup characters, so a narrowed or escaped value would show after decoding.
std::vector<XPCArgumentValue> echoArguments(std::optional<Data> data)
{
    auto settings = std::make_shared<Settings>();
    settings->enabled = false;
    // A negative count and a fractional rate, so that a field lost or rounded on its way through
    // the archive would not match.
    settings->count = -3;
    settings->rate = 44100.5;
    return { -2.25, std::int64_t { -9000000000 }, true, std::move(data), std::string("héllo <&>"),
        CMTime { -1001, 30000, 1, 0 }, settings };
}

// The decoders' answers, a refusal thrown as platform::Error with its reason.
XPCRawMessage orThrow(std::optional<XPCRawMessage> message, const std::string& refusal)
{
    // The error code is always 2 in XPCErrorDomain, and the refusal becomes the localized
    // description, which EnvelopeLastFramesDecodeAsTheyWereSent compares between the two ways of
    // decoding.
    if (!message)
        throw Error::withDescription(XPCErrorDomain, 2, refusal);
    return std::move(*message);
}

// Decodes a payload laid out as encode wrote it, with the envelope first. The payload is only
// borrowed.
XPCRawMessage decodedAsSent(const Data& payload)
{
    std::string refusal;
    auto message = XPCMessageCoder::decodeEnvelope(payload, refusal);
    return orThrow(std::move(message), refusal);
}

// Takes the payload by rvalue so that the decoder can keep the frame's own buffer for an
// attachment instead of copying it. EnvelopeLastFramesDecodeAsTheyWereSent checks this by
// comparing pointers.
XPCRawMessage decodedLast(Data&& payload)
{
    std::string refusal;
    auto message = XPCMessageCoder::decodeEnvelopeLast(std::move(payload), refusal);
    return orThrow(std::move(message), refusal);
}

// `payload` as a connection reads it: through the frame reader, its envelope last.
XPCRawMessage received(const Data& payload)
{
    // The reader is capped at the largest payload a frame may have. The header and payload are
    // appended separately, and a failed append is only recorded, not returned.
    XPCFrameReader reader(XPCFrame::maximumPayloadSize, XPCFrameReader::Envelope::last);
    auto header = XPCFrame::header(payload.size());
    EXPECT_TRUE(reader.append(header.data(), header.size()));
    EXPECT_TRUE(reader.append(payload.data(), payload.size()));
    auto frame = reader.nextFrame();
    // With no complete frame, an empty payload is decoded instead. The decoder refuses an empty
    // payload (see "empty" in MalformedMessagesAreRefused), so orThrow throws rather than the test
    // going on with nothing.
    return decodedLast(frame ? std::move(*frame) : Data {});
}

// Takes the message by non-const reference because decoding arguments spends the message's budget.
// TheArgumentsOfAMessageShareOneBudget reads budget.objects before and after this call.
std::vector<XPCArgumentValue> argumentsOf(XPCRawMessage& message, const std::vector<XPCArgument>& declared)
{
    std::string refusal;
    auto arguments = XPCMessageCoder::decodeArguments(message, declared, refusal);
    if (!arguments)
        throw Error::withDescription(XPCErrorDomain, 2, refusal);
    return std::move(*arguments);
}

} // namespace

// Repeats the round trip for absent data, empty data and three bytes, so that the optional data
// argument's three states are each checked.
TEST(XPCMessage, EveryArgumentKindRoundTrips)
{
    // Registered before decoding, because unarchiving looks classes up by name; an unregistered
    // name is refused (see ArchivesAreCheckedBeforeAnythingIsBuilt).
    Settings::registerClass();
    auto* method = testInterface()->method("echo:");
    for (auto data :
        { std::optional<Data> {}, std::optional<Data> { Data {} }, std::optional<Data> { Data { 0, 1, 255 } } }) {
        XPCMessage message { XPCMessage::Type::call, "echo:", 42, echoArguments(data) };
        auto raw = decodedAsSent(XPCMessageCoder::encode(message));
        EXPECT_EQ(raw.selector, "echo:");
        EXPECT_EQ(raw.replyId, 42u);
        auto decoded = argumentsOf(raw, method->arguments);
        // Asserted rather than expected, so that the indexing below never runs past a shorter
        // result.
        ASSERT_EQ(decoded.size(), 7u);
        EXPECT_EQ(std::get<double>(decoded[0]), -2.25);
        EXPECT_EQ(std::get<std::int64_t>(decoded[1]), -9000000000);
        EXPECT_TRUE(std::get<bool>(decoded[2]));
        EXPECT_EQ(std::get<std::optional<Data>>(decoded[3]), data); // absent stays absent, empty stays empty
        EXPECT_EQ(std::get<std::string>(decoded[4]), "héllo <&>");
        EXPECT_EQ(std::get<CMTime>(decoded[5]), (CMTime { -1001, 30000, 1, 0 }));
        auto settings = std::dynamic_pointer_cast<Settings>(std::get<std::shared_ptr<XPCSecureCoding>>(decoded[6]));
        ASSERT_TRUE(settings);
        EXPECT_FALSE(settings->enabled);
        EXPECT_EQ(settings->count, -3);
        EXPECT_EQ(settings->rate, 44100.5);
    }
}

// Large data goes out as moved pieces and comes back from the payload's own buffer, byte for byte.
TEST(XPCMessage, AttachmentsTravelAsMovedPieces)
{
    // The first piece of data is exactly at the threshold and the second is over three times it,
    // so both travel as attachments. Writing i * 31 into each byte makes a shifted or misplaced
    // byte show in the comparison.
    Data first(XPCMessageCoder::attachmentThreshold, 7), second(3 * XPCMessageCoder::attachmentThreshold + 5, 0);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<std::uint8_t>(i * 31);
    XPCMessage message { XPCMessage::Type::reply, "", 5, { std::optional<Data>(first), std::optional<Data>(second) } };
    auto whole = XPCMessageCoder::encode(message);
    // Consumes the message: the result is the envelope followed by one piece per attachment, in
    // argument order, so pieces[2] is the second data.
    auto pieces = XPCMessageCoder::encodeTakingAttachments(std::move(message));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2], second);
    EXPECT_TRUE(std::get<std::optional<Data>>(message.arguments[1])->empty()); // moved, not copied
    Data joined;
    for (auto& piece : pieces)
        joined.insert(joined.end(), piece.begin(), piece.end());
    // Joined in order, the pieces equal what encode gives in one buffer, so a peer cannot tell
    // which of the two encoders was used.
    EXPECT_EQ(joined, whole);

    // Decoded through the envelope-last reader, as a connection would read it, rather than as
    // sent.
    auto raw = received(joined);
    std::vector<XPCArgument> declared { { XPCArgumentKind::optionalData }, { XPCArgumentKind::optionalData } };
    auto decoded = argumentsOf(raw, declared);
    EXPECT_EQ(std::get<std::optional<Data>>(decoded[0]), first);
    EXPECT_EQ(std::get<std::optional<Data>>(decoded[1]), second);
}

// Large data read from a frame holds no more than twice itself: it keeps the frame's buffer only when it
// is most of the frame, and is copied out of one whose envelope is long.
TEST(XPCMessage, DataReadFromAnAttachmentHoldsLittleMoreThanItself)
{
    const Data attached(XPCMessageCoder::attachmentThreshold, 3);
    // Text of 0 bytes and of 1 MiB. With no text, the attachment is most of the frame and may keep
    // its buffer. With 1 MiB of text in the envelope, it must be copied out. Either way the
    // capacity stays within twice the size.
    for (std::size_t text : { std::size_t(0), std::size_t(1) << 20 }) {
        XPCMessage message { XPCMessage::Type::reply, "", 5,
            { std::optional<Data>(attached), std::string(text, 'x') } };
        auto raw = received(XPCMessageCoder::encode(message));
        std::vector<XPCArgument> declared { { XPCArgumentKind::optionalData }, { XPCArgumentKind::string } };
        auto arguments = argumentsOf(raw, declared);
        auto& data = std::get<std::optional<Data>>(arguments[0]);
        ASSERT_EQ(data, attached) << text;
        EXPECT_LE(data->capacity(), 2 * data->size()) << text;
    }
}

// Shared data goes out as the sender's own buffer, however often it is sent; small shared data goes
// inside the envelope, and a null buffer stands for absent data. All of it arrives as plain data.
TEST(XPCMessage, SharedDataIsSentFromTheSendersBuffer)
{
    // The large buffer is twice the threshold, so it becomes an attachment. The 3-byte one stays
    // inside the envelope. Two rounds show that sending neither moves nor empties the sender's
    // buffer.
    auto large = std::make_shared<const Data>(2 * XPCMessageCoder::attachmentThreshold, 9);
    auto small = std::make_shared<const Data>(Data { 1, 2, 3 });
    for (int round = 0; round < 2; ++round) {
        XPCMessage message { XPCMessage::Type::reply, "", 3, { large, small, XPCSharedData {} } };
        auto whole = XPCMessageCoder::encode(message);
        auto pieces = XPCMessageCoder::encodeTakingAttachments(std::move(message));
        // Two pieces, the envelope and the large buffer: the small data and the null XPCSharedData
        // add no piece.
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_TRUE(pieces[1].isShared());
        EXPECT_EQ(pieces[1].data(), large->data()); // the same bytes, not a copy
        Data joined;
        for (auto& piece : pieces)
            joined.insert(joined.end(), piece.begin(), piece.end());
        EXPECT_EQ(joined, whole);

        auto raw = received(joined);
        std::vector<XPCArgument> declared(3, { XPCArgumentKind::optionalData });
        auto decoded = argumentsOf(raw, declared);
        EXPECT_EQ(std::get<std::optional<Data>>(decoded[0]), *large);
        EXPECT_EQ(std::get<std::optional<Data>>(decoded[1]), *small);
        EXPECT_FALSE(std::get<std::optional<Data>>(decoded[2]).has_value());
    }
    // After both sends, the shared buffer still holds its original bytes.
    EXPECT_EQ(*large, Data(2 * XPCMessageCoder::attachmentThreshold, 9));
    // A shared data value fits where optional data is declared, and not where an object is.
    EXPECT_TRUE(matches(XPCSharedData {}, XPCArgumentKind::optionalData));
    EXPECT_FALSE(matches(XPCSharedData {}, XPCArgumentKind::object));
}

// A frame read straight into its buffer in parts, as a socket fills it, comes out whole.
TEST(XPCMessage, FrameReaderTakesDirectReads)
{
    Data payload(200000);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
    auto bytes = lengthPrefixed(payload);
    XPCFrameReader reader;
    // Ten bytes: the 4-byte length and the first six payload bytes, so the direct reads start in
    // the middle of the payload.
    ASSERT_TRUE(reader.append(bytes.data(), 10));
    std::size_t offset = 10;
    while (reader.remainingInFrame() > 0) {
        // Offers 65536 bytes of room but fills only 40000, as a short recv would, and commits only
        // what arrived.
        auto* space = reader.directSpace(65536);
        auto arrived = std::min<std::size_t>(40000, bytes.size() - offset); // less than offered, as recv may
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), arrived, space);
        reader.commitDirect(arrived);
        offset += arrived;
        // Buffered bytes count payload bytes only, without the prefix. After the first direct
        // read, offset is 40010 and 40006 are buffered. Once the frame is complete, it is the
        // whole payload size.
        EXPECT_EQ(reader.bufferedBytes(), reader.remainingInFrame() ? offset - 4 : payload.size());
    }
    auto frame = reader.nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, payload);
}

// Large frames have their buffers made on a thread of their own: frames read on several threads at
// once each come out whole, and so do the frames after them.
TEST(XPCMessage, LargeFramesReadOnSeveralThreadsComeOutWhole)
{
    // Just over largeFrameSize, so every frame takes the large-frame path that uses the separate
    // thread.
    constexpr std::size_t size = detail::XPCFrameHeap::largeFrameSize + 1000;
    std::vector<std::thread> readers;
    std::atomic<int> whole { 0 };
    for (int index = 0; index < 4; ++index) {
        // Each thread has its own reader and reads two frames in turn, so the second frame shows
        // that the reader recovers after the large one. Four threads by two rounds should make
        // eight whole frames.
        readers.emplace_back([&, index] {
            XPCFrameReader reader;
            for (int round = 0; round < 2; ++round) {
                // The fill byte index * 2 + round differs for every frame, and the last byte is
                // set apart, so a frame filled from another thread's data or cut short at its end
                // fails the comparison.
                Data payload(size, static_cast<std::uint8_t>(index * 2 + round));
                payload.back() = 0xee;
                auto bytes = lengthPrefixed(payload);
                // A failed header append leaves this thread's frames uncounted, so the total below
                // falls short of 8.
                if (!reader.append(bytes.data(), 4))
                    return;
                std::size_t offset = 4;
                while (reader.remainingInFrame() > 0) {
                    // At most 256 KiB per read, and never more than the frame still needs, so no
                    // read spills into a following frame.
                    auto arrived = std::min<std::size_t>(256 * 1024, reader.remainingInFrame());
                    std::copy_n(
                        bytes.begin() + static_cast<std::ptrdiff_t>(offset), arrived, reader.directSpace(arrived));
                    reader.commitDirect(arrived);
                    offset += arrived;
                }
                auto frame = reader.nextFrame();
                if (frame && *frame == payload)
                    ++whole;
            }
        });
    }
    for (auto& reader : readers)
        reader.join();
    // Exactly 8 frames, one per thread per round, compared equal to their payloads.
    EXPECT_EQ(whole, 8);
}

namespace {

// Run in a process of its own whose large frames have had no thread yet: gives 0 when a large frame
// read while no thread can be started comes out whole and the want is told once.
int readALargeFrameWithoutAThreadToSpare()
{
    test::LogCapture log;
    // New threads are refused before any large frame is read, so the first attempt to start the
    // large-frame thread fails in this process.
    if (!test::refuseNewThreads())
        return 1;
    Data payload(detail::XPCFrameHeap::largeFrameSize + 1000, 0x5a);
    payload.back() = 0xee;
    auto bytes = lengthPrefixed(payload);
    XPCFrameReader reader;
    if (!reader.append(bytes.data(), 4))
        return 2;
    // Fills the rest of the frame in a single direct read. After the header, remainingInFrame
    // equals the payload size, which is why the commit below uses payload.size().
    std::copy_n(bytes.begin() + 4, reader.remainingInFrame(), reader.directSpace(reader.remainingInFrame()));
    reader.commitDirect(payload.size());
    auto frame = reader.nextFrame();
    if (!frame || *frame != payload)
        return 3;
    // The failed start is logged exactly once; the return values 1 to 4 each name the step that
    // went wrong.
    return log.count("Could not start a thread for the link's large frames") == 1 ? 0 : 4;
}

} // namespace

TEST(XPCMessage, ALargeFrameReadWhereNoThreadCanStartComesOutWhole)
{
    // The threadsafe style runs the death test in a freshly started process, so the child begins
    // without the parent's threads. std::_Exit ends the child without running exit handlers, and
    // the exit code carries the result.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(readALargeFrameWithoutAThreadToSpare()), ::testing::ExitedWithCode(0), "");
}

TEST(XPCMessage, ArchivesAreCheckedBeforeAnythingIsBuilt)
{
    Settings::registerClass();
    // A sound archive of default Settings, which each case below spoils in one way.
    auto archive = XPCKeyedArchiver::archivedValue(Settings {});
    struct Case {
        const char* name;
        Value archive;
        std::vector<std::string> allowed;
    };
    ValueDictionary unknownClass = *archive.dictionaryValue();
    // Renamed to a class that is allowed but never registered.
    unknownClass["class"] = "Unregistered";
    ValueDictionary wrongType = *archive.dictionaryValue();
    (*wrongType["values"].dictionaryValue())["count"] = "seven";
    Case cases[] = {
        { "class outside the allow-list", archive, { "OtherClass" } },
        { "class not registered", Value(unknownClass), { "Unregistered" } },
        { "not an archive", Value(ValueDictionary { { "values", ValueDictionary {} } }), { "TestSettings" } },
    };
    for (auto& c : cases) {
        // Settings::constructed must stay the same, showing that each refusal comes before any
        // object is built.
        int before = Settings::constructed;
        EXPECT_THROW(XPCKeyedUnarchiver::unarchivedObject(c.archive, c.allowed), Error) << c.name;
        EXPECT_EQ(Settings::constructed, before) << c.name;
    }
    // For a field of the wrong type only the throw is checked, not whether an object was built.
    EXPECT_THROW(XPCKeyedUnarchiver::unarchivedObject(Value(wrongType), { "TestSettings" }), Error);
}

TEST(XPCMessage, AnEndCarriesItsReason)
{
    XPCMessage end;
    end.type = XPCMessage::Type::end;
    end.reason = "replaced";
    // An end message carries its reason and no arguments.
    auto decoded = decodedAsSent(XPCMessageCoder::encode(end));
    EXPECT_EQ(decoded.type, XPCMessage::Type::end);
    EXPECT_EQ(decoded.reason, "replaced");
    EXPECT_EQ(decoded.argumentCount, 0u);

    // The writer keeps to what the reader reads: 256 bytes of UTF-8.
    end.reason = std::string(256, 'r');
    EXPECT_EQ(decodedAsSent(XPCMessageCoder::encode(end)).reason, end.reason);
    // One byte over 256, and a lone 0xff byte that is not UTF-8: encode refuses both with an Error
    // instead of writing what the reader would refuse.
    for (const auto& refused : { std::string(257, 'r'), std::string("\xff") }) {
        end.reason = refused;
        EXPECT_THROW(XPCMessageCoder::encode(end), Error) << refused.size() << " bytes";
    }
}

TEST(XPCMessage, MissingKeysDecodeAsZero)
{
    Settings::registerClass();
    // An archive holding only count: the absent flag reads as false and the absent rate as 0.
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
    // The ping: method's declared arguments serve as the declaration for several argument cases
    // below.
    auto* ping = testInterface()->method("ping:");
    using E = TestEnvelope;
    auto withTrailingByte = [](Data bytes) {
        bytes.push_back(0);
        return bytes;
    };
    struct Case {
        const char* name;
        Data payload;
    };
    // Each payload breaks one rule and is built field by field with TestEnvelope, the same builder
    // the sound payloads after the list use.
    Case envelopes[] = {
        { "garbage", Data { 'n', 'o', 'p', 'e' } },
        { "empty", Data {} },
        { "empty envelope", E {}.payload() },
        { "unknown type", E {}.byte(7).u64(0).arguments({}).u32(0).payload() },
        { "call without selector", E::ofCall("", {}).payload() },
        { "call whose selector is not UTF-8", E::ofCall("\xff:", {}).payload() },
        { "reply without id", E {}.byte(E::reply).u64(0).arguments({}).u32(0).payload() },
        { "id beyond 63 bits", E {}.byte(E::reply).u64(1ull << 63).arguments({}).u32(0).payload() },
        { "no arguments", E {}.byte(E::call).u64(0).text("ping:").payload() },
        { "more arguments than any message has", E {}.byte(E::call).u64(0).text("ping:").u32(17).payload() },
        { "more arguments than bytes", E {}.byte(E::call).u64(0).text("ping:").u32(3).byte(3).u32(0).payload() },
        { "argument of no known kind", E {}.byte(E::call).u64(0).text("ping:").u32(1).byte(9).u32(0).payload() },
        { "list longer than the envelope", E {}.byte(E::call).u64(0).text("ping:").u32(1).byte(6).u32(9).payload() },
        { "text longer than the envelope", E {}.byte(E::call).u64(0).u32(1u << 31).payload() },
        { "end without reason", E {}.byte(E::end).u64(0).payload() },
        { "end whose reason is not text", E {}.byte(E::end).u64(0).text("\xc0\x80").arguments({}).u32(0).payload() },
        { "end with a long reason",
            E {}.byte(E::end).u64(0).text(std::string(257, 'r')).arguments({}).u32(0).payload() },
        { "message longer than the frame", Data { 200, 0, 0, 0, 1 } },
        { "attachment longer than the frame", E::ofCall("x", {}, 0, { 5 }).payload() },
        { "more attachments than lengths", E {}.byte(E::call).u64(0).text("x").arguments({ 1 }).u32(1).payload() },
        { "more attachments than arguments", E::ofCall("x", { 1 }, 0, { 0, 0 }).payload() },
        { "bytes after the envelope's fields", lengthPrefixed(withTrailingByte(E::ofCall("x", {}).bytes)) },
        { "bytes after the message", withTrailingByte(E::ofCall("x", {}).payload()) },
    };
    // The same payloads are sound with the fault taken out.
    EXPECT_NO_THROW(decodedAsSent(E::ofCall("x", {}).payload()));
    // An end whose reason is empty is sound, whereas an end with no reason at all is refused.
    EXPECT_NO_THROW(decodedAsSent(E {}.byte(E::end).u64(0).text("").arguments({}).u32(0).payload()));
    for (auto& c : envelopes) {
        // Refused with no exception, the envelope as sent and last (a payload too short for its envelope
        // comes as it was sent, behind four 0xff bytes), with the same reason.
        auto kept = c.payload;
        // The payload is decoded unchanged as sent, while a copy with the four extra bytes is
        // moved into the envelope-last decoder.
        kept.insert(kept.end(), 4, 0xff);
        std::string asSent, last;
        std::optional<XPCRawMessage> decoded;
        EXPECT_NO_THROW(decoded = XPCMessageCoder::decodeEnvelope(c.payload, asSent)) << c.name;
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_NO_THROW(decoded = XPCMessageCoder::decodeEnvelopeLast(std::move(kept), last)) << c.name;
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_FALSE(asSent.empty()) << c.name;
        EXPECT_EQ(last, asSent) << c.name;
    }
    // Found by the fuzzer: a binary list whose dictionary has a key that is not text, as an argument.
    Data nonTextKey { 0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd4, 0x01, 0x20, 0x21, 0x23, 0x02, 0x0d, 0x22,
        0x24, 0x59, 0x61, 0x72, 0x67, 0x75, 0x6d, 0x65, 0x6e, 0x74, 0x73, 0xa7, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09,
        0x12, 0x22, 0x3f, 0xc0, 0x00, 0x00, 0x13, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe, 0x09, 0xa1, 0x07,
        0x41, 0x09, 0x61, 0x00, 0xe9, 0xd4, 0x0a, 0x0c, 0x0e, 0x10, 0x0b, 0x0d, 0x0f, 0x11, 0x55, 0x65, 0x70, 0x6f,
        0x63, 0x68, 0x10, 0x00, 0x55, 0x66, 0x73, 0x10, 0x01, 0x59, 0x67, 0x6c, 0x61, 0x00, 0x00, 0x7f, 0xfc, 0xf7,
        0x70, 0x11, 0x70, 0x65, 0x11, 0x75, 0x30, 0x55, 0x76, 0x61, 0x6c, 0x75, 0x65, 0x11, 0x03, 0xe9, 0xd2, 0x13,
        0x15, 0x14, 0x16, 0x55, 0x63, 0x6c, 0x61, 0x73, 0x73, 0x56, 0x53, 0x61, 0x6d, 0x70, 0x6c, 0x65, 0x56, 0x76,
        0x61, 0x6c, 0x75, 0x65, 0x73, 0xd5, 0x17, 0x19, 0x1b, 0x1c, 0x1e, 0x18, 0x1a, 0x05, 0x1d, 0x1f, 0x54, 0x62,
        0x6c, 0x6f, 0x01, 0x42, 0x62, 0x02, 0x55, 0x63, 0x6f, 0x75, 0x72, 0x74, 0x10, 0x02, 0x54, 0x66, 0x6c, 0x61,
        0x67, 0x54, 0x6e, 0x61, 0x6d, 0x65, 0x54, 0x74, 0x65, 0x78, 0x74, 0x54, 0x72, 0x61, 0x74, 0x65, 0x22, 0x47,
        0x3b, 0x80, 0x00, 0x52, 0x69, 0x64, 0x58, 0x73, 0x65, 0x6c, 0x65, 0x63, 0x74, 0x6f, 0x72, 0x54, 0x61, 0x6c,
        0x6c, 0x3a, 0x54, 0x74, 0x79, 0x70, 0x65, 0x54, 0x63, 0x61, 0x6c, 0x6c, 0x08, 0x11, 0x1b, 0x23, 0x28, 0x31,
        0x32, 0x61, 0x36, 0x39, 0x42, 0x48, 0x4a, 0x50, 0x52, 0x5c, 0x5f, 0x65, 0x68, 0x6d, 0x73, 0x7a, 0x81, 0x8c,
        0x91, 0x94, 0x9a, 0x9c, 0xa1, 0xa6, 0xab, 0xb0, 0xb5, 0xb8, 0xc1, 0xc6, 0xcb, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x25, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd0 };
    // A call with one argument whose list is the fuzzer's bytes and no attachments, the same
    // layout that withList builds below.
    TestEnvelope withNonTextKey;
    withNonTextKey.byte(TestEnvelope::call).u64(0).text("x").u32(1).list(nonTextKey).u32(0);
    // The fault must come back as an Error from argumentsOf, that is, as a refusal from
    // decodeArguments, rather than as a crash or some other exception.
    EXPECT_THROW(
        {
            auto message = decodedAsSent(withNonTextKey.payload());
            argumentsOf(message, { { XPCArgumentKind::object, { "TestSettings" } } });
        },
        Error);
    // Arguments are read only against their declaration, each checked before its value is built.
    struct ArgumentCase {
        const char* name;
        Data payload;
        std::vector<XPCArgument> declared;
    };
    using K = XPCArgumentKind;
    // A call to "x" carrying one raw list of bytes as its only argument and no attachments.
    auto withList = [](Data list) { return E {}.byte(E::call).u64(0).text("x").u32(1).list(list).u32(0).payload(); };
    // A sound media time dictionary with one key replaced. For example, time("timescale", 1LL <<
    // 40) gives a timescale of 2^40. time("flags", 1) changes nothing, since flags is already 1,
    // and serves as the sound case.
    auto time = [](const char* key, Value value) {
        ValueDictionary fields { { "value", 1 }, { "timescale", 600 }, { "flags", 1 }, { "epoch", 0 } };
        fields[key] = std::move(value);
        return Value(std::move(fields));
    };
    ArgumentCase arguments[] = {
        { "too few", E::ofCall("x", {}).payload(), ping->arguments },
        { "too many", E::ofCall("x", { 1, 2 }).payload(), ping->arguments },
        { "double for integer", E::ofCall("x", { 1.5 }).payload(), ping->arguments },
        { "integer for double", E::ofCall("x", { 1 }).payload(), { { K::double_ } } },
        { "integer in a list", withList(PropertyList::write(Value(1))), ping->arguments },
        { "text for a flag", E::ofCall("x", { "true" }).payload(), { { K::boolean } } },
        { "two data items", E::ofCall("x", { ValueArray { Data {}, Data {} } }).payload(), { { K::optionalData } } },
        { "missing attachment", E::ofCall("x", { ValueArray { ValueDictionary { { "attachment", 0 } } } }).payload(),
            { { K::optionalData } } },
        { "text that is not UTF-8", E::ofCall("x", { std::string("\xff\xfe") }).payload(), { { K::string } } },
        { "time without timescale",
            E::ofCall("x", { ValueDictionary { { "value", 1 }, { "flags", 1 }, { "epoch", 0 } } }).payload(),
            { { K::mediaTime } } },
        { "time with a timescale beyond 32 bits", E::ofCall("x", { time("timescale", 1LL << 40) }).payload(),
            { { K::mediaTime } } },
        { "object that is text", E::ofCall("x", { "TestSettings" }).payload(), { { K::object, { "TestSettings" } } } },
        { "list that is not one", withList(Data(40, 0)), { { K::mediaTime } } },
        { "object whose text is not UTF-8",
            withList(test::binaryPropertyList(
                { { 0xD2, 1, 2, 3, 4 }, { 0x55, 'c', 'l', 'a', 's', 's' }, { 0x56, 'v', 'a', 'l', 'u', 'e', 's' },
                    { 0x5C, 'T', 'e', 's', 't', 'S', 'e', 't', 't', 'i', 'n', 'g', 's' }, { 0xD1, 5, 6 },
                    { 0x54, 'n', 'a', 'm', 'e' }, { 0x52, 'a', 0xE9 } })),
            { { K::object, { "TestSettings" } } } },
        { "XML list", withList(PropertyList::write(time("flags", 1), PropertyList::Format::xml)),
            { { K::mediaTime } } },
    };
    // The same envelope with a sound time in it is read.
    auto sound = decodedAsSent(withList(PropertyList::write(time("flags", 1))));
    // The same time that is refused in the XML format is read from the binary list, so only the
    // format decides the "XML list" case.
    EXPECT_EQ(std::get<CMTime>(argumentsOf(sound, { { K::mediaTime } })[0]), (CMTime { 1, 600, 1, 0 }));
    // Each is refused with its reason, and nothing escapes as an exception, however deep the fault.
    for (auto& c : arguments) {
        // Every case passes the envelope check (decodedAsSent would throw otherwise), so each
        // refusal below comes from reading the arguments.
        auto message = decodedAsSent(c.payload);
        std::string refusal;
        std::optional<std::vector<XPCArgumentValue>> decoded;
        EXPECT_NO_THROW(decoded = XPCMessageCoder::decodeArguments(message, c.declared, refusal)) << c.name;
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_FALSE(refusal.empty()) << c.name;
    }
}

// A media time whose dictionary also holds, under a key of its own, `levels` arrays that share each other.
static Data timeWithSharedArrays(std::uint8_t levels)
{
    // The first object is the dictionary and the rest follow it in order: its five keys, the four
    // values of the time fields, then the shared arrays as the value under "extra". The time
    // therefore reads as sound, while the arrays make the list costly to visit compared with its
    // size.
    std::vector<Data> objects { { 0xD5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } };
    for (std::string key : { "value", "timescale", "flags", "epoch", "extra" }) {
        objects.push_back({ std::uint8_t(0x50 | key.size()) });
        objects.back().insert(objects.back().end(), key.begin(), key.end());
    }
    objects.insert(objects.end(), { { 0x10, 1 }, { 0x11, 0x02, 0x58 }, { 0x10, 1 }, { 0x10, 0 } });
    auto arrays = test::sharedDoublingArrayObjects(levels, 10);
    objects.insert(objects.end(), arrays.begin(), arrays.end());
    return test::binaryPropertyList(objects);
}

// All the lists of one message share one budget: lists that are each within it but not together are
// refused where they pass it, and every other argument, text included, spends from it as well.
TEST(XPCMessage, TheArgumentsOfAMessageShareOneBudget)
{
    using K = XPCArgumentKind;
    // A call to "x" with one argument per list and no attachments.
    auto call = [](const std::vector<Data>& lists) {
        TestEnvelope envelope;
        envelope.byte(TestEnvelope::call).u64(0).text("x").u32(std::uint32_t(lists.size()));
        for (auto& list : lists)
            envelope.list(list);
        return envelope.u32(0).payload();
    };
    const std::vector<XPCArgument> twoTimes { { K::mediaTime }, { K::mediaTime } };
    // A budget of one and a half times what one of them costs: one is read, two are not.
    auto half = timeWithSharedArrays(4);
    auto message = decodedAsSent(call({ half }));
    // The objects spent reading one such list are measured rather than assumed, so the test
    // follows any change in how objects are counted.
    const auto before = message.budget.objects;
    EXPECT_EQ(std::get<CMTime>(argumentsOf(message, { { K::mediaTime } })[0]), (CMTime { 1, 600, 1, 0 }));
    const auto one = before - message.budget.objects;
    message = decodedAsSent(call({ half, half }));
    // A budget of 1.5 times the cost of one list. If one list cost 100, the budget would be 150:
    // the first argument leaves 50, and the second, needing 100, is refused.
    message.budget.objects = one + one / 2;
    try {
        argumentsOf(message, twoTimes);
        ADD_FAILURE() << "two lists of over half the allowance each were read";
    } catch (const Error& error) {
        // Arguments are counted from zero: "Argument 1" is the second list, where the budget runs
        // out.
        EXPECT_EQ(error.localizedDescription(), "Argument 1 takes the message past what its arguments may cost");
    }

    // Text spends bytes: the budget's bytes run out as a list's would.
    message = decodedAsSent(TestEnvelope::ofCall("note:", { "sixteen bytes..." }).payload());
    // "sixteen bytes..." is 16 bytes, so a budget of 15 falls one byte short.
    message.budget.bytes = 15;
    EXPECT_THROW(argumentsOf(message, testInterface()->method("note:")->arguments), Error);
}

TEST(XPCMessage, FrameReaderSplitsAStreamFedByteByByte)
{
    // An empty payload lies between two others, so a frame made of only its length must come out
    // too. The 70000-byte payload spans many single-byte appends.
    Data first { 1, 2, 3 }, second {}, third(70000, 9);
    Data stream;
    for (auto* payload : { &first, &second, &third }) {
        auto bytes = lengthPrefixed(*payload);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    XPCFrameReader reader;
    std::vector<Data> frames;
    for (auto byte : stream) {
        ASSERT_TRUE(reader.append(&byte, 1));
        // Drained after every byte, so each frame is taken as soon as its last byte arrives and
        // the next one starts from a clean state.
        while (auto frame = reader.nextFrame())
            frames.push_back(std::move(*frame));
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], first);
    EXPECT_EQ(frames[1], second);
    EXPECT_EQ(frames[2], third);
}

// A connection's reader puts the envelope last. Every payload, sound or hostile, read in small appends and
// direct reads, decodes from there exactly as it does as sent: the same message or the same refusal; and
// the first large attachment keeps the buffer the frame was read into.
TEST(XPCMessage, EnvelopeLastFramesDecodeAsTheyWereSent)
{
    // The large buffer is three times the threshold plus one, and the small one is exactly the
    // threshold, so both are attachments. The two orders decide which one comes first.
    Data large(3 * XPCMessageCoder::attachmentThreshold + 1), small(XPCMessageCoder::attachmentThreshold, 4);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i * 11);
    auto withAttachments = [&](Data first, Data second) {
        return XPCMessageCoder::encode(
            { XPCMessage::Type::reply, "", 9, { std::optional<Data>(first), std::optional<Data>(second) } });
    };
    Data call = TestEnvelope::ofCall("x", {}).payload();
    Data trailing = call;
    trailing.push_back(0);
    Data payloads[] = {
        withAttachments(large, small),
        withAttachments(small, large),
        call,
        {},
        { 1, 2, 3 },
        { 0, 0, 0, 0 },
        { 0xff, 0xff, 0xff, 0xff, 1 },
        { 200, 0, 0, 0, 1 },
        TestEnvelope::ofCall("x", {}, 0, { 5 }).payload(),
        trailing,
    };
    Data stream;
    for (auto& payload : payloads) {
        auto bytes = lengthPrefixed(payload);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    XPCFrameReader reader(XPCFrame::maximumPayloadSize, XPCFrameReader::Envelope::last);
    std::vector<Data> frames;
    for (std::size_t offset = 0; offset < stream.size();) {
        std::size_t arrived;
        // Long remainders are read directly, half of what is left plus one at a time, and short
        // ones by 7-byte appends. For example, 3000 bytes left gives a direct read of 1501, then
        // 750, and the remaining 749 arrive in appends.
        if (reader.remainingInFrame() > 1000) {
            arrived = std::min<std::size_t>(reader.remainingInFrame() / 2 + 1, stream.size() - offset);
            std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(offset), arrived, reader.directSpace(arrived));
            reader.commitDirect(arrived);
        } else {
            arrived = std::min<std::size_t>(7, stream.size() - offset);
            ASSERT_TRUE(reader.append(stream.data() + offset, arrived));
        }
        offset += arrived;
        while (auto frame = reader.nextFrame())
            frames.push_back(std::move(*frame));
    }
    ASSERT_EQ(frames.size(), std::size(payloads));
    // Once every frame is taken, the reader keeps no bytes between frames.
    EXPECT_EQ(reader.bufferedBytes(), 0u);
    // Frames that arrive whole in one read are put together the same.
    XPCFrameReader wholeReader(XPCFrame::maximumPayloadSize, XPCFrameReader::Envelope::last);
    ASSERT_TRUE(wholeReader.append(stream.data(), stream.size()));
    for (auto& frame : frames)
        EXPECT_EQ(wholeReader.nextFrame(), frame);
    EXPECT_EQ(wholeReader.nextFrame(), std::nullopt);

    std::vector<XPCArgument> declared(2, { XPCArgumentKind::optionalData });
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string expected, actual;
        XPCRawMessage sent, last;
        try {
            sent = decodedAsSent(payloads[i]);
        } catch (const Error& error) {
            expected = error.localizedDescription();
        }
        // Taken before the frame is moved into the decoder, so that ownership of the buffer can be
        // checked afterwards.
        const auto* buffer = frames[i].data();
        try {
            last = decodedLast(std::move(frames[i]));
        } catch (const Error& error) {
            actual = error.localizedDescription();
        }
        EXPECT_EQ(actual, expected) << "payload " << i;
        // Refused payloads only have their reason compared; sound ones also compare selector and
        // attachments.
        if (!expected.empty())
            continue;
        EXPECT_EQ(last.selector, sent.selector) << "payload " << i;
        EXPECT_EQ(last.attachments, sent.attachments) << "payload " << i;
        if (i < 2) {
            // Only in payload 0, where the large data is the first attachment, is the frame's
            // buffer kept. In payload 1 the small data comes first and the buffer is not kept.
            EXPECT_EQ(i == 0, last.attachments[0].data() == buffer) << "the first, largest attachment keeps the buffer";
            auto decoded = argumentsOf(last, declared);
            // The large data is argument 0 in the first payload and argument 1 in the second,
            // which matches the index i.
            EXPECT_EQ(std::get<std::optional<Data>>(decoded[i]), large);
        }
    }
}

// A message without attachments is its envelope alone: once the envelope's length has come, the rest
// of the frame is read straight into the frame's buffer, which is handed out as it was filled, the
// length moved behind it, never copied whole once complete (a frame near the cap would be copied at once).
TEST(XPCMessage, AFrameThatIsAllEnvelopeIsReadStraightIntoItsBuffer)
{
    // A call with 300000 bytes of text and no attachments, so the frame is its envelope alone.
    const Data payload = TestEnvelope::ofCall("note:", { std::string(300000, 'n') }).payload();
    const Data bytes = lengthPrefixed(payload);
    XPCFrameReader reader(XPCFrame::maximumPayloadSize, XPCFrameReader::Envelope::last);
    // The frame header plus as many payload bytes, which hold the envelope's own length. This is
    // the point from which the reader can read straight into the frame's buffer.
    ASSERT_TRUE(reader.append(bytes.data(), 2 * XPCFrame::headerSize));
    ASSERT_EQ(reader.remainingInFrame(), payload.size() - 4);
    const std::uint8_t* buffer = nullptr;
    for (std::size_t offset = 2 * XPCFrame::headerSize; reader.remainingInFrame() > 0;) {
        auto* space = reader.directSpace(65536);
        // The first space offered is recorded. If the reader had moved to another buffer part way
        // through, the frame's data would not start here.
        if (!buffer)
            buffer = space;
        auto arrived = std::min<std::size_t>(40000, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), arrived, space);
        reader.commitDirect(arrived);
        offset += arrived;
    }
    auto frame = reader.nextFrame();
    ASSERT_TRUE(frame);
    // The frame handed out is the very buffer that was filled, not a copy of it.
    EXPECT_EQ(frame->data(), buffer);
    EXPECT_EQ(reader.bufferedBytes(), 0u);
    // Put together as a frame that arrived in one read is.
    XPCFrameReader wholeReader(XPCFrame::maximumPayloadSize, XPCFrameReader::Envelope::last);
    ASSERT_TRUE(wholeReader.append(bytes.data(), bytes.size()));
    EXPECT_EQ(wholeReader.nextFrame(), frame);
    auto message = decodedLast(std::move(*frame));
    EXPECT_EQ(message.selector, "note:");
    EXPECT_EQ(message.argumentCount, 1u);
}

// What the reader holds between frames, as the allocator counts it.
TEST(XPCMessage, ALargeEnvelopesBufferIsLetGoWithItsFrame)
{
    // An envelope of 32 MiB before an attachment: the envelope is gathered in a buffer of its own.
    constexpr std::uint32_t listSize = 32u * 1024 * 1024;
    // The payload opens with the envelope length of 32 MiB written low byte first. The 32 MiB of
    // envelope bytes follow, then 16 bytes after it.
    Data payload { static_cast<std::uint8_t>(listSize), static_cast<std::uint8_t>(listSize >> 8),
        static_cast<std::uint8_t>(listSize >> 16), static_cast<std::uint8_t>(listSize >> 24) };
    payload.resize(payload.size() + listSize, 'e');
    payload.resize(payload.size() + 16, 'a');
    const Data bytes = lengthPrefixed(payload);
    payload = {};
    XPCFrameReader reader(XPCFrame::maximumPayloadSize, XPCFrameReader::Envelope::last);
    // Measured after the input is built, so that only what the reader allocates counts.
    const auto before = allocatedBytes();
    for (std::size_t offset = 0; offset < bytes.size(); offset += 256 * 1024)
        ASSERT_TRUE(reader.append(bytes.data() + offset, std::min<std::size_t>(256 * 1024, bytes.size() - offset)));
    {
        auto frame = reader.nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size(), bytes.size() - XPCFrame::headerSize);
    }
    const auto held = allocatedBytes() - before;
    EXPECT_LT(held, 1024u * 1024) << "bytes still held once the frame was taken";
}

TEST(XPCMessage, FrameReaderRefusesALengthOverTheCap)
{
    // A cap of 1024 bytes. A 10-byte frame is followed by a length of 0x7fffffff, whose bytes are
    // written low first.
    XPCFrameReader reader(1024);
    Data bytes = lengthPrefixed(Data(10, 1));
    Data huge { 0xff, 0xff, 0xff, 0x7f, 1, 2, 3 };
    bytes.insert(bytes.end(), huge.begin(), huge.end());
    EXPECT_FALSE(reader.append(bytes.data(), bytes.size()));
    EXPECT_TRUE(reader.isBroken());
    // The refused length is kept so that it can be reported, and the frames completed before it
    // remain available.
    EXPECT_EQ(reader.refusedLength(), 0x7fffffffu);
    // The frame before the broken prefix still comes out.
    auto frame = reader.nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), 10u);
}
