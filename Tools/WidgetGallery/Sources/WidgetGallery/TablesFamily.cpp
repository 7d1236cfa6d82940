// The tables family: the kit's table in its container with the kit's row views and cells, its
// selection emphasized (the table has the keyboard) and not; the library's table with its rows.
#include "WidgetGallery/Families.hpp"

#include "VURIV/Views/Tables/MUVTableRowView.hpp"
#include "VURIV/Views/Tables/MUVTableView.hpp"
#include "VURIV/Views/Tables/TableImageCell.hpp"

#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TableColumn.hpp"
#include "QRVKUI/Tables/QVTableRowView.hpp"
#include "QRVKUI/Tables/QVTableView.hpp"
#include "QRVKUI/Tables/TableCellView.hpp"
#include "QRVKUI/Tables/TableViewContainer.hpp"

using namespace platform;

namespace WidgetGallery {

namespace {

    const char* const names[] = { "Kick", "Snare", "Hi-hat", "Clap" };

    // Rows that report the row selected, as "<table> <row>".
    class ReportedRows : public TableViewDataSource, public TableViewDelegate {
    public:
        ReportedRows(std::string name, ActionLog& log)
            : m_name(std::move(name))
            , m_log(log)
        {
        }
        void selectionDidChange(TableView& table) override
        {
            m_log.note(m_name + " " + std::to_string(table.selectedRow()));
        }
        int numberOfRowsInTableView(TableView&) override { return 4; }

    private:
        std::string m_name;
        ActionLog& m_log;
    };

    // The kit's own rows: its row view and text cell.
    class KitRows : public ReportedRows {
    public:
        using ReportedRows::ReportedRows;
        std::shared_ptr<View> viewForTableColumn(TableView&, TableColumn*, int row) override
        {
            auto cell = std::make_shared<QRVKUI::TableCellView>(Rect({ 0, 0 }, QRVKUI::TableCellView::defaultSize));
            cell->createTextField(names[row % 4]);
            return cell;
        }
        std::shared_ptr<TableRowView> rowViewForRow(TableView&, int) override
        {
            return std::make_shared<QRVKUI::QVTableRowView>(nullptr, 4.0);
        }
    };

    // The library's rows.
    class LibraryRows : public ReportedRows {
    public:
        using ReportedRows::ReportedRows;
        std::shared_ptr<View> viewForTableColumn(TableView&, TableColumn*, int row) override
        {
            return VURIV::TableImageCell::make(names[row % 4], nullptr, nullptr, Size { 200, 24 });
        }
        std::shared_ptr<TableRowView> rowViewForRow(TableView&, int) override
        {
            return std::make_shared<VURIV::MUVTableRowView>(4.0);
        }
    };

    std::shared_ptr<QRVKUI::TableViewContainer> kitTable(Sheet& sheet, const std::string& name)
    {
        auto rows = std::make_shared<KitRows>(name, sheet.log());
        sheet.keep(rows);
        auto container = std::make_shared<QRVKUI::TableViewContainer>(Rect(0, 0, 220, 110));
        auto table = container->tableView();
        // The kit's table sizes no column itself: its one column spans the table, so that its grid
        // line lies at the table's edge, not through the rows.
        auto column = TableColumn::make("name");
        column->setWidth(container->frame().width() - table->intercellSpacing().width);
        table->addTableColumn(column);
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->reloadData();
        table->selectRowIndexes(IndexSet { 1 }, false);
        return container;
    }

} // namespace

void buildTables(Sheet& sheet)
{
    sheet.newRow("Kit tables");
    // The captions say the rule both tables follow, which stays true wherever Tab takes the keyboard.
    auto emphasized = sheet.add("kitTable", kitTable(sheet, "kitTable"), "selection emphasized with the keyboard");
    auto unemphasized
        = sheet.add("kitTableUnemphasized", kitTable(sheet, "kitTableUnemphasized"), "and unemphasized without it");
    // The first table has the keyboard as the window shows; the second shows the other look.
    sheet.setFirstResponder(emphasized->tableView());
    (void)unemphasized;

    sheet.newRow("Library table");
    auto rows = std::make_shared<LibraryRows>("libraryTable", sheet.log());
    sheet.keep(rows);
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 220, 110));
    auto table = std::make_shared<VURIV::MUVTableView>(Rect(0, 0, 220, 110));
    scroll->setDocumentView(table);
    table->addTableColumn(TableColumn::make("name"));
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    table->selectRowIndexes(IndexSet { 2 }, false);
    sheet.add("libraryTable", scroll, "product rows");
}

} // namespace WidgetGallery
