#include "Platform/XPC/XPCMessage.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/XPC/Detail/XPCFrameHeap.hpp"
#include "Platform/XPC/XPCCoder.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace XPCFrame {

    std::array<std::uint8_t, headerSize> header(std::size_t payloadSize)
    {
        auto size = static_cast<std::uint32_t>(payloadSize);
        return { static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
            static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24) };
    }

} // namespace XPCFrame

bool XPCFrameReader::append(const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0 && !m_broken) {
        if (!m_expected) {
            auto take = std::min(count, XPCFrame::headerSize - m_headerFill);
            std::copy_n(bytes, take, m_header.begin() + static_cast<std::ptrdiff_t>(m_headerFill));
            m_headerFill += take;
            bytes += take;
            count -= take;
            if (m_headerFill < XPCFrame::headerSize)
                break;
            std::uint64_t length = m_header[0] | (m_header[1] << 8) | (m_header[2] << 16)
                | (static_cast<std::uint64_t>(m_header[3]) << 24);
            m_headerFill = 0;
            if (length > m_maximumPayloadSize) {
                m_broken = true;
                m_refusedLength = length;
                break;
            }
            m_expected = static_cast<std::size_t>(length);
            if (m_envelope == Envelope::last && count >= *m_expected) {
                takeWholeFrame(bytes);
                bytes += length;
                count -= static_cast<std::size_t>(length);
                continue;
            }
            m_current.clear();
            m_envelopeBytes.clear();
            m_envelopeSize.reset();
            m_keptAsSent = false;
            // Address space for the announced size, so that the frame never moves as it fills; pages
            // are only touched (and counted against the budget) as bytes arrive, but for the two 2 MB
            // blocks at the ends of a large frame, which are made huge pages at once.
            detail::XPCFrameHeap::reserve(m_current, *m_expected + (m_envelope == Envelope::last ? 4 : 0));
            completeFrameIfFull();
            continue;
        }
        std::size_t take;
        if (m_envelope == Envelope::last && !envelopeComplete()) {
            take = takeEnvelopeBytes(bytes, count);
        } else {
            take = std::min(count, *m_expected - m_envelopeBytes.size() - m_current.size());
            m_current.insert(m_current.end(), bytes, bytes + take);
        }
        bytes += take;
        count -= take;
        completeFrameIfFull();
    }
    return !m_broken;
}

std::size_t XPCFrameReader::takeEnvelopeBytes(const std::uint8_t* bytes, std::size_t count)
{
    const std::size_t payloadSize = *m_expected;
    std::size_t taken = 0;
    if (!m_envelopeSize) {
        // The envelope's own 4-byte length says where it ends.
        taken = std::min({ count, std::size_t { 4 } - m_envelopeBytes.size(), payloadSize - m_envelopeBytes.size() });
        m_envelopeBytes.insert(m_envelopeBytes.end(), bytes, bytes + taken);
        if (m_envelopeBytes.size() < 4)
            return taken;
        std::uint64_t listSize = m_envelopeBytes[0] | (m_envelopeBytes[1] << 8) | (m_envelopeBytes[2] << 16)
            | (static_cast<std::uint64_t>(m_envelopeBytes[3]) << 24);
        if (listSize > payloadSize - 4) {
            // Longer than the frame: the payload stays as it comes, straight into the frame's buffer.
            m_keptAsSent = true;
            m_current.insert(m_current.end(), m_envelopeBytes.begin(), m_envelopeBytes.end());
            m_envelopeBytes.clear();
            m_envelopeSize = 0;
            return taken;
        }
        m_envelopeSize = static_cast<std::size_t>(4 + listSize);
        m_envelopeBytes.reserve(*m_envelopeSize);
    }
    auto more = std::min(count - taken, *m_envelopeSize - m_envelopeBytes.size());
    m_envelopeBytes.insert(m_envelopeBytes.end(), bytes + taken, bytes + taken + more);
    return taken + more;
}

