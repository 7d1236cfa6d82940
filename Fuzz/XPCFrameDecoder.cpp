// Fuzz target for the link's frame decoder: splitting a stream into frames, decoding each frame's
// envelope and checking its arguments against an interface with every argument kind.
// The input is two control bytes, then the stream. The stream is read whole, and again in pieces as a
// connection's channel reads it (appended bytes, and bytes read straight into the frame being filled,
// sometimes fewer than offered), the pieces' sizes chosen by the control bytes: both must give the same
// frames. Each frame is decoded as sent and with its envelope last (as a connection reads it): both
// must give the same message or the same refusal, each refused without an exception as a connection
// decodes. Anything else (a crash, a sanitizer report, an exception, a difference) is a finding.
#include "Fuzz/Seeds.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/BinaryPropertyLists.hpp"
#include "Platform/Testing/TestEnvelope.hpp"
#include "Platform/XPC/XPCCoder.hpp"
#include "Platform/XPC/XPCInterface.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {

constexpr std::size_t kMaximumPayload = 1u << 20;

struct Sample : XPCSecureCoding {
    std::string className() const override { return "Sample"; }
    void encode(XPCKeyedArchiver& coder) const override
    {
        coder.encodeBool(true, "flag");
        coder.encodeInteger(2, "count");
        coder.encodeDouble(48000, "rate");
        coder.encodeString("text", "name");
        coder.encodeData(Data { 1, 2 }, "blob");
    }
};

const XPCInterface& interface()
{
    using K = XPCArgumentKind;
    static const XPCInterface table("Fuzz",
        {
            { "all:",
                { { K::double_ }, { K::int64 }, { K::boolean }, { K::optionalData }, { K::string }, { K::mediaTime },
                    { K::object, { "Sample" } } },
                std::vector<XPCArgument> { { K::optionalData }, { K::mediaTime } } },
            { "none", {}, std::nullopt },
        });
    return table;
}

// What the link made of a frame, for comparing two ways of reading it.
std::string describe(const XPCArgumentValue& value)
{
    return std::visit(
        [](const auto& item) -> std::string {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, double>) {
                std::uint64_t bits;
                std::memcpy(&bits, &item, sizeof bits);
                return "real " + std::to_string(bits);
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, bool>) {
                return "number " + std::to_string(item);
            } else if constexpr (std::is_same_v<T, std::optional<Data>>) {
                return item ? "data " + std::string(item->begin(), item->end()) : "no data";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return "text " + item;
            } else if constexpr (std::is_same_v<T, CMTime>) {
                return "time " + std::to_string(item.value) + "/" + std::to_string(item.timescale) + " "
                    + std::to_string(item.flags) + " " + std::to_string(item.epoch);
            } else if constexpr (std::is_same_v<T, XPCSharedData>) {
                return "shared data";
            } else {
                return item ? "object " + item->className() : "no object";
            }
        },
        value);
}

[[noreturn]] void finding(const char* what, std::size_t frame = 0)
{
    std::fprintf(stderr, "xpc-frame-fuzzer: %s (frame %zu)\n", what, frame);
    std::abort();
}

std::string outcome(XPCRawMessage message)
{
    std::string text = std::to_string(int(message.type)) + " " + std::to_string(message.replyId) + " "
        + message.selector + " " + message.reason + " " + std::to_string(message.argumentCount) + " "
        + std::string(message.encodedArguments.begin(), message.encodedArguments.end());
    for (auto& attachment : message.attachments)
        text += " attachment " + std::string(attachment.begin(), attachment.end());
    const std::vector<XPCArgument>* declared = nullptr;
    if (message.type == XPCMessage::Type::call) {
        if (auto* method = interface().method(message.selector))
            declared = &method->arguments;
    } else if (message.type == XPCMessage::Type::reply) {
        declared = &*interface().method("all:")->reply;
    }
    if (!declared)
        return text;
    std::string refusal;
    std::optional<std::vector<XPCArgumentValue>> values;
    try {
        values = XPCMessageCoder::decodeArguments(message, *declared, refusal);
    } catch (const Error&) {
        finding("arguments that do not match were thrown rather than refused");
    }
    if (!values)
        return text + " | refused: " + refusal;
    for (auto& value : *values)
        text += " | " + describe(value);
    return text;
}

// A frame through a decoder, as a connection decodes: one that throws is a finding.
template <typename Decode> std::string refusedOrDecoded(Decode decode, std::size_t frame)
{
    std::string refusal;
    std::optional<XPCRawMessage> message;
    try {
        message = decode(refusal);
    } catch (const Error&) {
        finding("a frame that is not a message was thrown rather than refused", frame);
    }
    return message ? outcome(std::move(*message)) : "refused: " + refusal;
}

struct Frames {
    std::vector<Data> payloads;
    bool broken = false;
    std::uint64_t refusedLength = 0;
    std::size_t buffered = 0;
    bool operator==(const Frames&) const = default;
};

