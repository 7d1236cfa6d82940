/*
 * Watches a folder tree with one DirectoryObserver per folder and batches their events for a
 * delegate. start walks the tree, removes duplicate folders by inode, and creates observers whose
 * handlers hold this object weakly. Each event reaches handleObservation, which adds or drops
 * watches for changes directly in the root and then queues the event. enqueueLocked restarts a
 * delayed work item on the serial delivery queue for each event. deliver then hands the queued
 * events to the delegate outside the lock and removes only what was delivered.
 */
#include "QRVKUtils/FileSystem/Observation/DirectoryEnumerationObserver.hpp"

#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/FileSystem/FileSystem.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/FileManager.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace QRVKUtils {

std::shared_ptr<DirectoryEnumerationObserver> DirectoryEnumerationObserver::make(const platform::Url& url)
{
    if (!isDirectory(url))
        throw makeError("URL must be a directory");
    // Built with new because the constructor is private. Shared ownership is required, since
    // weak_from_this and shared_from_this are used later.
    return std::shared_ptr<DirectoryEnumerationObserver>(new DirectoryEnumerationObserver(url));
}

DirectoryEnumerationObserver::DirectoryEnumerationObserver(platform::Url url)
    : m_url(std::move(url))
    , m_deliveryQueue(platform::DispatchQueue::make("com.quorvane.QRVKUtils.DirectoryEnumerationObserver",
          platform::DispatchQoS::default_(), platform::DispatchQueue::Attributes::serial,
          platform::DispatchQueue::global(platform::QoSClass::default_)))
{
}

DirectoryEnumerationObserver::~DirectoryEnumerationObserver()
{
    stop();
    std::lock_guard lock(m_mutex);
    m_delegate.reset();
}

