/*
 * Disposes a menu tree by recursing into closure submenus before clearing each closure item's
 * callback, target and action, then removing the menu's items.
 */
#include "VURIV/Menus/ClosureMenu.hpp"

#include "VURIV/Menus/ClosureMenuItem.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<ClosureMenu> ClosureMenu::make(std::string title)
{
    return std::make_shared<ClosureMenu>(std::move(title));
}

void ClosureMenu::dispose()
{
    disposeMenu(*this);
}

void ClosureMenu::disposeMenu(ClosureMenu& menu)
{
    // Iterates a copy of the item list, which stays intact while items and submenus are changed,
    // until removeAllItems runs.
    const auto items = menu.items();
    for (auto& item : items) {
        auto closureItem = std::dynamic_pointer_cast<ClosureMenuItem>(item);
        if (!closureItem)
            continue;
        auto submenu = std::dynamic_pointer_cast<ClosureMenu>(closureItem->submenu());
        if (submenu)
            disposeMenu(*submenu);
        // The item is made inert here rather than through its own dispose(), so ClosureMenuItem
        // subclasses' dispose overrides are not called.
        closureItem->setActionClosure(nullptr);
        closureItem->setTarget(nullptr);
        closureItem->setAction("");
        if (submenu)
            submenu->dispose();
    }
    menu.removeAllItems();
}

} // namespace VURIV
