#pragma once

#include "Platform/Foundation/Error.hpp"
#include "Platform/XPC/XPCCoder.hpp"
#include "Platform/XPC/XPCFrameReader.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// The envelope's fields, little-endian, as XPCMessage.hpp lays them out.
namespace platform::detail {

// Refuses a frame that is not a message, saying why.
[[noreturn]] inline void refuseMessage(const std::string& why)
{
    throw Error::withDescription(XPCErrorDomain, 2, why);
}

// The tag before each argument.
enum XPCArgumentTag : std::uint8_t {
    kIntegerTag = 1,
    kRealTag = 2,
    kFalseTag = 3,
    kTrueTag = 4,
    kTextTag = 5,
    kPropertyListTag = 6,
};

class XPCEnvelopeWriter {
public:
    explicit XPCEnvelopeWriter(std::size_t expected) { m_bytes.reserve(expected); }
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

// Reads an envelope's fields; running out of bytes refuses the frame. Made with a place for the reason,
// a refusal is noted there instead of thrown (a peer can send frames that are not messages as fast as
// it writes, and throwing costs several times what a message's decoding does): from then on nothing is
// read, fields read as zeros and empty text, and refused() is true.
class XPCEnvelopeReader {
public:
    XPCEnvelopeReader(const std::uint8_t* bytes, std::size_t count, std::string* refusal = nullptr)
        : m_bytes(bytes)
        , m_left(count)
        , m_refusal(refusal)
    {
    }
    std::size_t left() const { return m_left; }
    const std::uint8_t* position() const { return m_bytes; }
    bool refused() const { return m_refused; }
    std::uint8_t byte()
    {
        auto* bytes = take(1);
        return bytes ? *bytes : 0;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::uint64_t u64() { return little(8); }
    // Null only once refused.
    const std::uint8_t* take(std::size_t count)
    {
        if (count > m_left) {
            refuse("The frame is not a message");
            return nullptr;
        }
        auto* bytes = m_bytes;
        m_bytes += count;
        m_left -= count;
        return bytes;
    }
    std::string text()
    {
        auto size = u32();
        auto* bytes = take(size);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
    }
    // Throws, or notes the first reason and reads nothing more.
    void refuse(const std::string& why)
    {
        if (!m_refusal)
            refuseMessage(why);
        if (!m_refused)
            *m_refusal = why;
        m_refused = true;
        m_left = 0;
    }

private:
    std::uint64_t little(int count)
    {
        auto* bytes = take(static_cast<std::size_t>(count));
        std::uint64_t value = 0;
        for (int i = 0; bytes && i < count; ++i)
            value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        return value;
    }
    const std::uint8_t* m_bytes;
    std::size_t m_left;
    std::string* m_refusal;
    bool m_refused = false;
};

} // namespace platform::detail