void XPCFrameReader::takeWholeFrame(const std::uint8_t* bytes)
{
    // The common small frame that arrived in one read: put together at once, with no buffer for its
    // envelope on the way, as completeFrameIfFull would have.
    const std::size_t payloadSize = *m_expected;
    Data frame;
    detail::XPCFrameHeap::reserve(frame, payloadSize + 4);
    std::uint64_t listSize = payloadSize < 4
        ? std::numeric_limits<std::uint64_t>::max()
        : bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint64_t>(bytes[3]) << 24);
    if (listSize > payloadSize - std::min<std::size_t>(payloadSize, 4)) {
        frame.assign(bytes, bytes + payloadSize);
        frame.insert(frame.end(), 4, 0xff);
    } else {
        const auto* list = bytes + 4;
        frame.assign(list + listSize, bytes + payloadSize);
        frame.insert(frame.end(), list, list + listSize);
        frame.insert(frame.end(), bytes, bytes + 4);
    }
    m_readyBytes += frame.size();
    m_ready.push_back(std::move(frame));
    m_expected.reset();
}

void XPCFrameReader::completeFrameIfFull()
{
    if (!m_expected || m_envelopeBytes.size() + m_current.size() != *m_expected)
        return;
    if (m_envelope == Envelope::last) {
        if (m_keptAsSent || !m_envelopeSize) {
            // No envelope of its own (or too short for one): as it came, marked so.
            m_current.insert(m_current.end(), m_envelopeBytes.begin(), m_envelopeBytes.end());
            m_current.insert(m_current.end(), 4, 0xff);
        } else {
            m_current.insert(m_current.end(), m_envelopeBytes.begin() + 4, m_envelopeBytes.end());
            m_current.insert(m_current.end(), m_envelopeBytes.begin(), m_envelopeBytes.begin() + 4);
        }
        m_envelopeBytes.clear();
        m_envelopeSize.reset();
    }
    m_readyBytes += m_current.size();
    m_ready.push_back(std::move(m_current));
    m_current = {};
    m_expected.reset();
}

std::uint8_t* XPCFrameReader::directSpace(std::size_t count)
{
    m_directStart = m_current.size();
    m_current.resize(m_directStart + std::min(count, remainingInFrame()));
    return m_current.data() + m_directStart;
}

void XPCFrameReader::commitDirect(std::size_t received)
{
    m_current.resize(std::min(m_current.size(), m_directStart + received));
    completeFrameIfFull();
}

std::optional<Data> XPCFrameReader::nextFrame()
{
    if (m_readyHead >= m_ready.size()) {
        m_ready.clear();
        m_readyHead = 0;
        return std::nullopt;
    }
    m_readyBytes -= m_ready[m_readyHead].size();
    return std::move(m_ready[m_readyHead++]);
}

namespace {

    constexpr const char* kAttachmentKey = "attachment";
    // An end's reason is a short word for the peer's program, not a text for people.
    constexpr std::size_t kMaximumReasonLength = 256;

    [[noreturn]] void refuse(const std::string& message)
    {
        throw Error::withDescription(XPCErrorDomain, 2, message);
    }

    // Data outside the envelope: its bytes, and the sender's shared buffer when it has one.
    struct Attachment {
        const Data* bytes;
        const XPCSharedData* shared;
    };

    Value encodeData(const Data* value, const XPCSharedData* shared, std::vector<Attachment>& attachments)
    {
        // Absent data differs from empty data: an empty array stands for absent.
        ValueArray array;
        if (value && value->size() >= XPCMessageCoder::attachmentThreshold) {
            array.emplace_back(ValueDictionary { { kAttachmentKey, static_cast<long long>(attachments.size()) } });
            attachments.push_back({ value, shared });
        } else if (value) {
            array.emplace_back(*value);
        }
        return array;
    }

