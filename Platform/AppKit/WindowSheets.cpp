#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Detail/WindowSurfaceBridge.hpp"

namespace platform {

// MARK: Controller, children and sheets

std::shared_ptr<UndoManager> Window::undoManager()
{
    if (auto delegate = m_delegate.lock())
        if (auto manager = delegate->windowWillReturnUndoManager(*this))
            return manager;
    if (!m_undoManager)
        m_undoManager = std::make_shared<UndoManager>();
    return m_undoManager;
}

void Window::setWindowController(const std::shared_ptr<WindowController>& controller)
{
    m_windowController = controller;
    setNextResponder(controller);
}

void Window::addChildWindow(const std::shared_ptr<Window>& child, int)
{
    if (!child || child.get() == this)
        return;
    if (auto old = child->parentWindow())
        old->removeChildWindow(child);
    m_childWindows.push_back(child);
    child->m_parentWindow = selfWindow();
    if (m_visible)
        child->orderFront();
}

void Window::removeChildWindow(const std::shared_ptr<Window>& child)
{
    if (std::erase(m_childWindows, child))
        child->m_parentWindow.reset();
}

std::shared_ptr<Window> Window::attachedSheet() const
{
    return m_sheets.empty() ? nullptr : m_sheets.front();
}

void Window::beginSheet(const std::shared_ptr<Window>& sheet, std::function<void(ModalResponse)> completion)
{
    if (!sheet || sheet.get() == this || std::find(m_sheets.begin(), m_sheets.end(), sheet) != m_sheets.end())
        return;
    m_sheets.push_back(sheet);
    m_sheetCompletions.push_back(std::move(completion));
    if (m_sheets.size() > 1)
        return; // waits for the sheet before it
    auto content = sheet->contentRectForFrameRect(sheet->frame());
    sheet->m_sheetParent = selfWindow();
    // Without a title bar of its own, hanging from the top of the parent's content, centred.
    auto parentContent = contentRectForFrameRect(m_frame);
    sheet->setFrame(Rect(m_frame.midX() - content.width() / 2, parentContent.maxY() - content.height(), content.width(),
                        content.height()),
        true);
    if (auto d = delegate())
        d->windowWillBeginSheet(*this);
    if (auto* surface = sheet->surface())
        surface->setOptions(sheet->m_bridge->options());
    sheet->makeKeyAndOrderFront();
}

void Window::endSheet(const std::shared_ptr<Window>& sheet, ModalResponse returnCode)
{
    auto found = std::find(m_sheets.begin(), m_sheets.end(), sheet);
    if (found == m_sheets.end())
        return;
    auto index = std::size_t(found - m_sheets.begin());
    auto completion = std::move(m_sheetCompletions[index]);
    m_sheets.erase(found);
    m_sheetCompletions.erase(m_sheetCompletions.begin() + std::ptrdiff_t(index));
    bool wasAttached = index == 0;
    if (wasAttached) {
        sheet->m_sheetParent.reset();
        sheet->orderOut();
    }
    if (completion)
        completion(returnCode);
    if (wasAttached)
        if (auto d = sheet->delegate())
            d->windowDidEndAsSheet(*sheet, returnCode);
    if (!wasAttached)
        return;
    if (auto d = delegate())
        d->windowDidEndSheet(*this);
    if (m_visible && canBecomeKeyWindow())
        makeKeyWindow();
    if (!m_sheets.empty()) {
        auto next = m_sheets.front();
        auto nextCompletion = std::move(m_sheetCompletions.front());
        m_sheets.erase(m_sheets.begin());
        m_sheetCompletions.erase(m_sheetCompletions.begin());
        beginSheet(next, std::move(nextCompletion));
    }
}

} // namespace platform
