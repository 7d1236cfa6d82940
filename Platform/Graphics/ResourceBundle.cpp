/*
 * Locates a module's resource bundle folder by trying a fixed list of folders in turn, and loads
 * images by name from a found folder. require turns a failed search into a logged fault and a
 * process abort, for callers that cannot go on without the bundle.
 */
#include "Platform/Graphics/ResourceBundle.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cstdlib>

namespace platform {

std::string ResourceBundle::bundleName(const std::string& module)
{
    // For module "Ui" this gives "Ui_Ui.bundle".
    return module + "_" + module + ".bundle";
}

std::vector<std::filesystem::path> ResourceBundle::searchFolders(const std::filesystem::path& codeResourceRoot)
{
    const auto main = Bundle::main();
    std::vector<std::filesystem::path> folders { main->resourcePath() };
    // An empty root is left out rather than searched as a relative path.
    if (!codeResourceRoot.empty())
        folders.push_back(codeResourceRoot);
    folders.push_back(main->bundlePath());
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
        // The error_code overload does not throw: a candidate that cannot be checked counts as not
        // found and the search moves on.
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
    // The message goes both to the system log as a fault and through NSLog before the process
    // ends.
    osLog({ "com.muvola.platform", "Bundle" }, LogType::fault, message);
    NSLog(message);
    std::abort();
}

std::shared_ptr<Image> ResourceBundle::image(const std::filesystem::path& bundle, const std::string& resource)
{
    if (resource.empty() || resource.find('/') != std::string::npos || resource == "." || resource == "..")
        return nullptr;
    // An SVG wins over a PNG of the same name.
    for (const char* extension : { ".svg", ".png" }) {
        const auto path = bundle / (resource + extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return Image::contentsOfFile(path);
    }
    return nullptr;
}

} // namespace platform
