#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Layer.hpp"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

    // The line round a sheet, in points.
    constexpr double sheetEdgeWidth = 1;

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
    sheet->showWhereKeysGoWhenOpenedByAKey();
}

void Window::setSheetParent(const std::shared_ptr<Window>& parent)
{
    auto content = contentRectForFrameRect(m_frame);
    m_sheetParent = parent;
    m_frame = frameRectForContentRect(content);
    // Its look follows the parent's while it is attached.
    effectiveAppearanceMayHaveChanged();
    placeSheetEdge();
    surfaceOptionsChanged();
    updateSurfaceGeometry();
}

void Window::placeSheetEdge()
{
    auto root = m_contentView ? m_contentView->layer() : nullptr;
    if (!isSheet() || !root) {
        if (auto edge = std::exchange(m_sheetEdge, nullptr))
            edge->removeFromSuperlayer();
        return;
    }
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    if (!m_sheetEdge) {
        m_sheetEdge = Layer::make();
        m_sheetEdge->setBorderWidth(sheetEdgeWidth);
    }
    // A sheet may be drawn in its parent's own colour: a line lighter than a dark look's grounds,
    // darker than a light one's.
    auto appearance = effectiveAppearance();
    const bool dark = appearance && appearance->isDark();
    m_sheetEdge->setBorderColor(dark ? Color::calibratedWhite(1, 0.35) : Color::calibratedWhite(0, 0.35));
    m_sheetEdge->setFrame(m_contentView->bounds());
    // Above the views the content adds after it, below the ring; moved only when out of place, as a
    // move draws the window again.
    const bool ringHere = m_focusRing && m_focusRing->superlayer() == root;
    const auto& layers = root->sublayers();
    const std::size_t wanted = layers.size() - (ringHere ? 2 : 1);
    if (layers.size() > wanted && layers[wanted] == m_sheetEdge && m_sheetEdge->superlayer() == root)
        return;
    m_sheetEdge->removeFromSuperlayer();
    if (ringHere)
        root->insertSublayerBelow(m_sheetEdge, m_focusRing.get());
    else
        root->addSublayer(m_sheetEdge);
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
