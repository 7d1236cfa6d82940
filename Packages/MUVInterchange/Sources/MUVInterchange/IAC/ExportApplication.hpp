#pragma once

#include "Platform/Foundation/Url.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Decoder;
class Image;
} // namespace platform

namespace MUVInterchange {

enum class TimelineExportFormat;

// The editing and audio applications the suite exports timelines to. Coded as its raw value, the
// case name. Lookups go through ApplicationWorkspace::shared().
enum class ExportApplication { premiere, audition, logic, finalCutPro, resolve, protools, mediaComposer, studioOne };

// The interchange formats written for them. Coded as its raw value, the display name.
enum class TimelineExportFormat { protoolsAAF, interleavedAAF, fcpxml, xmeml };

const std::vector<ExportApplication>& allExportApplications();
std::string rawValue(ExportApplication application);
// The exact case name, else nothing.
std::optional<ExportApplication> exportApplicationFromRawValue(std::string_view text);
// The first case whose display name is exactly `name`, else nothing.
std::optional<ExportApplication> exportApplicationFromName(std::string_view name);

std::string name(ExportApplication application);
const std::vector<std::string>& bundleIDs(ExportApplication application);
TimelineExportFormat recommendedFormat(ExportApplication application);
// The catalogue image of the application.
std::shared_ptr<platform::Image> image(ExportApplication application);
// The vendor's product page; only for Premiere Pro, Final Cut Pro and DaVinci Resolve.
std::optional<platform::Url> downloadURL(ExportApplication application);

// Installed copies: for each bundle identifier in order, the first copy the workspace knows.
std::vector<platform::Url> urls(ExportApplication application);
std::optional<platform::Url> url(ExportApplication application);
bool isInstalled(ExportApplication application);
// Installed, and neither DaVinci Resolve nor Media Composer.
bool allowsOpenAfterExport(ExportApplication application);
// The workspace's icon for the first installed copy, when that file exists.
std::shared_ptr<platform::Image> finderIcon(ExportApplication application);
// Any bundle identifier has a running application (the search stops at the first).
bool isRunning(ExportApplication application);
// Opens the first installed copy; nothing when none is installed.
void open(ExportApplication application);
// Opens the product page; nothing when there is none.
void download(ExportApplication application);

ExportApplication decodeExportApplication(const platform::Decoder& decoder);

const std::vector<TimelineExportFormat>& allTimelineExportFormats();
std::string rawValue(TimelineExportFormat format);
// The exact display name, else nothing.
std::optional<TimelineExportFormat> timelineExportFormatFromRawValue(std::string_view text);
std::string pathExtension(TimelineExportFormat format);
std::optional<ExportApplication> recommendedApplication(TimelineExportFormat format);

TimelineExportFormat decodeTimelineExportFormat(const platform::Decoder& decoder);

} // namespace MUVInterchange
