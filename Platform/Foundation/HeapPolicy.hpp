#pragma once

#include <cstddef>

namespace platform {

// How the process's heap keeps what it frees. A program that reads message after message over the link
// calls keepFreedHeapForReuse first thing in main, before any thread starts.
struct HeapPolicy {
    // Free memory at the top of a heap kept rather than given back to the system. glibc's default lets a
    // freed block of 64 KiB or more (a message's payload) trim the top to twice the largest mapping freed,
    // so a message read into small blocks faults its tree in again at every read, a page at a time. This
    // many bytes of each heap stay resident at most for it.
    static constexpr std::size_t keptTopBytes = 8 * 1024 * 1024;
    // Blocks from this size on are mapped on their own and unmapped when freed; below it they come from
    // the heap and are reused. Fixed, so that freeing one large block does not move it, nor the trim
    // threshold with it.
    static constexpr std::size_t ownMappingFromBytes = 4 * 1024 * 1024;
};

// Sets the heap's thresholds to HeapPolicy's. The program's choice, not a library's: call it from main.
void keepFreedHeapForReuse();

} // namespace platform
