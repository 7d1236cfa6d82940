#pragma once

#include "Platform/AppKit/Responder.hpp"
#include "Platform/AppKit/TableView.hpp"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Image;
}

namespace VURIV {

class SelectableTableDelegate;

// Turns a two-column table into a list of items the user ticks on and off: the first column shows a
// check button bound to the item's state (cell "StateCellID"), the second its label and image (cell
// "LabelCellID"). It serves the table as data source, delegate and target, and every change of the
// list reloads the whole table. The owner keeps it alive. Main thread only.
class SelectableTable : public platform::Responder,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate {
public:
    struct Item {
        std::string label;
        std::any userInfo;
        std::shared_ptr<platform::Image> image;
        bool state = false;
    };

    using Delegate = SelectableTableDelegate;

    static constexpr const char* stateCellIdentifier = "StateCellID";
    static constexpr const char* labelCellIdentifier = "LabelCellID";

    // Made with its table, whose data source, delegate and target it becomes.
    static std::shared_ptr<SelectableTable> make(const std::shared_ptr<platform::TableView>& table);
    ~SelectableTable() override;

    std::string className() const override { return "VURIV.SelectableTable"; }

    std::shared_ptr<Delegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<Delegate>& delegate) { m_delegate = delegate; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::vector<Item>& items() const { return m_items; }

    // The ticked items, in list order.
    std::vector<Item> selectedItems() const;
    void reloadData();
    void removeAll();
    // Ticks or unticks every item.
    void selectAllItems(bool state);
    void addItem(Item item);
    void addItems(std::vector<Item> items);

    // The check buttons' action: the item of the button's tag takes the button's state.
    void handleCheckBoxState(const std::shared_ptr<platform::ActionSender>& sender);

    int numberOfRowsInTableView(platform::TableView& table) override;
    std::shared_ptr<platform::View> viewForTableColumn(
        platform::TableView& table, platform::TableColumn* column, int row) override;
    std::shared_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;
    void selectionDidChange(platform::TableView& table) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

    explicit SelectableTable(std::shared_ptr<platform::TableView> table);

private:
    std::weak_ptr<Delegate> m_delegate;
    std::shared_ptr<platform::TableView> m_tableView;
    std::vector<Item> m_items;
};

// Hears a selectable table's ticks and row selections; held weakly by the table.
class SelectableTableDelegate {
public:
    virtual ~SelectableTableDelegate() = default;
    // A copy of the item of the newly selected row.
    virtual void selectableTableDidSelect(SelectableTable& table, const SelectableTable::Item& item) = 0;
    // A copy of the item the user just ticked or unticked, with its new state.
    virtual void selectableTableDidChangeStateOf(SelectableTable& table, const SelectableTable::Item& item) = 0;
};

} // namespace VURIV
