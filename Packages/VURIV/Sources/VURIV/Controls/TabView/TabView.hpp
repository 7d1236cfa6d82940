#pragma once

#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/View.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace VURIV {

// An ordered list of content views, each filling the tab view, of which one is shown at a time by
// hiding the others. The selected index follows inserts and removals. Main thread only.
class TabView : public platform::View {
public:
    TabView();
    explicit TabView(const platform::Rect& frame);
    explicit TabView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.TabView"; }

    // The priority of the edge constraints of views added afterwards.
    platform::LayoutPriority layoutPriority() const { return m_layoutPriority; }
    void setLayoutPriority(platform::LayoutPriority priority) { m_layoutPriority = priority; }
    const std::vector<std::shared_ptr<platform::View>>& views() const { return m_views; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }

    // Adds the view as a subview tied to the edges; shows and hides nothing.
    virtual void append(const std::shared_ptr<platform::View>& view);
    // As append, at the index (clamped to 0 to the number of views).
    virtual void insert(const std::shared_ptr<platform::View>& view, int index);
    // Shows the view and hides the others; a view that is not here hides them all.
    virtual void select(const std::shared_ptr<platform::View>& view);
    // Ignored outside the views.
    virtual void select(int index);
    virtual std::shared_ptr<platform::View> view(int index) const;
    virtual bool contains(int index) const;
    virtual std::shared_ptr<platform::View> item(int index) const { return view(index); }
    virtual void removeAll();
    // Fails with "invalid index" outside the views and removes nothing.
    virtual void remove(int index);

private:
    platform::LayoutPriority m_layoutPriority = 750;
    std::vector<std::shared_ptr<platform::View>> m_views;
    std::optional<int> m_selectedIndex;
};

} // namespace VURIV
