/*
 * Keeps a list of recent searches that holds no duplicates, puts the newest first and is capped by
 * the maximum count. Each action the field sends records the current text there. A press in the
 * left strip pops up a menu built from a template, in which tagged placeholder items expand into
 * recent searches or drop out. The menu's items send two actions back to this field, which
 * performAction handles: choosing a recent search, or clearing the list.
 */
#include "Platform/AppKit/SearchField.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/MenuItem.hpp"

#include <algorithm>

namespace platform {

namespace {
    constexpr const char* chooseRecentAction = "chooseRecentSearch:";
    constexpr const char* clearRecentsAction = "clearRecentSearches:";
}

SearchField::SearchField()
    : TextField()
{
}

SearchField::SearchField(const Rect& frame)
    : TextField(frame)
{
}

SearchField::SearchField(const Coder& coder)
    : TextField(coder)
{
}

// Empty strings and later duplicates are dropped, keeping the first occurrence, and then the list
// is cut to the maximum. For example, ["a", "", "b", "a"] with a maximum of 1 becomes ["a"].
void SearchField::setRecentSearches(std::vector<std::string> searches)
{
    m_recents.clear();
    for (auto& text : searches)
        if (!text.empty() && std::find(m_recents.begin(), m_recents.end(), text) == m_recents.end())
            m_recents.push_back(std::move(text));
    if (int(m_recents.size()) > m_maximumRecents)
        m_recents.resize(std::size_t(m_maximumRecents));
}

void SearchField::setMaximumRecents(int count)
{
    // Negative counts become 0, and a maximum of 0 also stops addRecent from recording anything.
    m_maximumRecents = std::max(0, count);
    if (int(m_recents.size()) > m_maximumRecents)
        m_recents.resize(std::size_t(m_maximumRecents));
}

void SearchField::addRecent(const std::string& text)
{
    if (text.empty() || m_maximumRecents == 0)
        return;
    // An existing entry moves to the front instead of appearing twice, so adding "a" to ["b", "a"]
    // gives ["a", "b"].
    std::erase(m_recents, text);
    m_recents.insert(m_recents.begin(), text);
    if (int(m_recents.size()) > m_maximumRecents)
        m_recents.resize(std::size_t(m_maximumRecents));
}

// Returns null when there is no template. With automatic enabling turned off, the enabled states
// set here stay as they are.
std::shared_ptr<Menu> SearchField::searchMenu()
{
    if (!m_template)
        return nullptr;
    auto menu = Menu::make(m_template->title());
    menu->setFont(m_template->font());
    menu->setAppearance(m_template->appearance());
    menu->setAutoenablesItems(false);
    auto self = std::static_pointer_cast<Responder>(shared_from_this());
    const bool hasRecents = !m_recents.empty();
    for (auto& item : m_template->items()) {
        switch (item->tag()) {
        case recentsTitleMenuItemTag:
        case noRecentsMenuItemTag: {
            // The recents title shows only when recent searches exist, and the "no recents" item
            // only when none do.
            if (hasRecents != (item->tag() == recentsTitleMenuItemTag))
                break;
            auto copy = item->copy();
            copy->setEnabled(false);
            menu->addItem(copy);
            break;
        }
        // This placeholder expands into one indented item per recent search, each aimed back at
        // this field.
        case recentsMenuItemTag:
            for (auto& text : m_recents) {
                auto recent = MenuItem::make(text, chooseRecentAction);
                recent->setTarget(self);
                recent->setIndentationLevel(1);
                menu->addItem(recent);
            }
            break;
        case clearRecentsMenuItemTag:
            if (hasRecents) {
                auto copy = item->copy();
                copy->setTarget(self);
                copy->setAction(clearRecentsAction);
                copy->setEnabled(true);
                menu->addItem(copy);
            }
            break;
        default:
            menu->addItem(item->copy());
            break;
        }
    }
    return menu;
}

bool SearchField::popUpSearchMenu()
{
    auto menu = searchMenu();
    if (!menu)
        return false;
    // In a flipped view the field's bottom edge is at y = height, and in an unflipped one it is at
    // y = 0.
    const Point below = isFlipped() ? Point(0, bounds().height()) : Point(0, 0);
    return menu->popUpMenuPositioningItem(nullptr, below, this);
}

bool SearchField::sendAction(const std::string& action, const std::shared_ptr<Responder>& target)
{
    // Every action records the text first; empty text is left out by addRecent.
    addRecent(stringValue());
    return TextField::sendAction(action, target);
}

void SearchField::mouseDown(const Event& event)
{
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    // The left strip opens the menu only when a template is set; otherwise the press goes to the
    // text field.
    if (m_template && point.x < searchButtonWidth) {
        popUpSearchMenu();
        return;
    }
    TextField::mouseDown(event);
}

bool SearchField::respondsToAction(const std::string& selector) const
{
    return selector == chooseRecentAction || selector == clearRecentsAction || TextField::respondsToAction(selector);
}

bool SearchField::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // The chosen text replaces the field's contents and the field's action is sent again, which
    // also moves that text to the front of the recent searches. The selector counts as handled
    // even when the sender is not a menu item.
    if (selector == chooseRecentAction) {
        if (auto item = senderAs<MenuItem>(sender)) {
            setStringValue(item->title());
            sendAction(action(), target());
        }
        return true;
    }
    if (selector == clearRecentsAction) {
        m_recents.clear();
        return true;
    }
    return TextField::performAction(selector, sender);
}

} // namespace platform
