// A table's type-select: the row found by the letters typed while it has the keyboard.
#include "Platform/AppKit/TableView.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <string_view>

namespace platform {

namespace {

    // Text a person types to find a row: well-formed, with no control character and nothing of the
    // private-use area, where the function keys' characters lie (arrows, Home, F1 and the rest).
    bool isTypedText(std::string_view text)
    {
        if (text.empty() || !isValidUTF8(text))
            return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x20 || byte == 0x7f)
                return false;
            // U+E000 to U+F8FF: EE xx xx, and EF 80 80 to EF A3 BF.
            if (byte == 0xee || (byte == 0xef && static_cast<unsigned char>(text[i + 1]) < 0xa4))
                return false;
        }
        return true;
    }

    // Whether the text is one character typed again and again ("sss").
    bool isOneCharacterRepeated(std::string_view text)
    {
        const std::size_t length = characterEndAfter(text, 0);
        if (text.size() <= length)
            return false;
        for (std::size_t at = length; at < text.size(); at += length)
            if (text.substr(at, length) != text.substr(0, length))
                return false;
        return true;
    }

    std::string cellText(const std::shared_ptr<View>& cell)
    {
        if (auto field = std::dynamic_pointer_cast<TextField>(cell))
            return field->stringValue();
        if (auto cellView = std::dynamic_pointer_cast<TableCellView>(cell); cellView && cellView->textField())
            return cellView->textField()->stringValue();
        return {};
    }

} // namespace

void TableView::setAllowsTypeSelect(bool on)
{
    m_allowsTypeSelect = on;
    resetTypeSelect();
}

bool TableView::typeSelect(const Event& event)
{
    const std::string& typed = event.characters();
    if (!m_allowsTypeSelect || event.isShortcutChord() || !isTypedText(typed))
        return false;
    // The pause is measured between the keys' own times, so that a busy program reads a person's
    // quick letters as one word.
    if (!m_typeSelectPrefix.empty() && event.timestamp() - m_typeSelectTime > typeSelectPause)
        m_typeSelectPrefix.clear();
    // A blank alone finds nothing: it is another key's (a button's Space) until a search has begun.
    if (m_typeSelectPrefix.empty() && typed.find_first_not_of(' ') == std::string::npos)
        return false;
    const bool newSearch = m_typeSelectPrefix.empty();
    m_typeSelectPrefix += typed;
    m_typeSelectTime = event.timestamp();
    if (m_numberOfRows == 0 || m_columns.empty())
        return true;

    // A new search, or the same letter again, looks from the row after the selected one; more letters
    // of a word look from the selected row, which may still match.
    const bool repeated = isOneCharacterRepeated(m_typeSelectPrefix);
    const std::string wanted
        = lowercased(repeated ? std::string_view(m_typeSelectPrefix).substr(0, characterEndAfter(m_typeSelectPrefix, 0))
                              : std::string_view(m_typeSelectPrefix));
    const int from = m_selectedRow >= 0 ? m_selectedRow + ((newSearch || repeated) ? 1 : 0) : 0;
    auto self = shared_from_this();
    auto delegate = this->delegate();
    // Each row is read at most once a key: linear in the rows, however the letters fall.
    for (int i = 0; i < m_numberOfRows; ++i) {
        const int row = (from + i) % m_numberOfRows;
        if (m_hiddenRows.contains(row) || (delegate && !delegate->shouldSelectRow(*this, row)))
            continue;
        if (!lowercased(typeSelectString(row)).starts_with(wanted))
            continue;
        if (row != m_selectedRow || numberOfSelectedRows() != 1) {
            m_typeSelecting = true;
            selectRowFromKeys(row, false);
            m_typeSelecting = false;
        }
        return true;
    }
    return true;
}

std::string TableView::typeSelectString(int row)
{
    TableColumn* column = m_columns.front().get();
    auto delegate = this->delegate();
    if (delegate)
        if (auto text = delegate->typeSelectStringForTableColumn(*this, column, row))
            return *text;
    if (auto shown = viewAtColumn(0, row, false))
        return cellText(shown);
    if (!delegate)
        return {};
    // A row out of sight has no view: the delegate makes its cell to be read, which then waits with
    // the cells of rows gone out of sight, so that reading many rows makes few views.
    auto cell = delegate->viewForTableColumn(*this, column, row);
    std::string text = cellText(cell);
    if (cell && !cell->superview() && !cell->identifier().empty()) {
        auto& pool = m_reusable[cell->identifier()];
        if (pool.size() < reusePoolLimit)
            pool.push_back(std::move(cell));
    }
    return text;
}

} // namespace platform
