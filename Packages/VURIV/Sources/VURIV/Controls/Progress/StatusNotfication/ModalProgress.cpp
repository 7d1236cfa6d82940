/*
 * Shows one progress panel in a reusable dark borderless window over a parent window, and takes it
 * away again. A start fills the panel and presents the window as the parent's sheet, or as a child
 * of a sheet already there. Updates turn percent into the panel's 0 to 1 scale, and a stop
 * detaches the window and resets the state. A cancel on the panel runs the owner's block and then
 * a stop.
 */
#include "VURIV/Controls/Progress/StatusNotfication/ModalProgress.hpp"

#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"
#include "VURIV/Windows/ModalWindow.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

std::shared_ptr<ModalProgress> ModalProgress::make()
{
    std::shared_ptr<ModalProgress> progress(new ModalProgress());
    std::weak_ptr<ModalProgress> weak = progress;
    // The handler captures only a weak reference, so the control does not keep its owner alive.
    // The block and the stop run in a later main-queue turn, after the control's event call has
    // returned, and are skipped if the ModalProgress is gone by then.
    progress->m_control->setEventHandler([weak](ProgressPanelControl::Event) {
        if (weak.expired())
            return;
        DispatchQueue::main()->async([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // Copied before the call, so the block still exists if it stops or restarts the
            // progress itself, which resets the member.
            if (auto block = self->m_cancellationBlock)
                block();
            self->stopModalProgress();
        });
    });
    return progress;
}

// A borderless window that can always become key, so the panel's button and keys work; made with
// its content view and known to the application.
ModalProgress::ModalProgress()
    : m_window(ModalWindow::make(Rect(0, 0, 439, 72), StyleMask { StyleMask::fullSizeContentView }))
    , m_control(ProgressPanelControl::make())
{
    m_window->setAppearance(QRVKUtils::darkAppearance());
    m_window->contentView()->addSubview(m_control);
    QRVKUtils::addEqualEdgesConstraintsToSuperview(*m_control, 750, 0);
}

ModalProgress::~ModalProgress()
{
    // Released while shown, it takes its window away: the parent is not left blocked by an empty
    // sheet that nothing can end any more.
    if (isShown())
        stopModalProgress();
    m_control->removeFromSuperview();
    m_control->setEventHandler(nullptr);
    Log::debug("* { ModalProgress }");
}

bool ModalProgress::isShown() const
{
    // Any one of the three is enough: a visible window, a sheet, or a child of another window.
    return m_window->isVisible() || m_window->isSheet() || m_window->parentWindow();
}

void ModalProgress::startModalProgress(const std::shared_ptr<Window>& onWindow, std::optional<std::string> string,
    CGImageRef image, bool isIndeterminate, Block cancellationBlock, Block completion)
{
    if (!isShown()) {
        // Without a given window the application's main window is used. With neither, only an
        // error is logged and nothing is shown, yet the completion below still runs.
        auto target = onWindow ? onWindow : Application::shared()->mainWindow();
        if (!target) {
            Log::error("No mainWindow found");
        } else {
            m_parentWindow = target;
            m_cancellationBlock = std::move(cancellationBlock);
            m_control->setIndeterminate(isIndeterminate);
            // 1.0 is a full bar: updates divide percent by 100, so an indeterminate start matches
            // an update to 100.
            m_control->setProgress(isIndeterminate ? 1.0 : 0);
            m_control->setString(string.value_or("Please wait..."));
            m_control->setImage(std::move(image));
            m_control->updateImageLayer();
            // The cancel button is offered only when a block was given, and is then made first
            // responder below.
            m_control->setAllowCancel(bool(m_cancellationBlock));
            present(target);
            if (m_window->canBecomeKeyWindow())
                m_window->makeKeyWindow();
            if (m_control->allowCancel())
                m_window->makeFirstResponder(m_control->cancelButton());
        }
    } else {
        Log::error("Dialog is already visible, updating properties...");
        // While shown, only a given block, image or text replaces the current one. The
        // indeterminate flag and the reset progress always apply.
        if (cancellationBlock)
            m_cancellationBlock = std::move(cancellationBlock);
        if (image) {
            m_control->setImage(std::move(image));
            m_control->updateImageLayer();
        }
        if (string)
            m_control->setString(*string);
        m_control->setIndeterminate(isIndeterminate);
        m_control->setProgress(isIndeterminate ? 1.0 : 0);
    }
    if (completion)
        completion();
}

void ModalProgress::present(const std::shared_ptr<Window>& target)
{
    auto sheet = target->attachedSheet();
    if (!sheet) {
        target->beginSheet(m_window);
        return;
    }
    if (sheet == m_window)
        return;
    // Another sheet is attached, so the window is made a child of that sheet and placed over it.
    sheet->addChildWindow(m_window, 1);
    const Rect sheetFrame = sheet->frame();
    const Rect frame = m_window->frame();
    // Centred across the sheet with the same upper y bound. A sheet at x 100 and width 600 gives x
    // = 100 + 300 − 219.5 = 180.5 for the 439-wide window.
    m_window->setFrameOrigin({ sheetFrame.origin.x + sheetFrame.width() / 2 - frame.width() / 2,
        sheetFrame.origin.y + sheetFrame.height() - frame.height() });
    m_window->orderFront();
}

void ModalProgress::updateModalProgress(ModalProgressEvent event, Block completion)
{
    m_control->setString(event.string.value_or("Please wait..."));
    // Percent goes to the control's 0 to 1 scale, so 50 becomes 0.5. No text falls back to the
    // default text rather than keeping the current one.
    m_control->setProgress(event.progress / 100);
    if (completion)
        completion();
}

void ModalProgress::stopModalProgress(Block completion)
{
    // Shown or closed from outside, the parent and the block always go, so a later start shows
    // the progress again.
    auto parent = m_parentWindow.lock();
    m_cancellationBlock = nullptr;
    m_control->setIndeterminate(false);
    // A window shown as the parent's sheet ends that sheet. A child window is detached from its
    // holder and closed.
    if (parent && parent->attachedSheet() == m_window)
        parent->endSheet(m_window);
    else if (m_window->isVisible() || m_window->parentWindow()) {
        if (auto holder = m_window->parentWindow())
            holder->removeChildWindow(m_window);
        m_window->close();
    }
    m_parentWindow.reset();
    m_control->setProgress(0);
    if (completion)
        completion();
}

} // namespace VURIV
