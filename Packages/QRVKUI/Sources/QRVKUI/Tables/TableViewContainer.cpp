/*
 * Makes the scroll view and the table when the container is constructed, but only joins them into
 * a view tree in attach. attach does its work at most once; its flag is mutable so that the const
 * accessors can trigger it too.
 */
#include "QRVKUI/Tables/TableViewContainer.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

namespace QRVKUI {

TableViewContainer::TableViewContainer(const platform::Rect& frame)
    : LayerView(frame)
{
    // Only creates the objects; nothing is added as a subview here.
    makeFields();
}

TableViewContainer::TableViewContainer(const platform::Coder& coder)
    : LayerView(coder)
{
    makeFields();
}

std::shared_ptr<TableViewContainer> TableViewContainer::make(const platform::Rect& frame)
{
    auto container = std::make_shared<TableViewContainer>(frame);
    container->attach();
    return container;
}

std::shared_ptr<TableViewContainer> TableViewContainer::decode(const platform::Coder& coder)
{
    auto container = std::make_shared<TableViewContainer>(coder);
    container->attach();
    return container;
}

void TableViewContainer::makeFields()
{
    // The scroll view starts at the container's bounds. The edge constraints added in attach then
    // take over its size.
    m_scrollView = std::make_shared<platform::ScrollView>(bounds());
    m_scrollView->setAutohidesScrollers(true);
    m_scrollView->setHasVerticalScroller(true);
    m_scrollView->setHasHorizontalScroller(true);
    m_scrollView->setUsesPredominantAxisScrolling(true);
    m_scrollView->setAllowsMagnification(false);
    // Neither axis bounces past the table's edges.
    m_scrollView->setHorizontalScrollElasticity(platform::ScrollElasticity::none);
    m_scrollView->setVerticalScrollElasticity(platform::ScrollElasticity::none);
    m_scrollView->setDrawsBackground(false);
    m_scrollView->setBorderType(platform::BorderType::noBorder);
    m_tableView = std::make_shared<QVTableView>();
}

void TableViewContainer::attach() const
{
    if (m_attached)
        return;
    // The flag is set first, so every later call from the accessors or the move hooks returns at
    // once.
    m_attached = true;
    // attach is const so the const accessors can call it, yet it changes the view tree, hence the
    // cast.
    auto* self = const_cast<TableViewContainer*>(this);
    self->addSubview(m_scrollView);
    QRVKUtils::addEqualEdgesConstraintsToSuperview(*m_scrollView, 750, 0);
    // The table becomes the document of the scroll view's clip view.
    m_scrollView->contentView()->setDocumentView(m_tableView);
}

const std::shared_ptr<platform::ScrollView>& TableViewContainer::scrollView() const
{
    // Reading the scroll view joins the tree first, so a caller never gets a scroll view that is
    // not yet inside the container.
    attach();
    return m_scrollView;
}

const std::shared_ptr<QVTableView>& TableViewContainer::tableView() const
{
    attach();
    return m_tableView;
}

void TableViewContainer::viewWillMoveToSuperview(const std::shared_ptr<platform::View>& superview)
{
    // The tree is built before the base hook runs, so the new superview receives a container that
    // already has its subviews.
    attach();
    LayerView::viewWillMoveToSuperview(superview);
}

// A window's content view moves into the window without a superview.
void TableViewContainer::viewWillMoveToWindow(const std::shared_ptr<platform::Window>& window)
{
    attach();
    LayerView::viewWillMoveToWindow(window);
}

} // namespace QRVKUI
