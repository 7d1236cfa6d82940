#include "QRVKUtils/Definitions/BundleProperties.hpp"

#include "QRVKUtils/Definitions/HardwareInfo.hpp"
#include "QRVKUtils/Extensions/Foundation/DateFormatting.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/ProcessInfo.hpp"
#include "Platform/Foundation/SignedDecimal.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace QRVKUtils {

namespace {

    std::optional<std::string> infoText(const std::string& key)
    {
        return platform::Bundle::main()->stringForInfoDictionaryKey(key);
    }

    std::mutex& handlerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // A function-local static, so it is built on first use, whatever the order in which other
    // statics are initialized.
    std::function<void()>& terminationHandler()
    {
        static std::function<void()> handler;
        return handler;
    }

} // namespace

std::optional<std::int64_t> BundleProperties::strictInteger(const std::string& text)
{
    return platform::parseSignedDecimal<std::int64_t>(text);
}

// Splits the short version on dots; a component that is not a strict integer counts as 0. "2.10.3"
// gives 2, 10, 3 and "1.x.4" gives 1, 0, 4. Fewer than three components, as in "1.2", leave major,
// minor and patch as they were.
BundleProperties::ApplicationVersion::ApplicationVersion()
{
    auto shortVersion = infoText("CFBundleShortVersionString");
    if (!shortVersion)
        return;
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    for (;;) {
        auto dot = shortVersion->find('.', start);
        auto component = shortVersion->substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        numbers.push_back(strictInteger(component).value_or(0));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (numbers.size() >= 3) {
        major = numbers[0];
        minor = numbers[1];
        patch = numbers[2];
    }
    // build is set only when CFBundleVersion exists, and becomes 0 when it is not an integer.
    if (auto buildText = infoText("CFBundleVersion"))
        build = strictInteger(*buildText).value_or(0);
}

BundleProperties::BundleProperties()
    : appName(infoText("CFBundleName"))
    , appVersionBuild(infoText("CFBundleVersion"))
    , appCopyright(infoText("NSHumanReadableCopyright"))
    , appCopyrightShort(infoText("ShortCopyright"))
{
}

std::optional<std::string> BundleProperties::appVersion() const
{
    auto shortVersion = infoText("CFBundleShortVersionString");
    if (!shortVersion)
        return std::nullopt;
    return *shortVersion + " " + QRVKUtils::description(Log::buildConfig());
}

std::optional<std::string> BundleProperties::versionBuildNumber() const
{
    auto version = appVersion();
    if (!version || !appVersionBuild)
        return std::nullopt;
    // For version "2.1" and build "57", this gives "2.1", the configuration text, then " (Build
    // 57)".
    return *version + " (Build " + *appVersionBuild + ")";
}

std::optional<std::string> BundleProperties::fullApplicationVersion() const
{
    auto versionBuild = versionBuildNumber();
    if (!appName || !versionBuild)
        return std::nullopt;
    return *appName + " " + *versionBuild;
}

std::optional<platform::Date> BundleProperties::appModificationDate() const
{
    try {
        return platform::FileManager::defaultManager()
            .attributesOfItem(platform::Bundle::main()->bundlePath().string())
            .modificationDate;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

// Each part is its own line ending in a newline, present only when available; with none of them
// the result is empty.
std::string BundleProperties::appVersionAndCopyright() const
{
    std::string text;
    if (auto full = fullApplicationVersion())
        text += *full + "\n";
    if (auto date = appModificationDate())
        text += "Built on " + formattedString3(*date) + "\n";
    if (appCopyright)
        text += *appCopyright + "\n";
    return text;
}

std::string BundleProperties::systemDescription() const
{
    return appVersionAndCopyright() + "\n" + HardwareInfo::description();
}

std::optional<platform::Url> BundleProperties::cachesDirectory()
{
    auto identifier = platform::Bundle::main()->bundleIdentifier();
    auto folders = platform::FileManager::defaultManager().urls(platform::SearchPathDirectory::caches);
    if (!identifier || folders.empty())
        return std::nullopt;
    // The first caches folder with the bundle identifier appended as a directory; there is no
    // result without an identifier.
    return folders.front().appendingPathComponent(*identifier, true);
}

std::optional<platform::Url> BundleProperties::documentsDirectory()
{
    auto folders = platform::FileManager::defaultManager().urls(platform::SearchPathDirectory::documents);
    if (folders.empty())
        return std::nullopt;
    return folders.front();
}

std::optional<platform::Url> BundleProperties::applicationSupportDirectory()
{
    auto folders = platform::FileManager::defaultManager().urls(platform::SearchPathDirectory::applicationSupport);
    if (folders.empty())
        return std::nullopt;
    return folders.front();
}

const platform::Url& BundleProperties::appFolder()
{
    // Computed once, on first call, as the folder that contains the bundle.
    static const platform::Url folder
        = platform::Url::fileURLWithPath(platform::Bundle::main()->bundlePath().string()).deletingLastPathComponent();
    return folder;
}

void BundleProperties::setTerminationHandler(std::function<void()> handler)
{
    std::lock_guard lock(handlerMutex());
    terminationHandler() = std::move(handler);
}

void BundleProperties::relaunch(double delay)
{
    auto arguments = platform::ProcessInfo::arguments();
    auto executable = platform::ProcessInfo::executablePath();
    // execv does not search the path, so the first argument is replaced with the executable's
    // path. An empty list gets that path alone.
    if (!executable.empty()) {
        if (arguments.empty())
            arguments.push_back(executable);
        else
            arguments.front() = executable;
    }
    relaunch(delay, arguments);
}

// Non-finite or non-positive delays give a zero wait, and longer ones are capped at a day. For
// example, 1.25 gives 1 second and 250000000 nanoseconds.
timespec BundleProperties::relaunchWait(double delay)
{
    // Longer than any sensible wait, and far inside time_t: a larger value would not convert.
    constexpr double longestWait = 24 * 60 * 60;
    timespec wait {};
    if (!std::isfinite(delay) || delay <= 0)
        return wait;
    delay = std::min(delay, longestWait);
    wait.tv_sec = static_cast<time_t>(delay);
    wait.tv_nsec = static_cast<long>((delay - std::floor(delay)) * 1e9);
    return wait;
}

void BundleProperties::relaunch(double delay, const std::vector<std::string>& arguments)
{
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    struct timespec wait = relaunchWait(delay);

    // With no arguments nothing is forked, but the handler still runs and the process still exits.
    if (!copies.empty()) {
        pid_t child = ::fork();
        if (child == 0) {
            // nanosleep writes the remaining time back into wait, so an interrupted sleep resumes
            // with only what is left.
            while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) { }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // The parent logs a failed fork, then goes on to terminate anyway.
        if (child < 0)
            Log::error("relaunch failed:", std::string(std::strerror(errno)));
    }
    std::function<void()> handler;
    {
        std::lock_guard lock(handlerMutex());
        // The handler is copied under the lock and called outside it, so the handler itself can
        // call setTerminationHandler without deadlocking.
        handler = terminationHandler();
    }
    if (handler)
        handler();
    std::exit(0);
}

} // namespace QRVKUtils
