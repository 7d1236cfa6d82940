/*
 * Implements a combo box: a text field whose cell reserves a trailing arrow button, with a list of
 * values shown through a menu built anew each time. A button click or a Down command runs
 * popUpList. A chosen menu item reaches the private ListTarget, which passes the item's tag to
 * itemChosen; that selects the item, writes its text into the field and sends the box's action.
 * The stored selection counts only while the field's text still equals that item's text.
 */
#include "Platform/AppKit/ComboBox.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/MenuItem.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>

namespace platform {

namespace {

    // Receives the list's choices.
    class ListTarget final : public Responder {
    public:
        // The box owns this target through m_listTarget, so the reference lives as long as the box
        // does.
        explicit ListTarget(ComboBox& box)
            : m_box(box)
        {
        }
        bool respondsToAction(const std::string& selector) const override
        {
            return selector == "comboBoxItemChosen:" || Responder::respondsToAction(selector);
        }
        bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
        {
            if (selector != "comboBoxItemChosen:")
                return Responder::performAction(selector, sender);
            // Answers true even for a sender that is no menu item; only a menu item's tag, which
            // listMenu sets to its index, reaches itemChosen.
            if (auto item = senderAs<MenuItem>(sender))
                m_box.itemChosen(item->tag());
            return true;
        }

