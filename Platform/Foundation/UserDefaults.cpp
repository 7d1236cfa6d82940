#include "Platform/Foundation/UserDefaults.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchGroup.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/CLocaleNumber.hpp"
#include "Platform/Foundation/Detail/AtomicFileWrite.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>

namespace platform {

namespace {

    // What every domain shares. Never destroyed: a static object's destructor, or an exit handler,
    // may still change or write defaults at the program's end.
    struct Registry {
        std::mutex mutex;
        std::filesystem::path chosenRoot;
        // One object per domain while any is held.
        std::map<std::string, std::weak_ptr<UserDefaults>> live;
        // Defaults with changes not written yet, which another folder or the program's end writes first.
        std::vector<std::weak_ptr<UserDefaults>> waiting;
        // Writes what waits at the program's end; set once something waits.
        void (*writeAll)(DispatchClock::time_point) = nullptr;
        // From the program's end on, a change is written at once: no later write would come. Every
        // write from then on waits for locks until `endGiveUp` at the latest.
        bool ending = false;
        DispatchClock::time_point endGiveUp = DispatchClock::time_point::max();
    };

    Registry& registry()
    {
        static NeverDestroyed<Registry> instance;
        return *instance;
    }

    std::vector<std::shared_ptr<UserDefaults>> takeWaitingLocked()
    {
        std::vector<std::shared_ptr<UserDefaults>> waiting;
        for (auto& weak : registry().waiting)
            if (auto defaults = weak.lock())
                waiting.push_back(std::move(defaults));
        registry().waiting.clear();
        return waiting;
    }

    std::vector<std::shared_ptr<UserDefaults>> takeWaiting()
    {
        std::lock_guard lock(registry().mutex);
        return takeWaitingLocked();
    }

    // A program that ends without the finish waits this long for its last writes, from its exit handlers.
    constexpr auto endPatienceWithoutFinish = std::chrono::seconds(5);

    bool ending()
    {
        std::lock_guard lock(registry().mutex);
        return registry().ending;
    }

    // When writes give up waiting for locks, once the program's end has begun.
    std::optional<DispatchClock::time_point> endGiveUp()
    {
        std::lock_guard lock(registry().mutex);
        if (!registry().ending)
            return std::nullopt;
        return registry().endGiveUp;
    }

    // False once the program ends: the caller writes at once. `writeAll` writes what waits at the end.
    bool addWaiting(std::weak_ptr<UserDefaults> defaults, void (*writeAll)(DispatchClock::time_point))
    {
        std::lock_guard lock(registry().mutex);
        if (registry().ending)
            return false;
        // Once each: an object written since its last scheduling is still listed.
        std::erase_if(registry().waiting, [&](const auto& weak) {
            return weak.expired() || (!weak.owner_before(defaults) && !defaults.owner_before(weak));
        });
        registry().waiting.push_back(std::move(defaults));
        if (!registry().writeAll) {
            registry().writeAll = writeAll;
            onFinishBackgroundWorkBegins(writeAll);
            std::atexit([] { registry().writeAll(DispatchClock::now() + endPatienceWithoutFinish); });
        }
        return true;
    }

    // Files are written off the caller's thread (often the main thread): a sync to the disk may take a
    // while.
    const std::shared_ptr<DispatchQueue>& writeQueue()
    {
        static const NeverDestroyed<std::shared_ptr<DispatchQueue>> queue(
            DispatchQueue::make("com.quorvane.UserDefaults.write", DispatchQoS::utility()));
        return *queue;
    }

    const OSLog& defaultsLog()
    {
        static const NeverDestroyed<OSLog> log(OSLog { "com.quorvane", "UserDefaults" });
        return *log;
    }

