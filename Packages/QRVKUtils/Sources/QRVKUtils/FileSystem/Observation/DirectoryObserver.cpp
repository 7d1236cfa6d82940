/*
 * Watches one folder for entries coming and going, and reports them once the folder has settled.
 * start opens a watch source on the serial queue for writes, deletes and renames. A write makes
 * notify start a check cycle, which compares size snapshots of the folder at intervals until they
 * stop changing. reportChanges then compares the listing with the one kept from the last report or
 * from construction, and calls the handler. m_mutex guards the source, handler and intervals; the
 * cycle state is read and written without it.
 */
#include "QRVKUtils/FileSystem/Observation/DirectoryObserver.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include "Platform/Foundation/FileManager.hpp"

#include <algorithm>
#include <utility>

namespace QRVKUtils {

namespace {

    // A write event means the folder's entries changed. Delete and rename refer to the watched
    // folder itself and end the watch in notify.
    constexpr unsigned watchedEvents = platform::DirectoryWatchSource::writeEvent
        | platform::DirectoryWatchSource::deleteEvent | platform::DirectoryWatchSource::renameEvent;

} // namespace

std::shared_ptr<DirectoryObserver> DirectoryObserver::make(const platform::Url& url)
{
    if (!isDirectory(url))
        throw makeError("URL must be a directory");
    return std::shared_ptr<DirectoryObserver>(new DirectoryObserver(url));
}

DirectoryObserver::DirectoryObserver(platform::Url url)
    : m_url(std::move(url))
    , m_queue(platform::DispatchQueue::make("com.quorvane.QRVKUtils.DirectoryObserver",
          platform::DispatchQoS::default_(), platform::DispatchQueue::Attributes::serial,
          platform::DispatchQueue::global(platform::QoSClass::default_)))
{
    // The baseline is taken at construction, so changes made before start are reported with the
    // first cycle after it.
    m_previousContents = directoryContents();
}

DirectoryObserver::~DirectoryObserver()
{
    stop();
    std::lock_guard lock(m_mutex);
    m_eventHandler = nullptr;
}

DirectoryObserver::EventHandler DirectoryObserver::eventHandler() const
{
    std::lock_guard lock(m_mutex);
    return m_eventHandler;
}

void DirectoryObserver::setEventHandler(EventHandler handler)
{
    EventHandler released; // destroyed after the lock: it may own objects that call back here
    std::lock_guard lock(m_mutex);
    released = std::exchange(m_eventHandler, std::move(handler));
}

bool DirectoryObserver::isWatching() const
{
    std::lock_guard lock(m_mutex);
    return m_source != nullptr;
}

void DirectoryObserver::setCheckIntervals(double firstCheckDelay, double checkInterval)
{
    std::lock_guard lock(m_mutex);
    m_firstCheckDelay = firstCheckDelay;
    m_checkInterval = checkInterval;
}

void DirectoryObserver::start()
{
    std::lock_guard lock(m_mutex);
    if (m_source)
        return;
    auto source = platform::DirectoryWatchSource::make(m_url.path(), watchedEvents, m_queue);
    // Throws when the folder cannot be opened for watching. m_source stays null, so start can be
    // tried again.
    if (!source)
        throw makeError("failed to open url: " + m_url.path());
    std::weak_ptr<DirectoryObserver> weak = weak_from_this();
    std::weak_ptr<platform::DirectoryWatchSource> weakSource = source;
    // Both are held weakly because the observer owns the source and the source owns this handler,
    // so strong captures would form a cycle.
    source->setEventHandler([weak, weakSource] {
        auto self = weak.lock();
        auto source = weakSource.lock();
        if (self && source)
            self->notify(*source, source->data());
    });
    m_source = std::move(source);
    m_source->resume();
}

void DirectoryObserver::stop()
{
    std::shared_ptr<platform::DirectoryWatchSource> source;
    {
        std::lock_guard lock(m_mutex);
        // The source is taken out under the lock and cancelled outside it.
        source = std::move(m_source);
        m_source = nullptr;
    }
    if (!source)
        return;
    // Cancelling closes the watch descriptor, once.
    source->cancel();
    source->setEventHandler(nullptr);
    source->setCancelHandler(nullptr);
}

std::string DirectoryObserver::description() const
{
    return "DirectoryObserver(url: \"" + m_url.path() + "\")";
}

void DirectoryObserver::notify(const platform::DirectoryWatchSource& source, std::uint64_t events)
{
    if (events & (platform::DirectoryWatchSource::deleteEvent | platform::DirectoryWatchSource::renameEvent)) {
        // The folder itself went away: the watch is over (the source ends itself) and a running
        // cycle finds no folder to look at, so it ends without a report.
        // Only this watch ends: a stop and a new start may have replaced it meanwhile.
        std::lock_guard lock(m_mutex);
        if (m_source.get() == &source)
            m_source = nullptr;
        return;
    }
    // While a cycle is running, further writes are ignored; the snapshot comparison picks up their
    // effect.
    if (m_directoryChanged)
        return;
    m_directoryChanged = true;
    // Three unchanged checks in a row are needed before a report.
    m_retriesLeft = 3;
    double delay = 0;
    {
        std::lock_guard lock(m_mutex);
        delay = m_firstCheckDelay;
    }
    scheduleCheck(delay);
}

void DirectoryObserver::scheduleCheck(double delay)
{
    // The snapshot is taken now and compared when the check runs, delay seconds later.
    auto snapshot = sizeSnapshot();
    if (!snapshot) {
        // Without a snapshot the cycle ends; clearing the flag lets the next notification start
        // a new one instead of leaving the observer deaf.
        m_directoryChanged = false;
        return;
    }
    std::weak_ptr<DirectoryObserver> weak = weak_from_this();
    m_queue->asyncAfter(platform::DispatchTime::now() + delay, [weak, snapshot = std::move(*snapshot)] {
        if (auto self = weak.lock())
            self->checkStability(snapshot);
    });
}

void DirectoryObserver::checkStability(const std::vector<std::string>& snapshot)
{
    auto current = sizeSnapshot();
    if (!current) {
        m_directoryChanged = false;
        return;
    }
    // With the default intervals, a write at 0 s gives checks at 1, 2 and 3 s. Three unchanged
    // results count retries down from 3 to 0, and the changes are reported. A change resets the
    // count to 2, so two further unchanged checks are then needed.
    bool changed = *current != snapshot;
    m_directoryChanged = changed;
    if (changed)
        m_retriesLeft = 2;
    else
        --m_retriesLeft;
    if (!changed && m_retriesLeft <= 0) {
        reportChanges();
        return;
    }
    double interval = 0;
    {
        std::lock_guard lock(m_mutex);
        interval = m_checkInterval;
    }
    scheduleCheck(interval);
}

void DirectoryObserver::reportChanges()
{
    // Nothing is reported until a baseline listing exists.
    if (!m_previousContents)
        return;
    auto current = directoryContents();
    std::vector<platform::Url> removed;
    std::vector<platform::Url> added;
    // std::set keeps both listings sorted, as set_difference requires: previous {a, b} and current
    // {b, c} give removed {a} and added {c}. A failed listing is an empty set, so every previous
    // entry is then reported as removed.
    std::set_difference(m_previousContents->begin(), m_previousContents->end(), current.begin(), current.end(),
        std::back_inserter(removed));
    std::set_difference(current.begin(), current.end(), m_previousContents->begin(), m_previousContents->end(),
        std::back_inserter(added));
    m_previousContents = std::move(current);
    auto handler = eventHandler();
    if (!removed.empty() && handler)
        handler(DirectoryEvent::removed(std::move(removed), m_url));
    // Read again before the second call, since the first handler call or another thread may have
    // cleared it.
    handler = eventHandler();
    if (!added.empty() && handler)
        handler(DirectoryEvent::new_(std::move(added), m_url));
}

std::set<platform::Url> DirectoryObserver::directoryContents() const
{
    try {
        auto list = platform::FileManager::defaultManager().contentsOfDirectory(m_url, true);
        return { list.begin(), list.end() };
    } catch (const platform::Error&) {
        return {};
    }
}

// Each entry becomes its name followed by its byte size, so "a.txt" of 120 bytes gives "a.txt120".
// Entries with no size, or whose read fails, are left out. The list keeps listing order, so a
// reordered listing also counts as a change.
std::optional<std::vector<std::string>> DirectoryObserver::sizeSnapshot() const
{
    auto& files = platform::FileManager::defaultManager();
    std::vector<std::string> names;
    try {
        names = files.contentsOfDirectory(m_url.path());
    } catch (const platform::Error&) {
        // An unreadable folder gives nullopt, which ends the cycle in the callers.
        return std::nullopt;
    }
    std::vector<std::string> snapshot;
    for (const auto& name : names) {
        try {
            auto values = files.resourceValues(
                m_url.appendingPathComponent(name, false), { platform::URLResourceKey::fileSize });
            if (values.fileSize)
                snapshot.push_back(name + std::to_string(*values.fileSize));
        } catch (const platform::Error&) {
        }
    }
    return snapshot;
}

} // namespace QRVKUtils
