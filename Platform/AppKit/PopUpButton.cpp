#include "Platform/AppKit/PopUpButton.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/MenuItem.hpp"

namespace platform {

namespace {
    constexpr const char* itemAction = "popUpButtonItemChosen:";
}

PopUpButton::PopUpButton()
    : PopUpButton(Rect { 0, 0, 120, 26 })
{
}

PopUpButton::PopUpButton(const Rect& frame)
    : Button(frame)
{
    initialize();
}

PopUpButton::PopUpButton(const Coder& coder)
    : Button(coder)
{
    initialize();
    if (auto titles = coder.decodeString("itemTitles")) {
        std::vector<std::string> items;
        std::string::size_type start = 0;
        while (true) {
            const auto bar = titles->find('|', start);
            items.push_back(titles->substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        addItemsWithTitles(items);
    }
    if (auto index = coder.decodeInteger("selectedIndex"))
        selectItemAtIndex(int(*index));
}

void PopUpButton::initialize()
{
    m_menu = Menu::make();
    setBezelStyle(BezelStyle::rounded);
    setTitle("");
}

int PopUpButton::numberOfItems() const
{
    return m_menu->numberOfItems();
}

std::vector<std::string> PopUpButton::itemTitles() const
{
    std::vector<std::string> titles;
    for (const auto& item : m_menu->items())
        titles.push_back(item->title());
    return titles;
}

void PopUpButton::addItemWithTitle(const std::string& title)
{
    auto item = m_menu->addItem(title, itemAction, "");
    // Made by a decoding constructor the button has no owner yet; mouseDown aims the items then.
    if (auto self = weak_from_this().lock())
        item->setTarget(self);
    // The first item added to an empty button is the selected one, as on the platform.
    if (m_selectedIndex < 0)
        selectItemAtIndex(0);
}

void PopUpButton::addItemsWithTitles(const std::vector<std::string>& titles)
{
    for (const auto& title : titles)
        addItemWithTitle(title);
}

void PopUpButton::removeAllItems()
{
    m_menu->removeAllItems();
    selectItemAtIndex(-1);
}

std::shared_ptr<MenuItem> PopUpButton::itemAtIndex(int index) const
{
    if (index < 0 || index >= numberOfItems())
        return nullptr;
    return m_menu->itemAtIndex(index);
}

std::string PopUpButton::titleOfSelectedItem() const
{
    auto item = selectedItem();
    return item ? item->title() : std::string();
}

void PopUpButton::selectItemAtIndex(int index)
{
    m_selectedIndex = index >= 0 && index < numberOfItems() ? index : -1;
    for (int i = 0; i < numberOfItems(); ++i)
        m_menu->itemAtIndex(i)->setState(i == m_selectedIndex ? ControlStateValue::on : ControlStateValue::off);
    setTitle(titleOfSelectedItem());
    setNeedsDisplay(true);
}

void PopUpButton::mouseDown(const Event&)
{
    if (!isEnabled() || numberOfItems() == 0)
        return;
    for (const auto& item : m_menu->items())
        item->setTarget(shared_from_this());
    m_menu->popUpMenuPositioningItem(selectedItem(), { 0, 0 }, this);
}

void PopUpButton::itemChosen(const std::shared_ptr<ActionSender>& sender)
{
    auto item = senderAs<MenuItem>(sender);
    if (!item)
        return;
    const int index = m_menu->indexOfItem(*item);
    if (index < 0)
        return;
    selectItemAtIndex(index);
    sendOwnAction();
}

bool PopUpButton::respondsToAction(const std::string& selector) const
{
    return selector == itemAction || Button::respondsToAction(selector);
}

bool PopUpButton::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector != itemAction)
        return Button::performAction(selector, sender);
    itemChosen(sender);
    return true;
}

} // namespace platform
