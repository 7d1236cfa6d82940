/*
 * Encodes messages into frame payloads and decodes them in two stages. Encoding writes a
 * length-prefixed envelope (type byte, reply id, selector or reason, the arguments, then the
 * attachments' lengths), followed by the attachments' bytes, either joined into one buffer or
 * handed out as separate pieces. Decoding first parses the envelope, only stepping over the
 * arguments, and checks that the attachments' lengths exactly fill the rest of the payload; it
 * then fills the attachments, keeping the payload's buffer for a large one where it can.
 * decodeArguments reads the arguments later, once the method's declaration is known. The envelope
 * may come first or last in the payload, to match the two layouts the frame reader hands out.
 */
#include "Platform/XPC/XPCMessage.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/XPC/Detail/XPCArgumentCoding.hpp"
#include "Platform/XPC/Detail/XPCEnvelopeFields.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

using detail::refuseMessage;
using detail::XPCAttachment;
using detail::XPCEnvelopeReader;
using detail::XPCEnvelopeWriter;

namespace {

    // These bytes are the ones parseEnvelope maps back: call 1, reply 2, end 3.
    std::uint8_t typeByte(XPCMessage::Type type)
    {
        switch (type) {
        case XPCMessage::Type::call:
            return 1;
        case XPCMessage::Type::reply:
            return 2;
        case XPCMessage::Type::end:
            return 3;
        }
        // Reached only for a value outside the enum, which is then written as a call.
        return 1;
    }

} // namespace

namespace XPCMessageCoder {

    // Starts from the property-list budget for `size` bytes of input and lowers each limit to a
    // fixed allowance plus a share of the size: for a 1000-byte envelope, at most
    // decodedObjectsBeyondSize + 500 objects.
    PropertyList::ReadBudget readBudget(std::size_t size)
    {
        auto stored = PropertyList::ReadBudget::forInput(size);
        // Past the largest frame nothing is read, and the sums below cannot wrap.
        size = std::min(size, XPCFrame::maximumPayloadSize);
        stored.objects = std::min(stored.objects, decodedObjectsBeyondSize + size / 2);
        stored.bytes = std::min(stored.bytes, decodedBytesBeyondSize + decodedBytesPerByte * size);
        stored.copiedBytes
            = std::min(stored.copiedBytes, decodedCopiedBytesBeyondSize + decodedCopiedBytesPerByte * size);
        return stored;
    }

    // The envelope's length and fields; `attachments` gets the data that follows it.
    static Data encodeEnvelope(const XPCMessage& message, std::vector<XPCAttachment>& attachments)
    {
        // What the reader refuses is not written: the peer would drop the whole message.
        if (message.type == XPCMessage::Type::call && (message.selector.empty() || !isValidUTF8(message.selector)))
            refuseMessage("The call's selector is not UTF-8 text");
        // Uses the same cap and UTF-8 check as parseEnvelope, so a reason the peer would refuse
        // never leaves.
        if (message.type == XPCMessage::Type::end
            && (message.reason.size() > XPCMessage::maximumReasonLength || !isValidUTF8(message.reason)))
            refuseMessage("The end's reason is not UTF-8 text of at most "
                + std::to_string(XPCMessage::maximumReasonLength) + " bytes");
        if (message.arguments.size() > maximumArguments)
            refuseMessage("The message has more than " + std::to_string(maximumArguments) + " arguments");
        XPCEnvelopeWriter writer(64 + message.selector.size() + message.reason.size());
        writer.u32(0); // the length, once known
        writer.byte(typeByte(message.type));
        writer.u64(message.replyId);
        if (message.type == XPCMessage::Type::call)
            writer.text(message.selector);
        else if (message.type == XPCMessage::Type::end)
            writer.text(message.reason);
        // writeArgument may add an argument's data to `attachments`; their lengths are written
        // after the arguments in the same order, so the reader can split the bytes that follow the
        // envelope.
        writer.u32(static_cast<std::uint32_t>(message.arguments.size()));
        for (auto& argument : message.arguments)
            detail::writeArgument(writer, argument, attachments);
        writer.u32(static_cast<std::uint32_t>(attachments.size()));
        for (auto& attachment : attachments)
            writer.u64(attachment.bytes->size());
        return writer.finish();
    }