    Value encodeArgument(const XPCArgumentValue& argument, std::vector<Attachment>& attachments)
    {
        return std::visit(
            [&attachments](const auto& value) -> Value {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, double>) {
                    return value;
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    return static_cast<long long>(value);
                } else if constexpr (std::is_same_v<T, bool>) {
                    return value;
                } else if constexpr (std::is_same_v<T, std::optional<Data>>) {
                    return encodeData(value ? &*value : nullptr, nullptr, attachments);
                } else if constexpr (std::is_same_v<T, XPCSharedData>) {
                    return encodeData(value.get(), &value, attachments);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return value;
                } else if constexpr (std::is_same_v<T, CMTime>) {
                    return ValueDictionary { { "value", static_cast<long long>(value.value) },
                        { "timescale", static_cast<long long>(value.timescale) },
                        { "flags", static_cast<long long>(value.flags) },
                        { "epoch", static_cast<long long>(value.epoch) } };
                } else {
                    if (!value)
                        return ValueDictionary {};
                    return XPCKeyedArchiver::archivedValue(*value);
                }
            },
            argument);
    }

    std::int64_t integerField(const Value& dictionary, const char* key, std::int64_t minimum, std::int64_t maximum)
    {
        auto* field = dictionary.find(key);
        auto number = field ? field->integerValue() : std::nullopt;
        if (!number || *number < minimum || *number > maximum)
            refuse(std::string("The media time's \"") + key + "\" is missing or out of range");
        return *number;
    }

    XPCArgumentValue decodeArgument(const Value& value, const XPCArgument& declared, std::size_t index,
        std::vector<std::optional<Data>>* attachments)
    {
        auto wrongKind = [&]() -> XPCArgumentValue {
            refuse("Argument " + std::to_string(index) + " is not of kind " + description(declared.kind));
        };
        switch (declared.kind) {
        case XPCArgumentKind::double_:
            if (auto number = value.realValue())
                return *number;
            return wrongKind();
        case XPCArgumentKind::int64:
            if (auto number = value.integerValue())
                return *number;
            return wrongKind();
        case XPCArgumentKind::boolean:
            if (auto flag = value.boolValue())
                return *flag;
            return wrongKind();
        case XPCArgumentKind::optionalData: {
            auto* array = value.arrayValue();
            if (!array || array->size() > 1)
                return wrongKind();
            if (array->empty())
                return std::optional<Data> {};
            if (auto* reference = (*array)[0].find(kAttachmentKey)) {
                auto number = reference->integerValue();
                if (!attachments || !number || *number < 0 || static_cast<std::uint64_t>(*number) >= attachments->size()
                    || !(*attachments)[static_cast<std::size_t>(*number)])
                    refuse("Argument " + std::to_string(index) + " names a missing attachment");
                auto& attachment = (*attachments)[static_cast<std::size_t>(*number)];
                std::optional<Data> data = std::move(attachment);
                attachment.reset(); // each attachment is used once
                return data;
            }
            auto* data = (*array)[0].dataValue();
            if (!data)
                return wrongKind();
            return std::optional<Data> { *data };
        }
        case XPCArgumentKind::string: {
            auto* text = value.stringValue();
            if (!text)
                return wrongKind();
            if (!isValidUTF8(*text))
                refuse("Argument " + std::to_string(index) + " is not UTF-8 text");
            return *text;
        }
        case XPCArgumentKind::mediaTime: {
            if (!value.isDictionary())
                return wrongKind();
            CMTime time;
            time.value = integerField(
                value, "value", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
            time.timescale = static_cast<std::int32_t>(integerField(value, "timescale",
                std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            time.flags = static_cast<std::uint32_t>(
                integerField(value, "flags", 0, std::numeric_limits<std::uint32_t>::max()));
            time.epoch = integerField(
                value, "epoch", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
            return time;
        }
        case XPCArgumentKind::object:
            if (!value.isDictionary())
                return wrongKind();
            return XPCKeyedUnarchiver::unarchivedObject(value, declared.allowedClasses);
        }
        return wrongKind();
    }

} // namespace

// The envelope is written field by field rather than as a property list: it has a fixed shape, and
// a generic list costs most of an answered call. Little-endian throughout:
//   type (1 byte: 1 call, 2 reply, 3 end), reply id (8 bytes, 0 for none),
//   a call's selector or an end's reason (4-byte length, then UTF-8 text; a reply has none),
//   the arguments' count (4 bytes) and each argument: a tag, then an integer (8 bytes), a double
//   (8 bytes), nothing for a boolean, text (4-byte length, bytes), or a binary property list
//   (4-byte length, bytes) for an argument that is a list or a dictionary (data, times, objects),
//   the attachments' count (4 bytes) and their lengths (8 bytes each).
namespace {

    enum EnvelopeTag : std::uint8_t {
        kIntegerTag = 1,
        kRealTag = 2,
        kFalseTag = 3,
        kTrueTag = 4,
        kTextTag = 5,
        kPropertyListTag = 6,
    };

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
        return 1;
    }

    class EnvelopeWriter {
    public:
        explicit EnvelopeWriter(std::size_t expected) { m_bytes.reserve(expected); }
        void byte(std::uint8_t value) { m_bytes.push_back(value); }
        void u32(std::uint32_t value) { little(value, 4); }
        void u64(std::uint64_t value) { little(value, 8); }
        void bytes(const void* bytes, std::size_t count)
        {
            auto* begin = static_cast<const std::uint8_t*>(bytes);
            m_bytes.insert(m_bytes.end(), begin, begin + count);
        }
        void text(const std::string& text)
        {
            u32(static_cast<std::uint32_t>(text.size()));
            bytes(text.data(), text.size());
        }
        // The buffer with the envelope's length written in front of it, in the room left for it.
        Data finish()
        {
            auto header = XPCFrame::header(m_bytes.size() - 4);
            std::copy(header.begin(), header.end(), m_bytes.begin());
            return std::move(m_bytes);
        }

    private:
        void little(std::uint64_t value, int count)
        {
            for (int i = 0; i < count; ++i)
                m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        Data m_bytes;
    };

    // Reads an envelope's fields; running out of bytes refuses the frame.
    class EnvelopeReader {
    public:
        EnvelopeReader(const std::uint8_t* bytes, std::size_t count)
            : m_bytes(bytes)
            , m_left(count)
        {
        }
        std::size_t left() const { return m_left; }
        std::uint8_t byte() { return *take(1); }
        std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
        std::uint64_t u64() { return little(8); }
        const std::uint8_t* take(std::size_t count)
        {
            if (count > m_left)
                refuse("The frame is not a message");
            auto* bytes = m_bytes;
            m_bytes += count;
            m_left -= count;
            return bytes;
        }
        std::string text()
        {
            auto size = u32();
            auto* bytes = take(size);
            return std::string(reinterpret_cast<const char*>(bytes), size);
        }

    private:
        std::uint64_t little(int count)
        {
            auto* bytes = take(static_cast<std::size_t>(count));
            std::uint64_t value = 0;
            for (int i = 0; i < count; ++i)
                value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
            return value;
        }
        const std::uint8_t* m_bytes;
        std::size_t m_left;
    };

    void writeArgument(EnvelopeWriter& writer, const XPCArgumentValue& argument, std::vector<Attachment>& attachments)
    {
        if (auto* number = std::get_if<double>(&argument)) {
            std::uint64_t bits;
            std::memcpy(&bits, number, sizeof bits);
            writer.byte(kRealTag);
            writer.u64(bits);
        } else if (auto* integer = std::get_if<std::int64_t>(&argument)) {
            writer.byte(kIntegerTag);
            writer.u64(static_cast<std::uint64_t>(*integer));
        } else if (auto* flag = std::get_if<bool>(&argument)) {
            writer.byte(*flag ? kTrueTag : kFalseTag);
        } else if (auto* text = std::get_if<std::string>(&argument)) {
            writer.byte(kTextTag);
            writer.text(*text);
        } else {
            auto list = PropertyList::write(encodeArgument(argument, attachments), PropertyList::Format::binary);
            writer.byte(kPropertyListTag);
            writer.u32(static_cast<std::uint32_t>(list.size()));
            writer.bytes(list.data(), list.size());
        }
    }

    Value readArgument(EnvelopeReader& reader, std::size_t index)
    {
        switch (reader.byte()) {
        case kIntegerTag:
            return static_cast<long long>(static_cast<std::int64_t>(reader.u64()));
        case kRealTag: {
            auto bits = reader.u64();
            double number;
            std::memcpy(&number, &bits, sizeof number);
            return number;
        }
        case kFalseTag:
            return false;
        case kTrueTag:
            return true;
        case kTextTag:
            return reader.text();
        case kPropertyListTag: {
            auto size = reader.u32();
            auto* bytes = reader.take(size);
            try {
                return PropertyList::read(bytes, size);
            } catch (const Error&) {
                refuse("Argument " + std::to_string(index) + " is not a property list");
            }
        }
        default:
            refuse("Argument " + std::to_string(index) + " is of no known kind");
        }
    }

} // namespace

namespace XPCMessageCoder {

    // The envelope's length and fields; `attachments` gets the data that follows it.
    static Data encodeEnvelope(const XPCMessage& message, std::vector<Attachment>& attachments)
    {
        // What the reader refuses is not written: the peer would drop the whole message.
        if (message.type == XPCMessage::Type::call && (message.selector.empty() || !isValidUTF8(message.selector)))
            refuse("The call's selector is not UTF-8 text");
        if (message.type == XPCMessage::Type::end
            && (message.reason.size() > kMaximumReasonLength || !isValidUTF8(message.reason)))
            refuse("The end's reason is not UTF-8 text of at most " + std::to_string(kMaximumReasonLength) + " bytes");
        EnvelopeWriter writer(64 + message.selector.size() + message.reason.size());
        writer.u32(0); // the length, once known
        writer.byte(typeByte(message.type));
        writer.u64(message.replyId);
        if (message.type == XPCMessage::Type::call)
            writer.text(message.selector);
        else if (message.type == XPCMessage::Type::end)
            writer.text(message.reason);
        writer.u32(static_cast<std::uint32_t>(message.arguments.size()));
        for (auto& argument : message.arguments)
            writeArgument(writer, argument, attachments);
        writer.u32(static_cast<std::uint32_t>(attachments.size()));
        for (auto& attachment : attachments)
            writer.u64(attachment.bytes->size());
        return writer.finish();
    }

    Data encode(const XPCMessage& message)
    {
        std::vector<Attachment> attachments;
        auto payload = encodeEnvelope(message, attachments);
        std::size_t attachedSize = 0;
        for (auto& attachment : attachments)
            attachedSize += attachment.bytes->size();
        payload.reserve(payload.size() + attachedSize);
        for (auto& attachment : attachments)
            payload.insert(payload.end(), attachment.bytes->begin(), attachment.bytes->end());
        return payload;
    }

    std::vector<XPCBytes> encodeTakingAttachments(XPCMessage&& message)
    {
        std::vector<Attachment> attachments;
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
    // returns the message with its attachments still empty, and their lengths.
    static XPCRawMessage parseEnvelope(const std::uint8_t* envelope, std::size_t envelopeSize, std::size_t attachedSize,
        std::vector<std::size_t>& lengths)
    {
        EnvelopeReader reader(envelope, envelopeSize);
        XPCRawMessage message;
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
            refuse("The message type \"" + std::to_string(type) + "\" is unknown");
        }
        message.replyId = reader.u64();
        if (message.replyId > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            refuse("The message's reply id is not a positive integer");
        if (message.type == XPCMessage::Type::reply && message.replyId == 0)
            refuse("The reply has no id");
        if (message.type == XPCMessage::Type::call) {
            message.selector = reader.text();
            if (message.selector.empty() || !isValidUTF8(message.selector))
                refuse("The call has no selector");
        }
        if (message.type == XPCMessage::Type::end) {
            message.reason = reader.text();
            if (message.reason.size() > kMaximumReasonLength || !isValidUTF8(message.reason))
                refuse("The end has no reason");
        }
        // Each argument takes a byte at least, each attachment's length eight: a count is checked
        // against the bytes left before anything is reserved for it.
        auto count = reader.u32();
        if (count > reader.left())
            refuse("The message has no arguments");
        message.arguments.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            message.arguments.push_back(readArgument(reader, i));
        auto attachments = reader.u32();
        if (attachments > reader.left() / 8)
            refuse("The message's attachments are not a list");
        std::size_t left = attachedSize;
        lengths.reserve(attachments);
        for (std::uint32_t i = 0; i < attachments; ++i) {
            auto length = reader.u64();
            if (length > left)
                refuse("An attachment is longer than the frame");
            lengths.push_back(static_cast<std::size_t>(length));
            left -= lengths.back();
        }
        if (reader.left() != 0)
            refuse("The message has bytes after its attachments' lengths");
        if (left != 0)
            refuse("The frame has bytes after its message");
        message.attachments.resize(lengths.size());
        return message;
    }

    // Fills the attachments from `bytes` (the payload from `offset` on), copying all but the largest; that
    // one keeps the payload's buffer when it is `owned`, moved down in place unless it starts the buffer.
    static void fillAttachments(XPCRawMessage& message, const std::vector<std::size_t>& lengths, const Data& payload,
        std::size_t offset, Data* owned)
    {
        std::size_t kept = lengths.size();
        if (owned) {
            for (std::size_t i = 0; i < lengths.size(); ++i) {
                if (lengths[i] >= XPCMessageCoder::attachmentThreshold
                    && (kept == lengths.size() || lengths[i] > lengths[kept]))
                    kept = i;
            }
        }
        std::size_t keptOffset = 0;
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
        if (keptOffset != 0)
            std::memmove(owned->data(), owned->data() + keptOffset, lengths[kept]);
        owned->resize(lengths[kept]);
        message.attachments[kept] = std::move(*owned);
    }

    static XPCRawMessage decodeEnvelope(const Data& payload, Data* owned)
    {
        if (payload.size() < 4)
            refuse("The frame is too short");
        std::size_t envelopeSize
            = payload[0] | (payload[1] << 8) | (payload[2] << 16) | (static_cast<std::size_t>(payload[3]) << 24);
        if (envelopeSize > payload.size() - 4)
            refuse("The frame's message is longer than the frame");
        std::vector<std::size_t> lengths;
        auto message = parseEnvelope(payload.data() + 4, envelopeSize, payload.size() - 4 - envelopeSize, lengths);
        // The message is sound: now fill the attachments.
        fillAttachments(message, lengths, payload, 4 + envelopeSize, owned);
        return message;
    }

    XPCRawMessage decodeEnvelope(const Data& payload)
    {
        return decodeEnvelope(payload, nullptr);
    }

    XPCRawMessage decodeEnvelope(Data&& payload)
    {
        return decodeEnvelope(payload, &payload);
    }

    XPCRawMessage decodeEnvelopeLast(Data&& payload)
    {
        if (payload.size() < 4)
            refuse("The frame is too short");
        const auto* tail = payload.data() + payload.size() - 4;
        std::uint32_t envelopeSize
            = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (static_cast<std::uint32_t>(tail[3]) << 24);
        payload.resize(payload.size() - 4);
        if (envelopeSize == 0xffffffffu)
            return decodeEnvelope(std::move(payload)); // kept as it came
        if (envelopeSize > payload.size())
            refuse("The frame's message is longer than the frame");
        const std::size_t attachedSize = payload.size() - envelopeSize;
        std::vector<std::size_t> lengths;
        auto message = parseEnvelope(payload.data() + attachedSize, envelopeSize, attachedSize, lengths);
        fillAttachments(message, lengths, payload, 0, &payload);
        return message;
    }

    static std::vector<XPCArgumentValue> decodeAll(const ValueArray& values, const std::vector<XPCArgument>& declared,
        std::vector<std::optional<Data>>* attachments)
    {
        if (values.size() != declared.size())
            refuse("Expected " + std::to_string(declared.size()) + " arguments, got " + std::to_string(values.size()));
        std::vector<XPCArgumentValue> result;
        result.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            result.push_back(decodeArgument(values[i], declared[i], i, attachments));
        return result;
    }

    std::vector<XPCArgumentValue> decodeArguments(XPCRawMessage& message, const std::vector<XPCArgument>& declared)
    {
        std::vector<std::optional<Data>> attachments;
        attachments.reserve(message.attachments.size());
        for (auto& attachment : message.attachments)
            attachments.emplace_back(std::move(attachment));
        message.attachments.clear();
        return decodeAll(message.arguments, declared, &attachments);
    }

    std::vector<XPCArgumentValue> decodeArguments(const ValueArray& values, const std::vector<XPCArgument>& declared)
    {
        return decodeAll(values, declared, nullptr);
    }

} // namespace XPCMessageCoder

} // namespace platform
