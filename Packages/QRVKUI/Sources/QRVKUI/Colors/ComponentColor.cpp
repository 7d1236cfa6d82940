/*
 * Builds the default colour set and looks pairs up through the virtual collection().
 */
#include "QRVKUI/Colors/ComponentColor.hpp"

namespace QRVKUI {

using platform::Color;

ComponentColor::ComponentColor()
    : m_collection {
        { Key::background, { Color::controlAccentColor(), Color::controlBackgroundColor() } },
        { Key::text, { Color::controlAccentColor(), Color::controlTextColor() } },
        { Key::stroke, { Color::controlAccentColor(), Color::controlColor() } },
    }
{
}

SelectedColor ComponentColor::get(Key key) const
{
    auto found = collection().find(key);
    // A key without an entry gives SelectedColor(): accent when selected, control colour
    // otherwise.
    return found == collection().end() ? SelectedColor() : found->second;
}

} // namespace QRVKUI
