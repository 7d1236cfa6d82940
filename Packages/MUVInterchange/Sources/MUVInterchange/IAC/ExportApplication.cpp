/*
 * Describes each export application and timeline format with rows of two fixed tables, and answers
 * every query by looking up a row. Both tables are indexed by the enum value cast to size_t, so
 * their rows must stay in the enums' declaration order. Queries about installed copies go through
 * ApplicationWorkspace::shared(). urls collects copies by bundle identifier, and url, isInstalled,
 * allowsOpenAfterExport, finderIcon and open build on it, while isRunning asks about each
 * identifier directly. The raw-value strings are what decoding matches against.
 */
#include "MUVInterchange/IAC/ExportApplication.hpp"

#include "MUVInterchange/IAC/ApplicationWorkspace.hpp"

#include "MUVIcon/IAC.hpp"
#include "Platform/Foundation/Decoder.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

#include <array>

namespace MUVInterchange {

namespace {

    // One row per ExportApplication. rawValue is the coded case name and name is the display name.
    // bundleIDs are tried in order when searching for installed copies, image is called on each
    // request for the catalogue image, and a null downloadURL means there is no product page.
    struct ApplicationInfo {
        ExportApplication application;
        const char* rawValue;
        const char* name;
        std::vector<std::string> bundleIDs;
        TimelineExportFormat recommendedFormat;
        const MUVIcon::ImagePtr& (*image)();
        const char* downloadURL;
    };

    const std::vector<ApplicationInfo>& applicationTable()
    {
        using enum ExportApplication;
        using F = TimelineExportFormat;
        // Built on first call. Row order follows the enum, which info relies on.
        static const std::vector<ApplicationInfo> table {
            { premiere, "premiere", "Adobe Premiere Pro",
                { "com.adobe.PremierePro.CC11", "com.adobe.PremierePro.CC12", "com.adobe.PremierePro.13",
                    "com.adobe.PremierePro.14", "com.adobe.PremierePro.15", "com.adobe.PremierePro.22",
                    "com.adobe.PremierePro.23", "com.adobe.PremierePro.24", "com.adobe.PremierePro.25",
                    "com.adobe.PremierePro.26", "com.adobe.PremierePro.27", "com.adobe.PremierePro.28",
                    "com.adobe.PremierePro.29", "com.adobe.PremierePro.30" },
                F::xmeml, MUVIcon::IAC::exportPremiere, "https://www.adobe.com/products/premiere.html" },
            { audition, "audition", "Adobe Audition", { "com.adobe.Audition" }, F::xmeml, MUVIcon::IAC::exportAudition,
                nullptr },
            { logic, "logic", "Logic Pro", { "com.apple.logic10" }, F::interleavedAAF, MUVIcon::IAC::exportLogic,
                nullptr },
            { finalCutPro, "finalCutPro", "Final Cut Pro",
                { "com.apple.FinalCut", "com.apple.FinalCutPro", "com.apple.FinalCutTrial" }, F::fcpxml,
                MUVIcon::IAC::exportFinalCutPro, "https://www.apple.com/final-cut-pro/" },
            { resolve, "resolve", "DaVinci Resolve",
                { "com.blackmagic-design.DaVinciResolve", "com.blackmagic-design.DaVinciResolveLite" },
                F::interleavedAAF, MUVIcon::IAC::exportResolve,
                "https://www.blackmagicdesign.com/products/davinciresolve" },
            { protools, "protools", "Pro Tools", { "com.avid.ProTools" }, F::protoolsAAF, MUVIcon::IAC::exportProTools,
                nullptr },
            { mediaComposer, "mediaComposer", "Media Composer", { "com.avid.mediacomposer" }, F::protoolsAAF,
                MUVIcon::IAC::exportMediaComposer, nullptr },
            { studioOne, "studioOne", "Studio One", { "com.presonus.studioone2" }, F::interleavedAAF,
                MUVIcon::IAC::exportStudioOne, nullptr },
        };
        return table;
    }

    const ApplicationInfo& info(ExportApplication application)
    {
        // The enum value is used directly as the row index, so it must be one of the declared
        // cases.
        return applicationTable()[static_cast<std::size_t>(application)];
    }

    struct FormatInfo {
        TimelineExportFormat format;
        const char* rawValue;
        const char* pathExtension;
        ExportApplication recommendedApplication;
    };

