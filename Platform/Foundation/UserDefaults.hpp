#pragma once

#include "Platform/Foundation/Value.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// Persistent preferences: one property-list file per domain, <root>/<domain>.plist, where the root
// is the one chosen with setRoot, else $MUV_DEFAULTS_ROOT, else $XDG_CONFIG_HOME/muvola/preferences,
// else ~/.config/muvola/preferences.
// A change is seen by this object's readers at once and reaches the file shortly after, on a queue
// of its own, with the changes made meanwhile (atomically, under a file lock, each key changed laid
// over what the file holds then, so two processes lose no update); `synchronize` writes at once, and
// so do choosing another folder and the object's end. At the program's end (as finishBackgroundWork
// begins, else in the exit handlers) what waits is written, and every change from then on is written
// at once; those writes give up, and say so, when the finish's patience would pass. A write that
// fails is logged, once while the same failure recurs, and tried again at the next write; one that
// found the file's lock held by another process for a while gives up and is tried again shortly after.
// Reads notice changes another process made.
// Registered defaults answer for absent keys and are never stored. Thread-safe.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
public:
    // The defaults of the main bundle's identifier (or the executable's name when there is none).
    static std::shared_ptr<UserDefaults> standard();
    // The defaults of a named domain ("suite"); nothing for an empty name. While one is held, every
    // call for its domain answers the same object.
    static std::shared_ptr<UserDefaults> suite(const std::string& suiteName);

    // The folder the domains' files are kept in.
    static std::filesystem::path root();
    // Chooses the folder for the whole process, over the environment's; an empty path goes back to
    // the environment's. Defaults already made read and write under the new folder from then on.
    static void setRoot(std::filesystem::path root);

    const std::string& domain() const { return m_domain; }
    std::filesystem::path filePath() const;
    // "<UserDefaults: 0x…>", the object's class and address, as the platform's debug description.
    std::string debugDescription() const;

    // The stored value, else the registered one, else nothing.
    std::optional<Value> object(const std::string& key) const;
    void set(const std::string& key, Value value);
    void removeObject(const std::string& key);

    // Typed readers in the platform's manner: absent or unconvertible values give false, 0, nothing.
    bool boolean(const std::string& key) const;
    std::int64_t integer(const std::string& key) const;
    double doubleValue(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<ValueArray> array(const std::string& key) const;
    std::optional<ValueDictionary> dictionary(const std::string& key) const;
    std::optional<Data> data(const std::string& key) const;

    // Writes the changes not written yet and waits for the write; true when the file holds them. Gives
    // up after `lockPatience` when another process holds the file's lock, and once the program ends,
    // at the end's deadline.
    bool synchronize();

    void registerDefaults(const ValueDictionary& defaults);
    // Every stored value of this domain.
    ValueDictionary persistentDomain() const;
    // Deletes every stored value of this domain.
    void removePersistentDomain();

    explicit UserDefaults(std::string domain);
    ~UserDefaults();

    // How long a change waits for others to be written with it.
    static constexpr double writeDelay = 0.2;
    // How long a write waits for another process's lock on the file: a save holds it for the moments
    // it takes to write a small file, so a longer hold is a stopped process or a file system that
    // hangs. The write is then tried again after `lockRetryDelay`.
    static constexpr std::chrono::seconds lockPatience { 2 };
    static constexpr double lockRetryDelay = 3;

private:
    // A change not written yet: the value, or nothing for a removal, and the order it was made in.
    struct Pending {
        std::optional<Value> value;
        std::uint64_t order = 0;
    };

    // Who asked for a write: a caller (synchronize, before the program's end), the delayed write of
    // changes, or the program's end.
    enum class WriteKind { asked, delayed, atTheEnd };
    // Writes what waits, waiting for another process's lock until `deadline`. At the program's end it
    // waits no longer for an earlier write of this object either; a delayed write stops waiting (for
    // either) once the end begins, and leaves what waits to the end's write.
    bool write(std::chrono::steady_clock::time_point deadline, WriteKind kind);
    // Writes what waits, on the write queue, and waits for it until `deadline`.
    static void writeAllAtTheEnd(std::chrono::steady_clock::time_point deadline);
    void reloadIfChangedLocked() const;
    void change(const std::string* key, std::optional<Value> value);
    // Schedules a write of the changes after `delay` seconds, unless the program is ending: false
    // then, to write at once.
    bool scheduleWriteLocked(double delay = writeDelay);
    // Logs a failed write, once while the same failure recurs. Under m_writeMutex.
    void reportFailureLocked(std::string message);
    ValueDictionary storedLocked() const;

    std::string m_domain;
    mutable std::mutex m_mutex;
    // One write at a time, so that the file never goes back to an older state.
    std::mutex m_writeMutex;
    // What the file held when last read; the changes not written yet lie over it.
    mutable ValueDictionary m_values;
    std::map<std::string, Pending> m_pending;
    std::optional<std::uint64_t> m_pendingClear;
    std::uint64_t m_changes = 0;
    bool m_writeScheduled = false;
    mutable std::filesystem::file_time_type m_loadedTime {};
    mutable std::uintmax_t m_loadedSize = 0;
    mutable std::filesystem::path m_loadedPath;
    mutable bool m_loadedUnreadable = false;
    ValueDictionary m_registered;
    // The last write's failure, empty once a write succeeds. Under m_writeMutex.
    std::string m_lastFailure;
};

} // namespace platform
