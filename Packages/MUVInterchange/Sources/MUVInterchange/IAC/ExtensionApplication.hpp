#pragma once

#include "MUVInterchange/IAC/ExportApplication.hpp"

#include "Platform/Foundation/Url.hpp"
#include "Platform/Graphics/Color.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MUVInterchange {

// The programs the suite ships an extension into, and the web services it links. Coded as its raw
// value, the case name.
enum class ExtensionApplication { finalCutPro, premiere, resolve, epidemic, frameIO };

const std::vector<ExtensionApplication>& allExtensionApplications();
std::string rawValue(ExtensionApplication application);
std::optional<ExtensionApplication> extensionApplicationFromRawValue(std::string_view text);
// The first case whose display name is exactly `name`, else nothing.
std::optional<ExtensionApplication> extensionApplicationFromName(std::string_view name);
ExtensionApplication decodeExtensionApplication(const platform::Decoder& decoder);

// The hosts, a gap (nothing), then the web services: the order a list in the interface shows.
const std::vector<std::optional<ExtensionApplication>>& extensionsForUI();

std::string name(ExtensionApplication application);
std::optional<ExportApplication> exportApplication(ExtensionApplication application);
std::optional<TimelineExportFormat> recommendedFormat(ExtensionApplication application);
// The extension version this build carries for the host; empty when none is tracked.
std::string version(ExtensionApplication application);
bool isWebService(ExtensionApplication application);
bool isUpdateable(ExtensionApplication application);
// Where the extension is installed in the host; for the web services their web address.
std::optional<std::string> extensionPath(ExtensionApplication application);
std::string extensionName(ExtensionApplication application);

// The web services' service mark, else the host's own icon, else its catalogue image.
std::shared_ptr<platform::Image> image(ExtensionApplication application);
// Always for the web services; for hosts, whether one is installed.
bool isHostInstalled(ExtensionApplication application);
bool extensionInstalled(ExtensionApplication application);

// The operations below read the extension installed at `extensionPath`. Each also has a form for
// a copy in another folder (a staged install, a test fixture); the folder replaces the path.
bool isSigned(ExtensionApplication application);
bool isSigned(ExtensionApplication application, const platform::Url& extensionFolder);
// An extension's manifest is a few kilobytes; a file larger than this is not one and is not read.
inline constexpr std::size_t maximumManifestSize = 1024 * 1024;
// Read from the extension's manifest; nothing when it is missing, unreadable, larger than
// `maximumManifestSize` or lacks the version.
std::optional<std::string> installedVersion(ExtensionApplication application);
std::optional<std::string> installedVersion(ExtensionApplication application, const platform::Url& extensionFolder);
// Missing, unsigned, without a readable version or with any other version than `version`.
bool needsUpdate(ExtensionApplication application);
bool needsUpdate(ExtensionApplication application, const platform::Url& extensionFolder);

// The host's marker colour named exactly `key`; nothing for hosts without marker colours.
std::optional<platform::Color> getMarkerColor(ExtensionApplication application, const std::string& key);

// Web services: their address; hosts: their export application's operation.
void open(ExtensionApplication application);
void download(ExtensionApplication application);

} // namespace MUVInterchange
