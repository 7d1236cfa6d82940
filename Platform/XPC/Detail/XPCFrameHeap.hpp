#pragma once

#include "Platform/Foundation/Value.hpp"

#include <cstddef>

namespace platform::detail {

// Where the buffers of large incoming frames come from. A frame of megabytes is handed on as the
// Data it was read into, so its memory leaves the reader; what the reader controls is where the next
// one is allocated. Any thread.
namespace XPCFrameHeap {
    // Frames from this size on are large.
    inline constexpr std::size_t largeFrameSize = 8u * 1024 * 1024;

    // Reserves `capacity` bytes in `buffer`, as its reserve does. A large frame is allocated from the
    // heap that held the large frames before it, so that memory already faulted in is used again, and
    // is backed by huge pages where it is fresh. Throws std::bad_alloc as reserve does.
    void reserve(Data& buffer, std::size_t capacity);
} // namespace XPCFrameHeap

} // namespace platform::detail
