#pragma once

#include <cstddef>

namespace platform {

// How the process's heap keeps what it frees. A program that reads message after message over the link
// calls keepFreedHeapForReuse first thing in main, before any thread starts.
struct HeapPolicy {
    // Free memory at the top of a heap kept rather than given back to the system. glibc's default lets a
    // freed block of 64 KiB or more (a message's payload) trim the top to twice the largest mapping freed,
    // so a message read into small blocks faults its tree in again at every read, a page at a time; a
    // lower fixed threshold would do the same to the blocks of a 20 MB drop or of a large list. The price:
    // once a heap (glibc keeps one an arena, up to eight a core) has held this much, up to this much of it
    // stays resident while free, as glibc's own threshold keeps after freeing a 32 MiB block.
    static constexpr std::size_t keptTopBytes = 64 * 1024 * 1024;
    // Blocks from this size on are mapped on their own and unmapped when freed, their pages faulted in
    // anew at each use; below it they come from the heap and are reused. glibc's largest, so that every
    // block the programs use (a 20 MB drop's, a timeline summary's) is reused: setting either threshold
    // stops glibc's own from sliding up to the blocks freed.
    static constexpr std::size_t ownMappingFromBytes = 32 * 1024 * 1024;
};

// Sets the heap's thresholds to HeapPolicy's. The program's choice, not a library's: call it from main.
void keepFreedHeapForReuse();

} // namespace platform
