/*
 * Picks a reader for a file or an in-memory buffer by its leading signature, and holds the shared
 * checks that the readers end with. probeFile wraps the path in a FileSource and probe wraps a
 * span in a SpanSource. Both go through probeSource, which reads up to 12 bytes and hands the
 * whole source to one reader. Readers finish with audioFileDescription, which applies isPlausible
 * and builds a single sound track.
 */
#include "Platform/Media/MediaProbe.hpp"

#include "Platform/Media/Detail/MediaProbeFormats.hpp"

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace detail {

    bool isPlausible(const AudioFormat& format)
    {
        // Rejects NaN and infinite rates; a bit depth of 0 stays allowed because compressed
        // formats carry none.
        return std::isfinite(format.sampleRate) && format.sampleRate >= 1 && format.sampleRate <= 10'000'000
            && format.channelCount >= 1 && format.channelCount <= 1024 && format.bitsPerChannel <= 64;
    }

    std::optional<MediaDescription> audioFileDescription(
        MediaContainer container, const AudioFormat& format, std::optional<double> duration)
    {
        if (!isPlausible(format))
            return std::nullopt;
        // A missing duration is allowed; a NaN, infinite or negative one rejects the whole
        // description.
        if (duration && (!std::isfinite(*duration) || *duration < 0))
            return std::nullopt;
        MediaDescription description;
        description.container = container;
        description.duration = duration;
        description.isAudioFile = true;
        // The track's one format description uses the format code as its subtype, so a WAV with
        // tag 1 gets the subtype "lpcm".
        description.tracks.push_back(
            { fourCharCode("soun"), { FormatDescription { fourCharCode("soun"), format.formatID, format } } });
        return description;
    }

} // namespace detail

namespace {

    // Reads with pread so that only the headers of a large file are ever loaded.
    class FileSource final : public detail::ByteSource {
    public:
        explicit FileSource(const std::string& path)
            : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
        {
            struct stat info { };
            // A path that opens but is not a regular file keeps size 0, so none of its bytes can
            // be read.
            if (m_fd >= 0 && ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
                m_size = static_cast<std::uint64_t>(info.st_size);
        }
        ~FileSource() override
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        FileSource(const FileSource&) = delete;
        FileSource& operator=(const FileSource&) = delete;

        bool isOpen() const { return m_fd >= 0; }
        std::uint64_t size() const override { return m_size; }

    private:
        bool readInto(std::uint64_t offset, std::uint8_t* out, std::size_t count) const override
        {
            // pread may return fewer bytes than asked for, so the loop advances the offset and the
            // buffer until all count bytes have arrived.
            while (count > 0) {
                auto done = ::pread(m_fd, out, count, static_cast<off_t>(offset));
                if (done <= 0)
                    return false; // an error, or the file shrank under us
                out += done;
                offset += static_cast<std::uint64_t>(done);
                count -= static_cast<std::size_t>(done);
            }
            return true;
        }

        int m_fd;
        std::uint64_t m_size = 0;
    };

    std::optional<MediaDescription> probeSource(const detail::ByteSource& source)
    {
        // Asks for fewer than 12 bytes when the file is shorter, so a short file still reaches the
        // dispatch below.
        auto head = source.read(0, std::min<std::uint64_t>(source.size(), 12));
        if (!head)
            return std::nullopt;
        detail::ByteView view(*head);
        if (view.matches(0, "RIFF") || view.matches(0, "RF64"))
            return detail::probeRiff(source);
        if (view.matches(0, "FORM"))
            return detail::probeAiff(source);
        if (view.matches(0, "caff"))
            return detail::probeCaf(source);
        if (view.matches(0, "fLaC"))
            return detail::probeFlac(source);
        if (view.matches(0, "OggS"))
            return detail::probeOgg(source);
        // Box-based files are recognized by the type field at bytes 4 to 7, which follows the
        // 32-bit box size.
        if (view.matches(4, "ftyp") || view.matches(4, "moov") || view.matches(4, "mdat") || view.matches(4, "wide")
            || view.matches(4, "free") || view.matches(4, "skip"))
            return detail::probeBoxes(source);
        // Anything without a known signature goes to the MPEG audio reader last.
        return detail::probeMpegAudio(source);
    }

} // namespace

std::optional<MediaDescription> MediaProbe::probeFile(const std::string& path)
{
    FileSource source(path);
    if (!source.isOpen())
        return std::nullopt;
    return probeSource(source);
}

std::optional<MediaDescription> MediaProbe::probe(std::span<const std::uint8_t> bytes)
{
    return probeSource(detail::SpanSource(bytes));
}

} // namespace platform
