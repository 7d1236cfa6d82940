/*
 * Draws the pop-up button's cell and runs its choice of items. The cell narrows the title's frame
 * and paints a rounded accent box with two white chevrons at the trailing edge. The button keeps
 * its items in a Menu and the choice in m_selectedIndex, and every change of selection goes
 * through selectItemAtIndex, which sets each item's on/off state and copies the chosen title into
 * the button. A click or a keyboard click aims every item at the button and pops the menu up; the
 * chosen item comes back through performAction under the selector below, which selects it and then
 * sends the button's own action.
 */
#include "Platform/AppKit/PopUpButton.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/MenuItem.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Path.hpp"

#include <algorithm>

namespace platform {

namespace {
    // The selector every item is given; respondsToAction and performAction recognise it.
    constexpr const char* itemAction = "popUpButtonItemChosen:";
}

PopUpButtonCell::PopUpButtonCell()
{
    setAlignment(TextAlignment::left);
}

Rect PopUpButtonCell::indicatorRectForBounds(const Rect& cellFrame) const
{
    // The height is the cell's height less 8, at most 18 and never below 0. A 26-high cell gives
    // 18, placed 4 down from its top and 20 in from its right edge.
    const double height = std::max(0.0, std::min(cellFrame.size.height - 2 * (indicatorMargin + 1), 18.0));
    return Rect(cellFrame.maxX() - 1 - indicatorMargin - indicatorWidth,
        cellFrame.origin.y + (cellFrame.size.height - height) / 2, indicatorWidth, height);
}

Size PopUpButtonCell::cellSize() const
{
    auto size = ButtonCell::cellSize();
    // Room for the indicator and its margin: 19 points.
    size.width += indicatorWidth + indicatorMargin;
    return size;
}

void PopUpButtonCell::drawInteriorWithFrame(const Rect& cellFrame, View& controlView)
{
    auto* context = GraphicsContext::current();
    // Without a current context nothing is drawn, not even the title.
    if (!context)
        return;
    // The title keeps clear of the indicator.
    Rect titleFrame = cellFrame;
    titleFrame.size.width = std::max(0.0, titleFrame.size.width - indicatorWidth - indicatorMargin);
    ButtonCell::drawInteriorWithFrame(titleFrame, controlView);

    const Rect indicator = indicatorRectForBounds(cellFrame);
    // Cells 8 or fewer points high have no room for the indicator.
    if (indicator.isEmpty())
        return;
    // Saved so that the halved alpha and the colours do not reach later drawing.
    context->saveGraphicsState();
    if (!isEnabled())
        context->setAlpha(context->alpha() * 0.5);
    context->setFillColor(Color::controlAccentColor());
    context->fillPath(Path::roundedRect(indicator, 4));
    // Two chevrons pointing away from the middle: the same picture whichever way the view is flipped.
    const double midX = indicator.midX(), midY = indicator.midY();
    // Each chevron is 6 wide, its base 1.5 from the middle and its tip 4 from the middle.
    const double halfWidth = 3, rise = 2.5, gap = 1.5;
    Path chevrons;
    chevrons.moveTo({ midX - halfWidth, midY + gap });
    chevrons.lineTo({ midX, midY + gap + rise });
    chevrons.lineTo({ midX + halfWidth, midY + gap });
    chevrons.moveTo({ midX - halfWidth, midY - gap });
    chevrons.lineTo({ midX, midY - gap - rise });
    chevrons.lineTo({ midX + halfWidth, midY - gap });
    context->setStrokeColor(Color::whiteColor());
    qt::StrokeStyle style;
    style.width = 1.5;
    style.cap = qt::LineCap::round;
    style.join = qt::LineJoin::round;
    context->strokePath(chevrons, style);
    context->restoreGraphicsState();
}

PopUpButton::PopUpButton()
    : PopUpButton(Rect { 0, 0, 120, 26 })
{
}

PopUpButton::PopUpButton(const Rect& frame)
    : Button(frame, std::make_shared<PopUpButtonCell>())
{
    initialize();
}

PopUpButton::PopUpButton(const Coder& coder)
    : Button(coder, std::make_shared<PopUpButtonCell>())
{
    initialize();
    // "Ask|Always|Never" gives three items. An empty text gives one item with an empty title, and
    // "a||b" gives an empty middle item.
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
    // Read after the items, so that it overrides the first item, which adding selected.
    if (auto index = coder.decodeInteger("selectedIndex"))
        selectItemAtIndex(int(*index));
}

void PopUpButton::initialize()
{
    // Made before any item can be added, since every item goes into this menu.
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
    // -1 clears the selection and empties the title.
    selectItemAtIndex(-1);
}

std::shared_ptr<MenuItem> PopUpButton::itemAtIndex(int index) const
{
    // -1 and out-of-range indexes give null, so selectedItem is null while nothing is selected.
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
    // With 3 items, an index of 5 gives -1: every item is off and the title is empty.
    m_selectedIndex = index >= 0 && index < numberOfItems() ? index : -1;
    for (int i = 0; i < numberOfItems(); ++i)
        m_menu->itemAtIndex(i)->setState(i == m_selectedIndex ? ControlStateValue::on : ControlStateValue::off);
    setTitle(titleOfSelectedItem());
    setNeedsDisplay(true);
}

void PopUpButton::mouseDown(const Event&)
{
    performKeyboardClick();
}

bool PopUpButton::performKeyboardClick()
{
    // Answers true, so the key counts as handled even when no menu opens.
    if (!isEnabled() || numberOfItems() == 0)
        return true;
    // Aimed on every showing, because items added before the button had an owner have no target.
    for (const auto& item : m_menu->items())
        item->setTarget(shared_from_this());
    // The menu is at least as wide as the button it drops from, for this showing only.
    const double ownMinimum = m_menu->minimumWidth();
    m_menu->setMinimumWidth(std::max(ownMinimum, bounds().width()));
    // With nothing selected, the menu is positioned without a selected item.
    m_menu->popUpMenuPositioningItem(selectedItem(), { 0, 0 }, this);
    m_menu->setMinimumWidth(ownMinimum);
    return true;
}

void PopUpButton::itemChosen(const std::shared_ptr<ActionSender>& sender)
{
    auto item = senderAs<MenuItem>(sender);
    // A sender that is not an item of this menu changes nothing and sends nothing.
    if (!item)
        return;
    const int index = m_menu->indexOfItem(*item);
    if (index < 0)
        return;
    selectItemAtIndex(index);
    // Only a choice from the menu reaches here, so choices made from code send no action.
    sendOwnAction();
}

bool PopUpButton::respondsToAction(const std::string& selector) const
{
    return selector == itemAction || Button::respondsToAction(selector);
}

bool PopUpButton::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // Every other selector is left to Button.
    if (selector != itemAction)
        return Button::performAction(selector, sender);
    itemChosen(sender);
    return true;
}

} // namespace platform
