#pragma once

#include "QRVKUtils/FileSystem/Observation/DirectoryEvent.hpp"
#include "QRVKUtils/FileSystem/Observation/DirectoryObserver.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchWorkItem.hpp"
#include "Platform/Foundation/Url.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QRVKUtils {

// Receives the folder events of a tree, a burst at a time. Called on a background queue, one
// delivery at a time; throwing keeps the events for the next delivery.
class DirectoryEnumerationObserverDelegate {
public:
    virtual ~DirectoryEnumerationObserverDelegate() = default;
    virtual void handleDirectoryEvents(const std::vector<DirectoryEvent>& events) = 0;
};

// Watches a root folder and the folders below it, one folder observer each, and hands their
// events to the delegate as one list a second after the last of a burst. Folders that appear
// directly in the root are watched as they come; watched folders removed from the root are let go.
//
// The folder observers and the event queue share one lock. Events that arrive while the delegate
// runs stay queued for the next delivery: only delivered events leave the queue.
class DirectoryEnumerationObserver : public std::enable_shared_from_this<DirectoryEnumerationObserver> {
public:
    // Fails with "URL must be a directory". Does not start watching.
    static std::shared_ptr<DirectoryEnumerationObserver> make(const platform::Url& url);
    ~DirectoryEnumerationObserver();
    DirectoryEnumerationObserver(const DirectoryEnumerationObserver&) = delete;
    DirectoryEnumerationObserver& operator=(const DirectoryEnumerationObserver&) = delete;

    const platform::Url& url() const { return m_url; }
    // Held weakly.
    std::shared_ptr<DirectoryEnumerationObserverDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<DirectoryEnumerationObserverDelegate>& delegate);
    bool isObserving() const;

    // Walks the tree and watches each folder; does nothing while observing. A folder that cannot
    // be watched ends the walk there with an error entry in the log.
    void start();
    // Stops and drops every folder observer; a pending delivery still takes place.
    void stop();

    std::string description() const;

    // The quiet time before a delivery (1 s) and the folder observers' look intervals; tests
    // shorten them. Set before `start()`.
    void setTiming(double deliveryDelay, double firstCheckDelay, double checkInterval);

private:
    explicit DirectoryEnumerationObserver(platform::Url url);

    void startObservationLocked(const std::vector<platform::Url>& urls);
    void handleObservation(const DirectoryEvent& event);
    void enqueueLocked(const DirectoryEvent& event);
    void deliver(const std::shared_ptr<platform::DispatchWorkItem>& task);

    const platform::Url m_url;
    std::shared_ptr<platform::DispatchQueue> m_deliveryQueue;

    mutable std::mutex m_mutex;
    std::weak_ptr<DirectoryEnumerationObserverDelegate> m_delegate;
    std::vector<std::shared_ptr<DirectoryObserver>> m_observers;
    std::vector<DirectoryEvent> m_eventQueue;
    std::shared_ptr<platform::DispatchWorkItem> m_eventTask;
    double m_deliveryDelay = 1.0;
    double m_firstCheckDelay = 1.0;
    double m_checkInterval = 1.0;
};

} // namespace QRVKUtils
