/*
 * Keeps an ordered list of tab items and a weakly held selection, and shows the selected item's
 * view in the content area below a strip of equal-width tabs. Inserting and removing items keeps
 * each item's weak back-link to this view in step, and picks a new selection when the old one
 * goes. selectTabViewItem is the one path that changes the selection: it asks the delegate first
 * and then swaps the subviews. Tab rectangles come from the bounds each time, so mouseDown, draw
 * and resizing all use the same geometry.
 */
#include "Platform/AppKit/TabView.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <algorithm>

namespace platform {

TabViewItem::TabViewItem(std::string identifier)
    : m_identifier(std::move(identifier))
{
}

TabView::TabView()
    : TabView(Rect {})
{
}

TabView::TabView(const Rect& frame)
    : View(frame)
{
}

TabView::TabView(const Coder& coder)
    : View(coder)
{
}

std::shared_ptr<TabViewItem> TabView::tabViewItemAtIndex(int index) const
{
    // Out-of-range indexes give nullptr, including the -1 the index lookups return, so
    // selectTabViewItemAtIndex(-1) does nothing.
    return index >= 0 && index < numberOfTabViewItems() ? m_items[std::size_t(index)] : nullptr;
}

int TabView::indexOfTabViewItem(const std::shared_ptr<TabViewItem>& item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    // Items are compared as pointers, so a different item with the same identifier is not found.
    return item && it != m_items.end() ? int(it - m_items.begin()) : -1;
}

int TabView::indexOfTabViewItemWithIdentifier(const std::string& identifier) const
{
    // Linear scan; when identifiers repeat, the lowest index wins.
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (m_items[std::size_t(i)]->identifier() == identifier)
            return i;
    return -1;
}

void TabView::addTabViewItem(const std::shared_ptr<TabViewItem>& item)
{
    insertTabViewItem(item, numberOfTabViewItems());
}

void TabView::insertTabViewItem(const std::shared_ptr<TabViewItem>& item, int index)
{
    // Null items and items already in this view are ignored, so each item appears at most once.
    if (!item || indexOfTabViewItem(item) >= 0)
        return;
    // Out-of-range positions are clamped: -3 inserts at the front, and 99 in a three-item list
    // appends at index 3.
    index = std::clamp(index, 0, numberOfTabViewItems());
    m_items.insert(m_items.begin() + index, item);
    // The back-link is weak, so an item never keeps its tab view alive; shared_from_this requires
    // this view to be owned by a shared_ptr.
    item->m_tabView = std::static_pointer_cast<TabView>(shared_from_this());
    // A new item is selected only when nothing is selected, which is how the first item added
    // becomes selected; the delegate may still refuse it.
    if (!selectedTabViewItem())
        selectTabViewItem(item);
    setNeedsDisplay(true);
}

void TabView::removeTabViewItem(const std::shared_ptr<TabViewItem>& item)
{
    const int index = indexOfTabViewItem(item);
    if (index < 0)
        return;
    // Taken before the erase, because it decides whether the selection must move to a neighbour.
    const bool wasSelected = selectedTabViewItem() == item;
    // Only the selected item's view is in the hierarchy, so only that view needs removing.
    if (wasSelected && item->view())
        item->view()->removeFromSuperview();
    m_items.erase(m_items.begin() + index);
    item->m_tabView.reset();
    if (wasSelected) {
        // Cleared first, so selectTabViewItem below sees no old selection and does not touch the
        // removed item's view again.
        m_selected.reset();
        // Picks the item that slid into the removed slot, or the new last item: removing index 2
        // of 3 leaves 2 items and selects index 1. If the delegate refuses it, the view has no
        // selection.
        if (!m_items.empty())
            selectTabViewItemAtIndex(std::min(index, numberOfTabViewItems() - 1));
    }
    setNeedsDisplay(true);
}

void TabView::selectTabViewItem(const std::shared_ptr<TabViewItem>& item)
{
    // Null items, items not in this view and the already selected item return here, before the
    // delegate is asked.
    if (!item || indexOfTabViewItem(item) < 0 || item == selectedTabViewItem())
        return;
    auto delegate = this->delegate();
    // A veto leaves everything unchanged, and no will or did calls are made.
    if (delegate && !delegate->tabViewShouldSelect(*this, item))
        return;
    if (delegate)
        delegate->tabViewWillSelect(*this, item);
    // The old view leaves before the new one is sized and added, so the content area shows one
    // item view.
    if (auto old = selectedTabViewItem(); old && old->view())
        old->view()->removeFromSuperview();
    m_selected = item;
    if (item->view()) {
        item->view()->setFrame(contentRect());
        addSubview(item->view());
    }
    setNeedsDisplay(true);
    // Did-select comes after the view swap, so the delegate sees the new state.
    if (delegate)
        delegate->tabViewDidSelect(*this, item);
}

Rect TabView::rectForTabAtIndex(int index) const
{
    if (!tabViewItemAtIndex(index))
        return {};
    const Rect b = bounds();
    // Tabs share the width equally: 300 points and 3 items make each tab 100 wide. The index check
    // above guarantees at least one item, so this never divides by zero.
    const double width = b.width() / numberOfTabViewItems();
    // Tabs sit along the maxY edge. For example, tab 1 of 3 in 300x200 bounds is (100, 176, 100,
    // 24).
    return { b.minX() + width * index, b.maxY() - tabHeight, width, tabHeight };
}

Rect TabView::contentRect() const
{
    const Rect b = bounds();
    // Content is everything outside the tab strip, and its height is never negative: a view 20
    // points high gets a content height of 0.
    return { b.minX(), b.minY(), b.width(), std::max(0.0, b.height() - tabHeight) };
}

void TabView::resizeSubviewsWithOldSize(Size oldSize)
{
    // The base class resizes the subviews first, then the item view is set to the new content
    // rectangle.
    View::resizeSubviewsWithOldSize(oldSize);
    if (auto item = selectedTabViewItem(); item && item->view())
        item->view()->setFrame(contentRect());
}

void TabView::mouseDown(const Event& event)
{
    // Converts from window coordinates into this view's coordinates, the space rectForTabAtIndex
    // uses.
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (rectForTabAtIndex(i).contains(point)) {
            selectTabViewItemAtIndex(i);
            return;
        }
    // Clicks that miss every tab go to the base handling.
    View::mouseDown(event);
}

void TabView::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    const Rect content = contentRect();
    context->setFillColor(Color::controlBackgroundColor());
    context->fillRect(content);
    context->setStrokeColor(Color::grayColor());
    // Inset by half a point so the stroke stays inside the content rectangle.
    context->strokePath(Path::rect(content.insetBy(0.5, 0.5)), {});
    const auto selected = selectedTabViewItem();
    for (int i = 0; i < numberOfTabViewItems(); ++i) {
        // Each tab is inset 1 point across and 2 points down, which leaves gaps between
        // neighbours.
        const Rect r = rectForTabAtIndex(i).insetBy(1, 2);
        // The selected tab is found by pointer identity and drawn in the accent colour with white
        // text.
        const bool on = m_items[std::size_t(i)] == selected;
        context->setFillColor(on ? Color::controlAccentColor() : Color::controlColor());
        context->fillPath(Path::roundedRect(r, 4));
        TextAttributes attributes;
        attributes.alignment = TextAlignment::center;
        attributes.lineBreakMode = LineBreakMode::byTruncatingTail;
        attributes.foregroundColor = on ? Color::whiteColor() : Color::controlTextColor();
        const auto& label = m_items[std::size_t(i)]->label();
        // The label is centred vertically using its measured height, with 2 points of padding on
        // each side; long labels are cut off at the tail.
        const Size size = sizeWithAttributes(label, attributes);
        drawInRect(label, { r.minX() + 2, r.midY() - size.height / 2, r.width() - 4, size.height }, attributes);
    }
}

} // namespace platform
