/*
 * Draws one segment as a rounded shape layer holding an optional image layer and a text layer,
 * coloured by a component colour set for its on or off state. make builds the layer and then
 * attaches the sublayers, which needs the layer already owned by a shared pointer. relayout runs
 * on every size or scale change, placing image and text and redrawing the outline; the state and
 * highlight setters only recolour.
 */
#include "VURIV/Controls/SegmentedLayerControl/SegmentLayer.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <cmath>

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

SegmentLayer::SegmentLayer(std::string title, TextLayerAlignmentMode alignmentMode, DisplayMode displayMode,
    std::optional<MUVUtils::ButtonImageState> image, std::shared_ptr<QRVKUI::ComponentColor> colors,
    double cornerRadius, ControlSize controlSize)
    : m_colors(std::make_shared<MUVComponentColor>())
    , m_imageSize(UIConstants::smallImageSize)
{
    m_title = std::move(title);
    m_image = std::move(image);
    m_displayMode = displayMode;
    // An image layer exists only when an image is given, and later code checks for it.
    if (m_image) {
        m_imageLayer = std::make_shared<Layer>();
        m_imageLayer->setContents(m_image->image());
        m_imageLayer->setContentsGravity(ContentsGravity::resize);
    }
    // The default colour set stays unless one is passed.
    if (colors)
        m_colors = std::move(colors);
    setCornerRadius(cornerRadius);
    const double fontSize = Font::systemFontSizeForControlSize(controlSize);
    m_textLayer->setFont(Font::systemFontOfSize(fontSize));
    m_textLayer->setFontSize(fontSize);
    m_textLayer->setAlignmentMode(alignmentMode);
    m_textLayer->setString(m_title);
    setAlignmentMode(alignmentMode);
    setMasksToBounds(true);
    updateColors();
}

std::shared_ptr<SegmentLayer> SegmentLayer::make(std::string title, TextLayerAlignmentMode alignmentMode,
    DisplayMode displayMode, std::optional<MUVUtils::ButtonImageState> image,
    std::shared_ptr<QRVKUI::ComponentColor> colors, double cornerRadius, ControlSize controlSize)
{
    auto segment = std::make_shared<SegmentLayer>(
        std::move(title), alignmentMode, displayMode, std::move(image), std::move(colors), cornerRadius, controlSize);
    // Attached here rather than in the constructor, because during construction weak_from_this is
    // still empty and attachSublayers would return at once.
    segment->attachSublayers();
    return segment;
}

void SegmentLayer::attachSublayers()
{
    if (weak_from_this().expired())
        return;
    // The superlayer checks let relayout call this again without adding the sublayers twice.
    if (m_imageLayer && m_imageLayer->superlayer().get() != this)
        addSublayer(m_imageLayer);
    if (m_textLayer->superlayer().get() != this)
        addSublayer(m_textLayer);
}

// Takes the base layer's copy plus only the default colours and image size; title, image and image
// layer stay empty.
SegmentLayer::SegmentLayer(const Layer& other)
    : ActionCAShapeLayer(other)
    , m_colors(std::make_shared<MUVComponentColor>())
    , m_imageSize(UIConstants::smallImageSize)
{
}

void SegmentLayer::setState(ControlStateValue state)
{
    m_state = state;
    updateColors();
}

void SegmentLayer::setHighlighted(bool highlighted)
{
    m_isHighlighted = highlighted;
    updateColors();
}

void SegmentLayer::setAlignmentMode(TextLayerAlignmentMode mode)
{
    m_alignmentMode = mode;
    m_textLayer->setAlignmentMode(mode);
}

void SegmentLayer::setContentsScale(double scale)
{
    ActionCAShapeLayer::setContentsScale(scale);
    relayout();
}

void SegmentLayer::setFrameSize(Size size)
{
    QRVKUtils::setFrameSize(*this, size);
    relayout();
}

void SegmentLayer::updateColors()
{
    const bool on = m_state == ControlStateValue::on;
    setFillColor(m_colors->get(Key::background).forState(on));
    m_textLayer->setForegroundColor(m_colors->get(Key::text).forState(on));
    // The image follows the state through the image set. The stroke colour never changes;
    // highlighting only shows or hides the 1-point outline.
    if (m_imageLayer && m_image)
        m_imageLayer->setContents((*m_image)[m_state]);
    setStrokeColor(m_colors->get(Key::stroke).unselected);
    setLineWidth(m_isHighlighted ? 1 : 0);
}

void SegmentLayer::relayout()
{
    attachSublayers();
    const double w = frame().width();
    const double h = frame().height();
    if (w == 0 && h == 0)
        return;
    double textX = 6;
    double textWidth = w - 10;
    // An image in text-only mode is hidden but still pushes the text right. Example: height 24 and
    // an empty image size give a 20 by 20 image at x 6, so text starts at 30 with width w − 30.
    if (m_imageLayer) {
        m_imageLayer->setHidden(m_displayMode == DisplayMode::text);
        QRVKUtils::setFrameSize(*m_imageLayer, m_imageSize.value_or(Size { h - 4, h - 4 }));
        QRVKUtils::setFrameOrigin(*m_imageLayer, { 6, m_imageLayer->frame().minY() });
        QRVKUtils::centerVerticalInSuperlayer(*m_imageLayer);
        textX = m_imageLayer->frame().maxX() + 4;
        textWidth = w - textX;
    }
    // Text is hidden when only the image is shown, when the title is empty, or when the segment is
    // narrower than 45. The image is then centred horizontally.
    const bool hideText = m_displayMode == DisplayMode::image || m_title.empty() || w < 45;
    m_textLayer->setHidden(hideText);
    if (hideText) {
        if (m_imageLayer)
            QRVKUtils::centerHorizontalInSuperlayer(*m_imageLayer, false);
    } else {
        const auto& font = m_textLayer->font();
        const double textHeight = font ? font->boundingRectForFont().height() : 14;
        QRVKUtils::setFrameSize(*m_textLayer, { textWidth, textHeight });
        QRVKUtils::centerVerticalInSuperlayer(*m_textLayer);
        QRVKUtils::setFrameOrigin(*m_textLayer, { textX, m_textLayer->frame().minY() });
        m_textLayer->setContentsScale(contentsScale());
    }
    const double r = cornerRadius();
    // The outline is redrawn only when twice the radius is below both sides. With radius 8 and
    // height 12 the previous path stays.
    if (2 * r < w && 2 * r < h)
        setPath(Path::roundedRect({ 0, 0, w, h }, r, r));
}

} // namespace VURIV
