/*
 * Builds the drag target from a dashed shape layer, an image layer and two lazily made text
 * layers, all added as sublayers in initialize(). Control size drives the fonts, the image frame,
 * the dash pattern and the image redraw side. State changes recolour the stroke, title and
 * description and swap in the alternate image. Frame changes redraw the inset path and then lay
 * the parts out in a row or a column, depending on whether the frame is taller than it is wide.
 */
#include "VURIV/Layers/DragTargetActionLayer.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include "Platform/Graphics/Path.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;
using QRVKUI::ComponentColor;

namespace {

    const Color titleColor = Color::sRGB(212.0 / 255, 212.0 / 255, 219.0 / 255, 1);

} // namespace

DragTargetActionLayer::DragTargetActionLayer()
{
    initialize();
}

// Ignores the source layer, so a copy gets default size, colours, texts and state.
DragTargetActionLayer::DragTargetActionLayer(const Layer&)
{
    initialize();
}

// The outer layer's own stroke colour is routed to the shape layer through setStrokeColor.
// setControlSize runs before the text layers are added, and its font sizing creates them on first
// access.
void DragTargetActionLayer::initialize()
{
    setMasksToBounds(true);
    setCornerRadius(UIConstants::componentCornerRadiusRegular);
    setBackgroundColor(Color::sRGB(22.0 / 255, 22.0 / 255, 22.0 / 255, 1));
    setStrokeColor(MUVColor::buttonDarkHighlightColor());
    m_shapeLayer->setLineWidth(2);
    m_shapeLayer->setFillColor(std::nullopt);
    m_imageLayer->setContentsGravity(ContentsGravity::resizeAspect);
    setControlSize(ControlSize::regular);
    addSublayer(m_shapeLayer);
    addSublayer(m_imageLayer);
    addSublayer(titleLayer());
    addSublayer(descriptionLayer());
}

// Uses the control size and alignment at the time of creation, so later changes reach the text
// layers only through applyControlSize and setAlignmentMode.
std::shared_ptr<QRVKUI::ActionCATextLayer> DragTargetActionLayer::makeTextLayer(bool bold, const Color& color) const
{
    const double size = Font::systemFontSizeForControlSize(m_controlSize);
    return QRVKUI::ActionCATextLayer::basicTextLayer("",
        bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size), color, m_alignmentMode,
        ContentsGravity::center, TextLayerTruncationMode::end);
}

const std::shared_ptr<QRVKUI::ActionCATextLayer>& DragTargetActionLayer::titleLayer()
{
    if (!m_titleLayer)
        m_titleLayer = makeTextLayer(true, titleColor);
    return m_titleLayer;
}

const std::shared_ptr<QRVKUI::ActionCATextLayer>& DragTargetActionLayer::descriptionLayer()
{
    if (!m_descriptionLayer)
        m_descriptionLayer = makeTextLayer(false, MUVColor::secondaryLabelColor());
    return m_descriptionLayer;
}

// The final 32 is the value for any control size not listed in the switch.
double DragTargetActionLayer::imageSide(ControlSize size)
{
    switch (size) {
    case ControlSize::regular:
        return 42;
    case ControlSize::small:
        return 24;
    case ControlSize::mini:
        return 16;
    case ControlSize::large:
        return 64;
    }
    return 32;
}

void DragTargetActionLayer::setControlSize(ControlSize size)
{
    m_controlSize = size;
    applyControlSize();
}

// The image frame set here is 40 square for regular and 32 otherwise, independent of imageSide.
// Both layout methods later move the image, and layoutHorizontal also resizes it. Regular dashes
// are 12 on and 8 off, every other size 8 on and 6 off.
void DragTargetActionLayer::applyControlSize()
{
    const double fontSize = Font::systemFontSizeForControlSize(m_controlSize);
    titleLayer()->setFontSize(fontSize);
    descriptionLayer()->setFontSize(fontSize);
    const bool regular = m_controlSize == ControlSize::regular;
    const double side = regular ? 40 : 32;
    QRVKUtils::setFrameSize(*m_imageLayer, { side, side });
    m_shapeLayer->setLineDashPattern(regular ? std::vector<double> { 12, 8 } : std::vector<double> { 8, 6 });
}

void DragTargetActionLayer::setAlignmentMode(TextLayerAlignmentMode mode)
{
    m_alignmentMode = mode;
    titleLayer()->setAlignmentMode(mode);
    descriptionLayer()->setAlignmentMode(mode);
}

void DragTargetActionLayer::setStrokeColor(Color color)
{
    m_strokeColor = color;
    m_shapeLayer->setStrokeColor(color);
}

// The redraw side is taken from the control size at call time, so changing the control size
// afterwards does not redraw the stored images. A missing image stays null.
void DragTargetActionLayer::setImageState(const MUVUtils::ButtonImageState& state)
{
    const double side = imageSide(m_controlSize);
    auto redrawn = [side](const MUVUtils::ButtonImageState::ImagePtr& image) {
        return image ? QRVKUtils::copy(*image, { side, side }) : nullptr;
    };
    m_imageState = state;
    m_imageState.setImage(redrawn(state.image()));
    m_imageState.setAlternateImage(redrawn(state.alternateImage()));
    updateFromStateChange();
}

