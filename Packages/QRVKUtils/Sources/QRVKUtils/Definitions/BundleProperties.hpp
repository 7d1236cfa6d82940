#pragma once

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QRVKUtils {

// What the running bundle says about itself (name, version, build, rights notices) and the texts
// about boxes and version fields show. A record is a snapshot of the main bundle taken when it
// is made; only `appVersion` and the texts built on it read the bundle again.
struct BundleProperties {
    struct ApplicationVersion {
        // Read from the main bundle: "CFBundleShortVersionString" split at "." into major,
        // minor and patch (all 0 unless there are at least three components; a component that
        // is not a strict decimal integer is 0), "CFBundleVersion" as the build (0 when it does
        // not parse). Without a short version nothing is read and all four are 0.
        ApplicationVersion();
        ApplicationVersion(std::int64_t major, std::int64_t minor, std::int64_t patch, std::int64_t build)
            : major(major)
            , minor(minor)
            , patch(patch)
            , build(build)
        {
        }

        std::int64_t major = 0;
        std::int64_t minor = 0;
        std::int64_t patch = 0;
        std::int64_t build = 0;
        bool operator==(const ApplicationVersion&) const = default;
    };

    BundleProperties();

    ApplicationVersion applicationVersion;
    std::optional<std::string> appName; // "CFBundleName"
    std::optional<std::string> appVersionBuild; // "CFBundleVersion"
    std::optional<std::string> appCopyright; // "NSHumanReadableCopyright"
    std::optional<std::string> appCopyrightShort; // "ShortCopyright"

    // The short version (read afresh), one blank and the build flavour's description.
    std::optional<std::string> appVersion() const;
    // appVersion " (Build " appVersionBuild ")".
    std::optional<std::string> versionBuildNumber() const;
    // appName, a blank, versionBuildNumber; nothing when any piece is missing.
    std::optional<std::string> fullApplicationVersion() const;
    // The modification date of the main bundle's folder.
    std::optional<platform::Date> appModificationDate() const;
    // The version line, "Built on <long date>" and the rights line, each ending in a line feed,
    // those that apply; possibly empty.
    std::string appVersionAndCopyright() const;
    // appVersionAndCopyright, a line feed, the hardware description.
    std::string systemDescription() const;

    // The user's caches folder with the main bundle identifier appended; nothing without one.
    static std::optional<platform::Url> cachesDirectory();
    static std::optional<platform::Url> documentsDirectory();
    static std::optional<platform::Url> applicationSupportDirectory();
    // The folder holding the main bundle; worked out once.
    static const platform::Url& appFolder();

    // Starts this program again after `delay` seconds and ends this process (status 0). The
    // program is re-executed with its own argument vector by a child that waits out the delay;
    // no shell is involved, so no path or argument can change what runs. The termination
    // handler, when set, runs first (the application's orderly shutdown).
    [[noreturn]] static void relaunch(double delay);
    // The same with an explicit program and arguments (program first).
    [[noreturn]] static void relaunch(double delay, const std::vector<std::string>& arguments);
    // The wait a relaunch makes: the delay in seconds, at most a day; none for a delay that is not
    // a positive finite number.
    static timespec relaunchWait(double delay);
    static void setTerminationHandler(std::function<void()> handler);

    // The strict decimal rule: an optional single sign, then ASCII digits only, within 64 bits.
    static std::optional<std::int64_t> strictInteger(const std::string& text);
};

} // namespace QRVKUtils
