/*
 * Runs a modal open panel limited to a single folder and returns the chosen URL, or nothing when
 * the panel ends with any response other than OK.
 */
#include "QRVKUtils/FileSystem/FileSystem.hpp"

#include "Platform/AppKit/SavePanel.hpp"

namespace QRVKUtils::FileSystem {

std::optional<platform::Url> requestDirectory(
    const std::optional<std::string>& message, const std::optional<platform::Url>& directoryURL)
{
    // An open panel that chooses one folder and no files.
    auto panel = platform::OpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setTitle(message.value_or("Please select a directory"));
    // With no URL given, the panel opens wherever its own default places it.
    if (directoryURL)
        panel->setDirectoryURL(directoryURL);
    if (panel->runModal() != platform::ModalResponse::OK)
        return std::nullopt;
    return panel->URL();
}

} // namespace QRVKUtils::FileSystem
