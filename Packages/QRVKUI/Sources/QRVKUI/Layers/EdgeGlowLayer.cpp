/*
 * Builds the edge glow. The side constructor stores the side and runs setUp, which makes a
 * horizontal white gradient that clips to its bounds, rounds the two corners on that side with
 * radius 8 and fades toward the other side. The copy-from-layer and decoder constructors only log
 * an error.
 */
#include "QRVKUI/Layers/EdgeGlowLayer.hpp"

#include "Platform/Graphics/Path.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace QRVKUI {

EdgeGlowLayer::EdgeGlowLayer(ResizeSide side)
    : m_side(side)
{
    setUp();
}

EdgeGlowLayer::EdgeGlowLayer(const platform::Layer& other)
    : ActionCAGradientLayer(other)
{
    QRVKUtils::Log::error("init(layer:) has not been implemented");
}

EdgeGlowLayer::EdgeGlowLayer(const platform::Coder&)
{
    QRVKUtils::Log::error("init(coder:) has not been implemented");
}

void EdgeGlowLayer::setUp()
{
    setStartPoint({ 0, 0 });
    setEndPoint({ 1, 0 });
    setMasksToBounds(true);
    const bool left = m_side == ResizeSide::left;
    const auto white = platform::Color::whiteColor();
    // On the left side the gradient goes from alpha 0.7 at x 0 to clear at x 1; on the right side
    // it is reversed, so the glow is strongest at its own edge.
    setColors({ white.withAlphaComponent(left ? 0.7 : 0), white.withAlphaComponent(left ? 0 : 0.7) });
    setMaskedCorners(left ? platform::minXMinYCorner | platform::minXMaxYCorner
                          : platform::maxXMinYCorner | platform::maxXMaxYCorner);
    setCornerRadius(8);
}

} // namespace QRVKUI