    // Calls `tryOnce` until it succeeds or `deadline` passes, pausing a little longer each time; false
    // when the deadline passed. For locks whose holder may never let go (a polled wait, not a timed
    // one: the sanitizers do not follow the timed waits of this C library).
    template <typename TryOnce> bool tryUntil(DispatchClock::time_point deadline, TryOnce tryOnce)
    {
        auto pause = std::chrono::milliseconds(1);
        while (!tryOnce()) {
            const auto now = DispatchClock::now();
            if (now >= deadline)
                return false;
            std::this_thread::sleep_for(std::min<DispatchClock::duration>(pause, deadline - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
        return true;
    }

    // Serialises writers across processes with an advisory lock on a side file, waited for until a
    // deadline, or until `stop` says so (the writer gives way): its holder may be a process that was
    // stopped, or that hangs on its file system. Where the side file cannot be made (a folder that
    // cannot be written) the write goes on without it, to fail or not on its own.
    class FileLock {
    public:
        FileLock(const std::filesystem::path& path, DispatchClock::time_point deadline,
            const std::function<bool()>& stop = {})
        {
            m_fd = ::open((path.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
            if (m_fd < 0)
                return;
            // Another error than a lock held elsewhere: the write goes on without it.
            bool locked = false;
            m_heldElsewhere = !tryUntil(deadline, [&] {
                int result;
                do
                    result = ::flock(m_fd, LOCK_EX | LOCK_NB);
                while (result != 0 && errno == EINTR);
                locked = result == 0;
                if (result == 0 || errno != EWOULDBLOCK)
                    return true;
                m_stopped = stop && stop();
                return m_stopped;
            });
            if (!locked) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
        ~FileLock()
        {
            if (m_fd >= 0) {
                ::flock(m_fd, LOCK_UN);
                ::close(m_fd);
            }
        }
        FileLock(const FileLock&) = delete;
        FileLock& operator=(const FileLock&) = delete;

        // Another process held the lock until the deadline.
        bool heldElsewhere() const { return m_heldElsewhere; }
        // Another process held the lock until `stop` said so.
        bool stopped() const { return m_stopped; }

    private:
        int m_fd = -1;
        bool m_heldElsewhere = false;
        bool m_stopped = false;
    };

    // `unreadable` tells a file that is there but not read, which a write must not destroy.
    ValueDictionary readDomainFile(const std::filesystem::path& path, bool& unreadable)
    {
        unreadable = false;
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            return {};
        unreadable = true;
        try {
            auto value = PropertyList::readFile(path);
            if (auto dictionary = value.dictionaryValue()) {
                unreadable = false;
                return std::move(*dictionary);
            }
            osLog(defaultsLog(), LogType::error, "Defaults file is not a dictionary: " + path.string());
        } catch (const std::exception& exception) {
            osLog(defaultsLog(), LogType::error, "Unreadable defaults file " + path.string() + ": " + exception.what());
        }
        return {};
    }

    bool parseBoolText(const std::string& text)
    {
        // The platform reads "YES"/"true" (any case) and non-zero numbers as true.
        if (text.empty())
            return false;
        auto first = text.front();
        if (first == 'Y' || first == 'y' || first == 'T' || first == 't')
            return true;
        return std::atoll(text.c_str()) != 0;
    }

} // namespace

namespace {

    // One object per domain while any is held, so that every reader in the process sees a change at
    // once, before it is written.
    std::shared_ptr<UserDefaults> sharedDefaults(const std::string& domain)
    {
        std::lock_guard lock(registry().mutex);
        auto& slot = registry().live[domain];
        if (auto defaults = slot.lock())
            return defaults;
        auto defaults = std::make_shared<UserDefaults>(domain);
        slot = defaults;
        return defaults;
    }

} // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    // Reached from static objects' destructors too (a window saving its frame as it goes).
    static const NeverDestroyed<std::shared_ptr<UserDefaults>> defaults([] {
        auto identifier = Bundle::main()->bundleIdentifier();
        return sharedDefaults(
            identifier ? *identifier : Bundle::executableDirectory().filename().string() + ".defaults");
    }());
    return *defaults;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& suiteName)
{
    if (suiteName.empty() || suiteName.find('/') != std::string::npos || suiteName == "." || suiteName == "..")
        return nullptr;
    return sharedDefaults(suiteName);
}

void UserDefaults::setRoot(std::filesystem::path root)
{
    // Changes made under the old folder go there.
    for (auto& defaults : takeWaiting())
        defaults->synchronize();
    std::lock_guard lock(registry().mutex);
    registry().chosenRoot = std::move(root);
}

std::filesystem::path UserDefaults::root()
{
    {
        std::lock_guard lock(registry().mutex);
        if (!registry().chosenRoot.empty())
            return registry().chosenRoot;
    }
    if (auto custom = std::getenv("MUV_DEFAULTS_ROOT"); custom && *custom)
        return custom;
    if (auto config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "muvola" / "preferences";
    auto home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "muvola" / "preferences";
}

UserDefaults::UserDefaults(std::string domain)
    : m_domain(std::move(domain))
{
}

std::filesystem::path UserDefaults::filePath() const
{
    return root() / (m_domain + ".plist");
}

void UserDefaults::reloadIfChangedLocked() const
{
    auto path = filePath();
    std::error_code error;
    auto time = std::filesystem::last_write_time(path, error);
    if (error) {
        m_values.clear();
        m_loadedUnreadable = false;
        m_loadedPath = path;
        m_loadedTime = {};
        m_loadedSize = 0;
        return;
    }
    auto size = std::filesystem::file_size(path, error);
    if (path == m_loadedPath && time == m_loadedTime && size == m_loadedSize)
        return;
    m_values = readDomainFile(path, m_loadedUnreadable);
    m_loadedPath = path;
    m_loadedTime = time;
    m_loadedSize = size;
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

ValueDictionary UserDefaults::storedLocked() const
{
    ValueDictionary stored;
    if (!m_pendingClear)
        stored = m_values;
    for (auto& [key, pending] : m_pending) {
        if (pending.value)
            stored.insert_or_assign(key, *pending.value);
        else
            stored.erase(key);
    }
    return stored;
}

void UserDefaults::change(const std::string* key, std::optional<Value> value)
{
    bool later = false;
    {
        std::lock_guard lock(m_mutex);
        const auto order = ++m_changes;
        if (key) {
            m_pending.insert_or_assign(*key, Pending { std::move(value), order });
        } else {
            m_pending.clear();
            m_pendingClear = order;
        }
        // An object not held by a shared pointer cannot be reached later: it writes now.
        later = !weak_from_this().expired() && scheduleWriteLocked();
    }
    if (!later)
        synchronize();
}

bool UserDefaults::scheduleWriteLocked(double delay)
{
    // A write scheduled but not begun takes this change too: it reads the changes when it begins. Once
    // the program ends, none comes (its deadline never fires, or it gives way to the end's write,
    // which may have given up): the change is written at once.
    if (m_writeScheduled && !ending())
        return true;
    std::weak_ptr<UserDefaults> weak = weak_from_this();
    if (!addWaiting(weak, writeAllAtTheEnd))
        return false;
    m_writeScheduled = true;
    writeQueue()->asyncAfter(DispatchTime::now() + delay, [weak] {
        // Once the program ends, the end's write takes what waits, under the finish's deadline.
        if (ending())
            return;
        if (auto defaults = weak.lock())
            defaults->write(DispatchClock::now() + lockPatience, WriteKind::delayed);
    });
    return true;
}

void UserDefaults::writeAllAtTheEnd(DispatchClock::time_point deadline)
{
    // Writes from now on wait for locks until halfway to the deadline, so that one that gives up has
    // said so and is done before the finish looks.
    const auto start = DispatchClock::now();
    std::vector<std::shared_ptr<UserDefaults>> waiting;
    DispatchClock::time_point giveUp;
    {
        std::lock_guard lock(registry().mutex);
        registry().ending = true;
        registry().endGiveUp = std::min(registry().endGiveUp, start + (std::max(deadline, start) - start) / 2);
        giveUp = registry().endGiveUp;
        waiting = takeWaitingLocked();
    }
    if (waiting.empty())
        return;
    // On the write queue, after any write of theirs already running there: a write that hangs (a file
    // system that does not answer) holds that thread, not the end, and the finish names it in its
    // report.
    auto written = std::make_shared<DispatchGroup>();
    for (auto& defaults : waiting) {
        written->enter();
        writeQueue()->async([defaults, giveUp, written] {
            defaults->write(giveUp, WriteKind::atTheEnd);
            written->leave();
        });
    }
    if (!written->wait(DispatchTime { deadline })) {
        std::string domains;
        for (auto& defaults : waiting)
            domains += (domains.empty() ? "" : ", ") + defaults->domain();
        osLog(defaultsLog(), LogType::error,
            "Defaults not written before the program's end (" + domains + "): their write did not end in time");
    }
}

bool UserDefaults::synchronize()
{
    const auto deadline = DispatchClock::now() + lockPatience;
    // Once the program ends (a change made after the finish, a destructor), not past the end's time.
    if (const auto end = endGiveUp())
        return write(std::min(deadline, *end), WriteKind::atTheEnd);
    return write(deadline, WriteKind::asked);
}

bool UserDefaults::write(DispatchClock::time_point deadline, WriteKind kind)
{
    std::unique_lock writing(m_writeMutex, std::defer_lock);
    switch (kind) {
    case WriteKind::asked:
        writing.lock();
        break;
    case WriteKind::delayed:
        // Behind an earlier write of this object (a save that waits for another process's lock), on
        // the queue the end's write comes to: the end's bound and its report must not depend on
        // whether this write began before the end. It gives way, and the end's write takes what waits.
        tryUntil(DispatchClock::time_point::max(), [&] { return ending() || writing.try_lock(); });
        if (!writing.owns_lock())
            return false;
        break;
    case WriteKind::atTheEnd:
        if (!tryUntil(deadline, [&] { return writing.try_lock(); })) {
            osLog(defaultsLog(), LogType::error,
                "Could not write defaults " + filePath().string()
                    + " before the program's end: an earlier write still runs");
            return false;
        }
        break;
    }
    std::map<std::string, Pending> pending;
    std::optional<std::uint64_t> clear;
    std::uint64_t upTo = 0;
    {
        std::lock_guard lock(m_mutex);
        m_writeScheduled = false;
        if (m_pending.empty() && !m_pendingClear)
            return true;
        pending = m_pending;
        clear = m_pendingClear;
        upTo = m_changes;
    }
    auto path = filePath();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // A delayed write gives way to the end's here too, and leaves the report to it.
    FileLock fileLock(path, deadline, kind == WriteKind::delayed ? std::function<bool()>(ending) : nullptr);
    if (fileLock.stopped())
        return false;
    if (fileLock.heldElsewhere()) {
        reportFailureLocked("Could not write defaults " + path.string() + ": another process holds its lock "
            + path.filename().string() + ".lock");
        // Tried again shortly, when nothing else comes to write it; at the end there is no later.
        std::lock_guard lock(m_mutex);
        if (kind != WriteKind::atTheEnd && !weak_from_this().expired())
            scheduleWriteLocked(lockRetryDelay);
        m_loadedPath.clear();
        return false;
    }
    // Another process may have written since: the changes go over the file as it is now.
    bool unreadable = false;
    auto values = readDomainFile(path, unreadable);
    if (clear)
        values.clear();
    for (auto& [key, change] : pending) {
        if (change.value)
            values.insert_or_assign(key, *change.value);
        else
            values.erase(key);
    }
    bool written = true;
    if (unreadable) {
        // Writing over a file we could not read would lose whatever it holds: it is kept beside. Where
        // the path is a link (preferences kept among dotfiles), the file it ends at is set aside and the
        // link stays, for the write to make its target anew.
        std::string target;
        error.clear();
        try {
            target = detail::fileReplacedBySave(path.string());
        } catch (const Error& failure) {
            error.assign(int(failure.code()), std::generic_category());
        }
        const auto aside = target + ".unreadable";
        if (!error)
            std::filesystem::rename(target, aside, error);
        if (error) {
            reportFailureLocked("Could not write defaults " + path.string()
                + ": the unreadable file could not be set aside (" + error.message() + ")");
            written = false;
        } else {
            osLog(defaultsLog(), LogType::error, "Unreadable defaults file kept as " + aside);
        }
    }
    if (written) {
        try {
            // A link stays, as for a write: its target goes.
            if (values.empty()) {
                // Emptying the domain fails as a write does (a folder that cannot be written).
                error.clear();
                std::filesystem::remove(detail::fileReplacedBySave(path.string()), error);
                if (error) {
                    reportFailureLocked("Could not write defaults " + path.string() + ": " + error.message());
                    written = false;
                }
            } else {
                PropertyList::writeFile(path, Value(std::move(values)));
            }
        } catch (const std::exception& exception) {
            reportFailureLocked("Could not write defaults " + path.string() + ": " + exception.what());
            written = false;
        }
    }
    if (written)
        m_lastFailure.clear();
    std::lock_guard lock(m_mutex);
    // Changes made while this one wrote stay for the next write; what failed stays to be tried again
    // with the next change.
    if (written) {
        std::erase_if(m_pending, [upTo](const auto& entry) { return entry.second.order <= upTo; });
        if (m_pendingClear && *m_pendingClear <= upTo)
            m_pendingClear.reset();
    }
    m_loadedPath.clear();
    return written;
}

void UserDefaults::reportFailureLocked(std::string message)
{
    // Each write tries again what failed (at a change, and at the program's end): a folder that stays
    // read-only or full is reported once, not at every try.
    if (message == m_lastFailure)
        return;
    osLog(defaultsLog(), LogType::error, message);
    m_lastFailure = std::move(message);
}

std::optional<Value> UserDefaults::object(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    reloadIfChangedLocked();
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        if (it->second.value)
            return it->second.value;
    } else if (!m_pendingClear) {
        if (auto it = m_values.find(key); it != m_values.end())
            return it->second;
    }
    if (auto it = m_registered.find(key); it != m_registered.end())
        return it->second;
    return std::nullopt;
}

void UserDefaults::set(const std::string& key, Value value)
{
    if (value.isNull()) {
        removeObject(key);
        return;
    }
    change(&key, std::move(value));
}

void UserDefaults::removeObject(const std::string& key)
{
    change(&key, std::nullopt);
}

bool UserDefaults::boolean(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return false;
    if (auto flag = value->boolValue())
        return *flag;
    if (auto number = value->numberAsDouble())
        return *number != 0;
    if (auto text = value->stringValue())
        return parseBoolText(*text);
    return false;
}

std::int64_t UserDefaults::integer(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return 0;
    if (auto flag = value->boolValue())
        return *flag ? 1 : 0;
    if (auto number = value->integerValue())
        return *number;
    if (auto number = value->realValue())
        return static_cast<std::int64_t>(*number);
    if (auto text = value->stringValue())
        return std::atoll(text->c_str());
    return 0;
}

double UserDefaults::doubleValue(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return 0;
    if (auto flag = value->boolValue())
        return *flag ? 1 : 0;
    if (auto number = value->numberAsDouble())
        return *number;
    if (auto text = value->stringValue())
        return cLocaleStrtod(*text);
    return 0;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const
{
    auto value = object(key);
    if (!value)
        return std::nullopt;
    if (auto text = value->stringValue())
        return *text;
    if (value->isNumber())
        return value->description();
    return std::nullopt;
}

std::optional<ValueArray> UserDefaults::array(const std::string& key) const
{
    auto value = object(key);
    if (!value || !value->isArray())
        return std::nullopt;
    return *value->arrayValue();
}

std::optional<ValueDictionary> UserDefaults::dictionary(const std::string& key) const
{
    auto value = object(key);
    if (!value || !value->isDictionary())
        return std::nullopt;
    return *value->dictionaryValue();
}

std::optional<Data> UserDefaults::data(const std::string& key) const
{
    auto value = object(key);
    if (!value || !value->isData())
        return std::nullopt;
    return *value->dataValue();
}

void UserDefaults::registerDefaults(const ValueDictionary& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto& [key, value] : defaults)
        m_registered.insert_or_assign(key, value);
}

ValueDictionary UserDefaults::persistentDomain() const
{
    std::lock_guard lock(m_mutex);
    reloadIfChangedLocked();
    return storedLocked();
}

void UserDefaults::removePersistentDomain()
{
    change(nullptr, std::nullopt);
}

std::string UserDefaults::debugDescription() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "<UserDefaults: %p>", static_cast<const void*>(this));
    return buffer;
}

} // namespace platform