std::shared_ptr<DirectoryEnumerationObserverDelegate> DirectoryEnumerationObserver::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void DirectoryEnumerationObserver::setDelegate(const std::shared_ptr<DirectoryEnumerationObserverDelegate>& delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

bool DirectoryEnumerationObserver::isObserving() const
{
    std::lock_guard lock(m_mutex);
    return !m_observers.empty();
}

void DirectoryEnumerationObserver::setTiming(double deliveryDelay, double firstCheckDelay, double checkInterval)
{
    std::lock_guard lock(m_mutex);
    m_deliveryDelay = deliveryDelay;
    m_firstCheckDelay = firstCheckDelay;
    m_checkInterval = checkInterval;
}

std::string DirectoryEnumerationObserver::description() const
{
    return "DirectoryEnumerationObserver(url: \"" + m_url.path() + "\")";
}

void DirectoryEnumerationObserver::start()
{
    std::lock_guard lock(m_mutex);
    if (!m_observers.empty())
        return;
    // The root comes first. The walk skips hidden folders and never enters packages.
    std::vector<platform::Url> folders { m_url };
    auto below = FileSystem::getDirectories(m_url, true, true);
    // A folder reached twice (through a link) is watched once.
    std::set<std::pair<dev_t, ino_t>> seen;
    // The root's identity is recorded first, so a link below it that leads back to the root is not
    // watched twice.
    for (auto& folder : folders) {
        struct stat info { };
        if (::stat(folder.path().c_str(), &info) == 0)
            seen.emplace(info.st_dev, info.st_ino);
    }
    for (auto& folder : below) {
        struct stat info { };
        // A folder that stat cannot read is kept, and startObservationLocked decides whether to
        // watch it. Otherwise only the first path to each device and inode is kept.
        if (::stat(folder.path().c_str(), &info) == 0 && !seen.emplace(info.st_dev, info.st_ino).second)
            continue;
        folders.push_back(std::move(folder));
    }
    // The lock is held across the walk and the observer creation. Events from the first observers
    // therefore wait in handleObservation until all observers are started.
    try {
        startObservationLocked(folders);
    } catch (const platform::Error& error) {
        Log::error { error };
    }
}

void DirectoryEnumerationObserver::stop()
{
    // Declared before the lock guard, so the swapped-out observers are destroyed after the lock is
    // released and their destructors run without m_mutex held.
    std::vector<std::shared_ptr<DirectoryObserver>> dropped; // released after the lock
    std::lock_guard lock(m_mutex);
    for (const auto& observer : m_observers) {
        observer->stop();
        // With the handler cleared, a check cycle still running on that observer's queue finds no
        // handler to report to.
        observer->setEventHandler(nullptr);
    }
    dropped.swap(m_observers);
}

// Called with m_mutex held. Event lists can hold plain files, so anything not reporting itself as
// a directory is skipped. DirectoryObserver::make and start may throw, which ends the loop while
// keeping the observers made so far.
void DirectoryEnumerationObserver::startObservationLocked(const std::vector<platform::Url>& urls)
{
    for (const auto& url : urls) {
        bool folder = false;
        try {
            folder = platform::FileManager::defaultManager()
                         .resourceValues(url, { platform::URLResourceKey::isDirectory })
                         .isDirectory.value_or(false);
        } catch (const platform::Error&) {
        }
        if (!folder)
            continue;
        auto observer = DirectoryObserver::make(url);
        observer->setCheckIntervals(m_firstCheckDelay, m_checkInterval);
        // Held weakly because this object owns the observers, so a strong capture would keep both
        // alive for ever.
        std::weak_ptr<DirectoryEnumerationObserver> weak = weak_from_this();
        observer->setEventHandler([weak](const DirectoryEvent& event) {
            if (auto self = weak.lock())
                self->handleObservation(event);
        });
        observer->start();
        m_observers.push_back(std::move(observer));
    }
}

void DirectoryEnumerationObserver::handleObservation(const DirectoryEvent& event)
{
    Log::debug(event.isNew() ? "new" : "removed", "source:", event.source(), "urls", describeURLs(event.files()));
    std::vector<std::shared_ptr<DirectoryObserver>> dropped; // released after the lock
    std::lock_guard lock(m_mutex);
    // Only changes directly in the root add or drop watches. Folders created or removed deeper
    // leave the watch list unchanged.
    if (event.source().path() == m_url.path()) {
        if (event.isNew()) {
            try {
                startObservationLocked(event.files());
            } catch (const platform::Error& error) {
                Log::error { error };
            }
        } else {
            // Removed entries are matched against the observers' folders by path string.
            std::set<std::string> gone;
            for (const auto& file : event.files())
                gone.insert(file.path());
            for (const auto& observer : m_observers) {
                if (gone.count(observer->url().path())) {
                    observer->stop();
                    observer->setEventHandler(nullptr);
                }
            }
            // Observers whose handler is still set move to the front. The stopped ones, from the
            // returned point on, go to dropped and are destroyed after the lock is released.
            auto kept = std::stable_partition(m_observers.begin(), m_observers.end(),
                [](const std::shared_ptr<DirectoryObserver>& observer) { return observer->eventHandler() != nullptr; });
            dropped.assign(kept, m_observers.end());
            m_observers.erase(kept, m_observers.end());
        }
    }
    // Every event is queued, whatever its source.
    enqueueLocked(event);
}

void DirectoryEnumerationObserver::enqueueLocked(const DirectoryEvent& event)
{
    // An event equal to one already queued is not added again.
    if (std::find(m_eventQueue.begin(), m_eventQueue.end(), event) == m_eventQueue.end())
        m_eventQueue.push_back(event);
    // Each new event cancels the pending delivery and schedules a fresh one. With the 1 s delay,
    // events at 0 s and 0.4 s are delivered together at about 1.4 s.
    if (m_eventTask)
        m_eventTask->cancel();
    // The pending delivery keeps this observer alive until it has run.
    auto self = shared_from_this();
    // The task refers to itself only weakly through this holder, which avoids a cycle. It passes
    // its own pointer to deliver so that deliver can test it for cancellation.
    auto holder = std::make_shared<std::weak_ptr<platform::DispatchWorkItem>>();
    auto task = platform::DispatchWorkItem::make([self, holder] {
        if (auto running = holder->lock())
            self->deliver(running);
    });
    *holder = task;
    m_eventTask = task;
    m_deliveryQueue->asyncAfter(platform::DispatchTime::now() + m_deliveryDelay, task);
}

void DirectoryEnumerationObserver::deliver(const std::shared_ptr<platform::DispatchWorkItem>& task)
{
    std::vector<DirectoryEvent> events;
    std::shared_ptr<DirectoryEnumerationObserverDelegate> receiver;
    {
        std::lock_guard lock(m_mutex);
        // Cancellation in enqueueLocked and this test both happen under m_mutex, so a task
        // replaced before it took the lock delivers nothing.
        if (task->isCancelled())
            return;
        // The running task is no longer pending; dropping it here also breaks the task's hold on
        // this observer once it ends.
        if (m_eventTask == task)
            m_eventTask.reset();
        receiver = m_delegate.lock();
        // With no delegate left, the queued events are discarded rather than kept.
        if (!receiver) {
            m_eventQueue.clear();
            return;
        }
        events = m_eventQueue;
    }
    // The delegate runs without m_mutex held, so it may call back into this observer.
    try {
        receiver->handleDirectoryEvents(events);
    } catch (...) {
        // No new delivery is scheduled here. The kept events go out with the delivery scheduled by
        // the next incoming event.
        return; // the events stay for the next delivery
    }
    std::lock_guard lock(m_mutex);
    // Only what was delivered leaves the queue; events that came in meanwhile wait for their own
    // delivery.
    for (const auto& delivered : events) {
        // Each delivered event removes one equal entry.
        auto found = std::find(m_eventQueue.begin(), m_eventQueue.end(), delivered);
        if (found != m_eventQueue.end())
            m_eventQueue.erase(found);
    }
}

} // namespace QRVKUtils
