/*
 * Builds the recent-searches menu template on first read and installs it as the field's search
 * menu template from both constructors.
 */
#include "VURIV/Controls/TextFields/RecentMenuSearchField.hpp"

#include "VURIV/Menus/DarkMenu.hpp"

#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/MenuItem.hpp"

namespace VURIV {

using namespace platform;

RecentMenuSearchField::RecentMenuSearchField(const Rect& frame)
    : SearchField(frame)
{
    initialize();
}

RecentMenuSearchField::RecentMenuSearchField(const Coder& coder)
    : SearchField(coder)
{
    initialize();
}

void RecentMenuSearchField::initialize()
{
    setSearchMenuTemplate(searchesMenu());
}

const std::shared_ptr<Menu>& RecentMenuSearchField::searchesMenu()
{
    // A menu given through setSearchesMenu is returned as it is. The default is built only when no
    // menu exists.
    if (m_searchesMenu)
        return m_searchesMenu;
    m_searchesMenu = DarkMenu::make("Recents");
    // Each item is made with its title and a role tag from the class's constants and then
    // appended. The menu keeps the order of the calls below: title, recents, separator, clear, and
    // the empty-list row.
    const auto add = [this](const std::string& title, int tag) {
        auto item = MenuItem::make(title);
        item->setTag(tag);
        m_searchesMenu->addItem(item);
    };
    add("Recent Searches", recentsTitleMenuItemTag);
    add("Item", recentsMenuItemTag);
    m_searchesMenu->addItem(MenuItem::separatorItem());
    add("Clear Menu", clearRecentsMenuItemTag);
    add("No Recent Searches", noRecentsMenuItemTag);
    return m_searchesMenu;
}

} // namespace VURIV
