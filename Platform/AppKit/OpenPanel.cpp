/*
 * Runs an open panel either through a process-wide test presenter or through the Qt file dialog,
 * and stores the chosen URLs on the panel. The presenter is guarded by a mutex.
 */
#include "Platform/AppKit/OpenPanel.hpp"

#include "Platform/Qt/AppKit/FileDialog.hpp"

#include <mutex>

namespace platform {

namespace {

    std::mutex& presenterMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    OpenPanel::Presenter& testingPresenter()
    {
        static OpenPanel::Presenter presenter;
        return presenter;
    }

} // namespace

void OpenPanel::setPresenterForTesting(Presenter presenter)
{
    std::lock_guard lock(presenterMutex());
    testingPresenter() = std::move(presenter);
}

ModalResponse OpenPanel::runModal()
{
    // Cleared first, so a cancelled run leaves urls() empty.
    m_urls.clear();
    Presenter presenter;
    {
        std::lock_guard lock(presenterMutex());
        // Copied under the lock and called outside it, so a presenter that calls
        // setPresenterForTesting does not deadlock on the mutex.
        presenter = testingPresenter();
    }
    std::optional<std::vector<Url>> chosen;
    if (presenter) {
        chosen = presenter(*this);
    } else {
        qt::FileDialogRequest request;
        request.title = m_title;
        if (m_directoryURL)
            request.startFolder = m_directoryURL->path();
        request.chooseFiles = m_canChooseFiles;
        request.chooseDirectories = m_canChooseDirectories;
        request.multipleSelection = m_allowsMultipleSelection;
        // Any returned list, even an empty one, counts as OK; no list counts as cancel.
        if (auto paths = qt::runFileDialog(request)) {
            chosen.emplace();
            for (const auto& path : *paths)
                chosen->push_back(Url::fileURLWithPath(path));
        }
    }
    if (!chosen)
        return ModalResponse::cancel;
    m_urls = std::move(*chosen);
    return ModalResponse::OK;
}

} // namespace platform
