/*
 * Keeps an ordered list of content views, each a subview pinned to all four edges at the stored
 * layout priority, and shows one by hiding the rest. Insert and remove move the selected index so
 * that it keeps naming the same view.
 */
#include "VURIV/Controls/TabView/TabView.hpp"

#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;

TabView::TabView()
    : TabView(Rect {})
{
}

TabView::TabView(const Rect& frame)
    : View(frame)
{
    setWantsLayer(true);
}

TabView::TabView(const Coder& coder)
    : View(coder)
{
    setWantsLayer(true);
}

void TabView::append(const std::shared_ptr<View>& view)
{
    insert(view, int(m_views.size()));
}

void TabView::insert(const std::shared_ptr<View>& view, int index)
{
    if (!view)
        return;
    // With view 2 selected, inserting at 1 or 2 moves the index to 3, while inserting at 3 leaves
    // it at 2.
    const int at = std::clamp(index, 0, int(m_views.size()));
    addSubview(view);
    m_views.insert(m_views.begin() + at, view);
    QRVKUtils::addEqualEdgesConstraintsToSuperview(*view, m_layoutPriority, 0);
    // The shown view keeps its index pointing at it.
    if (m_selectedIndex && *m_selectedIndex >= at)
        ++*m_selectedIndex;
}

void TabView::select(const std::shared_ptr<View>& view)
{
    std::optional<int> found;
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        const bool shown = m_views[i] == view;
        m_views[i]->setHidden(!shown);
        if (shown)
            found = int(i);
    }
    // The selected index stays as it was when the view is not in the list.
    if (found)
        m_selectedIndex = found;
}

void TabView::select(int index)
{
    if (!contains(index))
        return;
    select(m_views[std::size_t(index)]);
    m_selectedIndex = index;
}

std::shared_ptr<View> TabView::view(int index) const
{
    return contains(index) ? m_views[std::size_t(index)] : nullptr;
}

bool TabView::contains(int index) const
{
    return index >= 0 && index < int(m_views.size());
}

void TabView::removeAll()
{
    for (auto& view : m_views)
        view->removeFromSuperview();
    m_views.clear();
    m_selectedIndex.reset();
}

void TabView::remove(int index)
{
    if (!contains(index))
        throw QRVKUtils::makeError("invalid index");
    // The removed view is detached without being shown again. With view 3 selected, removing view
    // 1 moves the index to 2, and removing view 3 clears it.
    m_views[std::size_t(index)]->removeFromSuperview();
    if (m_selectedIndex == index)
        m_selectedIndex.reset();
    else if (m_selectedIndex && *m_selectedIndex > index)
        --*m_selectedIndex;
    m_views.erase(m_views.begin() + index);
}

} // namespace VURIV
