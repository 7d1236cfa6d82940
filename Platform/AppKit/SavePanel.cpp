/*
 * Holds the URLs a save or open panel answers with. `runModal` clears them before running and
 * again on any answer other than OK, so only OK leaves a choice behind.
 */
#include "Platform/AppKit/SavePanel.hpp"

#include "Platform/AppKit/ModalRunner.hpp"

#include <algorithm>
#include <filesystem>

namespace platform {

void SavePanel::setChosenURLs(std::vector<Url> urls)
{
    if (isOpenPanel()) {
        // This cast holds only because `isOpenPanel()` being true means the object is an
        // `OpenPanel`.
        const auto* open = static_cast<const OpenPanel*>(this);
        if (!open->allowsMultipleSelection() && urls.size() > 1)
            urls.resize(1);
        m_urls = std::move(urls);
        return;
    }
    if (urls.size() > 1)
        urls.resize(1);
    // For example, "song.wav" with allowed types {"aiff"} becomes "song.wav.aiff", and "song"
    // becomes "song.aiff". The comparison is case-sensitive and uses the extension without its
    // dot.
    if (!urls.empty() && !m_allowedFileTypes.empty()) {
        std::filesystem::path path = urls.front().path();
        std::string extension = path.extension().string();
        if (!extension.empty())
            extension.erase(0, 1);
        const bool allowed
            = std::find(m_allowedFileTypes.begin(), m_allowedFileTypes.end(), extension) != m_allowedFileTypes.end();
        if (!allowed)
            urls.front() = Url::fileURLWithPath(path.string() + "." + m_allowedFileTypes.front());
    }
    m_urls = std::move(urls);
}

ModalResponse SavePanel::runModal()
{
    m_urls.clear();
    const auto response = ModalRunner::current()->runPanel(*this);
    if (response != ModalResponse::OK)
        m_urls.clear();
    return response;
}

// The completion runs before this call returns.
void SavePanel::beginSheetModalForWindow(const std::shared_ptr<Window>&, std::function<void(ModalResponse)> completion)
{
    // The system's file dialog is modal to the application here; the answer comes the same way.
    const auto response = runModal();
    if (completion)
        completion(response);
}

} // namespace platform
