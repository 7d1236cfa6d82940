/*
 * Keeps an image view's layer rounded by a stored radius, which is 4 unless it is set or decoded.
 */
#include "VURIV/Views/CornerRadiusImageView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/Layer.hpp"

namespace VURIV {

using namespace platform;

CornerRadiusImageView::CornerRadiusImageView(const Rect& frame)
    : ImageView(frame)
{
    setWantsLayer(true);
    setCornerRadius(m_cornerRadius);
}

CornerRadiusImageView::CornerRadiusImageView(const Coder& coder)
    : ImageView(coder)
{
    setWantsLayer(true);
    setCornerRadius(m_cornerRadius);
    // A decoded radius replaces the default only when the key is present.
    if (auto radius = coder.decodeDouble("cornerRadius"))
        setCornerRadius(*radius);
}

double CornerRadiusImageView::cornerRadius() const
{
    // Example: radius 4 and width 6 give 0, as 8 exceeds 6; width 10 gives 4.
    return 2 * m_cornerRadius <= bounds().width() ? m_cornerRadius : 0;
}

void CornerRadiusImageView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    if (auto* viewLayer = layer().get())
        viewLayer->setCornerRadius(radius);
}

void CornerRadiusImageView::setFrameSize(const Size& size)
{
    ImageView::setFrameSize(size);
    // Reapplies the stored radius, not the clamped value of cornerRadius().
    if (auto* viewLayer = layer().get())
        viewLayer->setCornerRadius(m_cornerRadius);
}

} // namespace VURIV
