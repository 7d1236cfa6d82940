#pragma once

#include "Platform/AppKit/ScrollView.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUI/Tables/QVTableView.hpp"

#include <memory>

namespace QRVKUI {

// A layer view holding a scroll view, pinned to its edges, whose document is a QVTableView.
// A view gains subviews only once it is shared, so `make` and `decode` build the tree as they make
// the container; one made with a constructor builds it at the first of: reading `scrollView` or
// `tableView`, moving into a superview, or moving into a window (as a window's content view).
class TableViewContainer : public LayerView {
public:
    explicit TableViewContainer(const platform::Rect& frame);
    explicit TableViewContainer(const platform::Coder& coder);
    static std::shared_ptr<TableViewContainer> make(const platform::Rect& frame);
    static std::shared_ptr<TableViewContainer> decode(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.TableViewContainer"; }

    const std::shared_ptr<platform::ScrollView>& scrollView() const;
    virtual const std::shared_ptr<QVTableView>& tableView() const;

    void viewWillMoveToSuperview(const std::shared_ptr<platform::View>& superview) override;
    void viewWillMoveToWindow(const std::shared_ptr<platform::Window>& window) override;

private:
    void makeFields();
    // Builds the tree: views gain subviews only once they are shared, after construction.
    void attach() const;

    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<QVTableView> m_tableView;
    mutable bool m_attached = false;
};

} // namespace QRVKUI
