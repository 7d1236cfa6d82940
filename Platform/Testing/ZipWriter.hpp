#pragma once

// Zip archives for the archive reader's tests, benchmark and fuzz seeds, written byte by byte rather than
// by minizip's writer so that each layout is exactly the one meant: sizes in zip64 blocks, zip64's end
// records, long extra fields and comments, methods that are not read.
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform::test {

// Appends the low `bytes` bytes of `value`, least significant first, as an archive's fields are.
inline void appendLittleEndian(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i)));
}

struct ZipEntry {
    std::string name;
    std::string contents;
    // Stored (0) and deflated (8) entries are written so; any other method holds the contents as they are.
    std::uint16_t method = 0;
    // The Unix mode in the table's external attributes; folders too are written as regular files unless
    // they say otherwise.
    std::uint32_t mode = 0100644;
    // Extra fields, after any zip64 block: the local header's and the table's.
    std::string localExtra;
    std::string extra;
    // The name the local header gives, where it is not the table's.
    std::optional<std::string> localName;
    // The packed size the table gives (in its zip64 block, with `packedInZip64`), where it is not the
    // data's; the local header gives the data's.
    std::optional<std::uint64_t> packedSize;
};

struct ZipLayout {
    // The table gives each unpacked size as zip64's placeholder, the size being in a zip64 block, as
    // Info-ZIP's `zip -fz` writes it; with `packedInZip64`, the packed size too. The local headers then
    // give both sizes so.
    bool zip64Sizes = false;
    bool packedInZip64 = false;
    // Bytes cut from the end of each zip64 block of the table.
    std::size_t zip64Shortfall = 0;
    // With `zip64Sizes`, the local headers' placeholders have their zip64 block (holding both sizes);
    // without, they stand alone.
    bool localZip64Blocks = true;
    // With `zip64Sizes`, which of the local headers' sizes are the placeholder, the others the real size.
    bool localUnpackedPlaceholder = true;
    bool localPackedPlaceholder = true;
    // The table gives each local header's offset as zip64's placeholder, the offset in the zip64 block
    // after the sizes it holds.
    bool offsetInZip64 = false;
    // The length of the archive comment, of 'c's.
    std::size_t comment = 0;
    // The counts in zip64's end records, the end record holding 0xFFFF (as Python's zipfile writes
    // 65,535 entries and more); so past 65,535 entries unless `count` is given.
    bool zip64End = false;
    // The count the end records give, where it is not the entries': in zip64's as it is, in the end
    // record without them as its low 16 bits, as writers from before zip64 wrapped it.
    std::optional<std::uint64_t> count;
    // Bytes after the table's last record, counted in its size: a record that is not an entry.
    std::string afterTable;
};

// Writes the entries one after another, keeping the table of contents aside until `finish`. Offsets in
// the headers are of four bytes: archives stay under 4 GB.
class ZipWriter {
public:
    explicit ZipWriter(const ZipLayout& layout = {})
        : m_layout(layout)
    {
    }

