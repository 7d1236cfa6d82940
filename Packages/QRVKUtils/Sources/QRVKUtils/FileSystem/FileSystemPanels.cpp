#include "QRVKUtils/FileSystem/FileSystem.hpp"

#include "Platform/AppKit/DirectoryPanel.hpp"

namespace QRVKUtils::FileSystem {

std::optional<platform::Url> requestDirectory(
    const std::optional<std::string>& message, const std::optional<platform::Url>& directoryURL)
{
    // An open panel that chooses one folder and no files.
    auto panel = platform::DirectoryPanel::make();
    panel->setTitle(message.value_or("Please select a directory"));
    if (directoryURL)
        panel->setDirectoryURL(directoryURL);
    if (panel->runModal() != platform::ModalResponse::OK)
        return std::nullopt;
    return panel->URL();
}

} // namespace QRVKUtils::FileSystem
