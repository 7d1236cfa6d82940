#include "Platform/Foundation/UserDefaults.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/CLocaleNumber.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

namespace platform {

namespace {

    std::mutex g_registryMutex;
    std::filesystem::path g_chosenRoot;

    const OSLog& defaultsLog()
    {
        static const OSLog log { "com.quorvane", "UserDefaults" };
        return log;
    }

    // Serialises writers across processes with an advisory lock on a side file.
    class FileLock {
    public:
        explicit FileLock(const std::filesystem::path& path)
        {
            m_fd = ::open((path.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                ::flock(m_fd, LOCK_EX);
        }
        ~FileLock()
        {
            if (m_fd >= 0) {
                ::flock(m_fd, LOCK_UN);
                ::close(m_fd);
            }
        }

    private:
        int m_fd = -1;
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

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    static auto defaults = [] {
        auto identifier = Bundle::main()->bundleIdentifier();
        return std::make_shared<UserDefaults>(
            identifier ? *identifier : Bundle::executableDirectory().filename().string() + ".defaults");
    }();
    return defaults;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& suiteName)
{
    if (suiteName.empty() || suiteName.find('/') != std::string::npos || suiteName == "." || suiteName == "..")
        return nullptr;
    return std::make_shared<UserDefaults>(suiteName);
}

void UserDefaults::setRoot(std::filesystem::path root)
{
    std::lock_guard lock(g_registryMutex);
    g_chosenRoot = std::move(root);
}

std::filesystem::path UserDefaults::root()
{
    {
        std::lock_guard lock(g_registryMutex);
        if (!g_chosenRoot.empty())
            return g_chosenRoot;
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

void UserDefaults::modify(const std::function<void(ValueDictionary&)>& change)
{
    std::lock_guard lock(m_mutex);
    auto path = filePath();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    FileLock fileLock(path);
    m_loadedPath.clear(); // another process may have written since: read afresh under the lock
    reloadIfChangedLocked();
    change(m_values);
    if (m_loadedUnreadable) {
        // Writing over a file we could not read would lose whatever it holds: it is kept beside.
        auto aside = path;
        aside += ".unreadable";
        std::filesystem::rename(path, aside, error);
        if (error) {
            osLog(defaultsLog(), LogType::error,
                "Could not write defaults " + path.string() + ": the unreadable file could not be set aside ("
                    + error.message() + ")");
            m_loadedPath.clear();
            return;
        }
        osLog(defaultsLog(), LogType::error, "Unreadable defaults file kept as " + aside.string());
    }
    try {
        if (m_values.empty())
            std::filesystem::remove(path, error);
        else
            PropertyList::writeFile(path, Value(m_values));
    } catch (const std::exception& exception) {
        osLog(defaultsLog(), LogType::error, "Could not write defaults " + path.string() + ": " + exception.what());
    }
    m_loadedPath.clear();
}

std::optional<Value> UserDefaults::object(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    reloadIfChangedLocked();
    if (auto it = m_values.find(key); it != m_values.end())
        return it->second;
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
    modify([&](ValueDictionary& values) { values.insert_or_assign(key, std::move(value)); });
}

void UserDefaults::removeObject(const std::string& key)
{
    modify([&](ValueDictionary& values) { values.erase(key); });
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
    return m_values;
}

void UserDefaults::removePersistentDomain()
{
    modify([](ValueDictionary& values) { values.clear(); });
}

std::string UserDefaults::debugDescription() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "<UserDefaults: %p>", static_cast<const void*>(this));
    return buffer;
}

} // namespace platform
