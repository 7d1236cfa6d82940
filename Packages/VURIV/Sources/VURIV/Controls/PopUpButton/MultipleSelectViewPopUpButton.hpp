#pragma once

#include "VURIV/Controls/PopUpButton/PopoverPopUpButton.hpp"

#include <optional>
#include <string>
#include <vector>

namespace QRVKUI {
class FlippedView;
}

namespace platform {
class Menu;
}

namespace VURIV {

class MultipleSelectViewPopUpController;
class StringValueButton;

// A popover pop-up whose popover lists toggle rows, optionally split by separators. The selection is
// the rows switched on; the pop-up can move enabled rows to the top in title order, reports each
// change through its action, and shows its reset button while anything is selected. Main thread only.
class MultipleSelectViewPopUpButton : public PopoverPopUpButton {
public:
    enum class SortType { title, enabled };

    // Pop-ups with their reset button in place: `defaultButtonWidth` × 20 with the title, or the frame.
    static std::shared_ptr<MultipleSelectViewPopUpButton> make(const std::string& title);
    static std::shared_ptr<MultipleSelectViewPopUpButton> make(const platform::Rect& frame);
    explicit MultipleSelectViewPopUpButton(const platform::Rect& frame);
    explicit MultipleSelectViewPopUpButton(const platform::Coder& coder);
    ~MultipleSelectViewPopUpButton() override;

    std::string className() const override { return "VURIV.MultipleSelectViewPopUpButton"; }

    double maxHeight() const { return m_maxHeight; }
    // A height that is not a finite positive number is refused (logged).
    void setMaxHeight(double height);
    double defaultButtonWidth() const { return m_defaultButtonWidth; }
    // A width that is not a finite positive number is refused (logged).
    void setDefaultButtonWidth(double width);
    bool sendsActionOnItemSelection() const { return m_sendsActionOnItemSelection; }
    void setSendsActionOnItemSelection(bool on) { m_sendsActionOnItemSelection = on; }
    // Stored for the owner; nothing here reads them.
    bool selectionUpdatesToolTip() const { return m_selectionUpdatesToolTip; }
    void setSelectionUpdatesToolTip(bool on) { m_selectionUpdatesToolTip = on; }
    bool selectionUpdatesButtonTitle() const { return m_selectionUpdatesButtonTitle; }
    void setSelectionUpdatesButtonTitle(bool on) { m_selectionUpdatesButtonTitle = on; }
    const std::optional<std::string>& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(std::optional<std::string> value) { m_defaultValue = std::move(value); }
    // Off: a row click switches every other row off.
    bool multipleSelection() const { return m_multipleSelection; }
    void setMultipleSelection(bool on) { m_multipleSelection = on; }
    bool enabledButtonsMoveToTop() const { return m_enabledButtonsMoveToTop; }
    void setEnabledButtonsMoveToTop(bool on) { m_enabledButtonsMoveToTop = on; }

    // Every row and separator, top to bottom.
    const std::vector<std::shared_ptr<StringValueButton>>& allButtons() const { return m_allButtons; }
    // The rows without the separators, and those of them switched on.
    std::vector<std::shared_ptr<StringValueButton>> buttons() const;
    std::vector<std::shared_ptr<StringValueButton>> selectedButtons() const;
    std::vector<std::string> selectedTitles();
    void setSelectedTitles(const std::vector<std::string>& titles) { select(titles); }
    std::vector<std::string> selectedValues() const;
    void setSelectedValues(const std::vector<std::string>& values) { selectValues(values); }
    // The row clicked last.
    std::shared_ptr<StringValueButton> actionButton() const { return m_actionButton.lock(); }
    const std::shared_ptr<QRVKUI::FlippedView>& flippedDocumentView() const { return m_flippedDocumentView; }
    const std::shared_ptr<MultipleSelectViewPopUpController>& controller() const { return m_controller; }

    bool hasSelection() const override;
    // Also the controller's title field.
    void setTitle(std::string title) override;

    // Rows from texts: "-" adds a separator; then the list is laid out.
    void addItems(const std::vector<std::string>& titles);
    // The menu is ignored: the rows live in the popover.
    void addItems(const std::vector<std::string>& titles, const std::shared_ptr<platform::Menu>&) { addItems(titles); }
    void addSeparator();
    // Makes, adds and answers one row; the caller lays the list out.
    std::shared_ptr<StringValueButton> addItem(const std::string& title,
        const std::shared_ptr<platform::Image>& image = nullptr,
        const std::optional<std::string>& value = std::nullopt);
    // Enabled rows first, each group by title in code-point order.
    void sort();
    // A row's action.
    void handleButton(const std::shared_ptr<StringValueButton>& button);
    void relayout();

    void selectNone() override;
    void selectNone(const std::shared_ptr<StringValueButton>& except);
    void selectAll();
    // Exactly the rows whose title or value is the text, letter case counting.
    void selectItem(const std::string& title);
    // The rows whose title or value matches one of the texts, letter case ignored.
    void select(const std::vector<std::string>& titles);
    // The rows whose value is one of the texts exactly.
    void selectValues(const std::vector<std::string>& values);
    // Everything on, then the topmost row of each title off.
    void deselectItems(const std::vector<std::string>& titles);
    void removeAllItems();
    void updateSelection();
    // Selection cache, layout and reset button; the button's own state is left as it is.
    void update() override;
    void updateTitle();
    // Laid out for the rows and options it holds now, then shown.
    void show(const platform::Rect& rect, const std::shared_ptr<platform::View>& view,
        platform::RectEdge preferredEdge) override;
    using PopoverPopUpButton::show;

    void awakeFromNib() override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void initialize();

    double m_maxHeight = 500;
    double m_defaultButtonWidth = 150;
    bool m_sendsActionOnItemSelection = true;
    bool m_selectionUpdatesToolTip = true;
    bool m_selectionUpdatesButtonTitle = false;
    std::optional<std::string> m_defaultValue;
    bool m_multipleSelection = true;
    std::vector<std::shared_ptr<StringValueButton>> m_allButtons;
    bool m_enabledButtonsMoveToTop = true;
    std::shared_ptr<QRVKUI::FlippedView> m_flippedDocumentView;
    std::shared_ptr<MultipleSelectViewPopUpController> m_controller;
    std::optional<std::vector<std::string>> m_selected;
    std::weak_ptr<StringValueButton> m_actionButton;
};

} // namespace VURIV
