#pragma once

#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"

#include <optional>

namespace platform {

// How a table shows its selected rows, with the platform's raw values.
enum class TableViewSelectionHighlightStyle { none = -1, regular = 0, sourceList = 1 };

// The view behind one row of a table: it holds the row's cell views and draws the row's background
// and, while the row is selected, its selection (subclasses draw their own in drawSelection).
class TableRowView : public View {
public:
    TableRowView();
    explicit TableRowView(const Rect& frame);
    explicit TableRowView(const Coder& coder);

    std::string className() const override { return "TableRowView"; }
    bool isFlipped() const override { return true; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Emphasized while the table is first responder in the key window.
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);
    TableViewSelectionHighlightStyle selectionHighlightStyle() const { return m_highlightStyle; }
    void setSelectionHighlightStyle(TableViewSelectionHighlightStyle style);
    bool isGroupRowStyle() const { return m_groupRowStyle; }
    void setGroupRowStyle(bool on) { m_groupRowStyle = on; }
    bool isNextRowSelected() const { return m_nextRowSelected; }
    void setNextRowSelected(bool selected) { m_nextRowSelected = selected; }
    bool isPreviousRowSelected() const { return m_previousRowSelected; }
    void setPreviousRowSelected(bool selected) { m_previousRowSelected = selected; }
    // Fill behind the row; none leaves the table's background.
    std::optional<Color> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    int numberOfColumns() const { return static_cast<int>(m_columnViews.size()); }
    // The cell view the table placed for a column; nullptr where it has none.
    std::shared_ptr<View> viewAtColumn(int column) const;

    // Drawing hooks: the background, then the selection while selected.
    virtual void drawBackground(const Rect& dirtyRect);
    virtual void drawSelection(const Rect& dirtyRect);
    void draw(const Rect& dirtyRect) override;
    // The quiet grey of a selection whose table does not have the keyboard; it reads on the table's
    // ground and its stripes in either appearance.
    static Color unemphasizedSelectionColor();

    // The style the row's cells draw on: emphasized while the row is selected and emphasized. A row
    // that draws its own selection answers for the colour it draws.
    virtual BackgroundStyle interiorBackgroundStyle() const;
    void didAddSubview(const std::shared_ptr<View>& subview) override;

protected:
    // Tells the cells the style again, after something that changes it.
    void updateCellBackgroundStyles();

private:
    friend class TableView;

    std::vector<std::shared_ptr<View>> m_columnViews;
    bool m_selected = false;
    bool m_emphasized = true;
    TableViewSelectionHighlightStyle m_highlightStyle = TableViewSelectionHighlightStyle::regular;
    bool m_groupRowStyle = false;
    bool m_nextRowSelected = false;
    bool m_previousRowSelected = false;
    std::optional<Color> m_backgroundColor;
};

} // namespace platform
