/*
 * Maps the Suite enum to and from preference domain names through one table. It also opens
 * defaults for a suite, reads and writes the one Spaces setting, and finds another application's
 * caches folder beside this application's own.
 */
#include "MUVUtils/Extensions/Foundation/UserDefaultsSuite.hpp"

#include "QRVKUtils/Definitions/BundleProperties.hpp"

#include <array>
#include <utility>

namespace MUVUtils {

namespace {

    // The only table for both directions. A Suite case without a row gives an empty name, and no
    // name maps back to it.
    constexpr std::array<std::pair<Suite, const char*>, 3> suiteRawValues { {
        { Suite::dock, "com.apple.dock" },
        { Suite::finder, "com.apple.finder" },
        { Suite::spaces, "com.apple.spaces" },
    } };

} // namespace

std::string rawValue(Suite suite)
{
    for (const auto& [value, raw] : suiteRawValues)
        if (value == suite)
            return raw;
    return {};
}

std::optional<Suite> suiteFromRawValue(const std::string& rawValue)
{
    for (const auto& [value, raw] : suiteRawValues)
        if (rawValue == raw)
            return value;
    return std::nullopt;
}

std::shared_ptr<platform::UserDefaults> userDefaults(Suite suite)
{
    // Not cached: each call asks the platform again, unlike Spaces::defaults.
    return platform::UserDefaults::suite(rawValue(suite));
}

std::string Spaces::rawValue(Keys key)
{
    switch (key) {
    case Keys::displaysHaveSeparateSpaces:
        return "spans-displays";
    }
    return {};
}

std::shared_ptr<platform::UserDefaults> Spaces::defaults()
{
    // Initialised once. A null result stays null for the rest of the process.
    static const auto defaults = platform::UserDefaults::suite(MUVUtils::rawValue(Suite::spaces));
    return defaults;
}

bool Spaces::displaysHaveSeparateSpaces()
{
    auto suite = defaults();
    if (!suite)
        return false;
    // Inside Spaces, the unqualified rawValue resolves to Spaces::rawValue(Keys); the namespace
    // function needs the MUVUtils qualifier used above.
    return !suite->boolean(rawValue(Keys::displaysHaveSeparateSpaces));
}

void Spaces::setDisplaysHaveSeparateSpaces(bool value)
{
    if (auto suite = defaults())
        suite->set(rawValue(Keys::displaysHaveSeparateSpaces), !value);
}

std::optional<platform::Url> cachesDirectory(MUVBase::InternalApplication application)
{
    auto own = QRVKUtils::BundleProperties::cachesDirectory();
    if (!own)
        return std::nullopt;
    // The last component of the own caches path is replaced by the application's bundle ID, and
    // the true marks the new component as a folder.
    return own->deletingLastPathComponent().appendingPathComponent(MUVBase::bundleID(application), true);
}

} // namespace MUVUtils
