#pragma once

#include "VURIV/Buttons/ImageButton.hpp"

#include "Platform/Graphics/Color.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

#include <memory>
#include <vector>

namespace VURIV {

// An image button whose background is a vertical gradient, first colour at the top: one gradient
// while the button is on, another in every other state. The image button's state background is
// not shown. Main thread only.
class ImageGradientButton : public ImageButton {
public:
    // A 20 × 20 button.
    ImageGradientButton();
    explicit ImageGradientButton(const platform::Rect& frame);
    explicit ImageGradientButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ImageGradientButton"; }

    // Writing only replaces the reference.
    const std::shared_ptr<QRVKUI::ActionCAGradientLayer>& gradientLayer() const { return m_gradientLayer; }
    void setGradientLayer(std::shared_ptr<QRVKUI::ActionCAGradientLayer> layer) { m_gradientLayer = std::move(layer); }

    // Writing either list repaints.
    const std::vector<platform::Color>& unselectedBackgroundColors() const { return m_unselectedBackgroundColors; }
    void setUnselectedBackgroundColors(std::vector<platform::Color> colors);
    const std::vector<platform::Color>& selectedBackgroundColors() const { return m_selectedBackgroundColors; }
    void setSelectedBackgroundColors(std::vector<platform::Color> colors);

    // Whether the gradient is shown.
    bool drawsBackground() const override;
    void setDrawsBackground(bool draws) override;

    void updateLayer() override;
    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;

private:
    void initialize();
    void layoutGradient();

    std::shared_ptr<QRVKUI::ActionCAGradientLayer> m_gradientLayer;
    std::vector<platform::Color> m_unselectedBackgroundColors;
    std::vector<platform::Color> m_selectedBackgroundColors;
};

} // namespace VURIV
