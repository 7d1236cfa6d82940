#pragma once

#include <memory>
#include <string>

namespace platform {
class Font;
class Menu;
class MenuItem;
} // namespace platform

namespace VURIV {

class DarkMenu;

// Finding, adding and placing menus in the application's main menu, or in another menu given.
// Titles and identifiers match exactly; the first match from the top wins. An absent menu argument
// means the main menu. Keeps no state. Main thread only.
struct MenubarUtilities {
    MenubarUtilities() = delete;

    // The main menu's font; nothing without a main menu.
    static std::shared_ptr<platform::Font> font();

    // Appends an item titled `name` carrying a new dark menu of that title; answers the dark menu,
    // or nothing when there is no menu to add to.
    static std::shared_ptr<DarkMenu> addMenu(const std::shared_ptr<platform::Menu>& menu, const std::string& name);
    // Inserts an item titled after the submenu and carrying it at `index` (0...item count).
    static void insert(
        const std::shared_ptr<platform::Menu>& menu, const std::shared_ptr<platform::Menu>& submenu, int index);

    // Title-anchored insertions: directly after, or at the place of (pushing it down), the first item
    // titled `title`. Throw platform::Error "Failed to find a menu item named <title>" when there is
    // no menu or no such item; nothing is inserted then.
    static void insertAfter(const std::shared_ptr<platform::Menu>& menu,
        const std::shared_ptr<platform::MenuItem>& item, const std::string& title);
    static void insertAfter(const std::shared_ptr<platform::Menu>& menu, const std::shared_ptr<platform::Menu>& submenu,
        const std::string& title);
    static void insertBefore(const std::shared_ptr<platform::Menu>& menu,
        const std::shared_ptr<platform::Menu>& submenu, const std::string& title);

    // A new item titled `menuName` whose dark submenu holds copies of the items of the top-level menu
    // of that name; the main menu is not changed. Nothing when there is no such menu.
    static std::shared_ptr<platform::MenuItem> duplicateMainMenuItem(const std::string& menuName);

    // Lookups in the main menu; each answers nothing at a missing step and logs where noted.
    // Logs "Didn't find" and the name.
    static std::shared_ptr<platform::MenuItem> getMenu(const std::string& menuName);
    static std::shared_ptr<platform::MenuItem> getMenuItem(const std::string& menuName, const std::string& itemName);
    // By interface identifier; logs "Didn't find" and the identifier.
    static std::shared_ptr<platform::MenuItem> getMenuByID(const std::string& menuID);
    static std::shared_ptr<platform::MenuItem> getMenuItemByID(const std::string& menuID, const std::string& itemID);
    // Logs "Didn't find menu item" or "Didn't find submenu … in menu …".
    static std::shared_ptr<platform::Menu> getSubMenu(const std::string& menuName, const std::string& subMenuName);
    // Logs "Missing menu:" with the three names.
    static std::shared_ptr<platform::MenuItem> getMenuItem(
        const std::string& menuName, const std::string& subMenuName, const std::string& itemName);
};

} // namespace VURIV