    // Indexed by TimelineExportFormat in the same way. Both AAF formats share the aaf extension,
    // so the extension alone does not identify a format.
    constexpr std::array<FormatInfo, 4> formatTable { {
        { TimelineExportFormat::protoolsAAF, "Pro Tools AAF", "aaf", ExportApplication::protools },
        { TimelineExportFormat::interleavedAAF, "Interleaved AAF", "aaf", ExportApplication::logic },
        { TimelineExportFormat::fcpxml, "Final Cut Pro XML", "fcpxml", ExportApplication::finalCutPro },
        { TimelineExportFormat::xmeml, "Premiere XML", "xml", ExportApplication::premiere },
    } };

} // namespace

const std::vector<ExportApplication>& allExportApplications()
{
    // Taken from the table once, so the cases are listed in table order.
    static const std::vector<ExportApplication> all = [] {
        std::vector<ExportApplication> cases;
        for (const auto& entry : applicationTable())
            cases.push_back(entry.application);
        return cases;
    }();
    return all;
}

std::string rawValue(ExportApplication application)
{
    return info(application).rawValue;
}

// Exact, case-sensitive comparison: "premiere" matches, but "Premiere" does not.
std::optional<ExportApplication> exportApplicationFromRawValue(std::string_view text)
{
    for (const auto& entry : applicationTable())
        if (text == entry.rawValue)
            return entry.application;
    return std::nullopt;
}

// Compares against display names such as "Final Cut Pro", not against raw values.
std::optional<ExportApplication> exportApplicationFromName(std::string_view name)
{
    for (const auto& entry : applicationTable())
        if (name == entry.name)
            return entry.application;
    return std::nullopt;
}

std::string name(ExportApplication application)
{
    return info(application).name;
}

const std::vector<std::string>& bundleIDs(ExportApplication application)
{
    return info(application).bundleIDs;
}

TimelineExportFormat recommendedFormat(ExportApplication application)
{
    return info(application).recommendedFormat;
}

std::shared_ptr<platform::Image> image(ExportApplication application)
{
    // Calls the row's accessor each time, so the image comes from MUVIcon::IAC and not from any
    // installed application.
    return info(application).image();
}

std::optional<platform::Url> downloadURL(ExportApplication application)
{
    // Rows with a null address give nothing.
    if (const char* address = info(application).downloadURL)
        return platform::Url::fromString(address);
    return std::nullopt;
}

std::vector<platform::Url> urls(ExportApplication application)
{
    // Holding the shared instance keeps the same workspace for every identifier, even if setShared
    // runs meanwhile.
    auto workspace = ApplicationWorkspace::shared();
    std::vector<platform::Url> found;
    for (const auto& bundleID : bundleIDs(application)) {
        auto copies = workspace->urlsForApplications(bundleID);
        // Only the first copy per identifier is kept. Premiere Pro has fourteen identifiers, so it
        // can give up to fourteen URLs, one per identifier found.
        if (!copies.empty())
            found.push_back(copies.front());
    }
    return found;
}

std::optional<platform::Url> url(ExportApplication application)
{
    auto found = urls(application);
    if (found.empty())
        return std::nullopt;
    // The first copy of the earliest identifier, in bundleIDs order, that has any copy.
    return found.front();
}

bool isInstalled(ExportApplication application)
{
    // Runs the full workspace search on each call; nothing is cached.
    return !urls(application).empty();
}

bool allowsOpenAfterExport(ExportApplication application)
{
    // Resolve and Media Composer are excluded even when they are installed.
    return isInstalled(application) && application != ExportApplication::resolve
        && application != ExportApplication::mediaComposer;
}

std::shared_ptr<platform::Image> finderIcon(ExportApplication application)
{
    auto first = url(application);
    // The first copy must still exist on disk before the workspace is asked for its icon.
    if (!first || !QRVKUtils::exists(*first))
        return nullptr;
    return ApplicationWorkspace::shared()->iconForFile(first->path());
}

bool isRunning(ExportApplication application)
{
    auto workspace = ApplicationWorkspace::shared();
    for (const auto& bundleID : bundleIDs(application))
        if (workspace->isRunning(bundleID))
            return true;
    return false;
}

void open(ExportApplication application)
{
    // The workspace's success flag is not passed on to the caller.
    if (auto first = url(application))
        ApplicationWorkspace::shared()->open(*first);
}

void download(ExportApplication application)
{
    // Applications with no product page do nothing.
    if (auto address = downloadURL(application))
        ApplicationWorkspace::shared()->open(*address);
}

ExportApplication decodeExportApplication(const platform::Decoder& decoder)
{
    // Decodes a string and maps it through exportApplicationFromRawValue.
    return platform::decodeRawValue<std::string>(decoder, exportApplicationFromRawValue);
}

const std::vector<TimelineExportFormat>& allTimelineExportFormats()
{
    // Same order as the enum and formatTable.
    static const std::vector<TimelineExportFormat> all { TimelineExportFormat::protoolsAAF,
        TimelineExportFormat::interleavedAAF, TimelineExportFormat::fcpxml, TimelineExportFormat::xmeml };
    return all;
}

std::string rawValue(TimelineExportFormat format)
{
    return formatTable[static_cast<std::size_t>(format)].rawValue;
}

std::optional<TimelineExportFormat> timelineExportFormatFromRawValue(std::string_view text)
{
    for (const auto& entry : formatTable)
        if (text == entry.rawValue)
            return entry.format;
    return std::nullopt;
}

std::string pathExtension(TimelineExportFormat format)
{
    return formatTable[static_cast<std::size_t>(format)].pathExtension;
}

std::optional<ExportApplication> recommendedApplication(TimelineExportFormat format)
{
    // Every format has a row, so the result always holds a value. For example, Pro Tools AAF gives
    // protools and Premiere XML gives premiere.
    return formatTable[static_cast<std::size_t>(format)].recommendedApplication;
}

TimelineExportFormat decodeTimelineExportFormat(const platform::Decoder& decoder)
{
    return platform::decodeRawValue<std::string>(decoder, timelineExportFormatFromRawValue);
}

} // namespace MUVInterchange
