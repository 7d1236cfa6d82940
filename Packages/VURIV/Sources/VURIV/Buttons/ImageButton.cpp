/*
 * An image-only layer control whose image, background and optional disclosure chevron follow its
 * state. State changes go through updateLayer. It passes the state to the background and chevron
 * layers, picks that state's image from the image-state set, and calls relayout to size and centre
 * the layers. A press sets or toggles the state and sends the action at once, and a release or
 * exit returns momentary types to off. Tracking areas are rebuilt on each tracking update to
 * deliver enter, exit and cursor events.
 */
#include "VURIV/Buttons/ImageButton.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;

ImageButton::ImageButton()
    : ImageButton(Rect())
{
}

ImageButton::ImageButton(const Rect& frame)
    : LayerControl(frame)
    , m_backgroundLayer(std::make_shared<MUVStateBackgroundLayer>())
{
    initialize();
}

ImageButton::ImageButton(const Coder& coder)
    : LayerControl(coder)
    , m_backgroundLayer(std::make_shared<MUVStateBackgroundLayer>())
{
    initialize();
    // The archive may hold a raw button type, images and an image size; any absent key keeps the
    // default.
    if (auto raw = coder.decodeInteger("buttonType")) {
        auto type = buttonTypeFromRawValue(long(*raw));
        if (!type)
            coder.fail("property 'buttonType': no button type " + std::to_string(*raw));
        m_buttonType = *type;
    }
    if (auto image = coder.decodeImage("image"))
        m_imageState.setImage(image);
    if (auto image = coder.decodeImage("alternateImage"))
        m_imageState.setAlternateImage(image);
    if (auto size = coder.decodeSize("imageSize"))
        m_imageSize = *size;
    // Redraws so decoded images show at once.
    updateLayer();
}

void ImageButton::initialize()
{
    setWantsLayer(true);
    setEnabled(true);
    // Code may show the mixed state; clicks never produce it.
    cell()->setAllowsMixedState(true);
    // Inserted at index 0 so the image and chevron layers added later sit above it.
    layer()->insertSublayer(m_backgroundLayer, 0);
    m_backgroundLayer->setCornerRadius(UIConstants::componentCornerRadiusSmall);
    updateLayer();
}

bool ImageButton::isToggling(ButtonType type)
{
    // A radio button's state is its group's business: a click here acts momentarily.
    return keepsState(type) && type != ButtonType::radio;
}

void ImageButton::setState(ControlStateValue state)
{
    // Each state change through setState redraws; the input handlers call the base setState and
    // then updateLayer themselves.
    LayerControl::setState(state);
    updateLayer();
}

void ImageButton::setIsRound(bool round)
{
    m_isRound = round;
    // Radius is half the width at the time of the call, so 24 wide gives 12; a later resize does
    // not change it.
    m_backgroundLayer->setCornerRadius(frame().width() / 2);
}

void ImageButton::setImageState(MUVUtils::ButtonImageState state)
{
    m_imageState = std::move(state);
    updateLayer();
}

void ImageButton::setImage(std::shared_ptr<Image> image)
{
    m_imageState.setImage(std::move(image));
    updateLayer();
}

void ImageButton::setAlternateImage(std::shared_ptr<Image> image)
{
    m_imageState.setAlternateImage(std::move(image));
    updateLayer();
}

// With no size, the image fills the frame.
void ImageButton::setImageSize(std::optional<Size> size)
{
    m_imageSize = size;
    relayout();
}

void ImageButton::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    m_backgroundLayer->setHidden(!draws);
}

// Turning the chevron off drops its layer entirely; turning it on makes the layer if needed and
// attaches it once.
void ImageButton::setShowDisclosureIndicator(bool show)
{
    m_showDisclosureIndicator = show;
    if (!show) {
        if (m_stateDisclosureLayer)
            m_stateDisclosureLayer->removeFromSuperlayer();
        m_stateDisclosureLayer = nullptr;
        return;
    }
    if (!m_stateDisclosureLayer)
        m_stateDisclosureLayer = std::make_shared<VerticalDisclosureIndicatorLayer>();
    if (!m_stateDisclosureLayer->superlayer())
        layer()->addSublayer(m_stateDisclosureLayer);
    relayout();
}

double ImageButton::cornerRadius() const
{
    return m_backgroundLayer->cornerRadius();
}

void ImageButton::setCornerRadius(double radius)
{
    m_backgroundLayer->setCornerRadius(radius);
}

