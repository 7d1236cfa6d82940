#pragma once

#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Url.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A modal chooser of files or folders, in the shape of the platform's open panel. Shown with the
// desktop's file dialog; tests install a presenter that answers in its place. Main thread only.
class OpenPanel {
public:
    // Answers for a panel: the chosen URLs, or nothing for a cancelled panel.
    using Presenter = std::function<std::optional<std::vector<Url>>(const OpenPanel&)>;

    static std::shared_ptr<OpenPanel> make() { return std::shared_ptr<OpenPanel>(new OpenPanel); }

    bool canChooseFiles() const { return m_canChooseFiles; }
    void setCanChooseFiles(bool value) { m_canChooseFiles = value; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    void setCanChooseDirectories(bool value) { m_canChooseDirectories = value; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool value) { m_allowsMultipleSelection = value; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::optional<Url>& directoryURL() const { return m_directoryURL; }
    void setDirectoryURL(std::optional<Url> url) { m_directoryURL = std::move(url); }

    // Shows the panel and waits: OK with the chosen URLs, or cancel.
    ModalResponse runModal();
    const std::vector<Url>& urls() const { return m_urls; }
    std::optional<Url> url() const { return m_urls.empty() ? std::nullopt : std::optional<Url>(m_urls.front()); }

    // Replaces the desktop's dialog for every panel until reset with nullptr.
    static void setPresenterForTesting(Presenter presenter);

private:
    OpenPanel() = default;

    bool m_canChooseFiles = true;
    bool m_canChooseDirectories = false;
    bool m_allowsMultipleSelection = false;
    std::string m_title;
    std::optional<Url> m_directoryURL;
    std::vector<Url> m_urls;
};

} // namespace platform