Frames take(XPCFrameReader& reader, Frames frames = {})
{
    while (auto payload = reader.nextFrame())
        frames.payloads.push_back(std::move(*payload));
    frames.broken = reader.isBroken();
    frames.refusedLength = reader.refusedLength();
    frames.buffered = reader.bufferedBytes();
    return frames;
}

Frames readWhole(const std::uint8_t* bytes, std::size_t size, XPCFrameReader::Envelope envelope)
{
    XPCFrameReader reader(kMaximumPayload, envelope);
    reader.append(bytes, size);
    return take(reader);
}

// As a connection's channel reads: bytes in pieces, those of a frame being filled read straight into it
// when `direct`, a read sometimes bringing fewer bytes than offered when `short`.
Frames readInPieces(const std::uint8_t* bytes, std::size_t size, XPCFrameReader::Envelope envelope, std::uint8_t seed,
    std::uint8_t style)
{
    static constexpr std::size_t largestPiece[] = { 1, 7, 64, 5000 };
    const std::size_t largest = largestPiece[style & 3];
    const bool direct = style & 4, shortReads = style & 8;
    std::uint32_t state = 0x9e3779b9u ^ (std::uint32_t(seed) << 8 | style);
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    XPCFrameReader reader(kMaximumPayload, envelope);
    Frames frames;
    for (std::size_t offset = 0; offset < size && !reader.isBroken();) {
        std::size_t piece = std::min<std::size_t>(1 + next() % largest, size - offset);
        if (direct && reader.remainingInFrame() > 0) {
            std::size_t offered = std::min(piece, reader.remainingInFrame());
            std::size_t arrived = shortReads && offered > 1 ? 1 + next() % offered : offered;
            auto* space = reader.directSpace(offered);
            std::copy_n(bytes + offset, arrived, space);
            reader.commitDirect(arrived);
            offset += arrived;
        } else {
            reader.append(bytes + offset, piece);
            offset += piece;
        }
        frames = take(reader, std::move(frames));
    }
    return take(reader, std::move(frames));
}

// Seeds: frames of the link's format at its limits, each behind two control bytes.
std::string frame(const Data& payload)
{
    auto header = XPCFrame::header(payload.size());
    return std::string(header.begin(), header.end()) + std::string(payload.begin(), payload.end());
}

std::string encoded(const XPCMessage& message)
{
    return frame(XPCMessageCoder::encode(message));
}

// An envelope written field by field, for what the link's coder never writes.
using test::TestEnvelope;

TestEnvelope callOf(const std::string& selector)
{
    return TestEnvelope {}.byte(TestEnvelope::call).u64(0).text(selector);
}

std::string framed(const TestEnvelope& envelope)
{
    return frame(envelope.payload());
}