void ImageButton::setEnabled(bool enabled)
{
    LayerControl::setEnabled(enabled);
    // A disabled button draws at half opacity.
    setAlphaValue(enabled ? 1.0 : 0.5);
}

// Without a non-empty action and a target, the click goes nowhere.
void ImageButton::sendAction()
{
    auto target = this->target();
    if (action().empty() || !target)
        return;
    LayerControl::sendAction(action(), target);
}

void ImageButton::updateLayer()
{
    LayerControl::updateLayer();
    m_backgroundLayer->setState(state());
    if (m_stateDisclosureLayer)
        m_stateDisclosureLayer->setState(state());
    // The image layer is made on the first state with an image and fills and clips to its frame. A
    // state without an image leaves the last contents in place.
    if (auto current = m_imageState[state()]) {
        if (!m_imageLayer) {
            m_imageLayer = std::make_shared<QRVKUI::ActionCALayer>();
            m_imageLayer->setMasksToBounds(true);
            m_imageLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
        }
        m_imageLayer->setContents(current);
    }
    relayout();
}

void ImageButton::relayout()
{
    // The image takes m_imageSize or else the full frame, centred; the background always fills the
    // frame. The chevron is centred only when there is no main image.
    const Size size = frame().size;
    if (m_imageLayer) {
        if (!m_imageLayer->superlayer())
            layer()->addSublayer(m_imageLayer);
        QRVKUtils::setFrameSize(*m_imageLayer, m_imageSize.value_or(size));
        QRVKUtils::centerInSuperlayer(*m_imageLayer);
    }
    m_backgroundLayer->setFrame({ 0, 0, size.width, size.height });
    if (m_stateDisclosureLayer && !m_imageState.image())
        QRVKUtils::centerInSuperlayer(*m_stateDisclosureLayer);
}

void ImageButton::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // Skipped while the background layer is not yet set.
    if (m_backgroundLayer)
        relayout();
}

void ImageButton::awakeFromNib()
{
    LayerControl::awakeFromNib();
    relayout();
}

void ImageButton::mouseDown(const platform::Event& event)
{
    if (!isEnabled())
        return;
    // Flags and event are kept until mouseUp so the target can read the click's details while
    // handling the action.
    m_modifierFlags = event.modifierFlags();
    m_mouseEvent = event.shared_from_this();
    // The action goes out on the press with no click timer, so each press of a double click sends.
    if (isToggling(m_buttonType))
        LayerControl::setState(state() == ControlStateValue::off ? ControlStateValue::on : ControlStateValue::off);
    else
        LayerControl::setState(ControlStateValue::on);
    updateLayer();
    sendAction();
}

// A momentary type goes on, sends and turns off again at once; a toggling type flips and stays.
// Flags are empty during the send and cleared after it.
bool ImageButton::performKeyboardClick()
{
    const bool toggling = isToggling(m_buttonType);
    m_modifierFlags = ModifierFlags {};
    if (toggling)
        LayerControl::setState(state() == ControlStateValue::off ? ControlStateValue::on : ControlStateValue::off);
    else
        LayerControl::setState(ControlStateValue::on);
    updateLayer();
    sendAction();
    if (!toggling) {
        LayerControl::setState(ControlStateValue::off);
        updateLayer();
    }
    m_modifierFlags.reset();
    return true;
}

void ImageButton::mouseUp(const platform::Event&)
{
    if (!isToggling(m_buttonType)) {
        LayerControl::setState(ControlStateValue::off);
        updateLayer();
    }
    m_modifierFlags.reset();
    m_mouseEvent.reset();
}

// Dragging out ends the pressed look of a momentary button; this needs the entered/exited option
// set below.
void ImageButton::mouseExited(const platform::Event&)
{
    if (!isToggling(m_buttonType)) {
        LayerControl::setState(ControlStateValue::off);
        updateLayer();
    }
}

void ImageButton::removeTrackingArea()
{
    if (m_trackingArea)
        View::removeTrackingArea(m_trackingArea);
    // Cleared so a later call does not remove the same area again.
    m_trackingArea = nullptr;
}

void ImageButton::updateTrackingAreas()
{
    LayerControl::updateTrackingAreas();
    removeTrackingArea();
    TrackingAreaOptions options;
    // Active whenever the app is active, not only while the window is key.
    options.rawValue = TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::cursorUpdate
        | TrackingAreaOptions::activeInActiveApp;
    m_trackingArea = TrackingArea::make({ 0, 0, frame().width(), frame().height() }, options, shared_from_this());
    addTrackingArea(m_trackingArea);
}

} // namespace VURIV
