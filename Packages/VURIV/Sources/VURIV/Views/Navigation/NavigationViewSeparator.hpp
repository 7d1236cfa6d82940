#pragma once

#include "VURIV/Views/Navigation/NavigationViewButton.hpp"

#include "Platform/Graphics/Color.hpp"

#include <memory>
#include <optional>

namespace platform {
class ShapeLayer;
}

namespace VURIV {

// A navigation row that draws a horizontal line across its middle. It is never on and never
// enabled, so it neither takes clicks nor changes the pointer. Main thread only.
class NavigationViewSeparator : public NavigationViewButton {
public:
    // A 200 × 30 row; the colour and width apply at the next size change.
    explicit NavigationViewSeparator(
        std::optional<platform::Color> color = std::nullopt, std::optional<double> lineWidth = std::nullopt);
    explicit NavigationViewSeparator(const platform::Coder& coder);

    std::string className() const override { return "VURIV.NavigationViewSeparator"; }

    const platform::Color& color() const { return m_color; }
    // Also the shape layer's stroke colour.
    virtual void setColor(platform::Color color);
    double lineWidth() const { return m_lineWidth; }
    // Only stored: drawn at the next size change.
    virtual void setLineWidth(double width) { m_lineWidth = width; }

    // Always off and disabled: the setters do nothing.
    void setState(platform::ControlStateValue) override { }
    bool isEnabled() const override { return false; }
    void setEnabled(bool) override { }

    void setFrameSize(const platform::Size& size) override;

private:
    void finishInitialization();

    platform::Color m_color;
    std::shared_ptr<platform::ShapeLayer> m_shapeLayer;
    double m_lineWidth = 1.0;
};

} // namespace VURIV
