#include "QRVKUI/Buttons/LayerStateButton.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace QRVKUI {

using namespace platform;

namespace {

    // The kinds whose look follows the state; every other kind is momentary here (radio too).
    bool isToggleKind(ButtonType type)
    {
        return keepsState(type) && type != ButtonType::radio;
    }

    std::shared_ptr<StateBackgroundLayer> makeStateLayer()
    {
        auto layer = std::make_shared<StateBackgroundLayer>();
        layer->setCornerRadius(8);
        return layer;
    }

} // namespace

LayerStateButton::LayerStateButton(
    ButtonType buttonType, std::shared_ptr<Image> image, std::shared_ptr<Image> alternateImage, Size size)
    : Button(Rect { { 0, 0 }, size })
    , m_stateLayer(makeStateLayer())
    , m_imageLayer(Layer::make())
{
    // The kind goes to the platform button as well, so that toggles made in code toggle on a click.
    setButtonType(buttonType);
    setAlternateImage(std::move(alternateImage));
    setImage(std::move(image));
    initialize();
    setFrameSize(size);
}

LayerStateButton::LayerStateButton(const Coder& coder)
    : Button(coder)
    , m_stateLayer(makeStateLayer())
    , m_imageLayer(Layer::make())
{
    // An interface file's images and kind go to the state image and the recorded kind; without a
    // kind the button stays momentary-looking and follows no state.
    m_stateImage.image = buttonCell().image();
    m_stateImage.alternateImage = buttonCell().alternateImage();
    buttonCell().setImage(nullptr);
    buttonCell().setAlternateImage(nullptr);
    if (coder.containsValueForKey("buttonType"))
        m_buttonType = buttonCell().buttonType();
    if (auto margin = coder.decodeDouble("imageMargin"))
        m_imageMargin = *margin;
    if (auto draws = coder.decodeBool("drawsBackground"))
        m_drawsBackground = *draws;
    initialize();
    m_stateLayer->setHidden(!m_drawsBackground);
}

void LayerStateButton::initialize()
{
    setWantsLayer(true);
    setBordered(false);
    setBezelStyle(BezelStyle::smallSquare);
    setImageScaling(ImageScaling::scaleProportionallyUpOrDown);
    setTitle("");
    m_imageLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
    sendActionOn(EventMask::of(EventType::leftMouseDown) | EventType::rightMouseDown);
    if (auto host = layer()) {
        host->insertSublayer(m_stateLayer, 0);
        host->insertSublayer(m_imageLayer, 1);
    }
    relayout();
    showState();
}

void LayerStateButton::relayout()
{
    const Size size = frame().size;
    m_stateLayer->setFrame({ 0, 0, size.width, size.height });
    const Point origin = m_imageLayer->frame().origin;
    m_imageLayer->setFrame({ origin, { size.width - m_imageMargin, size.height - m_imageMargin } });
    QRVKUtils::centerInSuperlayer(*m_imageLayer);
}

void LayerStateButton::showState()
{
    if (!m_buttonType)
        return;
    const ControlStateValue shown = isToggleKind(*m_buttonType) ? state() : ControlStateValue::off;
    m_stateLayer->setState(shown);
    m_imageLayer->setContents(m_stateImage[shown]);
}

void LayerStateButton::setColors(std::shared_ptr<ComponentColor> colors)
{
    m_stateLayer->setColors(std::move(colors));
}

void LayerStateButton::setButtonType(ButtonType type)
{
    Button::setButtonType(type);
    m_buttonType = type;
}

void LayerStateButton::setStateImage(QRVKUtils::StateImage stateImage)
{
    m_stateImage = std::move(stateImage);
    showState();
}

void LayerStateButton::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    m_stateLayer->setHidden(!draws);
}

void LayerStateButton::setImage(std::shared_ptr<Image> image)
{
    m_stateImage[ControlStateValue::off] = std::move(image);
    showState();
}

void LayerStateButton::setAlternateImage(std::shared_ptr<Image> image)
{
    m_stateImage[ControlStateValue::on] = std::move(image);
    showState();
}

void LayerStateButton::setState(ControlStateValue state)
{
    if (!isEnabled())
        return;
    Button::setState(state);
    showState();
}

void LayerStateButton::setFrameSize(const Size& size)
{
    Button::setFrameSize(size);
    // The base constructor sizes the view before the layers exist.
    if (m_stateLayer)
        relayout();
}

void LayerStateButton::mouseDown(const Event& event)
{
    auto self = std::static_pointer_cast<LayerStateButton>(shared_from_this());
    if (m_buttonType && isToggleKind(*m_buttonType)) {
        Button::mouseDown(event);
        showState();
        return;
    }
    m_stateLayer->setState(ControlStateValue::on);
    Button::mouseDown(event);
    setState(ControlStateValue::off);
    if (m_buttonType)
        showState();
    else
        // Without a kind nothing else would take the selected colours away after the release.
        m_stateLayer->setState(ControlStateValue::off);
}

void LayerStateButton::rightMouseDown(const Event& event)
{
    // The action goes out on a right mouse-down too; nothing tracks it.
    if (isEnabled() && sendActionMask().contains(EventType::rightMouseDown)) {
        sendAction(action(), target());
        return;
    }
    Button::rightMouseDown(event);
}

} // namespace QRVKUI
