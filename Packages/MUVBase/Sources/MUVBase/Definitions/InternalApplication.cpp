/*
 * Maps each suite application to its display name, bundle identifier and case name through one
 * lookup table, and builds the rest on those. Preferences, installed copies, running state and
 * launching all go through the bundle identifier to the platform's workspace and user-defaults
 * services. Launching looks the application up first and quietly gives up when it is not
 * installed. Coding uses the case names: encoding writes one, and decoding hands every known case
 * name to the platform's enum-case decoder and maps its answer back to a case.
 */
#include "MUVBase/Definitions/InternalApplication.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Workspace.hpp"

namespace MUVBase {

namespace {

    // One row of the table: the case name used in coding, the display name and the bundle
    // identifier.
    struct Entry {
        const char* caseName;
        const char* name;
        const char* bundleID;
    };

    // Rows are indexed by the enumeration's underlying value, so their order must match the
    // declaration order of InternalApplication; a new case needs a row here at the same position.
    constexpr Entry table[] = {
        { "muv", "Muvola", "com.muvola.MUV" },
        { "muvtags", "MUV Tags", "com.muvola.muvtags" },
        { "muvfcpBridge", "MUV Audio Zuvavu", "com.muvola.MUV.MUVFCPBridge" },
        { "corvel", "Corvel", "com.muvola.corvel" },
        { "corvelExtension", "Corvel extension", "com.muvola.corvel.extension" },
    };

    const Entry& entry(InternalApplication application)
    {
        // The index is not checked, so the argument must be one of the declared cases.
        return table[static_cast<std::size_t>(application)];
    }

    // The product web site; the same for every application.
    constexpr const char* productWebSite = "https://www.muvola.com";

} // namespace

std::string name(InternalApplication application)
{
    return entry(application).name;
}

std::string bundleID(InternalApplication application)
{
    return entry(application).bundleID;
}

std::string caseName(InternalApplication application)
{
    return entry(application).caseName;
}

std::shared_ptr<platform::UserDefaults> userDefaults(InternalApplication application)
{
    // Each application's preferences live in the suite named by its bundle identifier, e.g.
    // "com.muvola.corvel".
    return platform::UserDefaults::suite(bundleID(application));
}

std::optional<platform::Url> url(InternalApplication application)
{
    return platform::Workspace::urlForApplication(bundleID(application));
}

std::vector<platform::Url> urls(InternalApplication application)
{
    return platform::Workspace::urlsForApplications(bundleID(application));
}

// The parameter is unnamed because every application returns the same product site.
std::optional<platform::Url> downloadURL(InternalApplication)
{
    return platform::Url::fromString(productWebSite);
}

bool isInstalled(InternalApplication application)
{
    // Installed means the workspace found a preferred copy; urls() is not consulted.
    return url(application).has_value();
}

bool isRunning(InternalApplication application)
{
    return platform::Workspace::isRunning(bundleID(application));
}

void open(InternalApplication application, const std::optional<std::string>& referrer)
{
    // The lookup comes first so that an uninstalled application is logged and never handed to the
    // workspace.
    auto location = url(application);
    if (!location) {
        QRVKUtils::Log::error("url is nil");
        return;
    }
    platform::Workspace::OpenConfiguration configuration;
    configuration.activates = true;
    configuration.allowsRunningApplicationSubstitution = true;
    if (referrer)
        configuration.environment["referrer"] = *referrer;
    // Any exception from the launch is swallowed, so open() never throws and gives no result.
    try {
        platform::Workspace::openApplication(*location, configuration);
    } catch (const std::exception&) {
        // The launch's outcome is not reported to the caller.
    }
}

void download(InternalApplication application)
{
    if (auto address = downloadURL(application))
        platform::Workspace::open(*address);
}

void encode(InternalApplication application, platform::Encoder& encoder)
{
    platform::encodeEnumCase(encoder, caseName(application));
}

InternalApplication decodeInternalApplication(const platform::Decoder& decoder)
{
    // The case names go to the decoder in table order, which is also enumeration order.
    std::vector<std::string> names;
    for (const auto& e : table)
        names.push_back(e.caseName);
    auto decoded = platform::decodeEnumCase(decoder, names);
    // The decoded name is mapped back by comparing it with each case's name in turn.
    for (auto application : allInternalApplications) {
        if (caseName(application) == decoded.caseName)
            return application;
    }
    // Reached only when the decoder returns a name that no case has.
    throw platform::DecodingError::dataCorrupted(decoder.codingPath(), "Unknown case " + decoded.caseName);
}

} // namespace MUVBase
