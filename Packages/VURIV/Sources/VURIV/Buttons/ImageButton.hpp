#pragma once

#include "VURIV/Layers/MUVStateBackgroundLayer.hpp"
#include "VURIV/Layers/VerticalDisclosureIndicatorLayer.hpp"

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>
#include <optional>

namespace platform {
class TrackingArea;
}

namespace VURIV {

// A layer-drawn button that shows only an image: a state-coloured rounded background, the image of
// its state (the alternate image while on) and optionally a disclosure chevron. It acts on
// mouse-down: a toggling type flips its state, a momentary type is on until mouse-up or until the
// pointer leaves; the action goes out at once, with the new state set, and only to a set target.
// Main thread only.
class ImageButton : public QRVKUI::LayerControl {
public:
    ImageButton();
    explicit ImageButton(const platform::Rect& frame);
    // From an interface file: the control's own properties (tooltip, state, tag and the like), then
    // the button's optional "buttonType", "image", "alternateImage" and "imageSize".
    explicit ImageButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ImageButton"; }

    // Writing these only replaces the reference.
    const std::shared_ptr<MUVStateBackgroundLayer>& backgroundLayer() const { return m_backgroundLayer; }
    void setBackgroundLayer(std::shared_ptr<MUVStateBackgroundLayer> layer) { m_backgroundLayer = std::move(layer); }
    const std::shared_ptr<VerticalDisclosureIndicatorLayer>& stateDisclosureLayer() const
    {
        return m_stateDisclosureLayer;
    }
    void setStateDisclosureLayer(std::shared_ptr<VerticalDisclosureIndicatorLayer> layer)
    {
        m_stateDisclosureLayer = std::move(layer);
    }
    const std::shared_ptr<QRVKUI::ActionCALayer>& imageLayer() const { return m_imageLayer; }
    void setImageLayer(std::shared_ptr<QRVKUI::ActionCALayer> layer) { m_imageLayer = std::move(layer); }

    // The background layer's colour set.
    std::shared_ptr<QRVKUI::ComponentColor> colors() const { return m_backgroundLayer->colors(); }
    void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors) { m_backgroundLayer->setColors(std::move(colors)); }

    // Writing repaints (no action is sent).
    void setState(platform::ControlStateValue state) override;

    bool isRound() const { return m_isRound; }
    // Rounds the background to half the current width (either value).
    void setIsRound(bool round);

    const MUVUtils::ButtonImageState& imageState() const { return m_imageState; }
    void setImageState(MUVUtils::ButtonImageState state);
    std::shared_ptr<platform::Image> image() const { return m_imageState.image(); }
    void setImage(std::shared_ptr<platform::Image> image);
    std::shared_ptr<platform::Image> alternateImage() const { return m_imageState.alternateImage(); }
    void setAlternateImage(std::shared_ptr<platform::Image> image);

    // The image layer's size; the button's own size when absent.
    std::optional<platform::Size> imageSize() const { return m_imageSize; }
    void setImageSize(std::optional<platform::Size> size);

    platform::ButtonType buttonType() const { return m_buttonType; }
    void setButtonType(platform::ButtonType type) { m_buttonType = type; }
    // Push-on-push-off, toggle, switch and on-off flip their state; every other type is momentary.
    static bool isToggling(platform::ButtonType type);

    virtual bool drawsBackground() const { return m_drawsBackground; }
    virtual void setDrawsBackground(bool draws);
    bool showDisclosureIndicator() const { return m_showDisclosureIndicator; }
    // Adds a fresh chevron or drops the current one.
    void setShowDisclosureIndicator(bool show);

    // The current mouse-down, for the action's receiver.
    std::optional<platform::ModifierFlags> modifierFlags() const { return m_modifierFlags; }
    std::shared_ptr<const platform::Event> mouseEvent() const { return m_mouseEvent.lock(); }

    // The background layer's radius; the control's own layer is not rounded.
    double cornerRadius() const override;
    void setCornerRadius(double radius) override;
    // Also draws a disabled button at alpha 0.5.
    void setEnabled(bool enabled) override;

    // Sends the action to the target when both are set; the responder chain is not searched.
    void sendAction();
    using LayerControl::sendAction;
    void relayout();

    bool wantsUpdateLayer() const override { return true; }
    void updateLayer() override;
    void updateTrackingAreas() override;
    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event&) override { }
    void mouseUp(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    // Tab reaches an enabled button; Space does what a click does: a toggle flips, another button
    // is pressed and let go, and the action goes out.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardClick() override;

private:
    void initialize();
    void removeTrackingArea();

    std::shared_ptr<MUVStateBackgroundLayer> m_backgroundLayer;
    std::shared_ptr<VerticalDisclosureIndicatorLayer> m_stateDisclosureLayer;
    std::shared_ptr<QRVKUI::ActionCALayer> m_imageLayer;
    bool m_isRound = false;
    MUVUtils::ButtonImageState m_imageState;
    std::optional<platform::Size> m_imageSize;
    platform::ButtonType m_buttonType = platform::ButtonType::toggle;
    bool m_drawsBackground = true;
    bool m_showDisclosureIndicator = false;
    std::optional<platform::ModifierFlags> m_modifierFlags;
    std::weak_ptr<const platform::Event> m_mouseEvent;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
};

} // namespace VURIV
