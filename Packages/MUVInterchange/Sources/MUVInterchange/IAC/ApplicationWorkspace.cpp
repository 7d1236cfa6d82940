#include "MUVInterchange/IAC/ApplicationWorkspace.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Workspace.hpp"
#include "Platform/Graphics/Image.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <mutex>

namespace MUVInterchange {

namespace {

    std::mutex sharedLock;

    std::shared_ptr<ApplicationWorkspace>& sharedStorage()
    {
        static std::shared_ptr<ApplicationWorkspace> workspace = std::make_shared<ApplicationWorkspace>();
        return workspace;
    }

    // The "Icon" key of a desktop entry when it names an image file by absolute path; icon-theme
    // names would need the theme lookup of a desktop toolkit and are not resolved here. An entry that
    // cannot be read, or is past the reader's bounds (logged there), has none.
    std::optional<std::string> desktopEntryIconPath(const std::string& path)
    {
        std::optional<std::string> value;
        try {
            value = platform::Workspace::desktopEntryValue(path, "Icon");
        } catch (const platform::Error&) {
            return std::nullopt;
        }
        if (value && value->starts_with('/'))
            return value;
        return std::nullopt;
    }

} // namespace

std::vector<platform::Url> ApplicationWorkspace::urlsForApplications(const std::string& bundleIdentifier) const
{
    return platform::Workspace::urlsForApplications(bundleIdentifier);
}

bool ApplicationWorkspace::isRunning(const std::string& bundleIdentifier) const
{
    return platform::Workspace::isRunning(bundleIdentifier);
}

bool ApplicationWorkspace::open(const platform::Url& url)
{
    if (url.isFileURL() && url.pathExtension() == "desktop") {
        try {
            platform::Workspace::openApplication(url, {});
            return true;
        } catch (const std::exception& error) {
            QRVKUtils::Log::error("Failed to open", url.absoluteString(), error.what());
            return false;
        }
    }
    return platform::Workspace::open(url);
}

std::shared_ptr<platform::Image> ApplicationWorkspace::iconForFile(const std::string& path) const
{
    auto icon = desktopEntryIconPath(path);
    return icon ? platform::Image::contentsOfFile(*icon) : nullptr;
}

std::shared_ptr<ApplicationWorkspace> ApplicationWorkspace::shared()
{
    std::lock_guard guard(sharedLock);
    return sharedStorage();
}

void ApplicationWorkspace::setShared(std::shared_ptr<ApplicationWorkspace> workspace)
{
    std::lock_guard guard(sharedLock);
    sharedStorage() = workspace ? std::move(workspace) : std::make_shared<ApplicationWorkspace>();
}

} // namespace MUVInterchange