    // Builds one contiguous payload: the envelope, then each attachment's bytes in order. The
    // reserve sizes the buffer for all of them at once.
    Data encode(const XPCMessage& message)
    {
        std::vector<XPCAttachment> attachments;
        auto payload = encodeEnvelope(message, attachments);
        std::size_t attachedSize = 0;
        for (auto& attachment : attachments)
            attachedSize += attachment.bytes->size();
        payload.reserve(payload.size() + attachedSize);
        for (auto& attachment : attachments)
            payload.insert(payload.end(), attachment.bytes->begin(), attachment.bytes->end());
        return payload;
    }

    // Returns the envelope as the first piece and each attachment as its own piece, with nothing
    // concatenated.
    std::vector<XPCBytes> encodeTakingAttachments(XPCMessage&& message)
    {
        std::vector<XPCAttachment> attachments;
        std::vector<XPCBytes> pieces;
        pieces.emplace_back(encodeEnvelope(message, attachments));
        pieces.reserve(1 + attachments.size());
        // The attachments point into `message`, which is ours to empty; shared ones stay the sender's.
        for (auto& attachment : attachments) {
            if (attachment.shared)
                pieces.emplace_back(*attachment.shared);
            else
                pieces.emplace_back(std::move(*const_cast<Data*>(attachment.bytes)));
        }
        return pieces;
    }

