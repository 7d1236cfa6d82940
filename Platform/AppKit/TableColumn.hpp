/*
 * Holds a table column's identifier, title, tooltip, width limits and hidden and editable flags,
 * plus a back-link to its table that only TableView sets.
 */
#pragma once

#include <memory>
#include <string>

namespace platform {

class TableView;

// A column of a table view: an identifier that cell views are made by, a title and a width.
class TableColumn {
public:
    explicit TableColumn(std::string identifier);
    // Returns the column already in a shared_ptr.
    static std::shared_ptr<TableColumn> make(std::string identifier);

    const std::string& identifier() const { return m_identifier; }
    // Does not tell the table; cells already made keep whatever they were made with.
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& headerToolTip() const { return m_headerToolTip; }
    void setHeaderToolTip(std::string toolTip) { m_headerToolTip = std::move(toolTip); }

    double width() const { return m_width; }
    // Kept between the minimum and maximum width.
    void setWidth(double width);
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isEditable() const { return m_editable; }
    // Only stored; nothing is reloaded.
    void setEditable(bool editable) { m_editable = editable; }

    std::shared_ptr<TableView> tableView() const { return m_tableView.lock(); }

private:
    friend class TableView;

    std::string m_identifier;
    std::string m_title;
    std::string m_headerToolTip;
    // Starts at 100, inside the default range of 10 to 1e6.
    double m_width = 100;
    double m_minWidth = 10;
    double m_maxWidth = 1e6;
    bool m_hidden = false;
    bool m_editable = true;
    // Weak, so a column never keeps its table alive; TableView sets it when the column is added
    // and clears it when the column is removed.
    std::weak_ptr<TableView> m_tableView;
};

} // namespace platform
