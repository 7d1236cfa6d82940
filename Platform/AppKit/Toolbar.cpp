/*
 * Builds and lays out a window's toolbar strip. Toolbar owns its items and, from the first call to
 * view(), a ToolbarView that holds a baseline line and every item's view as subviews. Changes to
 * the item list or to an item's view go through itemsChanged, which makes views for spaces and
 * separators, adds any view not yet in the strip and places them all with layoutItems; the strip
 * calls layoutItems again when it lays out or resizes. Items point back through a weak reference
 * and the strip through a raw pointer, and the toolbar's destructor clears both.
 */
#include "Platform/AppKit/Toolbar.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Layer.hpp"

#include <algorithm>

namespace platform {

// MARK: ToolbarItem

ToolbarItem::ToolbarItem(std::string itemIdentifier)
    : m_itemIdentifier(std::move(itemIdentifier))
{
}

ToolbarItem::~ToolbarItem() = default;

void ToolbarItem::setToolTip(std::string toolTip)
{
    m_toolTip = std::move(toolTip);
    if (m_view)
        m_view->setToolTip(m_toolTip);
}

void ToolbarItem::setView(std::shared_ptr<View> view)
{
    if (m_view == view)
        return;
    // The old view leaves its superview at once; the new one joins the strip only through
    // itemsChanged, so only while the item belongs to a live toolbar.
    if (m_view)
        m_view->removeFromSuperview();
    m_view = std::move(view);
    if (auto toolbar = m_toolbar.lock())
        toolbar->itemsChanged();
}

// MARK: Toolbar

Toolbar::Toolbar(std::string identifier)
    : m_identifier(std::move(identifier))
{
}

Toolbar::~Toolbar()
{
    // Items and the strip can outlive the toolbar, and the strip's pointer is raw, so both back
    // references are cleared here.
    for (auto& item : m_items)
        item->m_toolbar.reset();
    if (m_view)
        m_view->m_toolbar = nullptr;
}

void Toolbar::insertItem(const std::shared_ptr<ToolbarItem>& item, std::size_t index)
{
    if (!item)
        return;
    item->m_toolbar = weak_from_this();
    // The index is clamped to the size: inserting at 7 into 3 items puts the item at 3.
    m_items.insert(m_items.begin() + std::ptrdiff_t(std::min(index, m_items.size())), item);
    itemsChanged();
}

void Toolbar::removeItem(std::size_t index)
{
    if (index >= m_items.size())
        return;
    auto item = m_items[index];
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    item->m_toolbar.reset();
    // Only a view inside this toolbar's strip is detached; the item keeps its view, even one that
    // viewFor made.
    if (auto& view = item->view(); view && view->superview() == m_view)
        view->removeFromSuperview();
    itemsChanged();
}

std::shared_ptr<ToolbarItem> Toolbar::item(const std::string& itemIdentifier) const
{
    for (auto& item : m_items)
        if (item->itemIdentifier() == itemIdentifier)
            return item;
    return nullptr;
}

void Toolbar::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    auto window = m_window.lock();
    // The content rect is read from the frame before the change, so the window gets the old rect
    // together with the new state.
    auto content = window ? std::optional(window->contentRectForFrameRect(window->frame())) : std::nullopt;
    m_visible = visible;
    if (window)
        window->toolbarGeometryChanged(*content);
}

void Toolbar::setHeight(double height)
{
    auto window = m_window.lock();
    auto content = window ? std::optional(window->contentRectForFrameRect(window->frame())) : std::nullopt;
    // A negative height becomes zero, and the window is told even when the height has not changed.
    m_height = std::max(0.0, height);
    if (window)
        window->toolbarGeometryChanged(*content);
}

void Toolbar::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    if (m_view)
        m_view->setNeedsDisplay(true);
}

void Toolbar::setShowsBaselineSeparator(bool shows)
{
    m_showsBaselineSeparator = shows;
    if (m_view && m_view->m_baseline)
        m_view->m_baseline->setHidden(!shows);
}

const std::shared_ptr<ToolbarView>& Toolbar::view()
{
    if (!m_view) {
        // The strip exists only once it is asked for, and itemsChanged then adds the views of
        // items inserted before that.
        m_view = std::make_shared<ToolbarView>(*this);
        m_view->m_baseline = std::make_shared<View>(Rect(0, 0, 0, 1));
        m_view->m_baseline->setWantsLayer(true);
        m_view->m_baseline->layer()->setBackgroundColor(Color::sRGB(0, 0, 0, 0.45));
        m_view->m_baseline->setHidden(!m_showsBaselineSeparator);
        m_view->addSubview(m_view->m_baseline);
        itemsChanged();
    }
    return m_view;
}