    // Checks an envelope's fields and the lengths of the attachments that `attachedSize` bytes hold;
    // returns the message with its attachments still empty, and their lengths, or nothing with the
    // reason in `refusal`.
    static std::optional<XPCRawMessage> parseEnvelope(const std::uint8_t* envelope, std::size_t envelopeSize,
        std::size_t attachedSize, std::vector<std::size_t>& lengths, std::string& refusal)
    {
        // The reader stores its own refusal reason; each read is followed by a refused() check
        // before its value is used, so that reason is not overwritten.
        XPCEnvelopeReader reader(envelope, envelopeSize, &refusal);
        auto refuse = [&](std::string why) {
            refusal = std::move(why);
            return std::nullopt;
        };
        XPCRawMessage message;
        // A failed read also lands in the default case; the check below keeps the reader's reason
        // rather than reporting an unknown type.
        switch (auto type = reader.byte()) {
        case 1:
            message.type = XPCMessage::Type::call;
            break;
        case 2:
            message.type = XPCMessage::Type::reply;
            break;
        case 3:
            message.type = XPCMessage::Type::end;
            break;
        default:
            if (reader.refused())
                return std::nullopt;
            return refuse("The message type \"" + std::to_string(type) + "\" is unknown");
        }
        message.replyId = reader.u64();
        if (reader.refused())
            return std::nullopt;
        // Ids above the int64 maximum are refused; 0 passes for calls and ends, but a reply must
        // carry an id.
        if (message.replyId > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return refuse("The message's reply id is not a positive integer");
        if (message.type == XPCMessage::Type::reply && message.replyId == 0)
            return refuse("The reply has no id");
        if (message.type == XPCMessage::Type::call) {
            message.selector = reader.text();
            if (reader.refused())
                return std::nullopt;
            // Mirrors encodeEnvelope: an empty selector or invalid UTF-8 is refused.
            if (message.selector.empty() || !isValidUTF8(message.selector))
                return refuse("The call has no selector");
        }
        if (message.type == XPCMessage::Type::end) {
            message.reason = reader.text();
            if (reader.refused())
                return std::nullopt;
            if (message.reason.size() > XPCMessage::maximumReasonLength || !isValidUTF8(message.reason))
                return refuse("The end has no reason");
        }
        // The arguments are only stepped over here: they are read once a declaration for them is known.
        auto count = reader.u32();
        if (reader.refused())
            return std::nullopt;
        if (count > maximumArguments)
            return refuse("The message has " + std::to_string(count) + " arguments, more than "
                + std::to_string(maximumArguments));
        // The span that skipArgument steps over is copied into encodedArguments below, so that
        // decodeArguments can re-read it without the rest of the envelope.
        const auto* arguments = reader.position();
        for (std::uint32_t i = 0; i < count && !reader.refused(); ++i)
            detail::skipArgument(reader, i);
        const auto* argumentsEnd = reader.position();
        // Each attachment is the data of one argument.
        auto attachments = reader.u32();
        if (reader.refused())
            return std::nullopt;
        // Each attachment belongs to one argument, so there can be no more attachments than
        // arguments.
        if (attachments > count)
            return refuse("The message has more attachments than arguments");
        std::size_t left = attachedSize;
        lengths.reserve(attachments);
        for (std::uint32_t i = 0; i < attachments; ++i) {
            auto length = reader.u64();
            if (reader.refused())
                return std::nullopt;
            // Checked before subtracting, so `left` never wraps: with 100 attached bytes, lengths
            // 60 then 50 leave 40, and 50 is refused.
            if (length > left)
                return refuse("An attachment is longer than the frame");
            lengths.push_back(static_cast<std::size_t>(length));
            left -= lengths.back();
        }
        // The envelope and the attached bytes must both be used exactly; any bytes left over in
        // either one refuse the message.
        if (reader.left() != 0)
            return refuse("The message has bytes after its attachments' lengths");
        if (left != 0)
            return refuse("The frame has bytes after its message");
        message.argumentCount = count;
        message.encodedArguments.assign(arguments, argumentsEnd);
        // The budget follows the envelope's size only; the attachments' bytes do not raise it.
        message.budget = readBudget(envelopeSize);
        // Empty slots, one per length, that fillAttachments fills.
        message.attachments.resize(lengths.size());
        return message;
    }

    // Fills the attachments from `bytes` (the payload from `offset` on), copying all but the largest; that
    // one keeps the payload's buffer when it is `owned` and the attachment is at least half of it (else the
    // data would hold the rest, a long envelope say, for as long as it lives), moved down in place unless
    // it starts the buffer.
    static void fillAttachments(XPCRawMessage& message, const std::vector<std::size_t>& lengths, const Data& payload,
        std::size_t offset, Data* owned)
    {
        // kept == lengths.size() means that no attachment keeps the buffer.
        std::size_t kept = lengths.size();
        if (owned) {
            for (std::size_t i = 0; i < lengths.size(); ++i) {
                // Picks the largest attachment at or above attachmentThreshold; with equal lengths
                // the earlier one wins, because the comparison is strict.
                if (lengths[i] >= XPCMessageCoder::attachmentThreshold
                    && (kept == lengths.size() || lengths[i] > lengths[kept]))
                    kept = i;
            }
            // With a capacity of 1000, a 400-byte attachment is copied and a 600-byte one keeps
            // the buffer.
            if (kept != lengths.size() && lengths[kept] < owned->capacity() / 2)
                kept = lengths.size();
        }
        std::size_t keptOffset = 0;
        // Every other attachment is copied from `payload` before the memmove below; in
        // decodeEnvelopeLast `payload` and `*owned` are the same buffer, so moving first would
        // overwrite bytes still to be copied.
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            if (i == kept) {
                keptOffset = offset;
            } else {
                auto begin = payload.begin() + static_cast<std::ptrdiff_t>(offset);
                message.attachments[i].assign(begin, begin + static_cast<std::ptrdiff_t>(lengths[i]));
            }
            offset += lengths[i];
        }
        if (kept == lengths.size())
            return;
        // memmove because the source and the destination may overlap; offset 0 means the
        // attachment already starts the buffer.
        if (keptOffset != 0)
            std::memmove(owned->data(), owned->data() + keptOffset, lengths[kept]);
        // Shrinks the size to the attachment's length; the bytes after it are dropped.
        owned->resize(lengths[kept]);
        message.attachments[kept] = std::move(*owned);
    }

    static std::optional<XPCRawMessage> decodeEnvelope(const Data& payload, Data* owned, std::string& refusal)
    {
        // The 4-byte envelope length must fit before anything else is read.
        if (payload.size() < 4) {
            refusal = "The frame is too short";
            return std::nullopt;
        }
        // Little-endian; the top byte is widened before the shift by 24 so that a value of 128 or
        // more does not overflow int.
        std::size_t envelopeSize
            = payload[0] | (payload[1] << 8) | (payload[2] << 16) | (static_cast<std::size_t>(payload[3]) << 24);
        // size - 4 cannot wrap, because a size below 4 was refused above.
        if (envelopeSize > payload.size() - 4) {
            refusal = "The frame's message is longer than the frame";
            return std::nullopt;
        }
        std::vector<std::size_t> lengths;
        // The attachments take the payload after the prefix and the envelope, from offset 4 +
        // envelopeSize.
        auto message
            = parseEnvelope(payload.data() + 4, envelopeSize, payload.size() - 4 - envelopeSize, lengths, refusal);
        // The message is sound: now fill the attachments.
        if (message)
            fillAttachments(*message, lengths, payload, 4 + envelopeSize, owned);
        return message;
    }

