#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/XPC/XPCInterface.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A frame on the wire is a 4-byte little-endian payload length followed by the payload. The payload is
// a 4-byte little-endian length, the message's envelope of that length (its kind, reply id, selector and
// arguments: XPCMessage.cpp describes its fields), then the bytes of the message's large data arguments one
// after another ("attachments", their lengths listed in the envelope): they go by as they are, uncopied.
namespace XPCFrame {
    inline constexpr std::size_t headerSize = 4;
    // Large enough for Final Cut Pro XML of tens of megabytes; a longer length prefix breaks the stream.
    inline constexpr std::size_t maximumPayloadSize = 128u * 1024 * 1024;
    std::array<std::uint8_t, headerSize> header(std::size_t payloadSize);
} // namespace XPCFrame

// Splits a byte stream into frame payloads.
class XPCFrameReader {
public:
    // Where a message's envelope goes in the payloads handed out. `last` puts together each payload as
    // its attachments, then the envelope, then the envelope's 4-byte length: the first
    // attachment begins the buffer and can keep it (XPCMessageCoder::decodeEnvelopeLast). A payload too
    // short for its own envelope is handed out as it came, followed by 4 bytes of 0xff.
    enum class Envelope { asSent, last };

    explicit XPCFrameReader(
        std::size_t maximumPayloadSize = XPCFrame::maximumPayloadSize, Envelope envelope = Envelope::asSent)
        : m_maximumPayloadSize(maximumPayloadSize)
        , m_envelope(envelope)
    {
    }
    // Before the first byte only.
    void setEnvelope(Envelope envelope) { m_envelope = envelope; }

    // Adds received bytes. Returns false once a length prefix is over the cap: the frame boundaries
    // are lost and the stream must be closed.
    bool append(const std::uint8_t* bytes, std::size_t count);
    // The next complete payload, in order.
    std::optional<Data> nextFrame();
    // Bytes still missing from the frame being filled that may be read straight into it (0 between frames,
    // and while an envelope that goes last is still arriving).
    std::size_t remainingInFrame() const
    {
        if (!m_expected || (m_envelope == Envelope::last && !envelopeComplete()))
            return 0;
        return *m_expected - m_envelopeBytes.size() - m_current.size();
    }
    // Room for `count` (at most remainingInFrame()) bytes at the end of the frame being filled, so that a
    // socket can be read straight into it; commitDirect then says how many arrived.
    std::uint8_t* directSpace(std::size_t count);
    void commitDirect(std::size_t received);
    bool isBroken() const { return m_broken; }
    // Length announced by the prefix that broke the stream.
    std::uint64_t refusedLength() const { return m_refusedLength; }
    std::size_t maximumPayloadSize() const { return m_maximumPayloadSize; }
    // Bytes held for frames not yet taken: the one being filled and those complete but not read.
    std::size_t bufferedBytes() const { return m_envelopeBytes.size() + m_current.size() + m_readyBytes; }

private:
    bool envelopeComplete() const { return m_envelopeSize && m_envelopeBytes.size() == *m_envelopeSize; }
    // Takes the bytes of the envelope (its length, then its list); returns how many it took.
    std::size_t takeEnvelopeBytes(const std::uint8_t* bytes, std::size_t count);
    void completeFrameIfFull();
    // With the envelope last: hands out the frame being started, whose payload `bytes` holds whole.
    void takeWholeFrame(const std::uint8_t* bytes);

    std::size_t m_maximumPayloadSize;
    Envelope m_envelope;
    // With the envelope last: its bytes so far, and its size once its length has arrived.
    Data m_envelopeBytes;
    std::optional<std::size_t> m_envelopeSize;
    bool m_keptAsSent = false;
    std::array<std::uint8_t, XPCFrame::headerSize> m_header {};
    std::size_t m_headerFill = 0;
    std::optional<std::size_t> m_expected;
    Data m_current;
    std::size_t m_directStart = 0;
    std::vector<Data> m_ready;
    std::size_t m_readyHead = 0;
    std::size_t m_readyBytes = 0;
    bool m_broken = false;
    std::uint64_t m_refusedLength = 0;
};

// One message of a connection: a call of a selector (with a reply id when it answers), the reply to an
// earlier call, or the last word of a peer that ends the connection, saying why.
struct XPCMessage {
    enum class Type { call, reply, end };
    Type type = Type::call;
    std::string selector;
    std::uint64_t replyId = 0; // 0: the call expects no reply
    std::vector<XPCArgumentValue> arguments;
    std::string reason; // of an end
};

// A message whose envelope decoded, before its arguments are checked against an interface.
struct XPCRawMessage {
    XPCMessage::Type type = XPCMessage::Type::call;
    std::string selector;
    std::uint64_t replyId = 0;
    ValueArray arguments;
    std::vector<Data> attachments;
    std::string reason;
};

// Bytes on their way out: a buffer a message gave up, or one shared with its sender. Never copied.
class XPCBytes {
public:
    XPCBytes(Data owned)
        : m_owned(std::move(owned))
    {
    }
    XPCBytes(std::shared_ptr<const Data> shared)
        : m_shared(std::move(shared))
    {
    }
    const std::uint8_t* data() const { return m_shared ? m_shared->data() : m_owned.data(); }
    std::size_t size() const { return m_shared ? m_shared->size() : m_owned.size(); }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    bool isShared() const { return m_shared != nullptr; }
    friend bool operator==(const XPCBytes& bytes, const Data& data)
    {
        return bytes.size() == data.size() && std::equal(bytes.begin(), bytes.end(), data.begin());
    }

private:
    Data m_owned;
    std::shared_ptr<const Data> m_shared;
};

namespace XPCMessageCoder {
    // Data arguments of at least this size travel as attachments.
    inline constexpr std::size_t attachmentThreshold = 16 * 1024;
    // The payload of a message.
    Data encode(const XPCMessage& message);
    // The same payload in pieces to be sent one after another: the envelope, then each attachment, moved
    // out of `message` (or shared with its sender) rather than copied.
    std::vector<XPCBytes> encodeTakingAttachments(XPCMessage&& message);
    // Decodes the envelope of a payload. Throws platform::Error (XPCErrorDomain) when the payload is not a
    // message.
    XPCRawMessage decodeEnvelope(const Data& payload);
    // The same, taking the payload: its last attachment keeps the payload's buffer instead of a copy.
    XPCRawMessage decodeEnvelope(Data&& payload);
    // The same for a payload put together with its envelope last (XPCFrameReader::Envelope::last): the
    // largest attachment keeps the payload's buffer, the first without moving a byte.
    XPCRawMessage decodeEnvelopeLast(Data&& payload);
    // Checks and decodes arguments against their declaration: count, kinds, UTF-8 text, allowed classes,
    // attachments (each used once). Throws platform::Error (XPCErrorDomain) describing the first fault.
    std::vector<XPCArgumentValue> decodeArguments(XPCRawMessage& message, const std::vector<XPCArgument>& declared);
    // The same for arguments that come without attachments.
    std::vector<XPCArgumentValue> decodeArguments(const ValueArray& values, const std::vector<XPCArgument>& declared);
} // namespace XPCMessageCoder

} // namespace platform
