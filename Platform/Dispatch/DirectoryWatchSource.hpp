#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Watches one folder's list of entries (inotify) and delivers merged events on a queue, in the
// shape of the platform's file-system object source. All sources of the process share one inotify
// instance, with one watch per folder.
// - A new source is suspended; `resume()` starts deliveries.
// - Events that arrive while a delivery waits on the queue merge into it; `data()` gives the
//   merged event bits during the handler.
// - When the folder itself is deleted, moved away or unmounted, that last event is delivered and
//   the source then ends by itself: it is cancelled and its watch removed.
// - When the shared instance cannot be read any more, every source is told of a change, as when
//   the kernel lost events, and ends; the failure is logged once, and later sources open a new one.
// - The watch is removed exactly once, when the source is cancelled, ends or is destroyed;
//   the cancel handler runs once, on the queue.
class DirectoryWatchSource : public std::enable_shared_from_this<DirectoryWatchSource> {
public:
    // Event bits, valued as the platform's.
    static constexpr unsigned deleteEvent = 0x1;
    static constexpr unsigned writeEvent = 0x2;
    static constexpr unsigned renameEvent = 0x20;

    // Nothing when the folder cannot be watched; `error` then receives the errno value (ENOTDIR
    // for a path that is not a folder, ENOSPC when the user's watch limit is reached).
    static std::shared_ptr<DirectoryWatchSource> make(
        const std::string& path, unsigned eventMask, std::shared_ptr<DispatchQueue> queue, int* error = nullptr);
    ~DirectoryWatchSource();

    void setEventHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);
    void resume();
    void cancel();
    bool isCancelled() const;
    std::uint64_t data() const;

    struct State;

private:
    DirectoryWatchSource() = default;
    std::shared_ptr<State> m_state;
};

} // namespace platform
