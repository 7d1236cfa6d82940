/*
 * Treats a menu as a list of checked items, where "checked" means the on state, and adds two
 * helpers: showing a context menu below a view and building a menu item. Each check helper walks
 * `items()` in menu order and sets or reads each item's state. setCheckedItems relies on checkNone
 * running first, so items whose title is not listed end up off.
 */
#include "QRVKUtils/Extensions/AppKit/MenuExtensions.hpp"

#include "Platform/AppKit/View.hpp"

#include <algorithm>

namespace QRVKUtils {

using platform::ControlStateValue;

int firstCheckedIndex(const platform::Menu& menu)
{
    const auto& items = menu.items();
    // Linear scan; the index is narrowed to int, matching the -1 sentinel.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->state() == ControlStateValue::on)
            return static_cast<int>(i);
    return -1;
}

void setFirstCheckedIndex(platform::Menu& menu, int index)
{
    const auto& items = menu.items();
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setState(static_cast<int>(i) == index ? ControlStateValue::on : ControlStateValue::off);
}

std::vector<std::string> checkedItems(const platform::Menu& menu)
{
    std::vector<std::string> titles;
    for (auto& item : menu.items())
        if (item->state() == ControlStateValue::on)
            titles.push_back(item->title());
    return titles;
}

void setCheckedItems(platform::Menu& menu, const std::vector<std::string>& titles)
{
    checkNone(menu);
    for (auto& item : menu.items())
        if (std::find(titles.begin(), titles.end(), item->title()) != titles.end())
            item->setState(ControlStateValue::on);
}

void checkNone(platform::Menu& menu)
{
    for (auto& item : menu.items())
        item->setState(ControlStateValue::off);
}

void copyItems(const platform::Menu& menu, platform::Menu& target)
{
    // A copy first, as the source's list must stay as it is while the target grows.
    const auto items = menu.items();
    for (auto& item : items)
        if (auto copy = item->copy())
            target.addItem(copy);
}

void popUpContextMenuBeneath(
    const std::shared_ptr<platform::Menu>& menu, const platform::Event& event, platform::View& view)
{
    if (!menu || !event.isMouseEvent())
        return;
    // Converting to window coordinates (a null view) gives the point the synthetic event needs.
    const platform::Point location = view.convertPointToView({ 0, -5 }, nullptr);
    // The new event keeps the original's type, flags, time, window and number. Only the location,
    // a click count of 1 and zero pressure differ.
    auto placed = platform::Event::mouseEvent(event.type(), location, event.modifierFlags(), event.timestamp(),
        event.windowNumber(), event.eventNumber(), 1, 0);
    if (!placed)
        return;
    // Turning off auto-enabling stops the menu from recomputing the enabled states the caller set.
    menu->setAutoenablesItems(false);
    platform::Menu::popUpContextMenu(menu, *placed, &view);
}

std::shared_ptr<platform::MenuItem> makeMenuItem(const std::string& title, const std::string& action,
    const std::shared_ptr<platform::Responder>& target, const std::string& keyEquivalent,
    platform::ModifierFlags keyEquivalentModifierMask)
{
    auto item = platform::MenuItem::make(title, action, keyEquivalent);
    item->setTarget(target);
    item->setKeyEquivalentModifierMask(keyEquivalentModifierMask);
    return item;
}

} // namespace QRVKUtils
