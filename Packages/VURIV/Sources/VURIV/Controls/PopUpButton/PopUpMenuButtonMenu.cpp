// The menu half of the pop-up menu button: installing and filling its menu, wiring the items to the
// button, and the selection, which lives in the items' states.
#include "VURIV/Controls/PopUpButton/PopUpMenuButton.hpp"

#include "VURIV/Menus/DarkMenu.hpp"
#include "VURIV/Menus/StateMenuItem.hpp"

#include "Platform/Foundation/TextOperations.hpp"

namespace VURIV {

using namespace platform;

namespace {

    // Walks depth first in menu order, appending an item before anything in its submenu. An item
    // that carries a submenu is collected too if its own state is on. The recursion goes as deep
    // as the menus nest.
    void collectSelected(const Menu& menu, std::vector<std::shared_ptr<MenuItem>>& selected)
    {
        for (auto& item : menu.items()) {
            if (item->state() == ControlStateValue::on)
                selected.push_back(item);
            if (auto& submenu = item->submenu())
                collectSelected(*submenu, selected);
        }
    }

} // namespace

// Reading the selection ---------------------------------------------------------------------------

std::vector<std::shared_ptr<MenuItem>> PopUpMenuButton::selectedItems() const
{
    std::vector<std::shared_ptr<MenuItem>> selected;
    // With no menu installed the result is empty, so every reader built on this sees no selection.
    if (this->menu())
        collectSelected(*this->menu(), selected);
    return selected;
}

std::shared_ptr<MenuItem> PopUpMenuButton::selectedItem() const
{
    auto selected = selectedItems();
    // Each call walks the whole menu tree again, so the first hit is a top-level item if one is
    // on, before any item in a submenu.
    return selected.empty() ? nullptr : selected.front();
}

std::vector<std::string> PopUpMenuButton::selectedTitles() const
{
    std::vector<std::string> titles;
    for (auto& item : selectedItems())
        titles.push_back(item->title());
    return titles;
}

std::vector<std::string> PopUpMenuButton::itemTitles() const
{
    std::vector<std::string> titles;
    if (this->menu())
        for (auto& item : this->menu()->items())
            titles.push_back(item->title());
    return titles;
}

std::string PopUpMenuButton::combinedTitle() const
{
    auto titles = selectedTitles();
    // For example, with "Red" and "Blue" on the result is "Red, Blue"; with nothing on it is the
    // button's own title.
    if (titles.empty())
        return m_title;
    std::string combined;
    for (auto& title : titles)
        combined += (combined.empty() ? "" : ", ") + title;
    return combined;
}

bool PopUpMenuButton::hasSelection() const
{
    // A single selected title that differs from the default is enough. Without a default, any item
    // that is on counts, and when only the default-titled item is on the answer is false.
    for (auto& title : selectedTitles())
        if (!m_defaultValue || title != *m_defaultValue)
            return true;
    return false;
}

// Building ----------------------------------------------------------------------------------------

void PopUpMenuButton::setup(const std::shared_ptr<Menu>& menu, bool updateActions, bool autoTagItems)
{
    if (this->menu()) {
        // The old menu is emptied before it is detached, because removeAllItems acts on whatever
        // menu is installed at that moment.
        removeAllItems();
        View::setMenu(nullptr);
    }
    View::setMenu(menu);
    if (!menu)
        return;
    // As delegate the button hears menuWillOpen and menuDidClose. setTitle then takes the menu's
    // title, which also becomes the tooltip.
    menu->setDelegate(selfDelegate());
    setTitle(menu->title());
    if (updateActions)
        assignActions(menu, autoTagItems);
    update();
}

void PopUpMenuButton::assignActions(const std::shared_ptr<Menu>& menu, bool autoTagItems)
{
    if (!menu)
        return;
    if (m_altersStateOfSelectedItem)
        menu->setShowsStateColumn(true);
    if (!menu->delegate())
        menu->setDelegate(selfDelegate());
    // If the button is not held by a shared_ptr this lock yields null, and blank items get a null
    // target.
    auto self = weak_from_this().lock();
    const int count = menu->numberOfItems();
    for (int i = 0; i < count; ++i) {
        auto item = menu->itemAtIndex(i);
        if (!item)
            continue;
        // An item with a submenu keeps no action of its own. Its submenu is always tagged by
        // position within that submenu, so tags repeat across levels; for example, the first items
        // of the top level and of a submenu both get tag 0.
        if (auto submenu = item->submenu()) {
            if (m_altersStateOfSelectedItem)
                submenu->setShowsStateColumn(true);
            assignActions(submenu, true);
            continue;
        }
        // Items that already have a target or an action keep them; only blank ones are routed to
        // menuAction.
        if (!item->target())
            item->setTarget(self);
        if (item->action().empty())
            item->setAction(menuActionSelector);
        if (autoTagItems)
            item->setTag(i);
    }
}

std::shared_ptr<Menu> PopUpMenuButton::prepareMenu(const std::shared_ptr<Menu>& menu)
{
    // The new menu is installed without wiring, since it has no items yet. An explicit menu is
    // returned even if it is not the button's own.
    if (!this->menu())
        setup(DarkMenu::make(m_title), false, true);
    return menu ? menu : this->menu();
}

void PopUpMenuButton::addItems(const std::vector<std::string>& titles, const std::shared_ptr<Menu>& menu)
{
    auto target = prepareMenu(menu);
    if (!target)
        return;
    // "-" becomes a separator. The whole target is then rewired and retagged by index, overwriting
    // any tags set earlier.
    for (auto& title : titles)
        target->addItem(title == "-" ? MenuItem::separatorItem() : MenuItem::make(title, "", ""));
    assignActions(target, true);
}

std::shared_ptr<MenuItem> PopUpMenuButton::addItem(
    const std::string& title, const std::shared_ptr<Image>& image, const std::shared_ptr<Menu>& menu)
{
    auto target = prepareMenu(menu);
    if (!target)
        return nullptr;
    // Unlike addItems, this wires only the new item, leaves its tag alone and makes a
    // StateMenuItem.
    auto item = title == "-" ? MenuItem::separatorItem() : std::make_shared<StateMenuItem>(title, "", "");
    item->setImage(image);
    target->addItem(item);
    if (!item->target())
        item->setTarget(weak_from_this().lock());
    if (item->action().empty())
        item->setAction(menuActionSelector);
    return item;
}

void PopUpMenuButton::addSeparator(const std::shared_ptr<Menu>& menu)
{
    addItem("-", nullptr, menu);
}

void PopUpMenuButton::addItem(const std::string& title, const std::string& submenuNamed)
{
    addItems(std::vector<std::string> { title }, submenuNamed);
}

void PopUpMenuButton::addItems(const std::vector<std::string>& titles, const std::string& submenuNamed)
{
    if (!this->menu())
        return;
    const auto items = this->menu()->items();
    for (auto& item : items) {
        // Only top-level titles are matched. Every matching item that has a submenu receives the
        // titles, but the first match without a submenu stops the loop.
        if (item->title() != submenuNamed)
            continue;
        if (!item->submenu())
            break;
        addItems(titles, item->submenu());
    }
}

std::shared_ptr<MenuItem> PopUpMenuButton::add(const std::shared_ptr<Menu>& submenu)
{
    if (!submenu)
        return nullptr;
    // The item is built and returned even when no menu is installed, in which case it sits in no
    // menu.
    auto item = std::make_shared<StateMenuItem>(submenu->title(), "", "");
    item->setSubmenu(submenu);
    if (this->menu())
        this->menu()->addItem(item);
    assignActions(submenu, true);
    return item;
}

void PopUpMenuButton::removeAllItems()
{
    if (this->menu())
        this->menu()->removeAllItems();
}

// Choosing and selecting --------------------------------------------------------------------------

void PopUpMenuButton::menuAction(const std::shared_ptr<MenuItem>& item)
{
    // The item is stored first, so the target can read actionMenuItem while handling the action.
    // The action is sent only after the new selection is in place.
    m_actionMenuItem = item;
    select(item);
    update();
    if (m_sendsActionOnMenuSelection && !action().empty())
        if (auto target = this->target())
            sendAction(action(), target);
}

void PopUpMenuButton::select(const std::shared_ptr<MenuItem>& item)
{
    if (!m_altersStateOfSelectedItem) {
        update();
        return;
    }
    if (!item) {
        selectNone();
        update();
        return;
    }
    // This is recorded even when the chosen item is the default and the selection ends up cleared.
    m_titleOfSelectedItem = item->title();
    if (!m_multipleSelection)
        selectNone();
    // Choosing the default item leaves everything off, because the default stands for an empty
    // selection.
    if (m_defaultValue && *m_defaultValue == item->title()) {
        selectNone();
        update();
        return;
    }
    // In single selection, selectNone has just switched the item off, so toggling turns it on.
    // With multiple selection, choosing an item that is on again switches it off; if nothing else
    // is on, the check below then resets the title.
    if (m_togglesStateOfSelectedItem)
        item->setState(item->state() == ControlStateValue::off ? ControlStateValue::on : ControlStateValue::off);
    else
        item->setState(ControlStateValue::on);
    if (!hasSelection())
        selectNone();
    if (m_showSelectedImage && item->image()) {
        m_imageState.setImage(item->image());
        showImage(item->image());
        update();
    }
    update();
}

void PopUpMenuButton::selectAll(const std::shared_ptr<Menu>& menu, ControlStateValue state, bool selectDefaultItem)
{
    auto target = menu ? menu : this->menu();
    if (!target)
        return;
    for (auto& item : target->items()) {
        // Default-titled items are switched off unless selectDefaultItem is set. The recursion
        // always passes true, so default-titled items inside submenus do take the state.
        if (m_defaultValue && item->title() == *m_defaultValue && !selectDefaultItem) {
            item->setState(ControlStateValue::off);
            continue;
        }
        item->setState(state);
        if (auto submenu = item->submenu()) {
            // A parent of a submenu always ends up off, whatever state was asked for.
            item->setState(ControlStateValue::off);
            selectAll(submenu, state, true);
        }
    }
}

void PopUpMenuButton::selectNone()
{
    selectAll(nullptr, ControlStateValue::off, true);
    update();
    if (m_selectionUpdatesButtonTitle && this->menu())
        setTitle(this->menu()->title());
    if (m_defaultValue && this->menu()) {
        // The image of the item titled with the default becomes the button image, even when that
        // item has no image.
        if (auto item = this->menu()->itemWithTitle(*m_defaultValue)) {
            m_imageState.setImage(item->image());
            showImage(item->image());
            update();
        }
    }
}

bool PopUpMenuButton::selectItem(const std::string& title, const std::shared_ptr<Menu>& menu, bool searchSubmenus)
{
    if (!m_altersStateOfSelectedItem)
        return false;
    auto target = menu ? menu : this->menu();
    if (!target)
        return false;
    // Asking for the default title clears the selection and reports success without searching.
    if (m_defaultValue && *m_defaultValue == title) {
        selectNone();
        return true;
    }
    // In single selection each recursive call clears the whole tree again; this is harmless
    // because nothing has been switched on yet during the search.
    if (!m_multipleSelection)
        selectNone();
    const auto items = target->items();
    for (auto& item : items) {
        if (item->title() == title) {
            item->setState(ControlStateValue::on);
            update();
            return true;
        }
        // A match in a submenu ends the whole search, so a later submenu cannot clear it again.
        if (searchSubmenus && item->submenu() && selectItem(title, item->submenu(), true))
            return true;
    }
    return false;
}

void PopUpMenuButton::selectItemAt(int index)
{
    if (!this->menu() || this->menu()->numberOfItems() < 1)
        return;
    // An index out of range falls back to the first item; for example, index 7 in a three-item
    // menu selects item 0. The item is then chosen by title, so an earlier item with the same
    // title wins.
    auto item = this->menu()->itemAtIndex(index);
    if (!item)
        item = this->menu()->itemAtIndex(0);
    selectItem(item->title(), nullptr, true);
}

bool PopUpMenuButton::selectItemWithTag(int tag, const std::shared_ptr<Menu>& menu)
{
    if (!m_altersStateOfSelectedItem || !this->menu())
        return false;
    auto target = menu ? menu : this->menu();
    // Only the given level is searched for the tag. The match is then re-selected by title, so
    // another item with the same title may be the one switched on.
    for (auto& item : target->items()) {
        if (item->tag() == tag) {
            selectItem(item->title(), target, true);
            return true;
        }
    }
    return false;
}

void PopUpMenuButton::select(const std::vector<std::string>& titles)
{
    // Does nothing in single selection, which makes setSelectedTitles a no-op there. Titles that
    // are not found are skipped.
    if (!m_multipleSelection)
        return;
    selectNone();
    for (auto& title : titles)
        selectItem(title, nullptr, true);
    update();
}

void PopUpMenuButton::selectNextItem()
{
    if (m_multipleSelection || !this->menu())
        return;
    const auto items = this->menu()->items();
    // Only top-level items are looked at. The successor of the first item that is on is chosen,
    // wrapping around; for example, with A, B and C where C is on, A is selected. When nothing is
    // on, nothing happens.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->state() != ControlStateValue::on)
            continue;
        auto& next = i + 1 < items.size() ? items[i + 1] : items.front();
        selectItem(next->title(), nullptr, true);
        return;
    }
}

bool PopUpMenuButton::contains(const std::string& title) const
{
    if (!this->menu())
        return false;
    // Only top-level titles are compared, and letter case is ignored.
    for (auto& item : this->menu()->items())
        if (caseInsensitiveCompare(item->title(), title) == 0)
            return true;
    return false;
}

} // namespace VURIV
