#pragma once

#include "Platform/Foundation/Value.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// A folder laid out as a bundle: an information dictionary (Info.plist at its top) and resources
// (in Resources/ when that folder exists, otherwise at the top).
//
// The main bundle is the folder of the running executable. A program installed as a bundle has its
// Info.plist beside the executable; a plain executable gives a main bundle with an empty
// information dictionary and no identifier. A program that runs another's code (a harness that
// loads the panel, a test program) chooses that code's bundle as its main bundle with setMain.
class Bundle {
public:
    // The bundle at `path`, or nothing when `path` is not a folder. An unreadable Info.plist gives
    // an empty information dictionary.
    static std::shared_ptr<Bundle> at(const std::filesystem::path& path);
    // A bundle with the given dictionary (nothing is read from disk).
    static std::shared_ptr<Bundle> make(std::filesystem::path path, ValueDictionary infoDictionary);

    static std::shared_ptr<Bundle> main();
    // Chooses the main bundle for the whole process; nullptr goes back to the executable's folder.
    // Choose it before its identifier names anything (the standard defaults' domain, the log).
    static void setMain(std::shared_ptr<Bundle> bundle);

    // The folder of the running executable.
    static std::filesystem::path executableDirectory();

    const std::filesystem::path& bundlePath() const { return m_path; }
    std::filesystem::path resourcePath() const;
    // "CFBundleIdentifier", when present and not empty.
    std::optional<std::string> bundleIdentifier() const;
    const ValueDictionary& infoDictionary() const { return m_info; }
    // The information-dictionary value for `key`, or nullptr.
    const Value* objectForInfoDictionaryKey(const std::string& key) const;
    // The information-dictionary text for `key`, when it is a text.
    std::optional<std::string> stringForInfoDictionaryKey(const std::string& key) const;

    // The path of a resource `name`.`extension` (extension may be empty or already in `name`), in
    // `subdirectory` of the resource folder when given. Nothing when no such file exists.
    std::optional<std::filesystem::path> pathForResource(
        const std::string& name, const std::string& extension = {}, const std::string& subdirectory = {}) const;

private:
    Bundle(std::filesystem::path path, ValueDictionary info);

    std::filesystem::path m_path;
    ValueDictionary m_info;
};

} // namespace platform
