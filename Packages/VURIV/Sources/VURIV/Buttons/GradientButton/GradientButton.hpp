#pragma once

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/GradientButton/GradientButtonAlignment.hpp"
#include "VURIV/Layers/VerticalDisclosureIndicatorLayer.hpp"

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "QRVKKeyboard/Keyboard/KeyboardKeyHandler.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class RunLoopTimer;
class TrackingArea;
} // namespace platform

namespace VURIV {

// The library's main button, drawn entirely with layers: a background, a vertical gradient with an
// accent outline, an image, a one-line title and an optional disclosure chevron. It serves as push
// button, toggle, check box, hyperlink and grid cell. The look follows the state (colours, image);
// the geometry is recomputed by updateLayer after every layout change. Main thread only.
class GradientButton : public QRVKUI::LayerControl, public QRVKKeyboard::KeyboardKeyHandler {
public:
    using InteriorAlignment = GradientButtonInteriorAlignment;
    using ImageAlignment = GradientButtonImageAlignment;
    using DoubleClickHandler = std::function<void(GradientButton&)>;
    // Schedules the one-shot click timer; tests put a clock of their own behind it.
    using ClickTimerScheduler
        = std::function<std::shared_ptr<platform::RunLoopTimer>(double seconds, std::function<void()> block)>;

    // The frame size of a button made without a size; 100 × 40 until changed.
    static platform::Size defaultSize;
    // Three opaque greys, top to bottom; read once, when the first button needs its gradient.
    static std::vector<platform::Color>& defaultColors();
    // The run-loop timer by default.
    static ClickTimerScheduler& clickTimerScheduler();

    explicit GradientButton(std::string title, platform::ButtonType buttonType = platform::ButtonType::momentaryChange,
        std::optional<platform::Size> size = std::nullopt,
        std::optional<MUVUtils::ButtonImageState> imageState = std::nullopt,
        std::optional<platform::Size> imageSize = std::nullopt,
        InteriorAlignment interiorAlignment = InteriorAlignment::center, platform::EdgeInsets insets = { 6, 6, 6, 6 });
    // The frame's size is then raised to the minimum size.
    explicit GradientButton(const platform::Rect& frame);
    explicit GradientButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.GradientButton"; }

    // Layers, made once and never replaced.
    const std::shared_ptr<QRVKUI::ActionCAShapeLayer>& backgroundLayer() const { return m_backgroundLayer; }
    const std::shared_ptr<QRVKUI::ActionCAGradientLayer>& gradientLayer() const { return m_gradientLayer; }
    const std::shared_ptr<QRVKUI::ActionCAShapeLayer>& accentLayer() const { return m_accentLayer; }
    const std::shared_ptr<QRVKUI::ActionCALayer>& imageLayer() const { return m_imageLayer; }
    const std::shared_ptr<QRVKUI::ActionCATextLayer>& textLayer() const { return m_textLayer; }
    // Present only while the disclosure indicator is shown.
    const std::shared_ptr<VerticalDisclosureIndicatorLayer>& stateDisclosureLayer() const
    {
        return m_stateDisclosureLayer;
    }

    platform::Size minimumSize() const { return m_minimumSize; }
    void setMinimumSize(platform::Size size) { m_minimumSize = size; }
    double textPadding() const { return m_textPadding; }
    void setTextPadding(double padding) { m_textPadding = padding; }
    // The modifiers of the click that last sent the action.
    std::optional<platform::ModifierFlags> modifierFlags() const { return m_modifierFlags; }
    const DoubleClickHandler& doubleClickHandler() const { return m_doubleClickHandler; }
    void setDoubleClickHandler(DoubleClickHandler handler) { m_doubleClickHandler = std::move(handler); }
    platform::ButtonType buttonType() const { return m_buttonType; }
    void setButtonType(platform::ButtonType type) { m_buttonType = type; }
    // Push-on-push-off, toggle, switch and on-off flip their state; the others are momentary.
    static bool isToggling(platform::ButtonType type);

    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    // Uses the background and text entries.
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors);
    // The alpha the next gradientColors write gives its colours.
    double backgroundAlphaValue() const { return m_backgroundAlphaValue; }
    void setBackgroundAlphaValue(double alpha) { m_backgroundAlphaValue = alpha; }
    const std::vector<platform::Color>& gradientColors() const { return m_gradientColors; }
    // An empty list is refused with a log line; one colour is stored but keeps the shown gradient.
    void setGradientColors(const std::vector<platform::Color>& colors);

    const MUVUtils::ButtonImageState& imageState() const { return m_imageState; }
    void setImageState(MUVUtils::ButtonImageState state);
    std::shared_ptr<platform::Image> image() const { return m_imageState.image(); }
    void setImage(std::shared_ptr<platform::Image> image);
    std::shared_ptr<platform::Image> alternateImage() const { return m_imageState.alternateImage(); }
    void setAlternateImage(std::shared_ptr<platform::Image> image);

