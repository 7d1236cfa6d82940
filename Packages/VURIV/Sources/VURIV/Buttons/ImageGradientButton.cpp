/*
 * Swaps the image button's state background for a gradient layer beneath every other sublayer, and
 * changes the gradient's colours as the state changes. Both constructors run initialize, which
 * sets up the gradient, takes the background layer out of the tree and paints once. updateLayer
 * uses the selected list only in the on state. The frame-size and nib hooks keep the gradient
 * filling the frame. drawsBackground reads the gradient's hidden flag instead of a stored value.
 */
#include "VURIV/Buttons/ImageGradientButton.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

namespace VURIV {

using namespace platform;

namespace {

    std::vector<Color> unselectedGradient()
    {
        // Using the same colour twice gives a flat fill through the gradient layer.
        const auto colour = Color::calibratedRGB(0.83137256, 0.83137256, 0.85490197, 0.16);
        return { colour, colour };
    }

} // namespace

ImageGradientButton::ImageGradientButton()
    : ImageGradientButton(Rect(0, 0, 20, 20))
{
}

ImageGradientButton::ImageGradientButton(const Rect& frame)
    : ImageButton(frame)
    , m_gradientLayer(std::make_shared<QRVKUI::ActionCAGradientLayer>())
    , m_unselectedBackgroundColors(unselectedGradient())
    , m_selectedBackgroundColors(MUVUtils::MUVColor::buttonDarkAlphaGradientColors())
{
    initialize();
}

ImageGradientButton::ImageGradientButton(const Coder& coder)
    : ImageButton(coder)
    , m_gradientLayer(std::make_shared<QRVKUI::ActionCAGradientLayer>())
    , m_unselectedBackgroundColors(unselectedGradient())
    , m_selectedBackgroundColors(MUVUtils::MUVColor::buttonDarkAlphaGradientColors())
{
    initialize();
}

void ImageGradientButton::initialize()
{
    // Start (0, 1) and end (0, 0) run the gradient vertically across the whole layer.
    m_gradientLayer->setStartPoint({ 0, 1 });
    m_gradientLayer->setEndPoint({ 0, 0 });
    m_gradientLayer->setMasksToBounds(true);
    m_gradientLayer->setCornerRadius(UIConstants::componentCornerRadiusMini);
    // Behind everything: an interface file may already have given the button its image layer,
    // which must stay in front of the gradient.
    layer()->insertSublayer(m_gradientLayer, 0);
    // This only detaches the layer from the tree. The reference stays, so calls through
    // backgroundLayer() still reach it, but it is not drawn.
    backgroundLayer()->removeFromSuperlayer();
    layoutGradient();
    updateLayer();
}

void ImageGradientButton::setUnselectedBackgroundColors(std::vector<Color> colors)
{
    m_unselectedBackgroundColors = std::move(colors);
    updateLayer();
}

void ImageGradientButton::setSelectedBackgroundColors(std::vector<Color> colors)
{
    m_selectedBackgroundColors = std::move(colors);
    updateLayer();
}

bool ImageGradientButton::drawsBackground() const
{
    // Both methods go through the pointer because setGradientLayer may install null. With no
    // gradient, the button reports no background and setting it does nothing.
    return m_gradientLayer && !m_gradientLayer->isHidden();
}

void ImageGradientButton::setDrawsBackground(bool draws)
{
    if (m_gradientLayer)
        m_gradientLayer->setHidden(!draws);
}

void ImageGradientButton::updateLayer()
{
    ImageButton::updateLayer();
    // The base's constructors paint before the gradient exists.
    if (!m_gradientLayer)
        return;
    m_gradientLayer->setColors(
        state() == ControlStateValue::on ? m_selectedBackgroundColors : m_unselectedBackgroundColors);
}

void ImageGradientButton::layoutGradient()
{
    // The frame is in the superview's coordinates, so only its size is used, and the gradient is
    // pinned at the layer's origin.
    if (m_gradientLayer)
        m_gradientLayer->setFrame({ 0, 0, frame().width(), frame().height() });
}

void ImageGradientButton::setFrameSize(const Size& size)
{
    ImageButton::setFrameSize(size);
    layoutGradient();
}

void ImageGradientButton::awakeFromNib()
{
    ImageButton::awakeFromNib();
    layoutGradient();
}

} // namespace VURIV
