#include "Platform/XPC/XPCMessage.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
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

    constexpr const char* kTypeKey = "type";
    constexpr const char* kSelectorKey = "selector";
    constexpr const char* kReplyIdKey = "id";
    constexpr const char* kArgumentsKey = "arguments";
    constexpr const char* kAttachmentsKey = "attachments";
    constexpr const char* kAttachmentKey = "attachment";
    constexpr const char* kReasonKey = "reason";
    // An end's reason is a short word for the peer's program, not a text for people.
    constexpr std::size_t kMaximumReasonLength = 256;

    const char* typeName(XPCMessage::Type type)
    {
        switch (type) {
        case XPCMessage::Type::call:
            return "call";
        case XPCMessage::Type::reply:
            return "reply";
        case XPCMessage::Type::end:
            return "end";
        }
        return "call";
    }

    [[noreturn]] void refuse(const std::string& message)
    {
        throw Error::withDescription(XPCErrorDomain, 2, message);
    }

    bool isValidUTF8(const std::string& text)
    {
        auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        std::size_t i = 0, n = text.size();
        while (i < n) {
            unsigned char c = bytes[i];
            std::size_t extra;
            std::uint32_t point;
            if (c < 0x80) {
                ++i;
                continue;
            } else if ((c & 0xE0) == 0xC0) {
                extra = 1;
                point = c & 0x1F;
            } else if ((c & 0xF0) == 0xE0) {
                extra = 2;
                point = c & 0x0F;
            } else if ((c & 0xF8) == 0xF0) {
                extra = 3;
                point = c & 0x07;
            } else {
                return false;
            }
            if (i + extra >= n)
                return false;
            for (std::size_t k = 1; k <= extra; ++k) {
                if ((bytes[i + k] & 0xC0) != 0x80)
                    return false;
                point = (point << 6) | (bytes[i + k] & 0x3F);
            }
            static constexpr std::uint32_t minimum[] = { 0, 0x80, 0x800, 0x10000 };
            if (point < minimum[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
                return false;
            i += extra + 1;
        }
        return true;
    }

    // Data outside the property list: its bytes, and the sender's shared buffer when it has one.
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

namespace XPCMessageCoder {

    // The envelope's length and property list; `attachments` gets the data that follows it.
    static Data encodeEnvelope(const XPCMessage& message, std::vector<Attachment>& attachments)
    {
        ValueArray arguments;
        arguments.reserve(message.arguments.size());
        for (auto& argument : message.arguments)
            arguments.push_back(encodeArgument(argument, attachments));
        // Emplaced: a braced list would copy the arguments, as its elements are constant.
        ValueDictionary envelope;
        envelope.emplace(kTypeKey, typeName(message.type));
        envelope.emplace(kArgumentsKey, std::move(arguments));
        if (message.type == XPCMessage::Type::call)
            envelope[kSelectorKey] = message.selector;
        if (message.type == XPCMessage::Type::end) {
            // What the reader refuses is not written: the peer would drop the whole end.
            if (message.reason.size() > kMaximumReasonLength || !isValidUTF8(message.reason))
                refuse(
                    "The end's reason is not UTF-8 text of at most " + std::to_string(kMaximumReasonLength) + " bytes");
            envelope[kReasonKey] = message.reason;
        }
        if (message.replyId != 0)
            envelope[kReplyIdKey] = static_cast<long long>(message.replyId);
        if (!attachments.empty()) {
            ValueArray lengths;
            for (auto& attachment : attachments)
                lengths.emplace_back(static_cast<long long>(attachment.bytes->size()));
            envelope[kAttachmentsKey] = std::move(lengths);
        }
        auto list = PropertyList::write(Value(std::move(envelope)), PropertyList::Format::binary);
        // The length goes in front of the list in its own buffer, whose generous reserve leaves room.
        auto header = XPCFrame::header(list.size());
        list.insert(list.begin(), header.begin(), header.end());
        return list;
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

    // Checks an envelope's property list and the lengths of the attachments that `attachedSize` bytes
    // hold; returns the message with its attachments still empty, and their lengths.
    static XPCRawMessage parseEnvelope(
        const std::uint8_t* list, std::size_t listSize, std::size_t attachedSize, std::vector<std::size_t>& lengths)
    {
        Value value;
        try {
            value = PropertyList::read(list, listSize);
        } catch (const Error&) {
            refuse("The frame is not a property list");
        }
        auto* dictionary = value.dictionaryValue();
        if (!dictionary)
            refuse("The frame is not a message");
        XPCRawMessage message;
        auto* type = value.find(kTypeKey);
        if (!type || !type->stringValue())
            refuse("The message has no type");
        if (*type->stringValue() == "call")
            message.type = XPCMessage::Type::call;
        else if (*type->stringValue() == "reply")
            message.type = XPCMessage::Type::reply;
        else if (*type->stringValue() == "end")
            message.type = XPCMessage::Type::end;
        else
            refuse("The message type \"" + *type->stringValue() + "\" is unknown");
        if (auto* id = value.find(kReplyIdKey)) {
            auto number = id->integerValue();
            if (!number || *number <= 0)
                refuse("The message's reply id is not a positive integer");
            message.replyId = static_cast<std::uint64_t>(*number);
        } else if (message.type == XPCMessage::Type::reply) {
            refuse("The reply has no id");
        }
        if (message.type == XPCMessage::Type::call) {
            auto* selector = value.find(kSelectorKey);
            if (!selector || !selector->stringValue() || !isValidUTF8(*selector->stringValue()))
                refuse("The call has no selector");
            message.selector = *selector->stringValue();
        }
        if (message.type == XPCMessage::Type::end) {
            auto* reason = value.find(kReasonKey);
            if (!reason || !reason->stringValue() || reason->stringValue()->size() > kMaximumReasonLength
                || !isValidUTF8(*reason->stringValue()))
                refuse("The end has no reason");
            message.reason = *reason->stringValue();
        }
        auto* arguments = value.find(kArgumentsKey);
        if (!arguments || !arguments->arrayValue())
            refuse("The message has no arguments");
        message.arguments = std::move(*(*dictionary)[kArgumentsKey].arrayValue());
        std::size_t left = attachedSize;
        if (auto* listed = value.find(kAttachmentsKey)) {
            if (!listed->arrayValue())
                refuse("The message's attachments are not a list");
            for (auto& length : *listed->arrayValue()) {
                auto number = length.integerValue();
                if (!number || *number < 0 || static_cast<std::uint64_t>(*number) > left)
                    refuse("An attachment is longer than the frame");
                lengths.push_back(static_cast<std::size_t>(*number));
                left -= lengths.back();
            }
        }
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
        std::size_t listSize
            = payload[0] | (payload[1] << 8) | (payload[2] << 16) | (static_cast<std::size_t>(payload[3]) << 24);
        if (listSize > payload.size() - 4)
            refuse("The frame's message is longer than the frame");
        std::vector<std::size_t> lengths;
        auto message = parseEnvelope(payload.data() + 4, listSize, payload.size() - 4 - listSize, lengths);
        // The message is sound: now fill the attachments.
        fillAttachments(message, lengths, payload, 4 + listSize, owned);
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
        std::uint32_t listSize
            = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (static_cast<std::uint32_t>(tail[3]) << 24);
        payload.resize(payload.size() - 4);
        if (listSize == 0xffffffffu)
            return decodeEnvelope(std::move(payload)); // kept as it came
        if (listSize > payload.size())
            refuse("The frame's message is longer than the frame");
        const std::size_t attachedSize = payload.size() - listSize;
        std::vector<std::size_t> lengths;
        auto message = parseEnvelope(payload.data() + attachedSize, listSize, attachedSize, lengths);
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
