#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"

#include <algorithm>

namespace platform {

namespace {

    // The frame moved the least that puts it inside `visible`; where it is larger, its top left
    // stays inside, where the title and the first controls are.
    Rect keptOnScreen(Rect frame, const Rect& visible)
    {
        if (frame.maxX() > visible.maxX())
            frame.origin.x = visible.maxX() - frame.width();
        if (frame.minX() < visible.minX())
            frame.origin.x = visible.minX();
        if (frame.minY() < visible.minY())
            frame.origin.y = visible.minY();
        if (frame.maxY() > visible.maxY())
            frame.origin.y = visible.maxY() - frame.height();
        return frame;
    }

} // namespace

// MARK: Sheets

std::shared_ptr<Window> Window::attachedSheet() const
{
    return m_sheets.empty() ? nullptr : m_sheets.front().sheet;
}

std::vector<std::shared_ptr<Window>> Window::sheets() const
{
    std::vector<std::shared_ptr<Window>> sheets;
    for (auto& record : m_sheets)
        sheets.push_back(record.sheet);
    return sheets;
}

void Window::beginSheet(const std::shared_ptr<Window>& sheet, std::function<void(ModalResponse)> completion)
{
    if (!sheet || sheet.get() == this)
        return;
    // Begun again while it is up or waiting: its earlier caller hears 0 first, as when the user
    // cancels, so that no caller is left without an answer.
    if (auto holder = sheet->m_sheetHolder.lock())
        holder->endSheet(sheet, ModalResponse::cancel);
    m_sheets.push_back({ sheet, std::move(completion) });
    sheet->m_sheetHolder = selfWindow();
    if (m_sheets.size() == 1)
        presentSheet(); // otherwise it waits for the sheet before it
}

void Window::presentSheet()
{
    auto sheet = m_sheets.front().sheet;
    sheet->setSheetParent(selfWindow());
    // Hanging from the top of the parent's content, centred, and kept on the parent's screen: a sheet
    // taller than a parent low on the screen would hang past its edge, its buttons out of reach.
    auto size = sheet->frame().size;
    auto parentContent = contentRectForFrameRect(m_frame);
    Rect frame(m_frame.midX() - size.width / 2, parentContent.maxY() - size.height, size.width, size.height);
    if (auto screen = this->screen())
        frame = keptOnScreen(frame, screen->visibleFrame());
    sheet->setFrame(frame, true);
    if (auto d = delegate())
        d->windowWillBeginSheet(*this);
    sheet->makeKeyAndOrderFront();
}

void Window::setSheetParent(const std::shared_ptr<Window>& parent)
{
    auto content = contentRectForFrameRect(m_frame);
    m_sheetParent = parent;
    m_frame = frameRectForContentRect(content);
    // Its look follows the parent's while it is attached.
    effectiveAppearanceMayHaveChanged();
    surfaceOptionsChanged();
    updateSurfaceGeometry();
}

void Window::endSheet(const std::shared_ptr<Window>& sheet, ModalResponse returnCode)
{
    auto found = std::find_if(
        m_sheets.begin(), m_sheets.end(), [&](const SheetRecord& record) { return record.sheet == sheet; });
    if (found == m_sheets.end())
        return;
    const bool wasAttached = found == m_sheets.begin();
    auto completion = std::move(found->completion);
    m_sheets.erase(found);
    sheet->m_sheetHolder.reset();
    if (wasAttached) {
        sheet->orderOut();
        sheet->setSheetParent(nullptr);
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
    // The completion may have begun the next sheet already.
    if (!m_sheets.empty() && !m_sheets.front().sheet->isSheet())
        presentSheet();
}

} // namespace platform
