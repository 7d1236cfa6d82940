/*
 * Lays out the gradient button's layers whenever its size or look changes. setFrameSize raises the
 * size to the minimum and calls updateLayer. updateLayer sets corner radii and the background,
 * gradient and accent frames, and sizes the title and image layers. It then hands placement to
 * arrangeLeft or arrangeCenter by interior alignment and positions the disclosure chevron. A final
 * pass keeps the title from starting left of the spacing or running into the chevron or the right
 * edge.
 */
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

#include "Platform/Graphics/BezierPath.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <algorithm>

// The geometry pass: positions are in the button's layer coordinates, origin bottom-left, y up.
namespace VURIV {

using namespace platform;

void GradientButton::setFrameSize(const Size& size)
{
    // Each dimension is raised to the minimum on its own: 10 × 40 against a 30 × 20 minimum
    // becomes 30 × 40.
    const Size clamped(std::max(size.width, m_minimumSize.width), std::max(size.height, m_minimumSize.height));
    LayerControl::setFrameSize(clamped);
    // The base's constructor sizes the frame before the layers exist.
    if (!m_textLayer)
        return;
    // The layer's frame follows the clamped size and keeps its origin.
    if (auto own = layer())
        own->setFrame({ own->frame().origin, clamped });
    updateLayer();
}

void GradientButton::updateLayer()
{
    LayerControl::updateLayer();
    // Returns before the layers exist, as during the base's first layout.
    if (!m_textLayer)
        return;
    const double W = frame().width();
    const double H = frame().height();
    layer()->setCornerRadius(m_cornerRadius);
    m_backgroundLayer->setCornerRadius(m_cornerRadius);
    m_gradientLayer->setCornerRadius(m_cornerRadius);

    m_backgroundLayer->setFrame({ 0, 0, W, H });
    // A bordered button insets the gradient by 1 point on each side, leaving a ring of background
    // showing; 100 × 24 gives a gradient at (1, 1) of 98 × 22.
    const double b = m_isBordered ? 1 : 0;
    m_gradientLayer->setFrame({ b, b, W - 2 * b, H - 2 * b });
    m_accentLayer->setHidden(!m_isBordered);
    // The accent path is built only while the accent layer is still attached;
    // ResettableSelectorButton detaches it, so this is skipped there.
    if (m_isBordered && m_accentLayer->superlayer()) {
        m_accentLayer->setFrame({ 0, 0, W, H });
        const double r = m_cornerRadius + 1;
        m_accentLayer->setPath(QRVKUtils::toCGPath(BezierPath::roundedRect({ -1, 1, W, H }, r, r)));
        m_accentLayer->setFillColor(Color::clearColor());
    }

    const Size textSize = m_textLayer->textSize();
    // The title layer takes its text width, and its text height only in single-line mode, so
    // multi-line titles keep their frame height.
    if (hasTitle()) {
        QRVKUtils::setFrameWidth(*m_textLayer, textSize.width);
        if (cell()->usesSingleLineMode())
            QRVKUtils::setFrameHeight(*m_textLayer, textSize.height);
    }
    QRVKUtils::setFrameSize(*m_imageLayer, m_imageSize);

    // Left alignments need the text height for vertical placement; centred ones need the text
    // width for horizontal spacing.
    if (isLeft(m_interiorAlignment))
        arrangeLeft(textSize.height);
    else
        arrangeCenter(textSize.width);
    placeDisclosureIndicator();

    Rect title = m_textLayer->frame();
    // A title starting left of m_spacing is moved right to it.
    if (title.origin.x < m_spacing) {
        title.origin.x = m_spacing;
        m_textLayer->setFrame(title);
    }
    // The right limit is 4 points in from the edge, or, with a chevron, further left by its width
    // plus its distance from the right edge. With W = 200 and a chevron 8 wide at x = 182, limit =
    // 196 − (8 + 18) = 170.
    double limit = W - 4;
    if (m_stateDisclosureLayer) {
        const Rect chevron = m_stateDisclosureLayer->frame();
        limit = W - 4 - (chevron.width() + (W - chevron.origin.x));
    }
    // Shortens the title when its right edge passes the limit minus padding, taking off 4 more
    // points.
    if (limit - m_textPadding < title.maxX())
        QRVKUtils::setFrameWidth(*m_textLayer, limit - m_textPadding - title.origin.x - 4);
}

// Places the layers from the insets' bottom-left. leftStacked puts the title at the bottom and the
// image above it. The other left alignments put the image at the left with the title after it, and
// leftCenter then centres both vertically. With an image, the title's middle is lifted to the
// image's: image 16, text 12 and bottom inset 4 give y = 8 − 6 + 4 = 6.
void GradientButton::arrangeLeft(double th)
{
    const bool imageVisible = isImageVisible();
    const double iw = m_imageSize.width;
    const double ih = m_imageSize.height;
    const double titleY = imageVisible ? ih / 2 - th / 2 + m_insets.bottom : m_insets.bottom;
    if (m_interiorAlignment == InteriorAlignment::leftStacked) {
        QRVKUtils::setFrameOrigin(*m_textLayer, { m_insets.left, titleY });
        QRVKUtils::setFrameOrigin(*m_imageLayer, { m_insets.left, th + m_insets.bottom + m_spacing });
    } else {
        QRVKUtils::setFrameOrigin(
            *m_textLayer, { imageVisible ? iw + m_insets.left + m_spacing : m_insets.left, titleY });
        QRVKUtils::setFrameOrigin(*m_imageLayer, { m_insets.left, m_insets.bottom });
        if (m_interiorAlignment == InteriorAlignment::leftCenter) {
            QRVKUtils::centerVerticalInSuperlayer(*m_textLayer);
            QRVKUtils::centerVerticalInSuperlayer(*m_imageLayer);
        }
    }
    // Image-only buttons centre the image vertically whatever the alignment.
    if (!hasTitle())
        QRVKUtils::centerVerticalInSuperlayer(*m_imageLayer);
}

// Centres both layers first, then spreads them apart only when both image and title show. Centre
// alignment lines them up in image-alignment order from x0. The other centred alignment keeps
// horizontal centring and moves the image up and the title down by half the image height plus the
// padding.
void GradientButton::arrangeCenter(double tw)
{
    for (auto* sublayer : { static_cast<Layer*>(m_imageLayer.get()), static_cast<Layer*>(m_textLayer.get()) }) {
        QRVKUtils::centerHorizontalInSuperlayer(*sublayer, false);
        QRVKUtils::centerVerticalInSuperlayer(*sublayer);
    }
    if (!isImageVisible() || !hasTitle())
        return;
    const double W = frame().width();
    Rect image = m_imageLayer->frame();
    Rect title = m_textLayer->frame();
    if (m_interiorAlignment == InteriorAlignment::center) {
        // With W = 100, text 40, image 16 and spacing 4: x0 = 50 − 28 − 4 = 18.
        const double x0 = W / 2 - (tw + m_imageSize.width) / 2 - m_spacing;
        if (m_imageAlignment == ImageAlignment::left) {
            image.origin.x = x0;
            title.origin.x = image.maxX() + m_spacing;
        } else {
            title.origin.x = x0;
            image.origin.x = title.maxX() + m_spacing;
        }
    } else {
        const double d = m_imageSize.height / 2 + m_textPadding;
        image.origin.y += d;
        title.origin.y -= d;
    }
    m_imageLayer->setFrame(image);
    m_textLayer->setFrame(title);
}

// The chevron sits 10 points in from the right edge and is centred vertically when there is other
// content; on its own it is centred in the button.
void GradientButton::placeDisclosureIndicator()
{
    if (!m_stateDisclosureLayer)
        return;
    if (hasTitle() || isImageVisible()) {
        const Size size = m_stateDisclosureLayer->frame().size;
        QRVKUtils::setFrameOrigin(
            *m_stateDisclosureLayer, { frame().width() - size.width - 10, frame().height() / 2 - size.height / 2 });
    } else {
        QRVKUtils::centerInSuperlayer(*m_stateDisclosureLayer);
    }
}

} // namespace VURIV
