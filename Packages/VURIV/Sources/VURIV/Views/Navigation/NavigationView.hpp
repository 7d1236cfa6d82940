#pragma once

#include "Platform/Graphics/Color.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ScrollView;
}

namespace VURIV {

class NavigationViewButton;
class PanelButton;

// A vertical, scrolling sidebar of selectable rows stacked from the top at a fixed height. Clicking a
// row turns it on and every other row off, then tells the event handler. Rows are placed by
// relayout(), which the owner runs after adding rows (a size change runs it too). Main thread only.
class NavigationView : public QRVKUI::LayerControl {
public:
    using EventHandler = std::function<void(const std::shared_ptr<NavigationViewButton>&)>;

    // Views are made with make() (or decode() for interface files), which add the scroll view once
    // the view is shared.
    static std::shared_ptr<NavigationView> make(const platform::Rect& frame = {});
    static std::shared_ptr<NavigationView> decode(const platform::Coder& coder);
    explicit NavigationView(const platform::Rect& frame);
    explicit NavigationView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.NavigationView"; }

    // The flipped document view that holds the rows.
    const std::shared_ptr<QRVKUI::FlippedView>& flippedDocumentView() const { return m_flippedDocumentView; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    // The rows in display order.
    const std::vector<std::shared_ptr<NavigationViewButton>>& buttons() const { return m_buttons; }
    // Made with the view; it is neither shown nor used here.
    const std::shared_ptr<PanelButton>& sidebarButton() const { return m_sidebarButton; }
    // (rowHeight + 2) × number of rows.
    double containerHeight() const;

    // Handed to each row when it is added.
    platform::Size imageSize() const { return m_imageSize; }
    void setImageSize(platform::Size size) { m_imageSize = size; }
    // Both take effect at the next relayout().
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }
    double margin() const { return m_margin; }
    void setMargin(double margin) { m_margin = margin; }
    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

    // Inserts the row at `index` when 0 ≤ index < number of rows, else appends it; the row's
    // action becomes "handleMouseDown:" on this view. No layout happens here.
    virtual void addButton(
        const std::shared_ptr<NavigationViewButton>& button, std::optional<int> index = std::nullopt);
    virtual void addSeparator(std::optional<int> index = std::nullopt,
        std::optional<platform::Color> color = std::nullopt, std::optional<double> lineWidth = std::nullopt);
    // Sizes the scroll view to the view and, when the document's size changes, places the rows.
    virtual void relayout();
    // Turns on every row with that exact title in turn (the last one stays on); no event.
    virtual void select(const std::string& title);
    // Turns on the row at the index; other indexes do nothing. No event.
    virtual void select(int index);

    // The rows' action: selects the sender and tells the event handler (separators are ignored). The
    // list takes the keyboard, as a clicked list does.
    void handleMouseDown(const std::shared_ptr<platform::ActionSender>& sender);

    // A list takes the keyboard (Tab or a click on a row); Up and Down select the row above or below
    // the selected one and tell the event handler, as a click on it does.
    bool acceptsFirstResponder() const override { return isEnabled(); }
    bool performKeyboardStep(int step, bool vertical) override;
    // Home and End select the first and the last row, Page Up and Page Down the row a shown page away.
    void keyDown(const platform::Event& event) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

    void setFrameSize(const platform::Size& size) override;
    // Gives every row the window's backing scale factor (the base's reaction is not run).
    void viewDidMoveToWindow() override;

private:
    void initialize();
    void setup();
    void selectButton(const std::shared_ptr<NavigationViewButton>& button);
    // -1 when no row is on.
    int selectedIndex() const;
    // Selects the first row from `index` on in `direction` that can be selected, as a click on it
    // does; nothing when that row is on already or there is none.
    void selectRowFrom(int index, int direction);

    std::shared_ptr<QRVKUI::FlippedView> m_flippedDocumentView;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::vector<std::shared_ptr<NavigationViewButton>> m_buttons;
    std::shared_ptr<PanelButton> m_sidebarButton;
    platform::Size m_imageSize;
    double m_rowHeight = 30;
    double m_margin = 5;
    EventHandler m_eventHandler;
};

} // namespace VURIV
