#include "Platform/XPC/Detail/XPCFrameHeap.hpp"

#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <sys/mman.h>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

// The C library's headers may predate it; a kernel before 6.1 refuses it, which costs nothing.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace platform::detail::XPCFrameHeap {

namespace {

    constexpr std::size_t kHugePage = 2u * 1024 * 1024;

    // Fresh memory is faulted in one page at a time as the frame is written: for 4 KB pages on a
    // paravirtualised machine that costs several times the copy. Huge pages need one fault for each
    // 2 MB, and the hint stays on the heap's pages for whatever it places there later. The blocks at
    // either end share their 2 MB with other memory, which may already be in use in small pages: they
    // are collapsed into huge pages now, each for the cost of one huge page fault, and left as they are
    // where they reach past the heap's mapping.
    void adviseHugePages(const std::uint8_t* bytes, std::size_t size)
    {
        const auto first = reinterpret_cast<std::uintptr_t>(bytes);
        const auto last = first + size;
        const auto begin = (first + kHugePage - 1) & ~(kHugePage - 1);
        const auto end = last & ~(kHugePage - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        if (begin != first)
            madvise(reinterpret_cast<void*>(begin - kHugePage), kHugePage, MADV_COLLAPSE);
        if (end != last && end >= begin)
            madvise(reinterpret_cast<void*>(end), kHugePage, MADV_COLLAPSE);
    }

    // glibc gives each thread a heap of its own, and a freed block goes back to the heap it came from.
    // Frames are read by whichever loop thread is free, so the memory of one frame, once its owner let
    // it go, waited in one thread's heap while the next frame was allocated from another's and faulted
    // in anew. One thread allocates every large frame instead, so that they all come from its heap.
    // (Data is a std::vector with the standard allocator, which the frame must stay to reach its reader
    // uncopied: an allocator of our own would change Data everywhere.)
    class Allocator {
    public:
        static Allocator& shared()
        {
            static NeverDestroyed<Allocator> allocator;
            return *allocator;
        }

        void reserve(Data& buffer, std::size_t capacity)
        {
            std::unique_lock lock(m_mutex);
            // Started on first use, and asked again where the process had no room for it: the frame is
            // allocated here meanwhile, in this thread's heap.
            if (!m_started)
                m_started = startDetachedThread("the link's large frames", [this] { run(); });
            if (!m_started) {
                lock.unlock();
                buffer.reserve(capacity);
                return;
            }
            // One request at a time: a second reader waits for the slot.
            m_idle.wait(lock, [&] { return m_request == nullptr; });
            m_request = &buffer;
            m_capacity = capacity;
            m_done = false;
            m_wake.notify_one();
            m_finished.wait(lock, [&] { return m_done; });
            auto failure = std::exchange(m_failure, nullptr);
            m_request = nullptr;
            m_idle.notify_one();
            if (failure)
                std::rethrow_exception(failure);
        }

    private:
        friend class NeverDestroyed<Allocator>;
        Allocator() = default;

        void run()
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                m_wake.wait(lock, [&] { return m_request != nullptr && !m_done; });
                try {
                    m_request->reserve(m_capacity);
                    adviseOnce(m_request->data(), m_request->capacity());
                } catch (...) {
                    m_failure = std::current_exception();
                }
                m_done = true;
                m_finished.notify_one();
            }
        }

        // The heap hands the same blocks out again and again: they are advised the first time only, as
        // collapsing waits for every processor to drain its page lists. A larger frame has a mapping of
        // its own, unmapped when freed, whose address may come back as a fresh mapping: it is advised
        // every time.
        void adviseOnce(const std::uint8_t* bytes, std::size_t size)
        {
            const auto first = reinterpret_cast<std::uintptr_t>(bytes);
            const auto last = first + size;
            for (const auto& [begin, end] : m_advised) {
                if (first >= begin && last <= end)
                    return;
            }
            adviseHugePages(bytes, size);
            if (size >= kLargestHeapFrame)
                return;
            if (m_advised.size() == kRememberedRanges)
                m_advised.erase(m_advised.begin());
            m_advised.emplace_back(first, last);
        }

        // The most glibc's threshold for a mapping of its own rises to: each freed mapping raises the
        // threshold to its size (and the heap's trimming threshold to twice that), so after the first
        // large frame the next ones of its size come from this thread's heap and stay there.
        static constexpr std::size_t kLargestHeapFrame = 32u * 1024 * 1024;
        static constexpr std::size_t kRememberedRanges = 16;
        std::mutex m_mutex;
        bool m_started = false;
        std::condition_variable m_wake;
        std::condition_variable m_finished;
        std::condition_variable m_idle;
        Data* m_request = nullptr;
        std::size_t m_capacity = 0;
        bool m_done = false;
        std::exception_ptr m_failure;
        // Only the allocating thread.
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> m_advised;
    };

} // namespace

void reserve(Data& buffer, std::size_t capacity)
{
    if (capacity < largeFrameSize) {
        buffer.reserve(capacity);
        return;
    }
    Allocator::shared().reserve(buffer, capacity);
}

} // namespace platform::detail::XPCFrameHeap
