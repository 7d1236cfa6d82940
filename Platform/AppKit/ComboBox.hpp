#pragma once

#include "Platform/AppKit/TextField.hpp"

#include <vector>

namespace platform {

class Menu;

// The cell of a combo box: a text field's, with room for the arrow button at the trailing end.
class ComboBoxCell : public TextFieldCell {
public:
    static constexpr double buttonWidth = 18;

    Rect titleRectForBounds(const Rect& bounds) const override;
    Rect buttonRectForBounds(const Rect& bounds) const;
    void drawWithFrame(const Rect& cellFrame, View& controlView) override;
};

// A text field with a list of values to choose from. The arrow shows the list through a menu; the
// value chosen becomes the field's text and the selected item, and the action goes out. Typing
// works as in a text field and leaves no item selected unless the text equals one. Main thread only.
class ComboBox : public TextField {
public:
    ComboBox();
    explicit ComboBox(const Rect& frame);
    explicit ComboBox(const Coder& coder);

    std::string className() const override { return "ComboBox"; }

    ComboBoxCell& comboBoxCell() const;

    int numberOfItems() const { return int(m_items.size()); }
    const std::vector<Value>& objectValues() const { return m_items; }
    void addItemWithObjectValue(Value value);
    void addItemsWithObjectValues(const std::vector<Value>& values);
    void insertItemWithObjectValue(Value value, int index);
    void removeItemAtIndex(int index);
    void removeItemWithObjectValue(const Value& value);
    void removeAllItems();
    // The value at an index; a null value out of range.
    Value itemObjectValueAtIndex(int index) const;
    // -1 when no item holds the value.
    int indexOfItemWithObjectValue(const Value& value) const;

    // -1 for none; typing a text other than the selected item's leaves none selected.
    int indexOfSelectedItem() const;
    // Selects the item and shows its text; out of range deselects.
    void selectItemAtIndex(int index);
    void selectItemWithObjectValue(const Value& value) { selectItemAtIndex(indexOfItemWithObjectValue(value)); }
    void deselectItemAtIndex(int index);
    // The selected item's value, or nothing.
    std::optional<Value> objectValueOfSelectedItem() const;

    // How many items the list shows at once.
    int numberOfVisibleItems() const { return m_numberOfVisibleItems; }
    void setNumberOfVisibleItems(int count) { m_numberOfVisibleItems = std::max(1, count); }
    bool hasVerticalScroller() const { return m_hasVerticalScroller; }
    void setHasVerticalScroller(bool has) { m_hasVerticalScroller = has; }

    // Whether the list is being shown now.
    bool isPopUpShown() const { return m_popUpShown; }
    // Shows the list below the box and waits for a choice; answers whether one was made.
    bool popUpList();
    // The menu the list is shown through (rebuilt for each showing).
    std::shared_ptr<Menu> listMenu();

    // A click on the arrow shows the list; elsewhere it edits the text. So does Down (or Alt+Down)
    // while the text is edited.
    void mouseDown(const Event& event) override;
    bool editorCommand(const std::string& selector) override;

    // Called when a list item is chosen.
    void itemChosen(int index);

private:
    static std::string textOf(const Value& value);

    std::vector<Value> m_items;
    int m_selectedIndex = -1;
    int m_numberOfVisibleItems = 5;
    bool m_hasVerticalScroller = true;
    bool m_popUpShown = false;
    std::shared_ptr<Responder> m_listTarget;
};

} // namespace platform
