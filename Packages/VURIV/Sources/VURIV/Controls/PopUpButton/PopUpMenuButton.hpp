#pragma once

#include "VURIV/Layers/MUVStateBackgroundLayer.hpp"
#include "VURIV/Layers/VerticalDisclosureIndicatorLayer.hpp"

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VURIV {

// The library's pop-up button: a layer-drawn control that owns a menu, shows a title or an image
// with a small chevron, and pops the menu up beneath itself when clicked. The selection is the set
// of the menu's items whose state is on, read back from the menu whenever it is needed; choosing an
// item switches it on (one item, or several with multiple selection), rewrites the title and tooltip
// from the selection and sends the action. Look and geometry are recomputed together in update();
// update, the selection operations and menuAction are virtual so subclasses are honoured
// everywhere, and the action-like ones are also reachable by selector. Main thread only.
class PopUpMenuButton : public QRVKUI::LayerControl, public platform::MenuDelegate {
public:
    static constexpr const char* menuActionSelector = "menuAction:";

    // 100 × 20; the title is stored as it is (no tooltip yet).
    explicit PopUpMenuButton(std::string title);
    // 100 × 20, showing the image of the state.
    explicit PopUpMenuButton(MUVUtils::ButtonImageState imageState);
    explicit PopUpMenuButton(const platform::Rect& frame);
    // From an interface file: the control's properties, then the optional "title", "defaultValue",
    // "multipleSelection", "allowsHighlight", "drawsBackground", "showSelectedImage", "image" and
    // "alternateImage".
    explicit PopUpMenuButton(const platform::Coder& coder);
    // Clears the last chosen item, the menu's delegate, the menu, the action and the target.
    ~PopUpMenuButton() override;

    std::string className() const override { return "VURIV.PopUpMenuButton"; }

    // Layers.
    const std::shared_ptr<MUVStateBackgroundLayer>& backgroundLayer() const { return m_backgroundLayer; }
    const std::shared_ptr<QRVKUI::ActionCATextLayer>& textLayer() const { return m_textLayer; }
    const std::shared_ptr<VerticalDisclosureIndicatorLayer>& stateDisclosureLayer() const
    {
        return m_stateDisclosureLayer;
    }
    // Made on first use: aspect-fill, the small image size as it reads then, at the origin.
    const std::shared_ptr<QRVKUI::ActionCALayer>& imageLayer();

    // The owned menu is the view's menu (the button is its delegate once installed).

    // Kept for the owner; nothing here reads it.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Text and indicator colours; also the background layer's set.
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors);
    const std::string& title() const { return m_title; }
    // Stores, lays the text out and makes the title the tooltip.
    void setTitle(std::string title);
    // The title of the item that stands for an empty selection.
    const std::optional<std::string>& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(std::optional<std::string> value) { m_defaultValue = std::move(value); }
    bool multipleSelection() const { return m_multipleSelection; }
    void setMultipleSelection(bool on) { m_multipleSelection = on; }
    bool selectionUpdatesToolTip() const { return m_selectionUpdatesToolTip; }
    void setSelectionUpdatesToolTip(bool on) { m_selectionUpdatesToolTip = on; }
    bool selectionUpdatesButtonTitle() const { return m_selectionUpdatesButtonTitle; }
    void setSelectionUpdatesButtonTitle(bool on) { m_selectionUpdatesButtonTitle = on; }
    // A selection paints the background and text in their selected colours.
    bool allowsHighlight() const { return m_allowsHighlight; }
    void setAllowsHighlight(bool on) { m_allowsHighlight = on; }
    // Off: choosing or selecting items changes no item state at all.
    bool altersStateOfSelectedItem() const { return m_altersStateOfSelectedItem; }
    void setAltersStateOfSelectedItem(bool on) { m_altersStateOfSelectedItem = on; }
    bool togglesStateOfSelectedItem() const { return m_togglesStateOfSelectedItem; }
    void setTogglesStateOfSelectedItem(bool on) { m_togglesStateOfSelectedItem = on; }
    bool sendsActionOnMouseDown() const { return m_sendsActionOnMouseDown; }
    void setSendsActionOnMouseDown(bool on) { m_sendsActionOnMouseDown = on; }
    bool sendsActionOnMenuSelection() const { return m_sendsActionOnMenuSelection; }
    void setSendsActionOnMenuSelection(bool on) { m_sendsActionOnMenuSelection = on; }
    // The chosen item's image becomes the button's image.
    bool showSelectedImage() const { return m_showSelectedImage; }
    void setShowSelectedImage(bool on) { m_showSelectedImage = on; }
    // The title of the item chosen last.
    const std::optional<std::string>& titleOfSelectedItem() const { return m_titleOfSelectedItem; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    // Left inset of the image.
    double padding() const { return m_padding; }
    void setPadding(double padding);
    const MUVUtils::ButtonImageState& imageState() const { return m_imageState; }
    void setImageState(MUVUtils::ButtonImageState state);
    std::shared_ptr<platform::Image> image() const { return m_imageState.image(); }
    void setImage(std::shared_ptr<platform::Image> image);
    std::shared_ptr<platform::Image> alternateImage() const { return m_imageState.alternateImage(); }
    void setAlternateImage(std::shared_ptr<platform::Image> image);
    platform::Size imageSize() const { return m_imageSize; }
    void setImageSize(platform::Size size) { m_imageSize = size; }
    // Whether the text layer shows a non-blank title.
    bool hasTitle() const;
    // On only while the menu is open.
    void setState(platform::ControlStateValue state) override;
    bool menuVisible() const { return m_menuVisible; }
    // The item chosen last.
    const std::shared_ptr<platform::MenuItem>& actionMenuItem() const { return m_actionMenuItem; }

    // The selection as read from the menu (nothing without one): items on, depth first in menu order.
    std::vector<std::shared_ptr<platform::MenuItem>> selectedItems() const;
    std::shared_ptr<platform::MenuItem> selectedItem() const;
    std::vector<std::string> selectedTitles() const;
    // Runs select(titles).
    void setSelectedTitles(const std::vector<std::string>& titles) { select(titles); }
    std::vector<std::string> itemTitles() const;
    // The selected titles joined by ", ", else the title.
    std::string combinedTitle() const;
    // Some selected title differs from the default value.
    virtual bool hasSelection() const;

    // Painted by the background layer in both states; the control's own layer stays clear.
    std::optional<platform::Color> backgroundColor() const override { return m_storedBackgroundColor; }
    void setBackgroundColor(std::optional<platform::Color> color) override;
    // Also alpha 0.5 while disabled.
    void setEnabled(bool enabled) override;

    // Look.
    virtual void update();
    virtual void updateStateDisclosureLayer();
    virtual void updateStateDisclosurePosition();
    virtual void createStateDisclosureLayer();

    // Menu building.
    virtual void setup(const std::shared_ptr<platform::Menu>& menu, bool updateActions, bool autoTagItems);
    virtual void addItems(
        const std::vector<std::string>& titles, const std::shared_ptr<platform::Menu>& menu = nullptr);
    virtual std::shared_ptr<platform::MenuItem> addItem(const std::string& title,
        const std::shared_ptr<platform::Image>& image = nullptr, const std::shared_ptr<platform::Menu>& menu = nullptr);
    void addSeparator(const std::shared_ptr<platform::Menu>& menu = nullptr);
    virtual void addItem(const std::string& title, const std::string& submenuNamed);
    virtual void addItems(const std::vector<std::string>& titles, const std::string& submenuNamed);
    virtual std::shared_ptr<platform::MenuItem> add(const std::shared_ptr<platform::Menu>& submenu);
    void removeAllItems();

    // Selection.
    virtual void menuAction(const std::shared_ptr<platform::MenuItem>& item);
    virtual void select(const std::shared_ptr<platform::MenuItem>& item);
    virtual void selectNone();
    virtual void selectAll(
        const std::shared_ptr<platform::Menu>& menu, platform::ControlStateValue state, bool selectDefaultItem);
    // The item at the index, or the first item when there is none there.
    void selectItemAt(int index);
    // Switches on the first item of that title; a match in a submenu ends the search. Answers
    // whether an item was found.
    bool selectItem(
        const std::string& title, const std::shared_ptr<platform::Menu>& menu = nullptr, bool searchSubmenus = true);
    bool selectItemWithTag(int tag, const std::shared_ptr<platform::Menu>& menu = nullptr);
    virtual void select(const std::vector<std::string>& titles);
    void selectNextItem();
    // Top-level titles, letter case ignored.
    bool contains(const std::string& title) const;

    // Menu delegate.
    void menuWillOpen(platform::Menu& menu) override;
    void menuDidClose(platform::Menu& menu) override;

    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;
    void mouseDown(const platform::Event& event) override;
    // Tab reaches an enabled button; Space opens what a click opens.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardClick() override { return performClickWithMouseEvents(); }
    void rightMouseDown(const platform::Event&) override { }
    void mouseDragged(const platform::Event&) override { }

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    // The wiring of every item of `menu` to this button (submenus recursively, always tagged).
    void assignActions(const std::shared_ptr<platform::Menu>& menu, bool autoTagItems);
    std::shared_ptr<platform::MenuDelegate> selfDelegate();
    void showImage(const std::shared_ptr<platform::Image>& image);

private:
    void initialize();
    void layoutText();
    void layoutImage();
    // When the button has no menu yet, a dark menu titled with the title; then the target menu.
    std::shared_ptr<platform::Menu> prepareMenu(const std::shared_ptr<platform::Menu>& menu);

    std::shared_ptr<MUVStateBackgroundLayer> m_backgroundLayer;
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_textLayer;
    std::shared_ptr<VerticalDisclosureIndicatorLayer> m_stateDisclosureLayer;
    std::shared_ptr<QRVKUI::ActionCALayer> m_imageLayer;
    int m_index = -1;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors;
    std::string m_title;
    std::optional<std::string> m_defaultValue;
    bool m_multipleSelection = false;
    bool m_selectionUpdatesToolTip = true;
    bool m_selectionUpdatesButtonTitle = true;
    bool m_allowsHighlight = true;
    bool m_altersStateOfSelectedItem = true;
    bool m_togglesStateOfSelectedItem = false;
    bool m_sendsActionOnMouseDown = false;
    bool m_sendsActionOnMenuSelection = true;
    bool m_showSelectedImage = true;
    std::optional<std::string> m_titleOfSelectedItem;
    bool m_drawsBackground = true;
    double m_padding = 6;
    MUVUtils::ButtonImageState m_imageState;
    platform::Size m_imageSize;
    bool m_menuVisible = false;
    std::shared_ptr<platform::MenuItem> m_actionMenuItem;
    bool m_backgroundSelected = false;
    std::optional<platform::Color> m_storedBackgroundColor;
};

} // namespace VURIV
