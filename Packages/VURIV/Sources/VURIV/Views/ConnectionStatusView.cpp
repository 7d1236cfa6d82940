/*
 * Draws the connected badge as a rounded layer tinted with one colour, with a centred text layer
 * in that colour on top. initialize builds the layers once, and setFrameSize keeps the text layer
 * one line high and centred as the view resizes.
 */
#include "VURIV/Views/ConnectionStatusView.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;

namespace {
    Color connectedGreen()
    {
        return Color::sRGB(0.15294118, 0.77254903, 0.47058824, 1);
    }
} // namespace

ConnectionStatusView::ConnectionStatusView(const Rect& frame)
    : View(frame)
    , m_green(connectedGreen())
    , m_textLayer(std::make_shared<TextLayer>())
    , m_font(QRVKUtils::smallSystemFont())
{
    initialize();
}

ConnectionStatusView::ConnectionStatusView(const Coder& coder)
    : View(coder)
    , m_green(connectedGreen())
    , m_textLayer(std::make_shared<TextLayer>())
    , m_font(QRVKUtils::smallSystemFont())
{
    initialize();
}

void ConnectionStatusView::initialize()
{
    setWantsLayer(true);
    layer()->setCornerRadius(10);
    layer()->setBackgroundColor(m_green.withAlphaComponent(0.16));
    m_textLayer->setContentsGravity(ContentsGravity::center);
    m_textLayer->setForegroundColor(m_green);
    m_textLayer->setString(std::string("Connected"));
    m_textLayer->setFont(m_font);
    m_textLayer->setFontSize(m_font->pointSize());
    m_textLayer->setAlignmentMode(TextLayerAlignmentMode::center);
    layer()->addSublayer(m_textLayer);
    // Lays out the text layer for the starting frame, which no resize has done yet.
    setFrameSize(frame().size);
}

void ConnectionStatusView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    if (!m_textLayer)
        return;
    QRVKUtils::setFrameSize(*layer(), size);
    // The text layer spans the full width but is only one font line high, so centring it in its
    // superlayer places the text in the middle vertically.
    QRVKUtils::setFrameSize(*m_textLayer, { size.width, QRVKUtils::fontHeight(*m_font) });
    QRVKUtils::centerInSuperlayer(*m_textLayer);
}

void ConnectionStatusView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    // Without a window, the previous scale is kept.
    if (auto window = this->window())
        m_textLayer->setContentsScale(window->backingScaleFactor());
}

} // namespace VURIV
