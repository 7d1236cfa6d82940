#pragma once

#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Url.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Asks the person for a file to write: the folder to start in, the proposed name, the file types
// allowed. Shown through ModalRunner::current() (the system's file dialog by default). The chosen
// URL stays in the panel after OK. Main thread only.
class SavePanel {
public:
    static std::shared_ptr<SavePanel> savePanel() { return std::make_shared<SavePanel>(); }
    SavePanel() = default;
    virtual ~SavePanel() = default;

    // Whether this panel opens files rather than saving one.
    virtual bool isOpenPanel() const { return false; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt) { m_prompt = std::move(prompt); }
    const std::optional<Url>& directoryURL() const { return m_directoryURL; }
    void setDirectoryURL(std::optional<Url> url) { m_directoryURL = std::move(url); }
    // The proposed name of the file to save.
    const std::string& nameFieldStringValue() const { return m_nameField; }
    void setNameFieldStringValue(std::string name) { m_nameField = std::move(name); }
    // File name extensions allowed, without dots; empty allows any.
    const std::vector<std::string>& allowedFileTypes() const { return m_allowedFileTypes; }
    void setAllowedFileTypes(std::vector<std::string> types) { m_allowedFileTypes = std::move(types); }
    bool canCreateDirectories() const { return m_canCreateDirectories; }
    void setCanCreateDirectories(bool can) { m_canCreateDirectories = can; }
    bool showsHiddenFiles() const { return m_showsHiddenFiles; }
    void setShowsHiddenFiles(bool shows) { m_showsHiddenFiles = shows; }

    // The file chosen (the first when several were).
    std::optional<Url> URL() const { return m_urls.empty() ? std::nullopt : std::optional<Url>(m_urls.front()); }
    const std::vector<Url>& URLs() const { return m_urls; }
    // Sets the answer: the runner calls it before answering OK. A save panel keeps one URL, with
    // the first allowed extension added when the name has none of them.
    void setChosenURLs(std::vector<Url> urls);

    // Runs the panel modally: OK with the URLs chosen, cancel with none.
    ModalResponse runModal();
    // Runs the panel for a window (modally here) and hands the answer to the completion.
    void beginSheetModalForWindow(const std::shared_ptr<Window>& window, std::function<void(ModalResponse)> completion);

private:
    std::string m_title;
    std::string m_message;
    std::string m_prompt;
    std::optional<Url> m_directoryURL;
    std::string m_nameField;
    std::vector<std::string> m_allowedFileTypes;
    bool m_canCreateDirectories = true;
    bool m_showsHiddenFiles = false;
    std::vector<Url> m_urls;
};

// Asks for files or folders to open, one or several.
class OpenPanel : public SavePanel {
public:
    static std::shared_ptr<OpenPanel> openPanel() { return std::make_shared<OpenPanel>(); }

    bool isOpenPanel() const override { return true; }

    bool canChooseFiles() const { return m_canChooseFiles; }
    void setCanChooseFiles(bool can) { m_canChooseFiles = can; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    void setCanChooseDirectories(bool can) { m_canChooseDirectories = can; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool resolvesAliases() const { return m_resolvesAliases; }
    void setResolvesAliases(bool resolves) { m_resolvesAliases = resolves; }

private:
    bool m_canChooseFiles = true;
    bool m_canChooseDirectories = false;
    bool m_allowsMultipleSelection = false;
    bool m_resolvesAliases = true;
};

} // namespace platform
