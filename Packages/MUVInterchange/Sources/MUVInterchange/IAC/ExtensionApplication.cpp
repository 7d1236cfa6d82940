/*
 * Describes the applications the suite's extensions serve, desktop hosts and web services alike,
 * from one fixed table indexed by enum value, and checks whether an installed extension is
 * current. needsUpdate ties the pieces together in order: it needs an updateable row, then an
 * existing extension folder, then a signature check, and finally compares the manifest's version,
 * read by readManifest, with the table's version. Web-service rows carry a web address in place of
 * an extension path and have no export application. Host rows pass icons, installation, opening
 * and downloads on to the matching ExportApplication. The overloads that take a folder check that
 * folder in place of the one in the table.
 */
#include "MUVInterchange/IAC/ExtensionApplication.hpp"

#include "MUVInterchange/IAC/ApplicationWorkspace.hpp"

#include "MUVIcon/IAC.hpp"
#include "Platform/Foundation/Decoder.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/XMLDocumentModelExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <fstream>
#include <iterator>
#include <map>

namespace MUVInterchange {

using namespace platform;
using QRVKUtils::Log::error;

namespace {

    // exportApplication is empty for web services, and version is empty where the row is not
    // updateable. extensionPath holds an install folder for hosts with an extension, a web address
    // for web services, and null for Final Cut Pro.
    struct ExtensionInfo {
        ExtensionApplication application;
        const char* rawValue;
        const char* name;
        std::optional<ExportApplication> exportApplication;
        std::optional<TimelineExportFormat> recommendedFormat;
        const char* version;
        bool isWebService;
        bool isUpdateable;
        const char* extensionPath;
    };

    const std::vector<ExtensionInfo>& extensionTable()
    {
        using enum ExtensionApplication;
        using E = ExportApplication;
        using F = TimelineExportFormat;
        // Rows are in enum order, since info indexes the table by the enum value.
        static const std::vector<ExtensionInfo> table {
            { finalCutPro, "finalCutPro", "Final Cut Pro", E::finalCutPro, F::fcpxml, "", false, false, nullptr },
            { premiere, "premiere", "Adobe Premiere Pro", E::premiere, F::xmeml, "1.0.4", false, true,
                "/Library/Application Support/Adobe/CEP/extensions/com.muvola.talvex" },
            { resolve, "resolve", "DaVinci Resolve", E::resolve, F::protoolsAAF, "1.1.1", false, true,
                "/Library/Application Support/Blackmagic Design/DaVinci Resolve/Workflow Integration "
                "Plugins/com.muvola.ormund" },
            { epidemic, "epidemic", "Epidemic Sound", std::nullopt, std::nullopt, "", true, false,
                "https://www.epidemicsound.com" },
            { frameIO, "frameIO", "Frame.io", std::nullopt, std::nullopt, "", true, false, "https://frame.io" },
        };
        return table;
    }

    const ExtensionInfo& info(ExtensionApplication application)
    {
        return extensionTable()[static_cast<std::size_t>(application)];
    }

    // Premiere keeps its manifest under CSXS, and Resolve keeps it at the top of the folder. The
    // others have no manifest, so no version can be read for them.
    std::optional<Url> manifestURL(ExtensionApplication application, const Url& folder)
    {
        switch (application) {
        case ExtensionApplication::premiere:
            return folder.appendingPathComponent("CSXS").appendingPathComponent("manifest.xml");
        case ExtensionApplication::resolve:
            return folder.appendingPathComponent("manifest.xml");
        default:
            return std::nullopt;
        }
    }

