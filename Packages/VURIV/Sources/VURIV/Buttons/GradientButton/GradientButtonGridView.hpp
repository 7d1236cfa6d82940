#pragma once

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

#include <functional>
#include <optional>

namespace VURIV {

// Gradient buttons in rows of equal cells on a dark, rounded background, from the top-left; buttons
// whose row would start at or below the bottom edge are hidden. A pressed button is reported to
// eventHandler. Nothing moves until relayout() runs or the grid is resized.
class GradientButtonGridView : public QRVKUI::LayerControl {
public:
    explicit GradientButtonGridView(const platform::Rect& frame);
    explicit GradientButtonGridView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.GradientButtonGridView"; }

    double padding() const { return m_padding; }
    void setPadding(double padding) { m_padding = padding; }
    double margin() const { return m_margin; }
    void setMargin(double margin) { m_margin = margin; }
    double buttonHeight() const { return m_buttonHeight; }
    void setButtonHeight(double height) { m_buttonHeight = height; }
    int numberOfColumns() const { return m_numberOfColumns; }
    // Values below 1 are ignored.
    void setNumberOfColumns(int columns);
    // 36 × the button height as it reads on first use, unless set.
    platform::Size buttonMinimumSize();
    void setButtonMinimumSize(platform::Size size) { m_buttonMinimumSize = size; }
    const std::function<void(GradientButton&)>& eventHandler() const { return m_eventHandler; }
    void setEventHandler(std::function<void(GradientButton&)> handler) { m_eventHandler = std::move(handler); }

    // The size every button gets for the current width.
    platform::Size buttonSize();
    // The subviews that are gradient buttons, in order.
    std::vector<std::shared_ptr<GradientButton>> buttons() const;

    // Also enables or disables every gradient button in the grid.
    void setEnabled(bool enabled) override;

    // Removes every subview; removed controls lose target and action.
    void removeAll();
    // Adds the button with the grid as its target; does not lay out.
    void add(const std::shared_ptr<GradientButton>& button);
    void relayout();
    // A button in the grid's style, not yet added.
    std::shared_ptr<GradientButton> createButton(const std::string& title,
        std::optional<MUVUtils::ButtonImageState> imageState, platform::Size imageSize,
        GradientButton::InteriorAlignment interiorAlignment, std::optional<std::string> keyEquivalent = std::nullopt,
        std::optional<platform::ModifierFlags> keyEquivalentModifierMask = std::nullopt);
    void handleButton(const std::shared_ptr<platform::ActionSender>& sender);

    void setFrameSize(const platform::Size& size) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void initialize();

    double m_padding = 4;
    double m_margin = 10;
    double m_buttonHeight = 32;
    int m_numberOfColumns = 2;
    std::optional<platform::Size> m_buttonMinimumSize;
    std::function<void(GradientButton&)> m_eventHandler;
};

} // namespace VURIV
