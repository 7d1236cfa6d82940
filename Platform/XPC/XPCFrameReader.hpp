#pragma once

#include "Platform/Foundation/Value.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// A frame on the wire is a 4-byte little-endian payload length followed by the payload: a message on a
// connection, a registration with a named host (XPCMessage.hpp says what each holds).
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
    // Whether a complete payload waits for nextFrame.
    bool hasFrame() const { return m_readyHead < m_ready.size(); }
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
    // With the envelope last: its bytes so far, and its size once its length has arrived. The room of a
    // small one is kept for the next frame.
    static constexpr std::size_t keptEnvelopeCapacity = 64 * 1024;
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

} // namespace platform
