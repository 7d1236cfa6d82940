#pragma once

#include "Platform/AppKit/Button.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Menu;
class MenuItem;

// The look of a pop-up button: a push button's bezel with the title at the leading edge and the
// up-and-down indicator at the trailing edge, so that it reads as a choice, not as a command.
class PopUpButtonCell : public ButtonCell {
public:
    PopUpButtonCell();

    // Width of the indicator and the room around it.
    static constexpr double indicatorWidth = 16;
    static constexpr double indicatorMargin = 3;

    // Where the indicator sits in a cell frame.
    Rect indicatorRectForBounds(const Rect& cellFrame) const;

    Size cellSize() const override;
    void drawInteriorWithFrame(const Rect& cellFrame, View& controlView) override;
};

// A button that shows a menu of choices and keeps one of them selected: a click pops the menu up
// over the button with the selected item under the mouse; choosing an item selects it, shows its
// title and sends the button's action. Choices made from code send nothing. Main thread only.
//
// In interface files the items are one text, separated by "|":
//     <string key="itemTitles">Ask|Always|Never</string>  <integer key="selectedIndex">0</integer>
class PopUpButton : public Button {
public:
    PopUpButton();
    explicit PopUpButton(const Rect& frame);
    explicit PopUpButton(const Coder& coder);

    std::string className() const override { return "PopUpButton"; }

    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    int numberOfItems() const;
    std::vector<std::string> itemTitles() const;
    void addItemWithTitle(const std::string& title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    void removeAllItems();
    std::shared_ptr<MenuItem> itemAtIndex(int index) const;

    // -1 while nothing is selected.
    int indexOfSelectedItem() const { return m_selectedIndex; }
    std::shared_ptr<MenuItem> selectedItem() const { return itemAtIndex(m_selectedIndex); }
    std::string titleOfSelectedItem() const;
    // An index outside the items (-1 included) clears the selection.
    void selectItemAtIndex(int index);

    void mouseDown(const Event& event) override;
    // Space opens the menu, as a click does.
    bool performKeyboardClick() override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override;

private:
    void initialize();
    void itemChosen(const std::shared_ptr<ActionSender>& sender);

    std::shared_ptr<Menu> m_menu;
    int m_selectedIndex = -1;
};

} // namespace platform
