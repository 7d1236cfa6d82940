/*
 * Runs a modal folder chooser: runModal clears the last answer, then asks the process-wide
 * presenter set for testing if one is installed, or else the desktop's folder dialog opened at the
 * directory URL's path. A mutex guards the presenter that every panel shares.
 */
#include "Platform/AppKit/DirectoryPanel.hpp"

#include "Platform/Qt/AppKit/DirectoryDialog.hpp"

#include <mutex>

namespace platform {

namespace {

    std::mutex& presenterMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    DirectoryPanel::Presenter& testingPresenter()
    {
        static DirectoryPanel::Presenter presenter;
        return presenter;
    }

} // namespace

void DirectoryPanel::setPresenterForTesting(Presenter presenter)
{
    std::lock_guard lock(presenterMutex());
    testingPresenter() = std::move(presenter);
}

ModalResponse DirectoryPanel::runModal()
{
    m_url.reset();
    Presenter presenter;
    {
        std::lock_guard lock(presenterMutex());
        // Copied under the lock and called outside it, so a presenter may reset the presenter
        // without deadlocking.
        presenter = testingPresenter();
    }
    if (presenter) {
        m_url = presenter(*this);
    } else {
        auto start = m_directoryURL ? std::optional<std::string>(m_directoryURL->path()) : std::nullopt;
        if (auto path = qt::runDirectoryDialog(m_title, start))
            m_url = Url::fileURLWithPath(*path, true);
    }
    // A presenter or dialog that answers nothing counts as cancel.
    return m_url ? ModalResponse::OK : ModalResponse::cancel;
}

} // namespace platform