fuzz::Seeds seeds()
{
    using test::sharedDoublingArrays;
    auto all = [](std::optional<Data> data, CMTime time) {
        return XPCMessage { XPCMessage::Type::call, "all:", 1,
            { 1.5, std::int64_t { -2 }, true, std::move(data), std::string("é"), time, std::make_shared<Sample>() } };
    };
    auto end = [](std::string reason) {
        XPCMessage message;
        message.type = XPCMessage::Type::end;
        message.reason = std::move(reason);
        return message;
    };
    const CMTime time { 1001, 30000, 1, 0 };
    const std::size_t threshold = XPCMessageCoder::attachmentThreshold;
    const Value timeValue(ValueDictionary { { "value", 1 }, { "timescale", 600 }, { "flags", 1 }, { "epoch", 0 } });
    const Value archive = XPCKeyedArchiver::archivedValue(Sample {});
    auto allWithLists = [&](const Data& data, const Data& timeArgument) {
        auto envelope = callOf("all:").u32(7).argument(0.0).argument(5).argument(true).list(data);
        return framed(envelope.argument("t").list(timeArgument).argument(archive).u32(0));
    };
    auto booleans = [](const std::string& selector, std::uint32_t count) {
        auto envelope = callOf(selector).u32(count);
        envelope.bytes.insert(envelope.bytes.end(), count, 4);
        return framed(envelope.u32(0));
    };
    const Data emptyData = PropertyList::write(Value(ValueArray {}));
    fuzz::Seeds list {
        { "call", encoded(all(Data { 9 }, time)) },
        { "reply", encoded({ XPCMessage::Type::reply, "", 7, { std::optional<Data> {}, CMTime { 1, 600, 1, 0 } } }) },
        { "none", encoded({ XPCMessage::Type::call, "none", 0, {} }) },
        // Data either side of the size that makes it an attachment.
        { "data-inline", encoded(all(Data(threshold - 1, 3), time)) },
        { "data-attached", encoded(all(Data(threshold, 4), time)) },
        { "reply-two-attached",
            encoded({ XPCMessage::Type::reply, "", 2,
                { std::optional<Data>(Data(threshold + 1, 5)), std::optional<Data>(Data(threshold, 6)) } }) },
        { "end-longest-reason", encoded(end(std::string(256, 'r'))) },
        { "end-reason-too-long", framed(TestEnvelope {}.byte(3).u64(0).text(std::string(257, 'r')).u32(0).u32(0)) },
        { "reply-id-largest", encoded({ XPCMessage::Type::reply, "", (1ull << 63) - 1, {} }) },
        { "reply-id-too-large", framed(TestEnvelope {}.byte(2).u64(1ull << 63).u32(0).u32(0)) },
        // Argument counts: the most a message has, one more, all ones; counts that do not match.
        { "arguments-most", booleans("none", std::uint32_t(XPCMessageCoder::maximumArguments)) },
        { "arguments-too-many", booleans("all:", std::uint32_t(XPCMessageCoder::maximumArguments) + 1) },
        { "arguments-count-all-ones", framed(callOf("none").u32(0xffffffffu).byte(4).u32(0)) },
        { "arguments-one-short",
            framed(callOf("all:").arguments({ 0.0, 0, false, ValueArray {}, "", timeValue }).u32(0)) },
        { "attachments-more-than-arguments", framed(callOf("none").u32(0).u32(1).u64(0)) },
        // Lists at and past what one message's arguments may cost together.
        { "list-at-object-cap", allWithLists(emptyData, sharedDoublingArrays(17)) },
        { "list-past-object-cap", allWithLists(emptyData, sharedDoublingArrays(18)) },
        { "lists-together-past-cap", allWithLists(sharedDoublingArrays(16), sharedDoublingArrays(16)) },
        { "list-in-xml", allWithLists(emptyData, PropertyList::write(timeValue, PropertyList::Format::xml)) },
        { "list-deepest", allWithLists(emptyData, test::nestedBinaryArrays(511)) },
        { "list-too-deep", allWithLists(emptyData, test::nestedBinaryArrays(512)) },
        { "list-where-number-goes",
            framed(callOf("all:").arguments({ timeValue, 5, true, ValueArray {}, "t", timeValue, archive }).u32(0)) },
        // Streams: several frames, a frame at the reader's cap and over it, a frame cut short.
        { "stream-call-reply-end",
            encoded(all(Data(threshold + 7, 1), time)) + encoded({ XPCMessage::Type::reply, "", 3, {} })
                + encoded(end("replaced")) },
        { "stream-after-empty-frame", frame({}) + encoded({ XPCMessage::Type::call, "none", 0, {} }) },
        { "frame-at-cap-cut-short", frame(Data(kMaximumPayload, 0)).substr(0, 64) },
        { "frame-over-cap", std::string("\x01\x00\x10\x00", 4) + "more" },
        { "frame-cut-short", encoded(all(Data(threshold, 2), time)).substr(0, threshold / 2) },
    };
    // Read in small pieces straight into the frame, some reads short, and in large appended ones.
    const std::string controls[]
        = { std::string("\x11\x0d", 2), std::string("\x5a\x07", 2), std::string("\x03\x03", 2) };
    fuzz::Seeds withControls;
    for (auto& [name, bytes] : list) {
        for (std::size_t i = 0; i < std::size(controls); ++i)
            withControls.emplace_back(name + "-" + std::to_string(i), controls[i] + bytes);
    }
    return withControls;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    XPCClassRegistry::registerClass("Sample", [](const XPCKeyedUnarchiver& coder) {
        coder.decodeBool("flag");
        coder.decodeInteger("count");
        coder.decodeDouble("rate");
        coder.decodeString("name");
        coder.decodeData("blob");
        return std::make_shared<Sample>();
    });
    fuzz::initialize(std::getenv("MUV_FUZZ_WRITE_SEEDS") ? seeds() : fuzz::Seeds {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t seed = bytes[0], style = bytes[1];
    bytes += 2;
    size -= 2;
    auto sent = readWhole(bytes, size, XPCFrameReader::Envelope::asSent);
    auto last = readWhole(bytes, size, XPCFrameReader::Envelope::last);
    if (readInPieces(bytes, size, XPCFrameReader::Envelope::asSent, seed, style) != sent)
        finding("the stream read in pieces split otherwise than read whole");
    if (readInPieces(bytes, size, XPCFrameReader::Envelope::last, seed, style) != last)
        finding("the stream read in pieces, envelope last, split otherwise than read whole");
    if (sent.payloads.size() != last.payloads.size() || sent.broken != last.broken)
        finding("the two placements of the envelope split the stream otherwise");
    for (std::size_t i = 0; i < sent.payloads.size(); ++i) {
        const auto& payload = sent.payloads[i];
        auto asSent = refusedOrDecoded(
            [&](std::string& refusal) { return XPCMessageCoder::decodeEnvelope(payload, refusal); }, i);
        auto envelopeLast = refusedOrDecoded(
            [&](std::string& refusal) {
                return XPCMessageCoder::decodeEnvelopeLast(std::move(last.payloads[i]), refusal);
            },
            i);
        if (envelopeLast != asSent)
            finding("a frame read with its envelope last differs from the frame as sent", i);
    }
    return 0;
}
