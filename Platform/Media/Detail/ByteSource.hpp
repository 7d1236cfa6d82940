/*
 * Gives the media readers bounds-checked access to bytes. ByteSource is the abstract random-access
 * source: its public read checks each request against size() and maxRead before calling the
 * subclass's protected readInto, and SpanSource serves a span held in memory. ByteView decodes
 * big- and little-endian integers and text from one buffer already read, and answers nothing for
 * any range that does not fit, so a reader can fetch a header once and pick its fields out safely.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::detail {

// Random access to a file's bytes (or a buffer's), each read checked against the size that is
// there. Reads are capped so that a header that lies about a size never makes a huge buffer.
class ByteSource {
public:
    // 16 MiB; a request of exactly this size is still served.
    static constexpr std::uint64_t maxRead = 16 * 1024 * 1024;

    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // `count` bytes at `offset`, or nothing when they are not all there or exceed `maxRead`.
    std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::uint64_t count) const
    {
        // Compares offset with size() before subtracting, so size() - offset cannot wrap: with
        // size 100, offset 90 and count 20, 20 > 10 rejects the request.
        if (count > maxRead || offset > size() || count > size() - offset)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
        // A zero count returns an empty vector without calling readInto.
        if (count && !readInto(offset, bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    }

protected:
    virtual bool readInto(std::uint64_t offset, std::uint8_t* out, std::size_t count) const = 0;
};

class SpanSource final : public ByteSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }
    std::uint64_t size() const override { return m_bytes.size(); }

private:
    bool readInto(std::uint64_t offset, std::uint8_t* out, std::size_t count) const override
    {
        // Reached only through ByteSource::read, which has already checked offset and count
        // against the span's size.
        std::memcpy(out, m_bytes.data() + offset, count);
        return true;
    }
    std::span<const std::uint8_t> m_bytes;
};

// Checked reads inside one buffer: every accessor gives nothing past the end.
class ByteView {
public:
    explicit ByteView(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }
    std::size_t size() const { return m_bytes.size(); }
    bool has(std::size_t offset, std::size_t count) const
    {
        // Uses the same non-wrapping form as read: offset is compared with the size before the
        // subtraction.
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }
    std::span<const std::uint8_t> sub(std::size_t offset, std::size_t count) const
    {
        // An out-of-range request gives an empty span, which looks the same as a request for zero
        // bytes.
        return has(offset, count) ? m_bytes.subspan(offset, count) : std::span<const std::uint8_t> {};
    }
    std::optional<std::uint64_t> be(std::size_t offset, std::size_t width) const
    {
        if (!has(offset, width))
            return std::nullopt;
        std::uint64_t value = 0;
        // Most significant byte first, so bytes 01 02 give 0x0102.
        for (std::size_t i = 0; i < width; ++i)
            value = (value << 8) | m_bytes[offset + i];
        return value;
    }
    std::optional<std::uint64_t> le(std::size_t offset, std::size_t width) const
    {
        if (!has(offset, width))
            return std::nullopt;
        std::uint64_t value = 0;
        // Walks from the last byte down, so bytes 01 02 give 0x0201.
        for (std::size_t i = width; i-- > 0;)
            value = (value << 8) | m_bytes[offset + i];
        return value;
    }
    std::optional<std::uint32_t> be32(std::size_t offset) const { return narrow(be(offset, 4)); }
    std::optional<std::uint32_t> le32(std::size_t offset) const { return narrow(le(offset, 4)); }
    std::optional<std::uint16_t> be16(std::size_t offset) const
    {
        auto value = be(offset, 2);
        return value ? std::optional<std::uint16_t>(std::uint16_t(*value)) : std::nullopt;
    }
    std::optional<std::uint16_t> le16(std::size_t offset) const
    {
        auto value = le(offset, 2);
        return value ? std::optional<std::uint16_t>(std::uint16_t(*value)) : std::nullopt;
    }
    bool matches(std::size_t offset, const char* text) const
    {
        // Compares only the characters before the terminating NUL.
        auto length = std::strlen(text);
        return has(offset, length) && std::memcmp(m_bytes.data() + offset, text, length) == 0;
    }

private:
    static std::optional<std::uint32_t> narrow(std::optional<std::uint64_t> value)
    {
        return value ? std::optional<std::uint32_t>(std::uint32_t(*value)) : std::nullopt;
    }
    std::span<const std::uint8_t> m_bytes;
};

} // namespace platform::detail
