#pragma once

#include "QRVKUtils/FileSystem/Observation/DirectoryEvent.hpp"

#include "Platform/Dispatch/DirectoryWatchSource.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Url.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace QRVKUtils {

// Watches one folder (not its subfolders) and reports the entries that appeared and disappeared.
// A change starts a settling check that compares the names and sizes of the folder's files once
// a second; the report comes when the folder has looked the same for long enough, so a file that
// is still being written delays it and a burst of changes ends in one report (removals first).
//
// All of an observer's work (notifications, checks, reports) runs on its own serial queue, never
// on the main thread; `eventHandler` is called there. Deleting or moving the watched folder ends
// the watch. Scheduled checks hold the observer weakly.
class DirectoryObserver : public std::enable_shared_from_this<DirectoryObserver> {
public:
    using EventHandler = std::function<void(const DirectoryEvent&)>;

    // Fails with "URL must be a directory" when `url` names no folder. Does not start watching.
    static std::shared_ptr<DirectoryObserver> make(const platform::Url& url);
    ~DirectoryObserver();
    DirectoryObserver(const DirectoryObserver&) = delete;
    DirectoryObserver& operator=(const DirectoryObserver&) = delete;

    const platform::Url& url() const { return m_url; }
    EventHandler eventHandler() const;
    void setEventHandler(EventHandler handler);
    bool isWatching() const;

    // Begins watching; does nothing while watching. Fails with "failed to open url: <path>".
    void start();
    // Ends watching; checks already scheduled still run and may still report.
    void stop();

    std::string description() const;

    // The wait before the first look after a notification and between looks (1 s each);
    // tests shorten them.
    void setCheckIntervals(double firstCheckDelay, double checkInterval);

private:
    explicit DirectoryObserver(platform::Url url);

    // Queue work.
    void notify(const platform::DirectoryWatchSource& source, std::uint64_t events);
    void scheduleCheck(double delay);
    void checkStability(const std::vector<std::string>& snapshot);
    void reportChanges();
    std::set<platform::Url> directoryContents() const;
    std::optional<std::vector<std::string>> sizeSnapshot() const;

    const platform::Url m_url;
    std::shared_ptr<platform::DispatchQueue> m_queue;

    // Guards the watch and the handler, which callers change from any thread.
    mutable std::mutex m_mutex;
    std::shared_ptr<platform::DirectoryWatchSource> m_source;
    EventHandler m_eventHandler;
    double m_firstCheckDelay = 1.0;
    double m_checkInterval = 1.0;

    // Touched on m_queue only (and in the constructor).
    std::optional<std::set<platform::Url>> m_previousContents;
    int m_retriesLeft = 0;
    bool m_directoryChanged = false;
};

} // namespace QRVKUtils
