#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace QRVKUtils {

// The flavour of a build. One process-wide flavour (Log::buildConfig()) decides whether debug
// entries are written and shows in the application's version text.
enum class BuildConfig { debug, beta, publicBeta, release, testing };

struct BuildConfigTraits {
    BuildConfig value;
    std::string_view rawValue;
    std::string_view description;
    bool isInternal;
    bool isBeta;
    bool isRelease;
};

// Every flavour with its texts and flags, in declaration order.
inline constexpr std::array<BuildConfigTraits, 5> buildConfigTable { {
    { BuildConfig::debug, "debug", "DEBUG", true, true, false },
    { BuildConfig::beta, "beta", "BETA", true, true, false },
    { BuildConfig::publicBeta, "publicBeta", "PUBLIC BETA", false, true, false },
    { BuildConfig::release, "release", "", false, false, true },
    { BuildConfig::testing, "testing", "Testing only", true, true, false },
} };

constexpr const BuildConfigTraits& traits(BuildConfig config)
{
    return buildConfigTable[static_cast<std::size_t>(config)];
}

inline std::array<BuildConfig, 5> allBuildConfigs()
{
    return { BuildConfig::debug, BuildConfig::beta, BuildConfig::publicBeta, BuildConfig::release,
        BuildConfig::testing };
}

inline std::string rawValue(BuildConfig config)
{
    return std::string(traits(config).rawValue);
}
inline std::string description(BuildConfig config)
{
    return std::string(traits(config).description);
}
inline bool isInternal(BuildConfig config)
{
    return traits(config).isInternal;
}
inline bool isBeta(BuildConfig config)
{
    return traits(config).isBeta;
}
inline bool isRelease(BuildConfig config)
{
    return traits(config).isRelease;
}

// Exactly the five raw values, case-sensitive; anything else gives nothing.
inline std::optional<BuildConfig> buildConfigFromRawValue(std::string_view text)
{
    for (auto& entry : buildConfigTable)
        if (entry.rawValue == text)
            return entry.value;
    return std::nullopt;
}

inline std::ostream& operator<<(std::ostream& stream, BuildConfig config)
{
    return stream << traits(config).description;
}

} // namespace QRVKUtils
