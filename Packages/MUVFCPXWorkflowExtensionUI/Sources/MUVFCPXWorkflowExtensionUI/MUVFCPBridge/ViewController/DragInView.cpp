/*
 * Builds the drop-zone tile: both constructors make a centred text layer, an image layer and two
 * 20 × 20 copies of the application logo, then share initialize, which rounds the root layer, adds
 * both sublayers, starts inactive and lays out. setActive repaints through updateFromStateChange,
 * which picks background, border, text colour and logo from m_active alone. awakeFromNib and
 * setFrameSize rerun relayout so the logo and title follow the bounds. Each of the three private
 * steps returns at once when the view has no layer yet.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"

#include "MUVIcon/Logo.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/Image.hpp"

#include <cmath>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;

namespace {

    std::shared_ptr<Image> logo(const std::shared_ptr<Image>& image)
    {
        // A missing source image gives a null logo, which updateFromStateChange turns into empty
        // layer contents.
        return image ? QRVKUtils::copy(*image, Size { 20, 20 }) : nullptr;
    }

    // Border colour of the inactive tile; the active tile takes the skin's secondary colour
    // instead.
    const Color inactiveBorderColor = Color::calibratedRGB(0.42273474, 0.3658595, 0.18688792, 1);

} // namespace

namespace {

    std::shared_ptr<QRVKUI::ActionCATextLayer> titleTextLayer()
    {
        // Starts with an empty string, which setTitle fills later; the colour given here is
        // replaced by updateFromStateChange during initialize.
        return QRVKUI::ActionCATextLayer::basicTextLayer({}, QRVKUtils::smallSystemFont(),
            Color::calibratedRGB(0.83137256, 0.83137256, 0.85882354, 1), TextLayerAlignmentMode::center,
            ContentsGravity::center, TextLayerTruncationMode::end);
    }

} // namespace

DragInView::DragInView(const Rect& frame)
    : QRVKUI::LayerControl(frame)
    , m_textLayer(titleTextLayer())
    , m_imageLayer(std::make_shared<QRVKUI::ActionCALayer>())
    , m_image(logo(MUVIcon::Logo::muvAppDisabled()))
    , m_alternativeImage(logo(MUVIcon::Logo::muvApp()))
{
    initialize();
}

DragInView::DragInView(const Coder& coder)
    : QRVKUI::LayerControl(coder)
    , m_textLayer(titleTextLayer())
    , m_imageLayer(std::make_shared<QRVKUI::ActionCALayer>())
    , m_image(logo(MUVIcon::Logo::muvAppDisabled()))
    , m_alternativeImage(logo(MUVIcon::Logo::muvApp()))
{
    initialize();
}

void DragInView::setTitle(std::string title)
{
    m_title = std::move(title);
    m_textLayer->setString(m_title);
}

void DragInView::setActive(bool active)
{
    m_active = active;
    updateFromStateChange();
}

void DragInView::awakeFromNib()
{
    QRVKUI::LayerControl::awakeFromNib();
    relayout();
}

void DragInView::setFrameSize(const Size& size)
{
    QRVKUI::LayerControl::setFrameSize(size);
    relayout();
}

void DragInView::initialize()
{
    // A view without a layer skips the whole set-up, including the first paint and layout.
    if (!layer())
        return;
    // The panel's root view takes the drag and hit-tests the zones.
    unregisterDraggedTypes();
    layer()->setCornerRadius(VURIV::UIConstants::componentCornerRadiusSmall);
    layer()->addSublayer(m_textLayer);
    layer()->addSublayer(m_imageLayer);
    m_imageLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
    // Setting m_active before the first paint makes both constructors start from the inactive
    // look.
    m_active = false;
    updateFromStateChange();
    relayout();
}

void DragInView::updateFromStateChange()
{
    if (!layer())
        return;
    using MUVUtils::MUVColor;
    layer()->setBorderWidth(1);
    layer()->setBackgroundColor(m_active ? MUVColor::backgroundLightColor() : MUVColor::backgroundMediumColor());
    layer()->setBorderColor(m_active ? MUVColor::secondaryColor() : inactiveBorderColor);
    m_textLayer->setForegroundColor(m_active ? MUVColor::secondaryColor() : MUVColor::textColor());
    const auto& shown = m_active ? m_alternativeImage : m_image;
    // A null logo for the current state clears the layer rather than leaving the other state's
    // logo on show.
    m_imageLayer->setContents(shown ? LayerContents(shown) : LayerContents());
}

void DragInView::relayout()
{
    if (!layer())
        return;
    const Rect bounds = layer()->bounds();
    // The logo is 20 × 20, placed 20 from the origin on y and centred on x, rounded to whole
    // points: bounds 150 wide give x = round(65) = 65, and bounds 151 wide give round(65.5) = 66.
    const Rect image { std::round((bounds.width() - 20) / 2), 20, 20, 20 };
    m_imageLayer->setFrame(image);
    // The title strip is 14 high, full width and 10 below the logo: with the logo at y 20 and
    // height 20, maxY is 40, so the strip starts at 50.
    m_textLayer->setFrame(Rect { 0, image.maxY() + 10, bounds.width(), 14 });
}

} // namespace MUVFCPXWorkflowExtensionUI
