/*
 * Draws a capsule track with a gradient bar pinned at its left edge; the bar's width is the track
 * width times the stored fraction. setProgress clamps the fraction, and setFrameSize reshapes the
 * track and the bar. Both end in updateBarWidth, which does nothing while the track has no
 * positive width. The active colour feeds the bar's two gradient stops.
 */
#include "VURIV/Controls/Progress/HorizontalProgressLayer.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <cmath>

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

HorizontalProgressLayer::HorizontalProgressLayer()
    : m_activeLayer(std::make_shared<GradientLayer>())
    , m_activeColor(MUVColor::white())
{
    initialize();
}

// The other layer is ignored, so this path gets default colours and zero progress.
HorizontalProgressLayer::HorizontalProgressLayer(const Layer&)
    : HorizontalProgressLayer()
{
}

void HorizontalProgressLayer::initialize()
{
    setBackgroundColor(MUVColor::buttonDarkHighlightColor().withAlphaComponent(0.5));
    setActiveColor(MUVColor::secondaryColor());
    setContentsGravity(ContentsGravity::center);
    m_activeLayer->setContentsGravity(ContentsGravity::center);
    // Clips the bar to the track's rounded bounds, so the bar's square end never shows outside the
    // capsule.
    setMasksToBounds(true);
    addSublayer(m_activeLayer);
    updateBarWidth();
    // Pinning the origin at (0, 0) makes the bar grow rightward from the track's left edge.
    QRVKUtils::setFrameOrigin(*m_activeLayer, { 0, 0 });
}

void HorizontalProgressLayer::setActiveColor(Color color)
{
    m_activeColor = color;
    m_activeLayer->setColors({ QRVKUtils::darker(color, 0.4), color });
}

void HorizontalProgressLayer::updateBarWidth()
{
    const double width = frame().width();
    // Written as a negated test so that NaN is rejected too, which `width <= 0` would let through.
    if (!(width > 0))
        return;
    // For example, width 200 and progress 0.25 give a bar 50 wide.
    QRVKUtils::setFrameWidth(*m_activeLayer, width * m_progress);
}

void HorizontalProgressLayer::setProgress(double progress)
{
    // The raw value is compared with the stored, clamped one: with 1 stored, 1.5 still passes and
    // is clamped to 1 again.
    if (progress == m_progress)
        return;
    // A value of -3 becomes 0 and 1.7 becomes 1; NaN fails both tests and is stored as 0.
    m_progress = progress > 1 ? 1 : (progress > 0 ? progress : 0);
    updateBarWidth();
}

void HorizontalProgressLayer::setFrameSize(Size size)
{
    // An equal size returns before the radius and the bar are touched.
    if (size == frame().size)
        return;
    QRVKUtils::setFrameSize(*this, size);
    // A height of 6 gives a radius of 3, so the ends are half circles.
    setCornerRadius(size.height / 2);
    // The bar's radius, height and origin are only reset when its height differs; a width-only
    // change goes straight to updateBarWidth.
    if (m_activeLayer->frame().height() != size.height) {
        m_activeLayer->setCornerRadius(cornerRadius());
        QRVKUtils::setFrameHeight(*m_activeLayer, size.height);
        QRVKUtils::setFrameOrigin(*m_activeLayer, { 0, 0 });
    }
    // The bar follows a new width too, so a resize or a value set at zero width never shows a
    // stale fill.
    updateBarWidth();
}

} // namespace VURIV
