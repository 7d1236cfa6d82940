/*
 * Builds bundle objects from a folder and its optional Info.plist, and answers lookups in that
 * dictionary and in the resource folder. It also keeps the process-wide main bundle. That is the
 * bundle given to setMain when one is set, otherwise one built once from the executable's folder;
 * both calls take the same mutex.
 */
#include "Platform/Foundation/Bundle.hpp"

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Log/OSLog.hpp"

#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

    std::mutex g_mainMutex;
    std::shared_ptr<Bundle> g_chosenMain;

} // namespace

Bundle::Bundle(std::filesystem::path path, ValueDictionary info)
    : m_path(std::move(path))
    , m_info(std::move(info))
{
}

std::shared_ptr<Bundle> Bundle::at(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overloads give false instead of throwing for a missing or unreadable path, so
    // such a path yields nullptr.
    if (!std::filesystem::is_directory(path, error))
        return nullptr;
    ValueDictionary info;
    auto plist = path / "Info.plist";
    if (std::filesystem::is_regular_file(plist, error)) {
        try {
            auto value = PropertyList::readFile(plist);
            // A root that is not a dictionary is ignored, and the dictionary stays empty.
            if (auto dictionary = value.dictionaryValue())
                info = std::move(*dictionary);
        } catch (const std::exception& exception) {
            // A damaged Info.plist is logged, and the bundle is still made with an empty
            // dictionary.
            osLog({ "com.quorvane", "Bundle" }, LogType::error,
                "Unreadable information dictionary " + plist.string() + ": " + exception.what());
        }
    }
    // The constructor is private, so std::make_shared cannot reach it and the bundle is allocated
    // here.
    return std::shared_ptr<Bundle>(new Bundle(path, std::move(info)));
}

std::shared_ptr<Bundle> Bundle::make(std::filesystem::path path, ValueDictionary infoDictionary)
{
    return std::shared_ptr<Bundle>(new Bundle(std::move(path), std::move(infoDictionary)));
}

std::filesystem::path Bundle::executableDirectory()
{
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the working directory is used instead.
    if (error)
        return std::filesystem::current_path(error);
    return executable.parent_path();
}

std::shared_ptr<Bundle> Bundle::main()
{
    std::lock_guard lock(g_mainMutex);
    if (g_chosenMain)
        return g_chosenMain;
    // Built on the first call that finds no chosen bundle, then kept for every later call,
    // including calls after setMain(nullptr).
    static std::shared_ptr<Bundle> executableBundle = [] {
        auto bundle = at(executableDirectory());
        // Even when that folder is not a directory, a bundle is made, with an empty dictionary.
        return bundle ? bundle : make(executableDirectory(), {});
    }();
    return executableBundle;
}

void Bundle::setMain(std::shared_ptr<Bundle> bundle)
{
    std::lock_guard lock(g_mainMutex);
    g_chosenMain = std::move(bundle);
}

std::filesystem::path Bundle::resourcePath() const
{
    std::error_code error;
    auto resources = m_path / "Resources";
    return std::filesystem::is_directory(resources, error) ? resources : m_path;
}

std::optional<std::string> Bundle::bundleIdentifier() const
{
    auto identifier = stringForInfoDictionaryKey("CFBundleIdentifier");
    if (!identifier || identifier->empty())
        return std::nullopt;
    return identifier;
}

const Value* Bundle::objectForInfoDictionaryKey(const std::string& key) const
{
    auto it = m_info.find(key);
    return it == m_info.end() ? nullptr : &it->second;
}

std::optional<std::string> Bundle::stringForInfoDictionaryKey(const std::string& key) const
{
    auto value = objectForInfoDictionaryKey(key);
    if (!value || !value->isString())
        return std::nullopt;
    return *value->stringValue();
}

std::optional<std::filesystem::path> Bundle::pathForResource(
    const std::string& name, const std::string& extension, const std::string& subdirectory) const
{
    // Names come from our own code, but a resource must never resolve outside the bundle.
    if (name.empty() || name.find("..") != std::string::npos || subdirectory.find("..") != std::string::npos)
        return std::nullopt;
    // For name "icon", extension "png" and subdirectory "Images", this gives
    // <resources>/Images/icon.png.
    auto folder = subdirectory.empty() ? resourcePath() : resourcePath() / subdirectory;
    auto file = folder / (extension.empty() ? name : name + "." + extension);
    std::error_code error;
    // Any existing entry is returned, a folder included; an error while checking counts as absent.
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
    return file;
}

} // namespace platform
