/*
 * Wraps a HorizontalProgressLayer as a control. Every constructor creates the layer and hangs it
 * under the control's own layer. Size changes and nib loading copy the control's frame size onto
 * it, and indeterminate mode starts or removes an opacity pulse on it. The control stores no
 * progress of its own: its double value reads and writes the layer's clamped fraction. A value set
 * before the first size change only shows in the bar once a size arrives.
 */
#include "VURIV/Controls/Progress/HorizontalProgressControl.hpp"

#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;

HorizontalProgressControl::HorizontalProgressControl()
    : HorizontalProgressControl(Rect())
{
}

HorizontalProgressControl::HorizontalProgressControl(const Rect& frame)
    : LayerControl(frame)
    , m_progressLayer(std::make_shared<HorizontalProgressLayer>())
{
    initialize();
}

HorizontalProgressControl::HorizontalProgressControl(const Coder& coder)
    : LayerControl(coder)
    , m_progressLayer(std::make_shared<HorizontalProgressLayer>())
{
    initialize();
}

void HorizontalProgressControl::initialize()
{
    // The bar has no size until the control's first size change.
    if (layer())
        layer()->addSublayer(m_progressLayer);
}

void HorizontalProgressControl::setIndeterminate(bool indeterminate)
{
    // An unchanged flag returns early, so a repeated true never calls opacityPulse a second time.
    if (indeterminate == m_isIndeterminate)
        return;
    m_isIndeterminate = indeterminate;
    if (indeterminate)
        QRVKUtils::opacityPulse(*m_progressLayer, 1.5);
    else
        m_progressLayer->removeAnimationForKey("opacity");
}

void HorizontalProgressControl::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // The bar takes the frame read back after the base call, so it matches whatever size the base
    // kept.
    m_progressLayer->setFrameSize(frame().size);
}

void HorizontalProgressControl::awakeFromNib()
{
    LayerControl::awakeFromNib();
    // The coder constructor gave the bar no size, so it is sized here from the frame decoded with
    // the control.
    m_progressLayer->setFrameSize(frame().size);
}

} // namespace VURIV
