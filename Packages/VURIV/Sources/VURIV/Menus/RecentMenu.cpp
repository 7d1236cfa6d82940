/*
 * A recent-items menu. make() builds it as a shared object, then adds the separator and clear
 * item, whose targets need weak_from_this(). insert() removes a duplicate, puts the item on top
 * and targets it at the menu. rebuild() then re-reads m_urls from the items, and choosing an item
 * goes through performActionForItemAtIndex.
 */
#include "VURIV/Menus/RecentMenu.hpp"

#include "VURIV/Menus/URLMenuItem.hpp"

#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<RecentMenu> RecentMenu::make(std::string title)
{
    // The menu is created by make_shared first so that weak_from_this() in clearItem() and
    // insert() can lock.
    auto menu = std::make_shared<RecentMenu>(std::move(title));
    menu->clearItem();
    menu->resetItems();
    return menu;
}

RecentMenu::RecentMenu(std::string title)
    : DarkMenu(std::move(title))
{
}

RecentMenu::RecentMenu(const Coder& coder)
    : DarkMenu(coder)
{
}

RecentMenu::~RecentMenu()
{
    m_eventHandler = nullptr;
}

const std::shared_ptr<MenuItem>& RecentMenu::clearItem()
{
    if (!m_clearItem) {
        m_clearItem = MenuItem::make(clearTitle, handleActionSelector, "");
        // Before the menu is owned by a shared_ptr, lock() yields null and the item would get no
        // target.
        m_clearItem->setTarget(std::static_pointer_cast<Responder>(weak_from_this().lock()));
    }
    return m_clearItem;
}

std::vector<std::string> RecentMenu::paths() const
{
    std::vector<std::string> paths;
    // This picks path() for something that exists on disk and absoluteString() for anything else.
    for (auto& url : m_urls)
        paths.push_back(QRVKUtils::exists(url) ? url.path() : url.absoluteString());
    return paths;
}

void RecentMenu::resetItems()
{
    // Every item, entries included, is removed. The separator is new each time, while the clear
    // item stays the same object.
    removeAllItems();
    m_separatorItem = MenuItem::separatorItem();
    addItem(m_separatorItem);
    addItem(clearItem());
}

bool RecentMenu::isFixedItem(const MenuItem& item) const
{
    // The check compares by address, not title, so an entry titled "Clear Menu" is not protected.
    return &item == m_separatorItem.get() || &item == m_clearItem.get();
}

void RecentMenu::clear()
{
    resetItems();
    m_urls.clear();
}

void RecentMenu::insert(const std::vector<Url>& urls)
{
    for (auto& url : urls)
        insert(url);
}

void RecentMenu::insert(const Url& url)
{
    insert(std::static_pointer_cast<MenuItem>(URLMenuItem::make(url)));
}

void RecentMenu::insert(const std::shared_ptr<MenuItem>& item)
{
    if (!item)
        return;
    // Items are matched by URL only when the new item is a URL item with a URL; otherwise they are
    // matched by title.
    auto urlItem = std::dynamic_pointer_cast<URLMenuItem>(item);
    const bool byUrl = urlItem && urlItem->url();
    const int count = numberOfItems();
    for (int index = 0; index < count; ++index) {
        auto existing = itemAtIndex(index);
        // The item itself is skipped (re-inserting it only moves it to the top), and so are the
        // fixed items.
        if (!existing || existing == item || isFixedItem(*existing))
            continue;
        bool same = false;
        if (byUrl) {
            auto existingUrl = std::dynamic_pointer_cast<URLMenuItem>(existing);
            same = existingUrl && existingUrl->url()
                && existingUrl->url()->absoluteString() == urlItem->url()->absoluteString();
        } else {
            same = existing->title() == item->title();
        }
        if (same) {
            removeItem(existing);
            // Only the first duplicate is removed. Breaking here also keeps the index from running
            // past the shrunk menu.
            break;
        }
    }
    item->setAction(handleActionSelector);
    item->setTarget(std::static_pointer_cast<Responder>(weak_from_this().lock()));
    // Example: with [a, sep, Clear], inserting b gives [b, a, sep, Clear]. Inserting a again then
    // removes the old a and gives [a, b, sep, Clear].
    insertItem(item, 0);
    rebuild();
}

void RecentMenu::rebuild()
{
    m_urls.clear();
    for (auto& item : items())
        if (auto urlItem = std::dynamic_pointer_cast<URLMenuItem>(item); urlItem && urlItem->url())
            m_urls.push_back(*urlItem->url());
}

void RecentMenu::performActionForItemAtIndex(int index)
{
    auto item = itemAtIndex(index);
    if (!item)
        return;
    if (item == m_clearItem) {
        clear();
        return;
    }
    // The handler is copied first, so a handler that replaces itself with setEventHandler still
    // finishes running.
    if (auto handler = m_eventHandler)
        handler(item);
}

bool RecentMenu::respondsToAction(const std::string& selector) const
{
    // This claims handleAction:, so the items targeted at the menu stay enabled.
    return selector == handleActionSelector || DarkMenu::respondsToAction(selector);
}

bool RecentMenu::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // The menu's own choice handling does the work; the action itself does nothing.
    return selector == handleActionSelector || DarkMenu::performAction(selector, sender);
}

} // namespace VURIV
