#pragma once

#include "VURIV/Menus/DarkMenu.hpp"

#include <memory>
#include <string>

namespace VURIV {

// A dark menu of closure items that releases every callback, target and action of its items, and
// of their nested closure submenus, in one call. After dispose() it is empty and may be filled
// again. Main thread only.
class ClosureMenu : public DarkMenu {
public:
    using DarkMenu::DarkMenu;
    static std::shared_ptr<ClosureMenu> make(std::string title = {});

    std::string className() const override { return "VURIV.ClosureMenu"; }

    virtual void dispose();
    // Depth first: each closure item's closure submenu is emptied before the item is made inert;
    // other items are skipped (their submenus keep their items); finally `menu` is emptied.
    virtual void disposeMenu(ClosureMenu& menu);
};

} // namespace VURIV