std::shared_ptr<View> Toolbar::viewFor(ToolbarItem& item)
{
    if (item.view())
        return item.view();
    // Spaces and the standard separator get a view of the toolbar's own making.
    auto view = std::make_shared<View>(Rect(0, 0, item.isStandardSeparator() ? 1 : standardSpaceWidth, 1));
    if (item.isStandardSeparator()) {
        view->setWantsLayer(true);
        view->layer()->setBackgroundColor(Color::sRGB(0.36, 0.36, 0.36));
    }
    item.m_view = view;
    return view;
}

std::vector<Rect> Toolbar::itemFrames(double width) const
{
    std::vector<Rect> frames;
    // The first pass sums the leading gap plus each visible item's width and trailing gap, with
    // flexible spaces adding only their gap. For a 200-point strip holding two 30-point buttons
    // around one flexible space, fixed = 8 + 38 + 8 + 38 = 92 and share = 108.
    double fixed = itemSpacing;
    int flexible = 0;
    for (auto& item : m_items) {
        auto& view = item->view();
        if (view && view->isHidden())
            continue;
        if (item->isFlexibleSpace())
            ++flexible;
        else
            fixed += (view ? view->frame().width() : standardSpaceWidth);
        fixed += itemSpacing;
    }
    double share = flexible ? std::max(0.0, (width - fixed) / flexible) : 0;
    double x = itemSpacing;
    for (auto& item : m_items) {
        auto& view = item->view();
        // A hidden view keeps its frame and takes no room, but it still gets an entry, so frames
        // stays indexed like m_items, which layoutItems relies on.
        if (view && view->isHidden()) {
            frames.push_back(view->frame());
            continue;
        }
        Size size = view ? view->frame().size : Size(standardSpaceWidth, 1);
        if (item->isFlexibleSpace())
            size.width = share;
        if (item->isStandardSeparator())
            size.height = std::max(0.0, m_height - 16);
        size.height = std::min(size.height, m_height);
        // The view is centred vertically: a 22-point view in a 38-point strip gets y = 8.
        frames.push_back(Rect(x, (m_height - size.height) / 2, size.width, size.height));
        x += size.width + itemSpacing;
    }
    return frames;
}

void Toolbar::layoutItems()
{
    if (!m_view)
        return;
    auto frames = itemFrames(m_view->frame().width());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        auto view = m_items[i]->view();
        if (!view || view->isHidden())
            continue;
        // Only a real change of size reaches the view: some items resize their content then.
        view->setFrameOrigin(frames[i].origin);
        if (view->frame().size != frames[i].size)
            view->setFrameSize(frames[i].size);
    }
    if (m_view->m_baseline)
        m_view->m_baseline->setFrame(Rect(0, 0, m_view->frame().width(), 1));
}

void Toolbar::itemsChanged()
{
    if (!m_view)
        return;
    for (auto& item : m_items) {
        auto view = viewFor(*item);
        if (view->superview() != m_view)
            m_view->addSubview(view);
    }
    layoutItems();
    m_view->setNeedsDisplay(true);
}

// MARK: ToolbarView

ToolbarView::ToolbarView(Toolbar& toolbar)
    : View(Rect(0, 0, 0, toolbar.height()))
    , m_toolbar(&toolbar)
{
    setWantsLayer(true);
}

std::shared_ptr<Toolbar> ToolbarView::toolbar() const
{
    // shared_from_this needs the toolbar to be owned by a shared_ptr.
    return m_toolbar ? m_toolbar->shared_from_this() : nullptr;
}

void ToolbarView::layout()
{
    View::layout();
    if (m_toolbar)
        m_toolbar->layoutItems();
}

void ToolbarView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    if (m_toolbar)
        m_toolbar->layoutItems();
}

void ToolbarView::updateLayer()
{
    if (!m_toolbar)
        return;
    auto window = m_toolbar->window();
    auto color = m_toolbar->backgroundColor();
    // Without a colour of its own, the strip takes the window's background.
    if (!color && window)
        color = window->backgroundColor();
    layer()->setBackgroundColor(color);
}

} // namespace platform
