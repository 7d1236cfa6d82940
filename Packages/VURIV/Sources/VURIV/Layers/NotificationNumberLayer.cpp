/*
 * Keeps a centred text sublayer as wide as the badge. setCount measures the number with the text
 * layer's resolved font and resizes the badge through setFrame, which applies the minimum width
 * and updates the corner radius and text width.
 */
#include "VURIV/Layers/NotificationNumberLayer.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include "Platform/Graphics/StringDrawing.hpp"

#include <algorithm>
#include <cmath>

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

// The badge starts at 20 × 11 with the text layer the same size and centred inside it. The off
// colours are applied last, so a new badge is drawn in its off look.
NotificationNumberLayer::NotificationNumberLayer()
    : m_numberLayer(QRVKUI::ActionCATextLayer::basicTextLayer("", QRVKUtils::miniBoldSystemFont(),
        Color::sRGB(0.83137256, 0.83137256, 0.85882354, 1), TextLayerAlignmentMode::center, ContentsGravity::center,
        TextLayerTruncationMode::end))
{
    setMasksToBounds(true);
    QRVKUtils::setFrameSize(*this, { 20, 11 });
    QRVKUtils::setFrameSize(*m_numberLayer, frame().size);
    addSublayer(m_numberLayer);
    QRVKUtils::centerInSuperlayer(*m_numberLayer);
    relayout();
    setState(ControlStateValue::off);
}

void NotificationNumberLayer::setFrame(const Rect& frame)
{
    auto clamped = frame;
    // A width of 5 becomes 12, and 30 stays 30. Only the width is clamped; the origin and height
    // pass through unchanged.
    clamped.size.width = std::isnan(frame.size.width) ? 12 : std::max(frame.size.width, 12.0);
    Layer::setFrame(clamped);
    relayout();
}

void NotificationNumberLayer::relayout()
{
    const double width = frame().size.width;
    // The negated comparison also skips a NaN width.
    if (!(width > 0))
        return;
    // The radius is capped at 5, so a 12-wide badge gets a radius of 5 rather than 6.
    setCornerRadius(std::min(width * 0.5, 5.0));
    QRVKUtils::setFrameWidth(*m_numberLayer, width);
}

// Measured text 9 wide asks for a width of 11, which setFrame raises to 12; text 20 wide gives a
// badge 22 wide. The height and origin stay as they are.
void NotificationNumberLayer::setCount(long long count)
{
    m_count = count;
    auto text = std::to_string(count);
    m_numberLayer->setString(text);
    TextAttributes attributes;
    attributes.font = m_numberLayer->resolvedFont();
    auto textWidth = sizeWithAttributes(text, attributes).width;
    setFrame(Rect { frame().origin, Size { textWidth + 2, frame().size.height } });
}

void NotificationNumberLayer::setState(ControlStateValue state)
{
    m_state = state;
    if (state == ControlStateValue::on) {
        // While on, the background is made opaque after lightening, whatever the alpha of the
        // source colour.
        setBackgroundColor(QRVKUtils::lighter(MUVColor::secondaryColor(), 0.2).withAlphaComponent(1));
        m_numberLayer->setForegroundColor(Color::sRGB(0.11294397, 0.11294397, 0.11294397, 1));
    } else {
        setBackgroundColor(MUVColor::buttonColor());
        m_numberLayer->setForegroundColor(MUVColor::textColor());
    }
}

} // namespace VURIV
