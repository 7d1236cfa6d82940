/*
 * Keeps a column's width between its minimum and maximum, and uses a weak link to the owning table
 * to re-tile it on a width change or reload it on a visibility change.
 */
#include "Platform/AppKit/TableColumn.hpp"

#include "Platform/AppKit/TableView.hpp"

#include <algorithm>

namespace platform {

TableColumn::TableColumn(std::string identifier)
    : m_identifier(std::move(identifier))
{
}

std::shared_ptr<TableColumn> TableColumn::make(std::string identifier)
{
    return std::make_shared<TableColumn>(std::move(identifier));
}

void TableColumn::setWidth(double width)
{
    // When the maximum is below the minimum, the minimum wins: with min 10 and max 5, every width
    // becomes 10.
    width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    if (m_width == width)
        return;
    m_width = width;
    if (auto table = tableView())
        table->tile();
}

void TableColumn::setMinWidth(double width)
{
    // A negative minimum becomes 0.
    m_minWidth = std::max(0.0, width);
    if (m_width < m_minWidth)
        setWidth(m_minWidth);
}

void TableColumn::setMaxWidth(double width)
{
    m_maxWidth = std::max(m_minWidth, width);
    if (m_width > m_maxWidth)
        setWidth(m_maxWidth);
}

void TableColumn::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    // Hiding or showing a column reloads, because row views hold cells per column.
    if (auto table = tableView())
        table->reloadData();
}

} // namespace platform