void DragTargetActionLayer::setTitleText(std::string text)
{
    m_titleText = std::move(text);
    titleLayer()->setString(m_titleText);
}

void DragTargetActionLayer::setDescriptionText(std::string text)
{
    m_descriptionText = std::move(text);
    descriptionLayer()->setString(m_descriptionText);
}

void DragTargetActionLayer::setState(ControlStateValue state)
{
    m_state = state;
    updateFromStateChange();
}

// A square frame counts as vertical, the same rule setFrame uses to pick a layout.
DragTargetActionLayer::Orientation DragTargetActionLayer::orientation() const
{
    return frame().size.height >= frame().size.width ? Orientation::vertical : Orientation::horizontal;
}

// The text colour pair is read from m_colors on each call, so a new colour set takes effect here.
// While on, the stroke and title use the selected and white colours and the alternate image is
// shown; otherwise the defaults and the plain image are used. A missing image clears the contents.
void DragTargetActionLayer::updateFromStateChange()
{
    const bool on = m_state == ControlStateValue::on;
    const auto text = m_colors->get(ComponentColor::Key::text);
    setStrokeColor(on ? text.selected : MUVColor::buttonDarkHighlightColor());
    const auto& image = on ? m_imageState.alternateImage() : m_imageState.image();
    m_imageLayer->setContents(image ? LayerContents(image) : LayerContents());
    titleLayer()->setForegroundColor(on ? MUVColor::white() : text.unselected);
    descriptionLayer()->setForegroundColor(on ? text.unselected : MUVColor::secondaryLabelColor());
}

void DragTargetActionLayer::setFrame(const Rect& frame)
{
    // The base frame is set first because updatePath and both layouts read frame() and bounds().
    ActionCALayer::setFrame(frame);
    updatePath();
    if (frame.size.height < frame.size.width)
        layoutHorizontal();
    else
        layoutVertical();
}

// The rectangle is inset by 2 on every side so a 2-point stroke stays inside the layer. A radius
// that does not fit twice across an axis drops to 0 on that axis: with a radius of 10 on a 100 ×
// 20 frame, w is 96 and h is 16, giving corners of 10 wide by 0 high.
void DragTargetActionLayer::updatePath()
{
    const double w = frame().size.width - 4;
    const double h = frame().size.height - 4;
    const double radius = cornerRadius();
    const double cornerWidth = 2 * radius < w ? radius : 0;
    const double cornerHeight = 2 * radius < h ? radius : 0;
    // The shape layer spans the whole layer so its stroke is never clipped by its own bounds.
    m_shapeLayer->setFrame(bounds());
    m_shapeLayer->setPath(Path::roundedRect(Rect(2, 2, w, h), cornerWidth, cornerHeight));
}

// For width 200, height 60 and the regular size: side 42, image at x 15 and y 9, title x 57 + 10 =
// 67 and title width 128. Below 70 wide the image fills the width at x 0 and the title is hidden.
// The description is always hidden in this layout.
void DragTargetActionLayer::layoutHorizontal()
{
    const double width = frame().size.width;
    const double height = frame().size.height;
    const double side = imageSide(m_controlSize);
    const bool compact = width < 70;

    Rect image = m_imageLayer->frame();
    image.size = { compact ? width : side, side };
    image.origin = { compact ? 0 : width * 0.05 + 5, (height - side) / 2 };
    m_imageLayer->setFrame(image);

    auto& title = titleLayer();
    title->setHidden(compact);
    const double titleX = image.maxX() + width * 0.05;
    // The title's width never drops below 15, even if that pushes it past the right edge.
    title->setFrame(Rect(titleX, (height - 14) / 2, std::max(width - titleX - 5, 15.0), 14));

    descriptionLayer()->setHidden(true);
}

// For a height of 200, the 14-high title sits at y 93 and the image at y 127, keeping its current
// size with x truncated to a whole point. The 60-high description runs from y 26 to 86, ending 7
// before the title.
void DragTargetActionLayer::layoutVertical()
{
    const double width = frame().size.width;
    const double height = frame().size.height;

    auto& title = titleLayer();
    const Rect titleFrame(0, (height - 14) / 2, width, 14);
    title->setFrame(titleFrame);

    Rect image = m_imageLayer->frame();
    image.origin
        = { double(long(((width - image.size.width) / 2))), titleFrame.origin.y + titleFrame.size.height + 20 };
    m_imageLayer->setFrame(image);

    auto& description = descriptionLayer();
    description->setFrame(Rect(description->frame().origin.x, titleFrame.origin.y - 67, width, 60));
    description->setHidden(false);
}

} // namespace VURIV
