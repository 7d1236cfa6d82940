/*
 * Helpers that find items in the application's main menu by title or identifier, and that add or
 * place submenus there or in a given menu. Every call starts from mainMenu(), which reads
 * Application::shared() afresh, so nothing is cached between calls. Submenus go in wrapped in a
 * new item titled like the submenu. The title-anchored inserts share anchor() to pick the menu and
 * the position. The lookups return null at the first missing step.
 */
#include "VURIV/Menus/MenubarUtilities.hpp"

#include "VURIV/Menus/DarkMenu.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "QRVKUtils/Extensions/AppKit/MenuExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {

    std::shared_ptr<Menu> mainMenu()
    {
        return Application::shared()->mainMenu();
    }

    std::shared_ptr<MenuItem> holderOf(const std::shared_ptr<Menu>& submenu)
    {
        // The action and key equivalent are empty, so the item only opens its submenu.
        auto item = MenuItem::make(submenu->title(), "", "");
        item->setSubmenu(submenu);
        return item;
    }

    // The menu to insert into and the anchor's index; throws when either is missing.
    std::pair<std::shared_ptr<Menu>, int> anchor(const std::shared_ptr<Menu>& given, const std::string& title)
    {
        // A null menu means the main menu. With no main menu either, the index is forced to -1, so
        // a missing menu throws the same error as a missing title.
        auto menu = given ? given : mainMenu();
        int index = menu ? menu->indexOfItemWithTitle(title) : -1;
        if (index < 0)
            throw QRVKUtils::makeError("Failed to find a menu item named " + title);
        return { menu, index };
    }

} // namespace

std::shared_ptr<Font> MenubarUtilities::font()
{
    auto menu = mainMenu();
    return menu ? menu->font() : nullptr;
}

std::shared_ptr<DarkMenu> MenubarUtilities::addMenu(const std::shared_ptr<Menu>& menu, const std::string& name)
{
    // This uses the same null-means-main-menu rule but returns null instead of throwing.
    auto target = menu ? menu : mainMenu();
    if (!target)
        return nullptr;
    auto submenu = DarkMenu::make(name);
    auto item = MenuItem::make(name, "", "");
    item->setSubmenu(submenu);
    target->addItem(item);
    return submenu;
}

void MenubarUtilities::insert(const std::shared_ptr<Menu>& menu, const std::shared_ptr<Menu>& submenu, int index)
{
    auto target = menu ? menu : mainMenu();
    // A missing target or submenu does nothing and reports no error.
    if (!target || !submenu)
        return;
    target->insertItem(holderOf(submenu), index);
}

void MenubarUtilities::insertAfter(
    const std::shared_ptr<Menu>& menu, const std::shared_ptr<MenuItem>& item, const std::string& title)
{
    auto [target, index] = anchor(menu, title);
    // Example: an anchor at index 2 puts the new item at 3, directly below it. An anchor at the
    // last index n-1 appends the item at n.
    target->insertItem(item, index + 1);
}

void MenubarUtilities::insertAfter(
    const std::shared_ptr<Menu>& menu, const std::shared_ptr<Menu>& submenu, const std::string& title)
{
    auto [target, index] = anchor(menu, title);
    target->insertItem(holderOf(submenu), index + 1);
}

void MenubarUtilities::insertBefore(
    const std::shared_ptr<Menu>& menu, const std::shared_ptr<Menu>& submenu, const std::string& title)
{
    auto [target, index] = anchor(menu, title);
    // Inserting at the anchor's own index puts the new item where the anchor was and moves the
    // anchor down by one.
    target->insertItem(holderOf(submenu), index);
}

std::shared_ptr<MenuItem> MenubarUtilities::duplicateMainMenuItem(const std::string& menuName)
{
    auto found = getMenu(menuName);
    // getMenu has already logged a missing name. A found item without a submenu returns null
    // without a log.
    if (!found || !found->submenu())
        return nullptr;
    auto item = MenuItem::make(menuName, "", "");
    // The copy's own title is empty, while its holder item carries menuName.
    auto copy = DarkMenu::make();
    QRVKUtils::copyItems(*found->submenu(), *copy);
    item->setSubmenu(copy);
    return item;
}

std::shared_ptr<MenuItem> MenubarUtilities::getMenu(const std::string& menuName)
{
    auto menu = mainMenu();
    if (!menu)
        return nullptr;
    auto item = menu->itemWithTitle(menuName);
    // This logs only when the main menu exists but has no item of that title.
    if (!item)
        Log::error("Didn't find", menuName);
    return item;
}

std::shared_ptr<MenuItem> MenubarUtilities::getMenuItem(const std::string& menuName, const std::string& itemName)
{
    auto menu = mainMenu();
    auto top = menu ? menu->itemWithTitle(menuName) : nullptr;
    auto submenu = top ? top->submenu() : nullptr;
    // Unlike getMenu, this two-step lookup never logs.
    return submenu ? submenu->itemWithTitle(itemName) : nullptr;
}

std::shared_ptr<MenuItem> MenubarUtilities::getMenuByID(const std::string& menuID)
{
    auto menu = mainMenu();
    if (!menu)
        return nullptr;
    for (auto& item : menu->items())
        if (!item->identifier().empty() && item->identifier() == menuID)
            return item;
    Log::error("Didn't find", menuID);
    return nullptr;
}

std::shared_ptr<MenuItem> MenubarUtilities::getMenuItemByID(const std::string& menuID, const std::string& itemID)
{
    auto menu = mainMenu();
    if (!menu)
        return nullptr;
    for (auto& top : menu->items()) {
        // Only the first top-level item with menuID is searched. If its submenu lacks itemID,
        // later items with the same identifier are not tried, and nothing is logged.
        if (top->identifier().empty() || top->identifier() != menuID)
            continue;
        auto submenu = top->submenu();
        if (!submenu)
            return nullptr;
        for (auto& item : submenu->items())
            if (!item->identifier().empty() && item->identifier() == itemID)
                return item;
        return nullptr;
    }
    return nullptr;
}

std::shared_ptr<Menu> MenubarUtilities::getSubMenu(const std::string& menuName, const std::string& subMenuName)
{
    auto menu = mainMenu();
    auto top = menu ? menu->itemWithTitle(menuName) : nullptr;
    if (!top) {
        Log::error("Didn't find menu item", menuName);
        return nullptr;
    }
    auto inner = top->submenu() ? top->submenu()->itemWithTitle(subMenuName) : nullptr;
    if (!inner) {
        Log::error("Didn't find submenu", subMenuName, "in menu", menuName);
        return nullptr;
    }
    // The inner item may have no submenu, and that null is returned without a log.
    return inner->submenu();
}

std::shared_ptr<MenuItem> MenubarUtilities::getMenuItem(
    const std::string& menuName, const std::string& subMenuName, const std::string& itemName)
{
    auto submenu = getSubMenu(menuName, subMenuName);
    auto item = submenu ? submenu->itemWithTitle(itemName) : nullptr;
    // When getSubMenu has failed it has already logged, so a missing step there yields two log
    // lines.
    if (!item)
        Log::error("Missing menu:", menuName, subMenuName, itemName);
    return item;
}

} // namespace VURIV
