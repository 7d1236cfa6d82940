#pragma once

#include "Platform/AppKit/TableView.hpp"

#include <memory>
#include <set>
#include <vector>

namespace platform {

class OutlineView;

// An item of an outline: any shared object of the program; nullptr stands for the root.
using OutlineItem = std::shared_ptr<void>;

// Where an outline's items come from. Held weakly.
class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;
    virtual int numberOfChildrenOfItem(OutlineView&, const OutlineItem& /*item*/) { return 0; }
    virtual OutlineItem child(OutlineView&, int /*index*/, const OutlineItem& /*item*/) { return nullptr; }
    virtual bool isItemExpandable(OutlineView&, const OutlineItem& /*item*/) { return false; }
};

// What an outline asks of the program about its views, and tells it. Held weakly.
class OutlineViewDelegate {
public:
    virtual ~OutlineViewDelegate() = default;
    virtual std::shared_ptr<View> viewForTableColumn(OutlineView&, TableColumn*, const OutlineItem&) { return nullptr; }
    virtual void selectionDidChange(OutlineView&) { }
    virtual void itemDidExpand(OutlineView&, const OutlineItem&) { }
    virtual void itemDidCollapse(OutlineView&, const OutlineItem&) { }
};

// A table whose rows are the visible items of a tree: the root's children, and the children of
// every expanded item below it, indented by their level in the first column. Selected items stay
// selected while rows appear and disappear above them.
class OutlineView : public TableView {
public:
    OutlineView();
    explicit OutlineView(const Rect& frame);
    explicit OutlineView(const Coder& coder);
    ~OutlineView() override;

    std::string className() const override { return "OutlineView"; }

    std::shared_ptr<OutlineViewDataSource> outlineDataSource() const { return m_outlineDataSource.lock(); }
    void setOutlineDataSource(const std::shared_ptr<OutlineViewDataSource>& dataSource);
    std::shared_ptr<OutlineViewDelegate> outlineDelegate() const { return m_outlineDelegate.lock(); }
    void setOutlineDelegate(const std::shared_ptr<OutlineViewDelegate>& delegate);

    void reloadData() override;

    // The item shown in a row (nullptr out of range), and the row of an item (-1 when not shown).
    OutlineItem itemAtRow(int row) const;
    int rowForItem(const OutlineItem& item) const;
    // 0 for the root's children.
    int levelForRow(int row) const;
    int levelForItem(const OutlineItem& item) const;
    OutlineItem parentForItem(const OutlineItem& item) const;
    bool isExpandable(const OutlineItem& item);
    bool isItemExpanded(const OutlineItem& item) const { return m_expanded.contains(item); }
    // Shows (hides) the item's children; with `children`, its descendants' too.
    void expandItem(const OutlineItem& item, bool expandChildren = false);
    void collapseItem(const OutlineItem& item, bool collapseChildren = false);

    double indentationPerLevel() const { return m_indentationPerLevel; }
    void setIndentationPerLevel(double points) { m_indentationPerLevel = points; }

private:
    class Adapter;
    struct Row {
        OutlineItem item;
        OutlineItem parent;
        int level = 0;
    };

    void initialize();
    void rebuildRows();
    void appendChildren(const OutlineItem& parent, int level);
    void collapseDescendants(const OutlineItem& item);
    void expandDescendants(const OutlineItem& item);
    // Rebuilds the rows keeping the selected items selected.
    void rowsChanged();

    std::weak_ptr<OutlineViewDataSource> m_outlineDataSource;
    std::weak_ptr<OutlineViewDelegate> m_outlineDelegate;
    std::shared_ptr<Adapter> m_adapter;
    std::vector<Row> m_rows;
    // Held, so that an item's address cannot be taken by another while it is listed.
    std::set<OutlineItem> m_expanded;
    double m_indentationPerLevel = 16;
};

} // namespace platform
