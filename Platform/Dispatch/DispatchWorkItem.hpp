#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

// A block of work that can be cancelled before it runs. Cancelling does not stop a run that has begun.
class DispatchWorkItem {
public:
    explicit DispatchWorkItem(std::function<void()> block)
        : m_block(std::move(block))
    {
    }

    static std::shared_ptr<DispatchWorkItem> make(std::function<void()> block)
    {
        return std::make_shared<DispatchWorkItem>(std::move(block));
    }

    // Runs the block unless the item was cancelled.
    void perform()
    {
        if (!m_cancelled.load(std::memory_order_acquire) && m_block)
            m_block();
    }

    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::function<void()> m_block;
    std::atomic<bool> m_cancelled { false };
};

} // namespace platform
