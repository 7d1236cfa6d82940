/*
 * Keeps a menu's ordered items, computes their enabling, matches key equivalents and shows the
 * menu as a native popup through the qt presenter. Each item records the menu holding it, and
 * adopt keeps that back-pointer and a submenu's supermenu in step as items move. Before matching
 * keys or showing, the delegate's menuNeedsUpdate runs and then update. A popup is built by
 * entriesFor, which skips hidden items, and the chosen path is mapped back by itemAtPath, which
 * must skip them the same way.
 */
#include "Platform/AppKit/Menu.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"

#include <algorithm>

namespace platform {

namespace {

    // A key equivalent as the native menu writes it beside the title.
    std::string shortcutText(const MenuItem& item)
    {
        // An item with no key equivalent shows no shortcut text.
        const auto& key = item.keyEquivalent();
        if (key.empty())
            return {};
        std::string keyName;
        // Named keys map to words; three-byte keys whose last byte lies from 0x84 to 0x9B become
        // function keys by offset, so 0x84 gives "F1" and 0x86 gives "F3"; anything else is
        // written as it is.
        if (key == "\r" || key == "\n")
            keyName = "Return";
        else if (key == "\x1b")
            keyName = "Esc";
        else if (key == "\x7f" || key == "\b")
            keyName = "Backspace";
        else if (key == "\t")
            keyName = "Tab";
        else if (key == " ")
            keyName = "Space";
        else if (key == "\xEF\x9C\x80")
            keyName = "Up";
        else if (key == "\xEF\x9C\x81")
            keyName = "Down";
        else if (key == "\xEF\x9C\x82")
            keyName = "Left";
        else if (key == "\xEF\x9C\x83")
            keyName = "Right";
        else if (key.size() == 3 && static_cast<unsigned char>(key[0]) == 0xEF
            && static_cast<unsigned char>(key[1]) == 0x9C && static_cast<unsigned char>(key[2]) >= 0x84
            && static_cast<unsigned char>(key[2]) <= 0x9B)
            keyName = "F" + std::to_string(static_cast<unsigned char>(key[2]) - 0x84 + 1);
        else
            keyName = key;
        // Modifiers are written in the order Meta, Alt, Shift, Ctrl, control as Meta and command
        // as Ctrl; a single capital letter adds Shift even when the mask lacks it, so "S" with
        // command gives "Shift+Ctrl+S".
        auto mask = item.keyEquivalentModifierMask();
        std::string text;
        if (mask.contains(ModifierFlags::control))
            text += "Meta+";
        if (mask.contains(ModifierFlags::option))
            text += "Alt+";
        if (mask.contains(ModifierFlags::shift) || (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z'))
            text += "Shift+";
        if (mask.contains(ModifierFlags::command))
            text += "Ctrl+";
        // Only a one-character name is uppercased: "q" becomes "Q", while "Return" or "F3" stay as
        // they are.
        for (auto& c : keyName)
            if (keyName.size() == 1)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text + keyName;
    }

    // The native menu's entries for the visible items; `shown` keeps the items in the same order.
    std::vector<qt::MenuEntry> entriesFor(Menu& menu, std::vector<std::shared_ptr<MenuItem>>& shown)
    {
        std::vector<qt::MenuEntry> entries;
        for (auto& item : menu.items()) {
            // A hidden item gets neither an entry nor a place in `shown`, so entry i and shown[i]
            // are the same item.
            if (item->isHidden())
                continue;
            shown.push_back(item);
            qt::MenuEntry entry;
            entry.separator = item->isSeparatorItem();
            entry.title = item->title();
            entry.enabled = item->isEnabled();
            entry.state = static_cast<int>(item->state().rawValue);
            entry.shortcut = shortcutText(*item);
            entry.toolTip = item->toolTip();
            // Icons are rendered at 16 by 16 pixels; the on-state image is used only while the
            // item is on.
            if (auto& image = item->image())
                entry.icon = image->bitmapForPixelSize(16, 16);
            if (auto& mark = item->onStateImage(); mark && item->state() == ControlStateValue::on)
                entry.onStateIcon = mark->bitmapForPixelSize(16, 16);
            // Each submenu runs its delegate and update while its parent is built, so nested
            // entries show current enabling; its items stay out of `shown`, so only top-level
            // items can be the initial or highlighted row.
            if (auto submenu = item->submenu()) {
                if (auto delegate = submenu->delegate())
                    delegate->menuNeedsUpdate(*submenu);
                submenu->update();
                std::vector<std::shared_ptr<MenuItem>> ignored;
                entry.children = entriesFor(*submenu, ignored);
            }
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    std::shared_ptr<MenuItem> itemAtPath(Menu& menu, const qt::MenuPath& path, std::size_t level = 0)
    {
        // path[level] counts visible items only: with items A, hidden B, C, the path {1} gives C.
        // A path going past the last visible item or through an item without a submenu gives null;
        // the path must not be empty.
        int visible = -1;
        for (auto& item : menu.items()) {
            if (item->isHidden() || ++visible != path[level])
                continue;
            if (level + 1 == path.size())
                return item;
            return item->submenu() ? itemAtPath(*item->submenu(), path, level + 1) : nullptr;
        }
        return nullptr;
    }

} // namespace

Menu::Menu(std::string title)
    : m_title(std::move(title))
{
}

Menu::~Menu() = default;

std::shared_ptr<Menu> Menu::make(std::string title)
{
    return std::make_shared<Menu>(std::move(title));
}

std::weak_ptr<Menu> Menu::weakSelf()
{
    // weak_from_this is empty unless a shared_ptr owns the menu, as make ensures; otherwise
    // adopted items would get an empty back-pointer.
    return std::static_pointer_cast<Menu>(weak_from_this().lock());
}

void Menu::adopt(const std::shared_ptr<MenuItem>& item)
{
    // An item held by another menu is removed there first; one already held here keeps its slot
    // until insertItem erases it.
    if (auto old = item->menu(); old && old.get() != this)
        old->removeItem(item);
    item->m_menu = weakSelf();
    if (item->m_submenu)
        item->m_submenu->m_supermenu = weakSelf();
}

void Menu::addItem(const std::shared_ptr<MenuItem>& item)
{
    insertItem(item, numberOfItems());
}

std::shared_ptr<MenuItem> Menu::addItem(std::string title, std::string action, std::string keyEquivalent)
{
    auto item = MenuItem::make(std::move(title), std::move(action), std::move(keyEquivalent));
    addItem(item);
    return item;
}

void Menu::insertItem(const std::shared_ptr<MenuItem>& item, int index)
{
    if (!item)
        return;
    adopt(item);
    // The item may have been here already: place it anew.
    std::erase(m_items, item);
    // The index counts after the item's old slot is removed and is clamped: moving A in [A, B, C]
    // to 2 gives [B, C, A]; 10 appends and -3 puts it first.
    auto at = std::clamp(index, 0, numberOfItems());
    m_items.insert(m_items.begin() + at, item);
}

void Menu::removeItem(const std::shared_ptr<MenuItem>& item)
{
    // Only an item found here loses its back-pointer; its submenu's supermenu is left as it was.
    auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found == m_items.end())
        return;
    (*found)->m_menu.reset();
    m_items.erase(found);
}

void Menu::removeItemAtIndex(int index)
{
    if (auto item = itemAtIndex(index))
        removeItem(item);
}

void Menu::removeAllItems()
{
    for (auto& item : m_items)
        item->m_menu.reset();
    m_items.clear();
}

void Menu::setItems(std::vector<std::shared_ptr<MenuItem>> items)
{
    // Since insertItem erases before inserting, an item listed twice ends up once, at its last
    // place: [A, B, A] gives [B, A].
    removeAllItems();
    for (auto& item : items)
        addItem(item);
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(int index) const
{
    // Out-of-range indexes, including the -1 of a failed search, give null, so itemWithTitle and
    // itemWithTag need no check of their own.
    if (index < 0 || index >= numberOfItems())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

// Compares identity, not contents; every index search returns the first match or -1.
int Menu::indexOfItem(const MenuItem& item) const
{
    for (int i = 0; i < numberOfItems(); ++i)
        if (m_items[static_cast<std::size_t>(i)].get() == &item)
            return i;
    return -1;
}

int Menu::indexOfItemWithTitle(const std::string& title) const
{
    for (int i = 0; i < numberOfItems(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->title() == title)
            return i;
    return -1;
}

int Menu::indexOfItemWithTag(int tag) const
{
    for (int i = 0; i < numberOfItems(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->tag() == tag)
            return i;
    return -1;
}

int Menu::indexOfItemWithSubmenu(const Menu& submenu) const
{
    for (int i = 0; i < numberOfItems(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->submenu().get() == &submenu)
            return i;
    return -1;
}

// `matches` sees every item's representedObject, including empty ones.
int Menu::indexOfItemWithRepresentedObject(const std::function<bool(const std::any&)>& matches) const
{
    for (int i = 0; i < numberOfItems(); ++i)
        if (matches(m_items[static_cast<std::size_t>(i)]->representedObject()))
            return i;
    return -1;
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& title) const
{
    return itemAtIndex(indexOfItemWithTitle(title));
}

std::shared_ptr<MenuItem> Menu::itemWithTag(int tag) const
{
    return itemAtIndex(indexOfItemWithTag(tag));
}

std::shared_ptr<Appearance> Menu::effectiveAppearance() const
{
    // A menu without its own appearance follows the application's.
    if (m_appearance)
        return m_appearance;
    return Application::shared()->effectiveAppearance();
}

void Menu::update()
{
    // With autoenabling off, each item keeps whatever enabling it was given.
    if (!m_autoenablesItems)
        return;
    for (auto& item : m_items) {
        if (item->isSeparatorItem())
            continue;
        // Separators keep their state and submenu items are always enabled; an item without an
        // action or without a target is disabled; a target implementing MenuItemValidation
        // decides, any other target enables. Hidden items are updated too.
        if (item->submenu()) {
            item->m_enabled = true;
            continue;
        }
        if (item->action().empty()) {
            item->m_enabled = false;
            continue;
        }
        auto target = targetForAction(item->action(), item->target(), item);
        if (!target) {
            item->m_enabled = false;
            continue;
        }
        auto* validator = dynamic_cast<MenuItemValidation*>(target.get());
        item->m_enabled = validator ? validator->validateMenuItem(*item) : true;
    }
}

bool Menu::performKeyEquivalent(const Event& event)
{
    // Only key-down events are matched.
    if (event.type() != EventType::keyDown)
        return false;
    if (auto delegate = this->delegate())
        delegate->menuNeedsUpdate(*this);
    update();
    // Iterates over a copy because an action may change the items; submenus are searched depth
    // first, each running its own delegate and update, and the first enabled match wins. Hidden
    // items and their submenus are skipped.
    for (auto& item : std::vector(m_items)) {
        if (item->isHidden())
            continue;
        if (auto submenu = item->submenu()) {
            if (submenu->performKeyEquivalent(event))
                return true;
            continue;
        }
        if (item->isEnabled() && item->matchesKeyEquivalent(event)) {
            item->performAction();
            return true;
        }
    }
    return false;
}

void Menu::performActionForItemAtIndex(int index)
{
    if (auto item = itemAtIndex(index))
        item->performAction();
}

std::shared_ptr<MenuItem> Menu::popUpAtScreenPoint(
    Point screenPoint, const std::shared_ptr<MenuItem>& positioning, const View* place)
{
    auto self = shared_from_this(); // the menu outlives its own wait
    auto delegate = this->delegate();
    if (delegate)
        delegate->menuNeedsUpdate(*this);
    update();
    std::vector<std::shared_ptr<MenuItem>> shown;
    auto entries = entriesFor(*this, shown);
    int initial = -1;
    // The positioning item sets the row the menu opens at; the highlighted row is used only when
    // there is none.
    const auto highlighted = positioning ? nullptr : itemHighlightedOnOpen();
    qt::MenuStyle style;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == positioning)
            initial = static_cast<int>(i);
        if (highlighted && shown[i] == highlighted)
            style.highlighted = static_cast<int>(i);
    }
    // A menu with its own appearance, or shown without a view, uses the menu's effective
    // appearance; otherwise the view's is used.
    auto look = appearance() || !place ? effectiveAppearance() : place->effectiveAppearance();
    style.dark = look && look->isDark();
    // 0 is passed when the menu has no font of its own.
    style.fontPointSize = m_font ? m_font->pointSize() : 0;
    style.minimumWidth = m_minimumWidth;
    auto global = Screen::rectToGlobalTopLeft(Rect(screenPoint.x, screenPoint.y, 0, 0));
    if (delegate)
        delegate->menuWillOpen(*this);
    // menuWillOpen and menuDidClose bracket this call, and the choice is handled only after the
    // popup has closed.
    auto path = qt::popUpMenu(entries, style, global.origin.x, global.origin.y, initial);
    if (delegate)
        delegate->menuDidClose(*this);
    // A missing or empty path means the popup was dismissed without a choice.
    if (!path || path->empty())
        return nullptr;
    auto chosen = itemAtPath(*this, *path);
    // An item that is disabled by the time the path is mapped back returns null without acting.
    if (!chosen || !chosen->isEnabled())
        return nullptr;
    // The chosen item reads as highlighted only while its action runs.
    m_highlighted = chosen;
    // The menu that holds the item handles the choice (it may be a submenu of this one).
    auto holder = chosen->menu();
    // Falls back to the item's own performAction when its holder no longer lists it.
    int index = holder ? holder->indexOfItem(*chosen) : -1;
    if (holder && index >= 0)
        holder->performActionForItemAtIndex(index);
    else
        chosen->performAction();
    m_highlighted.reset();
    return chosen;
}

bool Menu::popUpMenuPositioningItem(const std::shared_ptr<MenuItem>& item, Point location, View* view)
{
    // Without a view, `location` is taken as a screen point; a view outside any window leaves the
    // point in window space.
    Point screenPoint = location;
    if (view) {
        auto window = view->window();
        Point inWindow = view->convertPointToView(location, nullptr);
        screenPoint = window ? window->convertPointToScreen(inWindow) : inWindow;
    }
    // True only when an enabled item was chosen and its action run.
    return popUpAtScreenPoint(screenPoint, item, view) != nullptr;
}

void Menu::popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, View* view)
{
    // A null menu shows nothing.
    if (!menu)
        return;
    // The event's window is preferred, then the view's; the view, or else the window's content
    // view, supplies the appearance.
    auto window = event.window();
    if (!window && view)
        window = view->window();
    Point screenPoint = window ? window->convertPointToScreen(event.locationInWindow()) : event.locationInWindow();
    menu->popUpAtScreenPoint(screenPoint, nullptr, view ? view : window ? window->contentView().get() : nullptr);
}

void Menu::cancelTracking()
{
    // Passed straight to the presenter; no state of this menu is touched.
    qt::cancelMenu();
}

std::shared_ptr<Menu> Menu::copy() const
{
    // The copy gets the same settings and delegate, and each item copied by item->copy() and
    // adopted by the new menu; the highlighted item and the supermenu are not carried over.
    auto menu = Menu::make(m_title);
    menu->m_font = m_font;
    menu->m_appearance = m_appearance;
    menu->m_minimumWidth = m_minimumWidth;
    menu->m_showsStateColumn = m_showsStateColumn;
    menu->m_autoenablesItems = m_autoenablesItems;
    menu->m_delegate = m_delegate;
    for (auto& item : m_items)
        menu->addItem(item->copy());
    return menu;
}

} // namespace platform
