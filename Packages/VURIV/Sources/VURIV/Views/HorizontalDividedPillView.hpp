#pragma once

#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>
#include <optional>

namespace VURIV {

// A rounded, faintly filled container that draws thin vertical separators in the gaps between the
// visible subviews placed in it side by side, and moves the first of them to its left edge. It does
// not lay its subviews out otherwise: that is the owner's. Main thread only.
class HorizontalDividedPillView : public QRVKUI::LayerControl {
public:
    HorizontalDividedPillView();
    explicit HorizontalDividedPillView(const platform::Rect& frame);
    explicit HorizontalDividedPillView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.HorizontalDividedPillView"; }

    // Written values take effect at the next relayout.
    const platform::Color& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(platform::Color color) { m_separatorColor = color; }
    // The separators' inset from the bottom; they end twice as far below the top.
    double margin() const { return m_margin; }
    void setMargin(double margin) { m_margin = margin; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    // No separators are drawn while the average segment width is not above this.
    double minimumSegmentWidth() const { return m_minimumSegmentWidth; }
    void setMinimumSegmentWidth(double width) { m_minimumSegmentWidth = width; }
    // The most separators drawn; all when absent.
    std::optional<int> dividerCount() const { return m_dividerCount; }
    void setDividerCount(std::optional<int> count) { m_dividerCount = count; }
    const std::shared_ptr<QRVKUI::ActionCAShapeLayer>& separatorLayer() const { return m_separatorLayer; }

    // The stored radius while twice it fits in the bounds' width, else 2. Writing only stores it.
    double cornerRadius() const override;
    void setCornerRadius(double radius) override { m_cornerRadius = radius; }

    // Draws the separators for the visible subviews, in the order of their x positions.
    virtual void relayout();

    void setFrameSize(const platform::Size& size) override;
    bool wantsUpdateLayer() const override { return true; }
    void updateLayer() override;

private:
    void initialize();

    platform::Color m_separatorColor;
    double m_margin = 2;
    double m_lineWidth = 1;
    double m_cornerRadius;
    double m_minimumSegmentWidth = 4;
    std::optional<int> m_dividerCount;
    std::shared_ptr<QRVKUI::ActionCAShapeLayer> m_separatorLayer = std::make_shared<QRVKUI::ActionCAShapeLayer>();
};

} // namespace VURIV
