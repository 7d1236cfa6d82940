#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace bench {

// Reads exactly `count` bytes; false at the end of the stream or on an error.
inline bool readExactly(int fd, std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        auto received = read(fd, bytes, count);
        if (received <= 0)
            return false;
        bytes += received;
        count -= static_cast<std::size_t>(received);
    }
    return true;
}

// Writes all `count` bytes; false when the peer has gone or on an error.
inline bool writeAll(int fd, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        auto written = write(fd, bytes, count);
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace bench
