#include "QRVKUtils/FileSystem/FileSystem.hpp"

#include "Platform/AppKit/OpenPanel.hpp"

namespace QRVKUtils::FileSystem {

std::optional<platform::Url> requestDirectory(
    const std::optional<std::string>& message, const std::optional<platform::Url>& directoryURL)
{
    auto panel = platform::OpenPanel::make();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setTitle(message.value_or("Please select a directory"));
    if (directoryURL)
        panel->setDirectoryURL(directoryURL);
    if (panel->runModal() != platform::ModalResponse::OK)
        return std::nullopt;
    return panel->url();
}

} // namespace QRVKUtils::FileSystem