    // The manifest's root element. The text is read with a size cap and parsed without a document
    // type (no entities of it are defined or expanded).
    std::optional<XMLElementModel> readManifest(ExtensionApplication application, const Url& folder)
    {
        auto url = manifestURL(application, folder);
        if (!url || !QRVKUtils::exists(*url))
            return std::nullopt;
        std::ifstream file(url->fileSystemPath(), std::ios::binary);
        if (!file)
            return std::nullopt;
        std::string text;
        // Asking for one byte past the cap tells an oversized file apart from one exactly at the
        // cap. If more than maximumManifestSize bytes are read, the file is too big and nothing is
        // returned.
        text.resize(maximumManifestSize + 1);
        file.read(text.data(), std::streamsize(text.size()));
        // A short read sets eof and fail but not bad, so a file under the cap passes.
        if (file.bad() || std::size_t(file.gcount()) > maximumManifestSize)
            return std::nullopt;
        // Trims the buffer to the bytes actually read.
        text.resize(std::size_t(file.gcount()));
        try {
            // Malformed XML throws, and the exception becomes nothing.
            return QRVKUtils::xmlDocumentFromString(text).rootElement();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    Url extensionFolder(ExtensionApplication application)
    {
        const char* path = info(application).extensionPath;
        // Web-service rows pass their address here too, where it is read as a file path.
        return Url::fileURLWithPath(path ? path : "", true);
    }

    using MarkerColors = std::map<std::string, Color>;

    Color marker(float red, float green, float blue)
    {
        // Every marker colour is opaque.
        return Color::calibratedRGB(red, green, blue, 1);
    }

    // Keys are the host's colour names and are matched case-sensitively. Hosts other than Premiere
    // and Resolve have no colours, so getMarkerColor gives nothing for them.
    MarkerColors markerColors(ExtensionApplication application)
    {
        switch (application) {
        case ExtensionApplication::premiere:
            return {
                { "Green", marker(0.44315225f, 0.52400035f, 0.21479481f) },
                { "Red", marker(0.8227442f, 0.17048272f, 0.212793f) },
                { "Purple", marker(0.6850657f, 0.54355526f, 0.6960622f) },
                { "Orange", marker(0.9153319f, 0.43569875f, 0.13785768f) },
                { "Yellow", marker(0.8170313f, 0.6319156f, 0.16500995f) },
                { "White", marker(1, 1, 1) },
                { "Blue", marker(0.26217717f, 0.5517904f, 0.98732525f) },
                { "Cyan", marker(0.100340106f, 0.9551349f, 0.8403526f) },
            };
        case ExtensionApplication::resolve:
            return {
                { "Blue", marker(0, 0.49797255f, 0.8948396f) },
                { "Cocoa", marker(0.45227677f, 0.31173092f, 0.25307044f) },
                { "Cream", marker(0.96932155f, 0.9198684f, 0.87753177f) },
                { "Cyan", marker(0, 0.8081494f, 0.81878656f) },
                { "Fuchsia", marker(0.8207327f, 0.07261934f, 0.43928504f) },
                { "Green", marker(0, 0.6808864f, 0.003372233f) },
                { "Lavender", marker(0.6279965f, 0.5786712f, 0.779306f) },
                { "Lemon", marker(0.85072553f, 0.9157823f, 0.21147391f) },
                { "Mint", marker(0.44942713f, 0.86069006f, 0.0007714397f) },
                { "Pink", marker(0.9990038f, 0.26579028f, 0.78339285f) },
                { "Purple", marker(0.56499904f, 0.07150554f, 0.99462086f) },
                { "Red", marker(0.88333344f, 0.14203551f, 0.0037656296f) },
                { "Rose", marker(1, 0.60913426f, 0.7255017f) },
                { "Sand", marker(0.80057913f, 0.55836344f, 0.3317584f) },
                { "Yellow", marker(0.9962868f, 0.59666723f, 0) },
            };
        default:
            return {};
        }
    }

} // namespace

const std::vector<ExtensionApplication>& allExtensionApplications()
{
    static const std::vector<ExtensionApplication> all { ExtensionApplication::finalCutPro,
        ExtensionApplication::premiere, ExtensionApplication::resolve, ExtensionApplication::epidemic,
        ExtensionApplication::frameIO };
    return all;
}

std::string rawValue(ExtensionApplication application)
{
    return info(application).rawValue;
}

std::optional<ExtensionApplication> extensionApplicationFromRawValue(std::string_view text)
{
    for (const auto& entry : extensionTable())
        if (text == entry.rawValue)
            return entry.application;
    return std::nullopt;
}

std::optional<ExtensionApplication> extensionApplicationFromName(std::string_view name)
{
    for (const auto& entry : extensionTable())
        if (name == entry.name)
            return entry.application;
    return std::nullopt;
}

ExtensionApplication decodeExtensionApplication(const Decoder& decoder)
{
    return decodeRawValue<std::string>(decoder, extensionApplicationFromRawValue);
}

const std::vector<std::optional<ExtensionApplication>>& extensionsForUI()
{
    // The empty entry sits between the three desktop hosts and the two web services. What it
    // stands for is left to whoever reads the list.
    static const std::vector<std::optional<ExtensionApplication>> list { ExtensionApplication::finalCutPro,
        ExtensionApplication::premiere, ExtensionApplication::resolve, std::nullopt, ExtensionApplication::epidemic,
        ExtensionApplication::frameIO };
    return list;
}

std::string name(ExtensionApplication application)
{
    return info(application).name;
}

std::optional<ExportApplication> exportApplication(ExtensionApplication application)
{
    return info(application).exportApplication;
}

std::optional<TimelineExportFormat> recommendedFormat(ExtensionApplication application)
{
    return info(application).recommendedFormat;
}

std::string version(ExtensionApplication application)
{
    return info(application).version;
}

bool isWebService(ExtensionApplication application)
{
    return info(application).isWebService;
}

bool isUpdateable(ExtensionApplication application)
{
    return info(application).isUpdateable;
}

std::optional<std::string> extensionPath(ExtensionApplication application)
{
    if (const char* path = info(application).extensionPath)
        return std::string(path);
    return std::nullopt;
}

std::string extensionName(ExtensionApplication)
{
    // Every application gets the same name.
    return "MUV Audio Zuvavu";
}

std::shared_ptr<Image> image(ExtensionApplication application)
{
    // Web services have fixed catalogue images. Every other row in the table has an export
    // application, so the dereference below holds for the remaining cases.
    switch (application) {
    case ExtensionApplication::epidemic:
        return MUVIcon::IAC::epidemicSound();
    case ExtensionApplication::frameIO:
        return MUVIcon::IAC::frameio_app();
    default:
        break;
    }
    auto host = *exportApplication(application);
    // Prefers the icon of the installed host. It falls back to the host's catalogue image when no
    // copy is installed or the copy has no icon of its own.
    if (auto icon = finderIcon(host))
        return icon;
    return image(host);
}

bool isHostInstalled(ExtensionApplication application)
{
    // Web services count as installed; other rows check for copies of their host.
    if (isWebService(application))
        return true;
    return isInstalled(*exportApplication(application));
}

bool extensionInstalled(ExtensionApplication application)
{
    auto path = extensionPath(application);
    // Final Cut Pro never counts as having an installed extension.
    if (application == ExtensionApplication::finalCutPro || !path)
        return false;
    // A web address read as a path names nothing on disk.
    return QRVKUtils::exists(Url::fileURLWithPath(*path));
}

bool isSigned(ExtensionApplication application)
{
    return isSigned(application, extensionFolder(application));
}

bool isSigned(ExtensionApplication application, const Url& folder)
{
    // Only Premiere extensions are checked for a signature file; every other application counts as
    // signed.
    if (application != ExtensionApplication::premiere)
        return true;
    return QRVKUtils::exists(folder.appendingPathComponent("META-INF").appendingPathComponent("signatures.xml"));
}

std::optional<std::string> installedVersion(ExtensionApplication application)
{
    return installedVersion(application, extensionFolder(application));
}

std::optional<std::string> installedVersion(ExtensionApplication application, const Url& folder)
{
    auto root = readManifest(application, folder);
    if (!root)
        return std::nullopt;
    // Premiere stores the version as an attribute of the manifest root. Resolve stores it as the
    // text of Plugin/Version, where empty text counts as no version.
    if (application == ExtensionApplication::premiere)
        return root->attributeValue("ExtensionBundleVersion");
    auto plugin = root->firstChild("Plugin");
    auto element = plugin ? plugin->firstChild("Version") : std::nullopt;
    if (!element || element->stringValue().empty())
        return std::nullopt;
    return element->stringValue();
}

bool needsUpdate(ExtensionApplication application)
{
    return needsUpdate(application, extensionFolder(application));
}

bool needsUpdate(ExtensionApplication application, const Url& folder)
{
    // The order matters: a missing folder asks for an install before any signature or version is
    // looked at. For Premiere, a signed folder whose manifest says 1.0.3 differs from the table's
    // 1.0.4, so an update is needed. A missing or unreadable manifest also gives true.
    if (!isUpdateable(application))
        return false;
    if (!QRVKUtils::exists(folder))
        return true;
    if (isSigned(application, folder)) {
        auto installed = installedVersion(application, folder);
        return !installed || *installed != version(application);
    }
    // An unsigned Premiere folder is logged and always reported as needing an update.
    error("This is an unsigned version of the extension " + folder.path() + ". You must sign it before distribution.");
    return true;
}

std::optional<Color> getMarkerColor(ExtensionApplication application, const std::string& key)
{
    // The map is built afresh on each call.
    auto colors = markerColors(application);
    auto found = colors.find(key);
    if (found == colors.end())
        return std::nullopt;
    return found->second;
}

void open(ExtensionApplication application)
{
    if (isWebService(application)) {
        // Web-service rows always have an address, so the dereference holds. An address that
        // Url::fromString rejects opens nothing.
        if (auto address = Url::fromString(*extensionPath(application)))
            ApplicationWorkspace::shared()->open(*address);
        return;
    }
    // Hosts open their first installed copy, if there is one.
    open(*exportApplication(application));
}

void download(ExtensionApplication application)
{
    if (isWebService(application)) {
        if (auto address = Url::fromString(*extensionPath(application)))
            ApplicationWorkspace::shared()->open(*address);
        return;
    }
    // Hosts open their product page; Premiere, Final Cut Pro and Resolve have one, so the others
    // do nothing. For web services, download behaves the same as open.
    download(*exportApplication(application));
}

} // namespace MUVInterchange