    private:
        ComboBox& m_box;
    };

} // namespace

Rect ComboBoxCell::buttonRectForBounds(const Rect& bounds) const
{
    // Bounds at x 0 and width 100 give a button at x 82, 18 wide, over the full height.
    return { bounds.maxX() - buttonWidth, bounds.minY(), buttonWidth, bounds.height() };
}

Rect ComboBoxCell::titleRectForBounds(const Rect& bounds) const
{
    Rect rest = bounds;
    // Clamped at zero: width 100 leaves 82 for the text, and width 10 leaves 0 rather than -8.
    rest.size.width = std::max(0.0, bounds.width() - buttonWidth);
    return TextFieldCell::titleRectForBounds(rest);
}

void ComboBoxCell::drawWithFrame(const Rect& cellFrame, View& controlView)
{
    TextFieldCell::drawWithFrame(cellFrame, controlView);
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    const Rect button = buttonRectForBounds(cellFrame).insetBy(1, 1);
    context->setFillColor(isHighlighted() ? Color::selectedControlColor() : Color::controlColor());
    context->fillPath(Path::roundedRect(button, 3));
    // A chevron pointing down (in the view's own orientation).
    const double w = std::min(8.0, button.width() - 6);
    // With an 18-wide button inset to 16, w above is min(8, 10) = 8, so h is 4.
    const double h = w / 2;
    const bool flipped = controlView.isFlipped();
    // Flipped views grow y downward, so the signs swap and the tip faces down on screen either
    // way.
    const double top = flipped ? button.midY() - h / 2 : button.midY() + h / 2;
    const double bottom = flipped ? button.midY() + h / 2 : button.midY() - h / 2;
    Path chevron;
    chevron.moveTo({ button.midX() - w / 2, top });
    chevron.lineTo({ button.midX(), bottom });
    chevron.lineTo({ button.midX() + w / 2, top });
    context->setStrokeColor(isEnabled() ? Color::controlTextColor() : Color::disabledControlTextColor());
    qt::StrokeStyle style;
    style.width = 1.5;
    context->strokePath(chevron, style);
}

ComboBox::ComboBox()
    : ComboBox(Rect {})
{
}

ComboBox::ComboBox(const Rect& frame)
    : TextField(frame, std::make_shared<ComboBoxCell>())
    , m_listTarget(std::make_shared<ListTarget>(*this))
{
    setEditable(true);
    setBezeled(true);
    setDrawsBackground(true);
}

ComboBox::ComboBox(const Coder& coder)
    : TextField(coder, std::make_shared<ComboBoxCell>())
    , m_listTarget(std::make_shared<ListTarget>(*this))
{
    // Items as one text, "|" between them.
    if (auto items = coder.decodeString("items")) {
        // "a|b" yields "a" then "b"; an empty string yields one empty item, since npos makes
        // substr take the rest.
        std::string::size_type start = 0;
        for (;;) {
            auto bar = items->find('|', start);
            addItemWithObjectValue(Value(items->substr(start, bar == std::string::npos ? bar : bar - start)));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    // Clamped to 1..100 in 64 bits before the int cast.
    if (auto count = coder.decodeInteger("numberOfVisibleItems"))
        setNumberOfVisibleItems(int(std::clamp<std::int64_t>(*count, 1, 100)));
    // Decoded after the items so the index can find its item; an index out of range selects
    // nothing.
    if (auto index = coder.decodeInteger("selectedIndex"))
        selectItemAtIndex(int(*index));
}

ComboBoxCell& ComboBox::comboBoxCell() const
{
    return static_cast<ComboBoxCell&>(textFieldCell());
}

std::string ComboBox::textOf(const Value& value)
{
    // This text is also what indexOfSelectedItem compares with the field's text.
    if (auto* text = value.stringValue())
        return *text;
    return value.description();
}

void ComboBox::addItemWithObjectValue(Value value)
{
    m_items.push_back(std::move(value));
}

void ComboBox::addItemsWithObjectValues(const std::vector<Value>& values)
{
    m_items.insert(m_items.end(), values.begin(), values.end());
}

void ComboBox::insertItemWithObjectValue(Value value, int index)
{
    index = std::clamp(index, 0, numberOfItems());
    m_items.insert(m_items.begin() + index, std::move(value));
    // Keeps the selection on the same item: with 2 selected, inserting at 1 or 2 moves it to 3; -1
    // stays -1.
    if (m_selectedIndex >= index)
        ++m_selectedIndex;
}

void ComboBox::removeItemAtIndex(int index)
{
    // Also ignores the -1 that removeItemWithObjectValue passes for a missing value.
    if (index < 0 || index >= numberOfItems())
        return;
    m_items.erase(m_items.begin() + index);
    // With 3 selected, removing 1 gives 2; removing 3 itself clears the selection.
    if (m_selectedIndex == index)
        m_selectedIndex = -1;
    else if (m_selectedIndex > index)
        --m_selectedIndex;
}

void ComboBox::removeItemWithObjectValue(const Value& value)
{
    removeItemAtIndex(indexOfItemWithObjectValue(value));
}

void ComboBox::removeAllItems()
{
    m_items.clear();
    m_selectedIndex = -1;
}

Value ComboBox::itemObjectValueAtIndex(int index) const
{
    return index >= 0 && index < numberOfItems() ? m_items[std::size_t(index)] : Value();
}

int ComboBox::indexOfItemWithObjectValue(const Value& value) const
{
    auto it = std::find(m_items.begin(), m_items.end(), value);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

int ComboBox::indexOfSelectedItem() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= numberOfItems())
        return -1;
    // Typing over the chosen text leaves nothing selected.
    return textOf(m_items[std::size_t(m_selectedIndex)]) == stringValue() ? m_selectedIndex : -1;
}

void ComboBox::selectItemAtIndex(int index)
{
    if (index < 0 || index >= numberOfItems()) {
        m_selectedIndex = -1;
        return;
    }
    m_selectedIndex = index;
    // The written text is what keeps indexOfSelectedItem reporting this index until the user
    // types.
    setStringValue(textOf(m_items[std::size_t(index)]));
}

void ComboBox::deselectItemAtIndex(int index)
{
    if (index == m_selectedIndex)
        m_selectedIndex = -1;
}

std::optional<Value> ComboBox::objectValueOfSelectedItem() const
{
    const int index = indexOfSelectedItem();
    if (index < 0)
        return std::nullopt;
    return m_items[std::size_t(index)];
}

std::shared_ptr<Menu> ComboBox::listMenu()
{
    auto menu = Menu::make();
    menu->setMinimumWidth(frame().size.width);
    menu->setShowsStateColumn(false);
    for (int i = 0; i < numberOfItems(); ++i) {
        auto item = MenuItem::make(textOf(m_items[std::size_t(i)]), "comboBoxItemChosen:");
        // The tag is the index that itemChosen receives back.
        item->setTag(i);
        item->setTarget(m_listTarget);
        if (i == indexOfSelectedItem()) {
            item->setState(ControlStateValue::on);
            // The list opens on the current choice, so that the arrow keys step on from it.
            menu->setItemHighlightedOnOpen(item);
        }
        menu->addItem(item);
    }
    return menu;
}

bool ComboBox::popUpList()
{
    if (!isEnabled() || m_items.empty())
        return false;
    auto self = std::static_pointer_cast<ComboBox>(shared_from_this());
    auto menu = listMenu();
    const Rect b = bounds();
    menu->setMinimumWidth(b.width());
    // Just below the box, its leading edge under the text.
    const Point below { b.minX(), isFlipped() ? b.maxY() : b.minY() };
    // Set before the menu runs so that isPopUpShown and the pressed button hold through the whole
    // menu loop.
    m_popUpShown = true;
    comboBoxCell().setHighlighted(true);
    setNeedsDisplay(true);
    const bool chosen = menu->popUpMenuPositioningItem(nullptr, below, this);
    comboBoxCell().setHighlighted(false);
    m_popUpShown = false;
    setNeedsDisplay(true);
    return chosen;
}

void ComboBox::itemChosen(int index)
{
    // A tag that no longer names an item is dropped.
    if (index < 0 || index >= numberOfItems())
        return;
    selectItemAtIndex(index);
    sendOwnAction();
}

bool ComboBox::editorCommand(const std::string& selector)
{
    // Down opens the list, with or without Alt, as drop-down lists on this desktop take it.
    if (selector != "moveDown:" && selector != "moveToEndOfParagraph:")
        return false;
    // The command counts as taken even when popUpList shows nothing, for a disabled or empty box.
    popUpList();
    return true;
}

void ComboBox::mouseDown(const Event& event)
{
    // The window point is first put in the box's coordinates to test it against the button rect.
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    if (comboBoxCell().buttonRectForBounds(bounds()).contains(point)) {
        popUpList();
        return;
    }
    TextField::mouseDown(event);
}

} // namespace platform
