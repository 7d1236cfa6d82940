#pragma once

#include "Platform/Foundation/Url.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Image;
}

namespace MUVInterchange {

// What the interchange helpers ask of the desktop about other applications: where they are
// installed, whether they run, opening them or a web page, and their icons. The shared instance
// asks the platform workspace (desktop entries by bundle identifier); tests install a fake.
class ApplicationWorkspace {
public:
    virtual ~ApplicationWorkspace() = default;

    // Installed copies of the application with this bundle identifier, in search order.
    virtual std::vector<platform::Url> urlsForApplications(const std::string& bundleIdentifier) const;
    virtual bool isRunning(const std::string& bundleIdentifier) const;
    // Launches or activates an application, or opens a web page. Gives whether it started.
    virtual bool open(const platform::Url& url);
    // The icon the desktop shows for the file; nothing when it has none of its own. A desktop entry's
    // icon is its [Desktop Entry] group's Icon, read within platform::Workspace's bounds.
    virtual std::shared_ptr<platform::Image> iconForFile(const std::string& path) const;

    static std::shared_ptr<ApplicationWorkspace> shared();
    // Replaces the shared instance (nothing restores the platform one).
    static void setShared(std::shared_ptr<ApplicationWorkspace> workspace);
};

} // namespace MUVInterchange