    // Without an owned buffer, every attachment is copied.
    std::optional<XPCRawMessage> decodeEnvelope(const Data& payload, std::string& refusal)
    {
        return decodeEnvelope(payload, nullptr, refusal);
    }

    // Layout here: attachments, envelope, then the envelope's length in the last 4 bytes, which
    // the resize below trims off.
    std::optional<XPCRawMessage> decodeEnvelopeLast(Data&& payload, std::string& refusal)
    {
        if (payload.size() < 4) {
            refusal = "The frame is too short";
            return std::nullopt;
        }
        const auto* tail = payload.data() + payload.size() - 4;
        std::uint32_t envelopeSize
            = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (static_cast<std::uint32_t>(tail[3]) << 24);
        payload.resize(payload.size() - 4);
        // The frame reader marks a payload it could not rearrange with 4 bytes of 0xff; what
        // remains is in the as-sent layout and is decoded as such, still able to keep its buffer.
        if (envelopeSize == 0xffffffffu)
            return decodeEnvelope(payload, &payload, refusal); // kept as it came
        // Compared against the payload after trimming, so that the envelope and the attachments
        // together cannot exceed it.
        if (envelopeSize > payload.size()) {
            refusal = "The frame's message is longer than the frame";
            return std::nullopt;
        }
        // The attachments fill the front and the envelope follows them, so a kept first attachment
        // needs no memmove.
        const std::size_t attachedSize = payload.size() - envelopeSize;
        std::vector<std::size_t> lengths;
        auto message = parseEnvelope(payload.data() + attachedSize, envelopeSize, attachedSize, lengths, refusal);
        if (message)
            fillAttachments(*message, lengths, payload, 0, &payload);
        return message;
    }

    // Two passes: the first checks the count and each argument's tag against its declaration
    // without reading any values; the second reads them.
    std::optional<std::vector<XPCArgumentValue>> decodeArguments(
        XPCRawMessage& message, const std::vector<XPCArgument>& declared, std::string& refusal)
    {
        if (message.argumentCount != declared.size()) {
            refusal = "Expected " + std::to_string(declared.size()) + " arguments, got "
                + std::to_string(message.argumentCount);
            return std::nullopt;
        }
        // The envelope's decoding stepped over every argument already: each has its tag and length.
        XPCEnvelopeReader kinds(message.encodedArguments.data(), message.encodedArguments.size(), &refusal);
        // Stops early when the bytes run out; skipArgument then records any shortfall as a
        // refusal, which is caught below.
        for (std::size_t i = 0; i < declared.size() && kinds.left() > 0; ++i) {
            if (!detail::tagFits(*kinds.position(), declared[i])) {
                refusal = detail::kindRefusal(i, declared[i]);
                return std::nullopt;
            }
            detail::skipArgument(kinds, i);
        }
        if (kinds.refused())
            return std::nullopt;
        // The attachments are moved out and the message's list is cleared, so a second call on the
        // same message finds no attachments.
        std::vector<std::optional<Data>> attachments;
        attachments.reserve(message.attachments.size());
        for (auto& attachment : message.attachments)
            attachments.emplace_back(std::move(attachment));
        message.attachments.clear();
        // A fault inside a value is found deep in its reading, and thrown from there.
        try {
            // This reader is given no refusal slot: faults deep in a value are thrown as Error and
            // turned into the refusal below.
            XPCEnvelopeReader reader(message.encodedArguments.data(), message.encodedArguments.size());
            std::vector<XPCArgumentValue> result;
            result.reserve(declared.size());
            for (std::size_t i = 0; i < declared.size(); ++i)
                result.push_back(detail::readArgument(reader, declared[i], i, message.budget, attachments));
            return result;
        } catch (const Error& error) {
            refusal = error.localizedDescription();
            return std::nullopt;
        }
    }

} // namespace XPCMessageCoder

} // namespace platform
