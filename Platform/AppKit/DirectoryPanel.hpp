#pragma once

#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Url.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// A modal chooser of one folder: the platform's open panel set to choose a single directory.
// Shown with the desktop's folder dialog; tests install a presenter that answers in its place.
// Main thread only.
class DirectoryPanel {
public:
    // Answers for a panel: the chosen folder, or nothing for a cancelled panel.
    using Presenter = std::function<std::optional<Url>(const DirectoryPanel&)>;

    static std::shared_ptr<DirectoryPanel> make() { return std::shared_ptr<DirectoryPanel>(new DirectoryPanel); }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::optional<Url>& directoryURL() const { return m_directoryURL; }
    void setDirectoryURL(std::optional<Url> url) { m_directoryURL = std::move(url); }

    // Shows the panel and waits: OK with the chosen folder, or cancel.
    ModalResponse runModal();
    const std::optional<Url>& URL() const { return m_url; }

    // Replaces the desktop's dialog for every panel until reset with nullptr.
    static void setPresenterForTesting(Presenter presenter);

private:
    DirectoryPanel() = default;

    std::string m_title;
    std::optional<Url> m_directoryURL;
    std::optional<Url> m_url;
};

} // namespace platform
