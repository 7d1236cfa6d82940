#pragma once

#include <cstddef>

namespace bench {

// The heap a benchmark program holds, counted at malloc itself (this file's object replaces the C
// allocator's entry points, forwarding to glibc's), so that every block is counted: operator new's, and
// those the toolkit, libxml2 and pugixml take from malloc. The allocator keeps no peak of its own.

// The bytes of every block the program holds now, by their usable size.
std::size_t heapHeld();

// Starts a new peak at what the program holds now, and gives that: a row's cost is heapPeak() minus it.
std::size_t startHeapPeak();

// The most the program held since startHeapPeak().
std::size_t heapPeak();

// From now on the allocator only forwards to glibc's, as in a program without this file: for a mode
// of the program that measures time as shipping code spends it. heapHeld and heapPeak mean nothing after.
void stopCountingHeap();

} // namespace bench
