#pragma once

#include "Platform/AppKit/DisplayLink.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchSource.hpp"

#include <functional>
#include <memory>
#include <mutex>

namespace QRVKTime {

// Hands each refresh of the main display to a dispatch queue. The link's own thread only adds to a
// data source, so refreshes that come while the queue is busy merge into one callback.
// Start, suspend and cancel come from one thread at a time; releasing is safe in every state.
class DisplayLink {
public:
    // Fails with "Failed to create timer", "Failed to create timer with active display" or "Failed
    // to connect to display".
    static std::shared_ptr<DisplayLink> make(std::shared_ptr<platform::DispatchQueue> queue);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    const std::shared_ptr<platform::CVDisplayLink>& displaylink() const { return m_displaylink; }
    // Runs on the queue at each (merged) refresh. Set from any thread.
    std::function<void()> callback() const;
    void setCallback(std::function<void()> callback);
    bool running() const { return m_running; }

    // Each acts only on a change of `running`; a failing link is logged and left as it was.
    void start();
    void suspend();
    void cancel();

    // The display's nominal refresh period in seconds.
    double timeInterval() const;

private:
    DisplayLink() = default;
    void stop(bool cancelSource);

    std::shared_ptr<platform::CVDisplayLink> m_displaylink;
    std::shared_ptr<platform::DispatchSourceUserDataAdd> m_source;
    // The queue reads the callback while its owner's thread may replace it.
    mutable std::mutex m_callbackMutex;
    std::function<void()> m_callback;
    bool m_running = false;
    // A new source starts suspended and must be resumed once before it goes away.
    bool m_sourceSuspended = true;
    bool m_sourceCancelled = false;
};

} // namespace QRVKTime
