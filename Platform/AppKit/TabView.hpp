#pragma once

#include "Platform/AppKit/View.hpp"

#include <vector>

namespace platform {

class TabView;

// One tab: its identifier, label and the view shown while it is selected.
class TabViewItem {
public:
    explicit TabViewItem(std::string identifier = {});

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    const std::shared_ptr<View>& view() const { return m_view; }
    void setView(std::shared_ptr<View> view) { m_view = std::move(view); }
    std::shared_ptr<TabView> tabView() const { return m_tabView.lock(); }

private:
    friend class TabView;
    std::string m_identifier;
    std::string m_label;
    std::shared_ptr<View> m_view;
    std::weak_ptr<TabView> m_tabView;
};

// Told about selection changes of a tab view; may refuse one.
class TabViewDelegate {
public:
    virtual ~TabViewDelegate() = default;
    virtual bool tabViewShouldSelect(TabView&, const std::shared_ptr<TabViewItem>&) { return true; }
    virtual void tabViewWillSelect(TabView&, const std::shared_ptr<TabViewItem>&) { }
    virtual void tabViewDidSelect(TabView&, const std::shared_ptr<TabViewItem>&) { }
};

// Tabs along the top edge and, below them, the selected item's view filling the content area.
// A click on a tab selects it. Main thread only.
class TabView : public View {
public:
    static constexpr double tabHeight = 24;

    TabView();
    explicit TabView(const Rect& frame);
    explicit TabView(const Coder& coder);

    std::string className() const override { return "TabView"; }

    const std::vector<std::shared_ptr<TabViewItem>>& tabViewItems() const { return m_items; }
    int numberOfTabViewItems() const { return int(m_items.size()); }
    std::shared_ptr<TabViewItem> tabViewItemAtIndex(int index) const;
    // The index of an item, or of the first with the identifier; -1 when absent.
    int indexOfTabViewItem(const std::shared_ptr<TabViewItem>& item) const;
    int indexOfTabViewItemWithIdentifier(const std::string& identifier) const;
    // The first item added becomes the selected one.
    void addTabViewItem(const std::shared_ptr<TabViewItem>& item);
    void insertTabViewItem(const std::shared_ptr<TabViewItem>& item, int index);
    void removeTabViewItem(const std::shared_ptr<TabViewItem>& item);

    std::shared_ptr<TabViewItem> selectedTabViewItem() const { return m_selected.lock(); }
    int indexOfSelectedTabViewItem() const { return indexOfTabViewItem(selectedTabViewItem()); }
    void selectTabViewItem(const std::shared_ptr<TabViewItem>& item);
    void selectTabViewItemAtIndex(int index) { selectTabViewItem(tabViewItemAtIndex(index)); }
    void selectTabViewItemWithIdentifier(const std::string& identifier)
    {
        selectTabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier));
    }

    std::shared_ptr<TabViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TabViewDelegate>& delegate) { m_delegate = delegate; }

    // The tab's rectangle in the bounds, and the area the selected view fills.
    Rect rectForTabAtIndex(int index) const;
    Rect contentRect() const;

    void mouseDown(const Event& event) override;
    void draw(const Rect& dirtyRect) override;
    void resizeSubviewsWithOldSize(Size oldSize) override;

private:
    std::vector<std::shared_ptr<TabViewItem>> m_items;
    std::weak_ptr<TabViewItem> m_selected;
    std::weak_ptr<TabViewDelegate> m_delegate;
};

} // namespace platform
