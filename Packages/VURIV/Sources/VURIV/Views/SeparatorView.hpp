#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"

#include <memory>

namespace platform {
class ShapeLayer;
}

namespace VURIV {

enum class UserInterfaceLayoutOrientation { horizontal = 0, vertical = 1 };

// A thin divider line across the middle of the view, drawn by a shape layer; vertical by default.
// Line width and colour are applied once, when the view is made. Main thread only.
class SeparatorView : public platform::View {
public:
    SeparatorView();
    // The frame is ignored: the view always starts 20 × 20.
    explicit SeparatorView(const platform::Rect& frame);
    explicit SeparatorView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.SeparatorView"; }

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    const platform::Color& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(platform::Color color) { m_strokeColor = color; }
    const std::shared_ptr<platform::ShapeLayer>& divider() const { return m_divider; }
    UserInterfaceLayoutOrientation orientation() const { return m_orientation; }
    // Redraws the line.
    void setOrientation(UserInterfaceLayoutOrientation orientation);

    void setFrameSize(const platform::Size& size) override;

private:
    void setUp();
    void updatePath();

    double m_lineWidth = 1;
    platform::Color m_strokeColor = platform::Color::sRGB(0.36212975, 0.36212975, 0.36212975, 1);
    std::shared_ptr<platform::ShapeLayer> m_divider;
    UserInterfaceLayoutOrientation m_orientation = UserInterfaceLayoutOrientation::vertical;
};

} // namespace VURIV
