#include "Platform/Graphics/ResourceBundle.hpp"

#include "Platform/Log/OSLog.hpp"

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

    std::mutex s_mutex;
    std::optional<std::filesystem::path> s_mainFolder;

} // namespace

std::string ResourceBundle::bundleName(const std::string& module)
{
    return module + "_" + module + ".bundle";
}

std::vector<std::filesystem::path> ResourceBundle::searchFolders(const std::filesystem::path& codeResourceRoot)
{
    std::vector<std::filesystem::path> folders { mainBundleResources() };
    if (!codeResourceRoot.empty())
        folders.push_back(codeResourceRoot);
    folders.push_back(mainBundleFolder());
    return folders;
}

std::optional<std::filesystem::path> ResourceBundle::find(
    const std::string& module, const std::filesystem::path& codeResourceRoot)
{
    // A module name is a plain identifier; anything else could point outside the folders.
    if (module.empty() || module.find_first_of("/\\.") != std::string::npos)
        return std::nullopt;
    for (const auto& folder : searchFolders(codeResourceRoot)) {
        const auto candidate = folder / bundleName(module);
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::filesystem::path ResourceBundle::require(const std::string& module, const std::filesystem::path& codeResourceRoot)
{
    if (auto folder = find(module, codeResourceRoot))
        return *folder;
    const std::string message = "unable to find bundle named " + module + "_" + module;
    osLog({ "com.muvola.platform", "Bundle" }, LogType::fault, message);
    NSLog(message);
    std::abort();
}

std::filesystem::path ResourceBundle::mainBundleFolder()
{
    std::lock_guard lock(s_mutex);
    if (s_mainFolder)
        return *s_mainFolder;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : executable.parent_path();
}

void ResourceBundle::setMainBundleFolder(std::filesystem::path folder)
{
    std::lock_guard lock(s_mutex);
    s_mainFolder = std::move(folder);
}

} // namespace platform
