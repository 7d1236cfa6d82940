#pragma once

#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/Graphics/Color.hpp"

#include <memory>

namespace platform {
class ShapeLayer;
}

namespace VURIV {

// A header cell with a one-line divider along its bottom edge. Line width and colour are read once,
// when the cell is set up. Main thread only.
class SourceListHeaderCellView : public platform::TableCellView {
public:
    explicit SourceListHeaderCellView(
        double lineWidth = 1.0, std::optional<platform::Color> strokeColor = std::nullopt);
    explicit SourceListHeaderCellView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.SourceListHeaderCellView"; }

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    const platform::Color& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(platform::Color color) { m_strokeColor = color; }
    const std::shared_ptr<platform::ShapeLayer>& divider() const { return m_divider; }

    void setFrameSize(const platform::Size& size) override;

private:
    void initialize();

    double m_lineWidth = 1.0;
    platform::Color m_strokeColor;
    std::shared_ptr<platform::ShapeLayer> m_divider;
};

} // namespace VURIV