    // The text layer is shown and the title is not empty.
    bool hasTitle() const;
    bool showTitle() const { return m_showTitle; }
    void setShowTitle(bool show);
    bool showImage() const { return m_showImage; }
    void setShowImage(bool show);
    platform::Size imageSize() const { return m_imageSize; }
    void setImageSize(platform::Size size);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    virtual std::string title() const { return m_title; }
    virtual void setTitle(std::string title);
    bool isEmphasized() const { return m_isEmphasized; }
    void setIsEmphasized(bool emphasized);
    // Writing repaints for the new state; no action is sent.
    void setState(platform::ControlStateValue state) override;
    InteriorAlignment interiorAlignment() const { return m_interiorAlignment; }
    // Realigns the title at once; positions follow at the next geometry pass.
    void setInteriorAlignment(InteriorAlignment alignment);
    ImageAlignment imageAlignment() const { return m_imageAlignment; }
    void setImageAlignment(ImageAlignment alignment);
    // Margins of the left arrangements (left and bottom are read).
    const platform::EdgeInsets& insets() const { return m_insets; }
    void setInsets(platform::EdgeInsets insets);
    bool showDisclosureIndicator() const { return m_showDisclosureIndicator; }
    void setShowDisclosureIndicator(bool show);
    bool isBordered() const { return m_isBordered; }
    void setIsBordered(bool bordered);
    bool sendActionOnMouseDown() const { return m_sendActionOnMouseDown; }
    void setSendActionOnMouseDown(bool onMouseDown) { m_sendActionOnMouseDown = onMouseDown; }
    const std::optional<std::string>& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::optional<std::string> key) { m_keyEquivalent = std::move(key); }
    platform::ModifierFlags keyEquivalentModifierMask() const { return m_keyEquivalentModifierMask; }
    void setKeyEquivalentModifierMask(platform::ModifierFlags mask) { m_keyEquivalentModifierMask = mask; }

    double cornerRadius() const override { return m_cornerRadius; }
    // Accepted only up to half the frame's width; a larger radius is ignored.
    void setCornerRadius(double radius) override;
    // The text layer's font.
    std::shared_ptr<platform::Font> font() const;
    // An absent font is ignored.
    void setFont(std::shared_ptr<platform::Font> font);

    // Repaints for the current state: title colour, chevron, image, background.
    virtual void updateFromStateChange();
    // Sends the action to the target when both are set; the responder chain is not searched.
    void sendAction();
    using LayerControl::sendAction;
    // On for 0.2 s, then back to the state it had; sends nothing.
    void flash();
    // Empties the layer tree and cuts the button off from its target, pending click and
    // double-click handler; for the owner, when the button goes away.
    void dispose();
    void removeTrackingArea();

    std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) override;

    bool wantsUpdateLayer() const override { return true; }
    // The geometry pass.
    void updateLayer() override;
    // Each axis at least the minimum size, then the geometry pass.
    void setFrameSize(const platform::Size& size) override;
    void updateTrackingAreas() override;
    void cursorUpdate(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseDragged(const platform::Event&) override { }
    bool performKeyEquivalent(const platform::Event& event) override;
    // Tab reaches an enabled button; Space is a click made at once: a toggle flips, another button
    // flashes, and the action goes out.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardClick() override;

    // Whether a click timer is pending.
    bool hasPendingClick() const;

protected:
    void updateTitle();

private:
    void initialize();
    void update(const std::vector<platform::Color>& colors);
    void updateBackground();
    void applyTitleAlignment();
    bool isImageVisible() const;
    void arrangeLeft(double textHeight);
    void arrangeCenter(double textWidth);
    void placeDisclosureIndicator();

    static std::shared_ptr<QRVKUI::ActionCATextLayer> makeTextLayer();
    static const std::vector<platform::Color>& defaultGradientColors();

    std::shared_ptr<QRVKUI::ActionCAShapeLayer> m_backgroundLayer = std::make_shared<QRVKUI::ActionCAShapeLayer>();
    std::shared_ptr<QRVKUI::ActionCAGradientLayer> m_gradientLayer = std::make_shared<QRVKUI::ActionCAGradientLayer>();
    std::shared_ptr<QRVKUI::ActionCAShapeLayer> m_accentLayer = std::make_shared<QRVKUI::ActionCAShapeLayer>();
    std::shared_ptr<QRVKUI::ActionCALayer> m_imageLayer = std::make_shared<QRVKUI::ActionCALayer>();
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_textLayer = makeTextLayer();
    std::shared_ptr<VerticalDisclosureIndicatorLayer> m_stateDisclosureLayer;
    platform::Size m_minimumSize { 18, 18 };
    double m_textPadding = 0;
    std::optional<platform::ModifierFlags> m_modifierFlags;
    DoubleClickHandler m_doubleClickHandler;
    platform::ButtonType m_buttonType = platform::ButtonType::momentaryChange;
    bool m_drawsBackground = true;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors = std::make_shared<MUVComponentColor>();
    double m_backgroundAlphaValue = 0.85;
    std::vector<platform::Color> m_gradientColors = defaultGradientColors();
    MUVUtils::ButtonImageState m_imageState;
    bool m_showTitle = true;
    bool m_showImage = true;
    platform::Size m_imageSize = UIConstants::smallImageSize;
    double m_spacing = 4;
    std::string m_title;
    bool m_isEmphasized = false;
    InteriorAlignment m_interiorAlignment = InteriorAlignment::center;
    ImageAlignment m_imageAlignment = ImageAlignment::left;
    platform::EdgeInsets m_insets { 6, 6, 6, 6 };
    double m_cornerRadius = 6;
    bool m_showDisclosureIndicator = false;
    bool m_isBordered = true;
    bool m_sendActionOnMouseDown = true;
    std::optional<std::string> m_keyEquivalent;
    platform::ModifierFlags m_keyEquivalentModifierMask;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    std::shared_ptr<platform::RunLoopTimer> m_eventTimer;
    std::optional<platform::ControlStateValue> m_stateBeforeFlash;
};

} // namespace VURIV
