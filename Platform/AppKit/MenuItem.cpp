/*
 * Implements menu items: construction, separators, copying, key-equivalent matching and sending
 * the item's action. An item reaches its menu through `m_menu` and links a submenu back to that
 * menu as the submenu's supermenu. `isHiddenOrHasHiddenAncestor` follows these links upward
 * through each supermenu's holder item. `performAction` sends the action with the item itself as
 * the sender, so the item must be owned by a `std::shared_ptr`.
 */
#include "Platform/AppKit/MenuItem.hpp"

#include "Platform/AppKit/Menu.hpp"

#include <cctype>
#include <sstream>

namespace platform {

namespace {

    // Folds case per byte, so only single-byte characters compare case-insensitively.
    std::string lowered(const std::string& text)
    {
        std::string result = text;
        for (auto& c : result)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return result;
    }

    bool isUpperLetter(const std::string& key)
    {
        return key.size() == 1 && std::isupper(static_cast<unsigned char>(key[0]));
    }

} // namespace

MenuItem::MenuItem() = default;

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : m_title(std::move(title))
    , m_action(std::move(action))
    , m_keyEquivalent(std::move(keyEquivalent))
{
}

MenuItem::~MenuItem() = default;

std::shared_ptr<MenuItem> MenuItem::make(std::string title, std::string action, std::string keyEquivalent)
{
    return std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
}

std::shared_ptr<MenuItem> MenuItem::separatorItem()
{
    auto item = std::make_shared<MenuItem>();
    // A separator starts disabled and keeps its flag through `copy`.
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

void MenuItem::setTitle(std::string title)
{
    m_title = std::move(title);
}

void MenuItem::setState(ControlStateValue state)
{
    m_state = state;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu)
{
    if (m_submenu == submenu)
        return;
    // Detach the old submenu first, so it no longer names this item's menu as its supermenu.
    if (m_submenu)
        m_submenu->m_supermenu.reset();
    m_submenu = std::move(submenu);
    if (m_submenu)
        m_submenu->m_supermenu = m_menu;
}

bool MenuItem::isHiddenOrHasHiddenAncestor() const
{
    if (m_hidden)
        return true;
    auto menu = m_menu.lock();
    auto super = menu ? menu->supermenu() : nullptr;
    if (!super)
        return false;
    // The holder is the supermenu's item whose submenu is this menu; the check recurses through
    // it. For example, in menu bar → Edit item → Edit menu → Find item, Find counts as hidden when
    // the Edit item is hidden.
    int index = super->indexOfItemWithSubmenu(*menu);
    return index >= 0 && super->itemAtIndex(index)->isHiddenOrHasHiddenAncestor();
}

bool MenuItem::matchesKeyEquivalent(const Event& event) const
{
    if (m_keyEquivalent.empty() || event.type() != EventType::keyDown)
        return false;
    const auto relevant
        = ModifierFlags::shift | ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;
    auto expected = m_keyMask & relevant;
    // For example, key "S" with mask command expects command+shift, and the event's "s" matches
    // after lowering; key "s" with the same mask rejects a press that holds Shift.
    if (isUpperLetter(m_keyEquivalent))
        expected = expected | ModifierFlags::shift;
    if ((event.modifierFlags() & relevant) != expected)
        return false;
    return lowered(event.charactersIgnoringModifiers()) == lowered(m_keyEquivalent);
}

std::shared_ptr<MenuItem> MenuItem::copy() const
{
    // The copy belongs to no menu, so the copied submenu's supermenu link is empty here.
    auto item = m_separator ? separatorItem() : std::make_shared<MenuItem>();
    item->m_title = m_title;
    item->m_action = m_action;
    item->m_target = m_target;
    item->m_keyEquivalent = m_keyEquivalent;
    item->m_keyMask = m_keyMask;
    item->m_state = m_state;
    item->m_image = m_image;
    item->m_onStateImage = m_onStateImage;
    item->m_offStateImage = m_offStateImage;
    item->m_mixedStateImage = m_mixedStateImage;
    if (m_submenu)
        item->setSubmenu(m_submenu->copy());
    item->m_tag = m_tag;
    item->m_identifier = m_identifier;
    item->m_toolTip = m_toolTip;
    item->m_representedObject = m_representedObject;
    item->m_indentationLevel = m_indentationLevel;
    item->m_enabled = m_enabled;
    item->m_hidden = m_hidden;
    item->m_view = m_view;
    return item;
}

bool MenuItem::performAction()
{
    // With no action there is nothing to send, so this answers not handled.
    if (m_action.empty())
        return false;
    return sendAction(m_action, target(), std::static_pointer_cast<MenuItem>(shared_from_this()));
}

std::string MenuItem::description() const
{
    std::ostringstream out;
    // A separator shows none of the other fields.
    if (m_separator)
        return "<MenuItem separator>";
    out << "<MenuItem \"" << m_title << "\"";
    if (!m_action.empty())
        out << " action " << m_action;
    if (!m_keyEquivalent.empty())
        out << " key \"" << m_keyEquivalent << "\"";
    out << " state " << m_state.rawValue << " tag " << m_tag << ">";
    return out.str();
}

} // namespace platform
