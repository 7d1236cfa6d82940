#include "VURIV/Controls/Progress/CircularProgressControl.hpp"

#include "VURIV/Buttons/PanelButton.hpp"

#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;

CircularProgressControl::CircularProgressControl()
    : CircularProgressControl(Rect())
{
}

CircularProgressControl::CircularProgressControl(const Rect& frame)
    : LayerControl(frame)
    , m_progressLayer(std::make_shared<CircularProgressLayer>())
{
    initialize();
}

CircularProgressControl::CircularProgressControl(const Coder& coder)
    : LayerControl(coder)
    , m_progressLayer(std::make_shared<CircularProgressLayer>())
{
    initialize();
}

void CircularProgressControl::initialize()
{
    if (layer())
        layer()->addSublayer(m_progressLayer);
    m_progressLayer->setDrawBackground(true);
    setProgress(0);
    sizeRing();
}

void CircularProgressControl::sizeRing()
{
    const Size size = frame().size;
    m_progressLayer->setFrameSize({ size.width - 4, size.height - 4 });
    QRVKUtils::centerInSuperlayer(*m_progressLayer);
}

void CircularProgressControl::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    sizeRing();
}

void CircularProgressControl::awakeFromNib()
{
    LayerControl::awakeFromNib();
    sizeRing();
}

// MARK: Cancelable

CircularProgressCancelableControl::CircularProgressCancelableControl()
    : CircularProgressCancelableControl(Rect())
{
}

CircularProgressCancelableControl::CircularProgressCancelableControl(const Rect& frame)
    : CircularProgressControl(frame)
    , m_cancelButton(std::make_shared<PanelButton>(PanelButton::Kind::reset))
{
    m_cancelButton->setAction("handleButton:");
    m_cancelButton->setButtonType(ButtonType::momentaryChange);
    m_cancelButton->setFrameSize({ 20, 20 });
    // Sized over the ring when the control is laid out or resized, once its frame is known.
    setNeedsLayout(true);
}

CircularProgressCancelableControl::CircularProgressCancelableControl(const Coder& coder)
    : CircularProgressControl(coder)
    , m_cancelButton(std::make_shared<PanelButton>(PanelButton::Kind::reset))
{
    m_cancelButton->setAction("handleButton:");
    m_cancelButton->setButtonType(ButtonType::momentaryChange);
    m_cancelButton->setFrameSize({ 20, 20 });
    // Sized over the ring when the control is laid out or resized, once its frame is known.
    setNeedsLayout(true);
}

std::shared_ptr<CircularProgressCancelableControl> CircularProgressCancelableControl::make(const Rect& frame)
{
    auto control = std::make_shared<CircularProgressCancelableControl>(frame);
    control->connectButton();
    return control;
}

std::shared_ptr<CircularProgressCancelableControl> CircularProgressCancelableControl::decode(const Coder& coder)
{
    auto control = std::make_shared<CircularProgressCancelableControl>(coder);
    control->connectButton();
    return control;
}

void CircularProgressCancelableControl::connectButton()
{
    // A constructor cannot hand out a shared reference to itself, so the button is added and
    // targeted once the control is owned, which is before anyone can see or click it.
    if (weak_from_this().expired())
        return;
    m_cancelButton->setTarget(shared_from_this());
    if (m_cancelButton->superview().get() != this) {
        addSubview(m_cancelButton);
        setNeedsLayout(true);
    }
}

void CircularProgressCancelableControl::placeButton()
{
    // A control narrower than the 2-point insets gets an empty button, never a negative one.
    const double side = std::max(0.0, frame().width() - 4);
    m_cancelButton->setFrameSize({ side, side });
    QRVKUtils::centerInSuperview(*m_cancelButton);
}

void CircularProgressCancelableControl::layout()
{
    CircularProgressControl::layout();
    placeButton();
}

void CircularProgressCancelableControl::viewDidMoveToWindow()
{
    CircularProgressControl::viewDidMoveToWindow();
    // A layout asked for before there was a window is passed on to the new one.
    if (needsLayout())
        setNeedsLayout(true);
}

void CircularProgressCancelableControl::setFrameSize(const Size& size)
{
    CircularProgressControl::setFrameSize(size);
    if (m_cancelButton)
        placeButton();
}

void CircularProgressCancelableControl::awakeFromNib()
{
    CircularProgressControl::awakeFromNib();
    connectButton();
    placeButton();
}

void CircularProgressCancelableControl::viewDidMoveToSuperview()
{
    CircularProgressControl::viewDidMoveToSuperview();
    connectButton();
}

void CircularProgressCancelableControl::handleButton(const std::shared_ptr<ActionSender>&)
{
    sendAction(action(), target());
    if (m_eventHandler)
        m_eventHandler();
}

bool CircularProgressCancelableControl::respondsToAction(const std::string& selector) const
{
    return selector == "handleButton:" || CircularProgressControl::respondsToAction(selector);
}

bool CircularProgressCancelableControl::performAction(
    const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "handleButton:") {
        handleButton(sender);
        return true;
    }
    return CircularProgressControl::performAction(selector, sender);
}

} // namespace VURIV
