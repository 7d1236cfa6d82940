#pragma once

#include "VURIV/Controls/Progress/StatusNotfication/ModalStatusNotificationAccess.hpp"

#include <memory>

namespace platform {
class Window;
}

namespace VURIV {

class ProgressPanelControl;

// One progress panel in a small borderless dark window, shown as a sheet on a document window (or,
// when that window already shows a sheet, as a child window above that sheet) so the window is
// blocked while the work runs. Reusable: it can be started, updated and stopped any number of
// times. A cancel from the panel runs the owner's block and then stops. Main thread only.
class ModalProgress : public ModalStatusNotificationAccess, public std::enable_shared_from_this<ModalProgress> {
public:
    static std::shared_ptr<ModalProgress> make();
    ~ModalProgress() override;
    ModalProgress(const ModalProgress&) = delete;
    ModalProgress& operator=(const ModalProgress&) = delete;

    const std::shared_ptr<platform::Window>& window() const { return m_window; }
    // The window the progress is shown on while it is shown (held weakly).
    virtual std::shared_ptr<platform::Window> parentWindow() const { return m_parentWindow.lock(); }
    virtual const std::shared_ptr<ProgressPanelControl>& control() const { return m_control; }
    // Whether the progress window is on screen or attached to a window.
    bool isShown() const;

    using ModalStatusNotificationAccess::startModalProgress;
    // Shows the progress, or updates it in place when it is shown.
    void startModalProgress(const std::shared_ptr<platform::Window>& onWindow, std::optional<std::string> string,
        platform::CGImageRef image, bool isIndeterminate, Block cancellationBlock, Block completion = {}) override;
    void updateModalProgress(ModalProgressEvent event, Block completion = {}) override;
    void stopModalProgress(Block completion = {}) override;

private:
    ModalProgress();
    void present(const std::shared_ptr<platform::Window>& target);

    std::shared_ptr<platform::Window> m_window;
    std::weak_ptr<platform::Window> m_parentWindow;
    std::shared_ptr<ProgressPanelControl> m_control;
    Block m_cancellationBlock;
};

} // namespace VURIV
