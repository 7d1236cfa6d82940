#pragma once

#include "Platform/Foundation/Value.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// Persistent preferences: one property-list file per domain, <root>/<domain>.plist, where the root
// is the one chosen with setRoot, else $MUV_DEFAULTS_ROOT, else $XDG_CONFIG_HOME/muvola/preferences,
// else ~/.config/muvola/preferences.
// Writes go to the file at once (atomically, under a file lock, so two processes lose no update);
// reads notice changes another process made. Registered defaults answer for absent keys and are
// never stored. Thread-safe.
class UserDefaults {
public:
    // The defaults of the main bundle's identifier (or the executable's name when there is none).
    static std::shared_ptr<UserDefaults> standard();
    // The defaults of a named domain ("suite"); nothing for an empty name.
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

    void registerDefaults(const ValueDictionary& defaults);
    // Every stored value of this domain.
    ValueDictionary persistentDomain() const;
    // Deletes every stored value of this domain.
    void removePersistentDomain();

    explicit UserDefaults(std::string domain);

private:
    void reloadIfChangedLocked() const;
    void modify(const std::function<void(ValueDictionary&)>& change);

    std::string m_domain;
    mutable std::mutex m_mutex;
    mutable ValueDictionary m_values;
    mutable std::filesystem::file_time_type m_loadedTime {};
    mutable std::uintmax_t m_loadedSize = 0;
    mutable std::filesystem::path m_loadedPath;
    mutable bool m_loadedUnreadable = false;
    ValueDictionary m_registered;
};

} // namespace platform
