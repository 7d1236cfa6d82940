/*
 * Keeps a list of items, each with a ticked state, and serves it to a two-column table view.
 * make() creates the object and registers it with the table as delegate, data source and target,
 * and the destructor removes those registrations. Every change to the list reloads the whole
 * table. The table then asks for row counts and cell views, and each check button is stamped with
 * its row as tag and routed back here. A click comes in through performAction, which calls
 * handleCheckBoxState. That method uses the tag to update the item and tells the weakly held
 * delegate. Row selections reach the delegate through selectionDidChange.
 */
#include "VURIV/Views/Tables/SelectableTable.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Views/Tables/MUVTableRowView.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/AppKit/TableColumn.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {

    // The same text is set as every check button's action and matched in respondsToAction and
    // performAction, so the three uses must stay identical.
    constexpr const char* checkBoxAction = "handleCheckBoxState:";

    // The platform's buttons and the library's layer-drawn ones.
    Control* asButton(View* view)
    {
        if (auto* button = dynamic_cast<Button*>(view))
            return button;
        if (auto* button = dynamic_cast<GradientButton*>(view))
            return button;
        if (auto* button = dynamic_cast<ImageButton*>(view))
            return button;
        // Any other view type gives nullptr, and viewForTableColumn then returns no cell for the
        // state column.
        return nullptr;
    }

} // namespace

// Construction goes through make_shared because viewForTableColumn calls shared_from_this. A null
// table still gives a working item list that no table shows.
std::shared_ptr<SelectableTable> SelectableTable::make(const std::shared_ptr<TableView>& table)
{
    auto object = std::make_shared<SelectableTable>(table);
    if (table) {
        table->setDelegate(object);
        table->setDataSource(object);
        table->setTarget(object);
    }
    return object;
}

SelectableTable::SelectableTable(std::shared_ptr<TableView> table)
    : m_tableView(std::move(table))
{
}

// The table may have other owners and outlive this object, so its three references to it are
// cleared first.
SelectableTable::~SelectableTable()
{
    Log::debug("* { SelectableTable }");
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
        m_tableView->setTarget(nullptr);
    }
    m_tableView = nullptr;
    m_delegate.reset();
}

// Ticked means `state` is true, which is unrelated to the table's row selection reported in
// selectionDidChange.
std::vector<SelectableTable::Item> SelectableTable::selectedItems() const
{
    std::vector<Item> result;
    for (const auto& item : m_items)
        if (item.state)
            result.push_back(item);
    return result;
}

void SelectableTable::reloadData()
{
    if (m_tableView)
        m_tableView->reloadData();
}

void SelectableTable::removeAll()
{
    m_items.clear();
    reloadData();
}

void SelectableTable::selectAllItems(bool state)
{
    for (auto& item : m_items)
        item.state = state;
    reloadData();
}

void SelectableTable::addItem(Item item)
{
    m_items.push_back(std::move(item));
    reloadData();
}

// Reloads once after all items are appended, not once per item.
void SelectableTable::addItems(std::vector<Item> items)
{
    for (auto& item : items)
        m_items.push_back(std::move(item));
    reloadData();
}

// The tag is the row index stamped in viewForTableColumn. A sender that is not one of the three
// button types, or a negative or out-of-range tag, is ignored.
void SelectableTable::handleCheckBoxState(const std::shared_ptr<ActionSender>& sender)
{
    auto view = std::dynamic_pointer_cast<View>(sender);
    auto* button = asButton(view.get());
    if (!button || button->tag() < 0 || std::size_t(button->tag()) >= m_items.size())
        return;
    auto& item = m_items[std::size_t(button->tag())];
    // Only the on state ticks the item; off and any other state untick it.
    item.state = button->state() == ControlStateValue::on;
    if (auto delegate = m_delegate.lock()) {
        // A copy is passed because the delegate may add or remove items during the call, which can
        // reallocate m_items and leave `item` dangling.
        const Item copy = item;
        delegate->selectableTableDidChangeStateOf(*this, copy);
    }
}

int SelectableTable::numberOfRowsInTableView(TableView&)
{
    return int(m_items.size());
}

std::shared_ptr<View> SelectableTable::viewForTableColumn(TableView& table, TableColumn* column, int row)
{
    const auto& columns = table.tableColumns();
    // Every cell of a table without exactly two columns gets no view, and each request logs the
    // error.
    if (columns.size() != 2) {
        Log::error("Expecting a 2 column table here");
        return nullptr;
    }
    // Rows past the list have no item to show.
    if (row < 0 || std::size_t(row) >= m_items.size())
        return nullptr;
    const auto& item = m_items[std::size_t(row)];
    // Columns are told apart by pointer identity with the first and last column objects.
    if (column == columns.front().get()) {
        auto cell
            = std::dynamic_pointer_cast<TableCellView>(table.makeViewWithIdentifier(stateCellIdentifier, nullptr));
        if (!cell)
            return nullptr;
        Control* button = nullptr;
        for (const auto& subview : cell->subviews())
            if ((button = asButton(subview.get())))
                break;
        if (!button)
            return nullptr;
        button->setState(item.state ? ControlStateValue::on : ControlStateValue::off);
        // Cells come from makeViewWithIdentifier and may be recycled from another row, so the
        // state, tag, action and target are set afresh every time.
        button->setTag(row);
        button->setAction(checkBoxAction);
        button->setTarget(shared_from_this());
        return cell;
    }
    if (column == columns.back().get()) {
        auto cell
            = std::dynamic_pointer_cast<TableCellView>(table.makeViewWithIdentifier(labelCellIdentifier, nullptr));
        if (!cell)
            return nullptr;
        if (const auto& field = cell->textField())
            field->setStringValue(item.label);
        if (item.image && cell->imageView())
            cell->imageView()->setImage(item.image);
        return cell;
    }
    return nullptr;
}

std::shared_ptr<TableRowView> SelectableTable::rowViewForRow(TableView&, int)
{
    // Every row gets a newly built row view.
    return std::make_shared<MUVTableRowView>(0.0);
}

void SelectableTable::selectionDidChange(TableView& table)
{
    const int row = table.selectedRow();
    // selectedRow is negative when nothing is selected, and that case sends nothing to the
    // delegate.
    if (row < 0 || std::size_t(row) >= m_items.size())
        return;
    if (auto delegate = m_delegate.lock()) {
        const Item copy = m_items[std::size_t(row)];
        delegate->selectableTableDidSelect(*this, copy);
    }
}

bool SelectableTable::respondsToAction(const std::string& selector) const
{
    return selector == checkBoxAction || Responder::respondsToAction(selector);
}

bool SelectableTable::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // Any other selector is handled by the Responder base.
    if (selector != checkBoxAction)
        return Responder::performAction(selector, sender);
    handleCheckBoxState(sender);
    return true;
}

} // namespace VURIV