    void add(const ZipEntry& entry)
    {
        constexpr std::uint64_t placeholder = 0xFFFFFFFF;
        const auto crc = std::uint32_t(
            crc32(0, reinterpret_cast<const Bytef*>(entry.contents.data()), uInt(entry.contents.size())));
        const auto data = entry.method == 8 ? deflated(entry.contents) : entry.contents;
        const auto packed = entry.packedSize.value_or(data.size());
        std::string localExtra, extra;
        const auto offset = std::uint32_t(m_out.size());
        if (m_layout.zip64Sizes || m_layout.offsetInZip64) {
            if (m_layout.zip64Sizes && m_layout.localZip64Blocks) {
                appendLittleEndian(localExtra, 1, 2);
                appendLittleEndian(localExtra, 16, 2);
                appendLittleEndian(localExtra, entry.contents.size(), 8);
                appendLittleEndian(localExtra, data.size(), 8);
            }
            std::string sizes;
            if (m_layout.zip64Sizes)
                appendLittleEndian(sizes, entry.contents.size(), 8);
            if (m_layout.packedInZip64)
                appendLittleEndian(sizes, packed, 8);
            if (m_layout.offsetInZip64)
                appendLittleEndian(sizes, offset, 8);
            sizes.resize(sizes.size() - m_layout.zip64Shortfall);
            appendLittleEndian(extra, 1, 2);
            appendLittleEndian(extra, sizes.size(), 2);
            extra += sizes;
        }
        localExtra += entry.localExtra;
        extra += entry.extra;
        const std::uint16_t version = m_layout.zip64Sizes || m_layout.offsetInZip64 ? 45 : 20;
        const auto localName = entry.localName.value_or(entry.name);
        // The fields the local header and the table's record share, in the same order.
        const auto sharedFields = [&](std::string& out, bool local) {
            const bool packedInZip64
                = local ? m_layout.zip64Sizes && m_layout.localPackedPlaceholder : m_layout.packedInZip64;
            const bool unpackedInZip64 = m_layout.zip64Sizes && (!local || m_layout.localUnpackedPlaceholder);
            appendLittleEndian(out, version, 2);
            appendLittleEndian(out, 0, 2); // flags
            appendLittleEndian(out, entry.method, 2);
            appendLittleEndian(out, 0, 4); // time and date
            appendLittleEndian(out, crc, 4);
            appendLittleEndian(out, packedInZip64 ? placeholder : local ? data.size() : packed, 4);
            appendLittleEndian(out, unpackedInZip64 ? placeholder : entry.contents.size(), 4);
            appendLittleEndian(out, (local ? localName : entry.name).size(), 2);
        };
        appendLittleEndian(m_out, 0x04034b50, 4);
        sharedFields(m_out, true);
        appendLittleEndian(m_out, localExtra.size(), 2);
        m_out += localName + localExtra + data;
        appendLittleEndian(m_directory, 0x02014b50, 4);
        appendLittleEndian(m_directory, 0x031E, 2); // made by: Unix
        sharedFields(m_directory, false);
        appendLittleEndian(m_directory, extra.size(), 2);
        appendLittleEndian(m_directory, 0, 2); // comment
        appendLittleEndian(m_directory, 0, 4); // disk, internal attributes
        appendLittleEndian(m_directory, std::uint64_t(entry.mode) << 16, 4);
        appendLittleEndian(m_directory, m_layout.offsetInZip64 ? placeholder : offset, 4);
        m_directory += entry.name + extra;
        ++m_count;
    }

    // The archive: the entries, the table of contents, the end records and the comment. The writer is
    // spent after.
    std::string finish()
    {
        const auto directoryOffset = m_out.size();
        m_directory += m_layout.afterTable;
        m_out += m_directory;
        const bool zip64End = m_layout.zip64End || (m_count > 0xFFFF && !m_layout.count);
        const auto count = m_layout.count.value_or(m_count);
        if (zip64End) {
            const auto record = m_out.size();
            appendLittleEndian(m_out, 0x06064b50, 4);
            appendLittleEndian(m_out, 44, 8); // the record's size after this field
            appendLittleEndian(m_out, 0x031E, 2);
            appendLittleEndian(m_out, 45, 2);
            appendLittleEndian(m_out, 0, 8); // this disk, the directory's disk
            appendLittleEndian(m_out, count, 8);
            appendLittleEndian(m_out, count, 8);
            appendLittleEndian(m_out, m_directory.size(), 8);
            appendLittleEndian(m_out, directoryOffset, 8);
            appendLittleEndian(m_out, 0x07064b50, 4);
            appendLittleEndian(m_out, 0, 4); // the record's disk
            appendLittleEndian(m_out, record, 8);
            appendLittleEndian(m_out, 1, 4); // disks
        }
        appendLittleEndian(m_out, 0x06054b50, 4);
        appendLittleEndian(m_out, 0, 4); // this disk, the directory's disk
        appendLittleEndian(m_out, zip64End ? 0xFFFF : count, 2);
        appendLittleEndian(m_out, zip64End ? 0xFFFF : count, 2);
        appendLittleEndian(m_out, m_directory.size(), 4);
        appendLittleEndian(m_out, directoryOffset, 4);
        appendLittleEndian(m_out, m_layout.comment, 2);
        m_out.append(m_layout.comment, 'c');
        return std::move(m_out);
    }

private:
    static std::string deflated(const std::string& contents)
    {
        z_stream stream {};
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
        std::string out(deflateBound(&stream, uLong(contents.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contents.data()));
        stream.avail_in = uInt(contents.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        const auto result = deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        if (result != Z_STREAM_END)
            throw std::runtime_error("deflate did not finish");
        return out;
    }

    ZipLayout m_layout;
    std::string m_out;
    std::string m_directory;
    std::uint64_t m_count = 0;
};

} // namespace platform::test
