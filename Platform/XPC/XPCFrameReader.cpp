#include "Platform/XPC/XPCFrameReader.hpp"

#include "Platform/XPC/Detail/XPCFrameHeap.hpp"

#include <algorithm>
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
        if (listSize == payloadSize - 4) {
            // The envelope fills the frame (a message without attachments): its list already stands
            // where it goes, at the start, and is read straight into the frame's own buffer; only its
            // length moves to the end. A large one is then neither read through the chunk nor copied
            // whole once it is complete.
            m_envelopeSize = 4;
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
        // A large envelope's buffer goes with its frame: kept, its room would stay held for the
        // connection's life where the count of bytes held for unfinished frames no longer sees it.
        if (m_envelopeBytes.capacity() > keptEnvelopeCapacity)
            Data().swap(m_envelopeBytes);
        else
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

} // namespace platform
