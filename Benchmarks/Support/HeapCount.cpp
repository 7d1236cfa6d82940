#include "HeapCount.hpp"

#include <malloc.h>

#include <atomic>
#include <cerrno>

// glibc's own allocator, under the names it exports beside malloc's.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

// The bytes of every block the program holds, and their peak since the last reset: malloc itself is
// counted, since the toolkit's texts and lists take their blocks from it, not from operator new.
std::atomic<std::size_t> g_live { 0 };
std::atomic<std::size_t> g_peak { 0 };
std::atomic<bool> g_counting { true };

void* charge(void* block)
{
    if (!block || !g_counting.load(std::memory_order_relaxed))
        return block;
    const auto size = malloc_usable_size(block);
    const auto live = g_live.fetch_add(size, std::memory_order_relaxed) + size;
    auto peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) { }
    return block;
}

void refund(void* block)
{
    if (block && g_counting.load(std::memory_order_relaxed))
        g_live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

} // namespace

namespace bench {

std::size_t heapHeld()
{
    return g_live.load(std::memory_order_relaxed);
}

std::size_t startHeapPeak()
{
    const auto held = g_live.load(std::memory_order_relaxed);
    g_peak.store(held, std::memory_order_relaxed);
    return held;
}

std::size_t heapPeak()
{
    return g_peak.load(std::memory_order_relaxed);
}

void stopCountingHeap()
{
    g_counting.store(false, std::memory_order_relaxed);
}

} // namespace bench

extern "C" {
void* malloc(std::size_t size)
{
    return charge(__libc_malloc(size));
}
void* calloc(std::size_t count, std::size_t size)
{
    return charge(__libc_calloc(count, size));
}
void* realloc(void* block, std::size_t size)
{
    if (!block)
        return malloc(size);
    refund(block);
    void* moved = __libc_realloc(block, size);
    if (moved)
        charge(moved);
    else if (size != 0)
        charge(block); // refused: the old block is still held
    // A null answer to size 0 freed the block: nothing is held, and its header is not read again.
    return moved;
}
void free(void* block)
{
    refund(block);
    __libc_free(block);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    return charge(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}
void* valloc(std::size_t size)
{
    return memalign(4096, size);
}
}
