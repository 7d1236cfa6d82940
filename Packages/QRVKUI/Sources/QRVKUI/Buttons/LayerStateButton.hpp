#pragma once

#include "QRVKUI/Layers/StateBackgroundLayer.hpp"

#include "Platform/AppKit/Button.hpp"
#include "QRVKUtils/Definitions/StateImage.hpp"

#include <optional>

namespace QRVKUI {

// A button drawn by two layers instead of a bezel: a background coloured by state and an image
// layer showing one of two images by state. Only the kinds that keep a state show the on look;
// the others show the selected colours while the mouse is down. Made in code with its kind, or
// from an interface file (it has no frame-only constructor). Main thread only.
class LayerStateButton : public platform::Button {
public:
    LayerStateButton(platform::ButtonType buttonType, std::shared_ptr<platform::Image> image,
        std::shared_ptr<platform::Image> alternateImage, platform::Size size);
    explicit LayerStateButton(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.LayerStateButton"; }

    const std::shared_ptr<StateBackgroundLayer>& stateLayer() const { return m_stateLayer; }
    const std::shared_ptr<platform::Layer>& imageLayer() const { return m_imageLayer; }

    // The background's colour set; setting recolours it.
    std::shared_ptr<ComponentColor> colors() const { return m_stateLayer->colors(); }
    void setColors(std::shared_ptr<ComponentColor> colors);
    // The kind recorded, set only by construction and setButtonType.
    std::optional<platform::ButtonType> recordedButtonType() const { return m_buttonType; }
    void setButtonType(platform::ButtonType type);
    const QRVKUtils::StateImage& stateImage() const { return m_stateImage; }
    void setStateImage(QRVKUtils::StateImage stateImage);
    // Takes effect at the next frame-size change.
    double imageMargin() const { return m_imageMargin; }
    void setImageMargin(double margin) { m_imageMargin = margin; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);

    // The images live in the state image; the base button's own stay empty so it draws none.
    const std::shared_ptr<platform::Image>& image() const { return m_stateImage.image; }
    void setImage(std::shared_ptr<platform::Image> image);
    const std::shared_ptr<platform::Image>& alternateImage() const { return m_stateImage.alternateImage; }
    void setAlternateImage(std::shared_ptr<platform::Image> image);

    // Nothing happens while disabled; otherwise the base's state, then the look.
    void setState(platform::ControlStateValue state) override;
    void setFrameSize(const platform::Size& size) override;
    void mouseDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;

private:
    void initialize();
    void relayout();
    void showState();

    std::shared_ptr<StateBackgroundLayer> m_stateLayer;
    std::shared_ptr<platform::Layer> m_imageLayer;
    std::optional<platform::ButtonType> m_buttonType;
    QRVKUtils::StateImage m_stateImage;
    double m_imageMargin = 4;
    bool m_drawsBackground = true;
};

} // namespace QRVKUI
