#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Image;

// Finds a module's resource bundle "<Module>_<Module>.bundle", in this order: beside the main
// bundle's resources, beside the module's code (the build tree's Resources folder that the build
// compiles into the module), and in the main bundle's folder (Bundle::main()).
class ResourceBundle {
public:
    // "<module>_<module>.bundle".
    static std::string bundleName(const std::string& module);
    // The folders searched, in order, for a module whose code knows `codeResourceRoot`.
    static std::vector<std::filesystem::path> searchFolders(const std::filesystem::path& codeResourceRoot);
    // The bundle's folder, or nothing when it is in none of the places.
    static std::optional<std::filesystem::path> find(
        const std::string& module, const std::filesystem::path& codeResourceRoot);
    // The bundle's folder; a missing bundle ends the process with "unable to find bundle named
    // <module>_<module>", as the build always provides it.
    static std::filesystem::path require(const std::string& module, const std::filesystem::path& codeResourceRoot);
    // The image "<resource>.svg" (or ".png") in a bundle's folder, or nothing. A resource name is a
    // file name: one that could reach outside the bundle gives nothing.
    static std::shared_ptr<Image> image(const std::filesystem::path& bundle, const std::string& resource);
};

} // namespace platform
