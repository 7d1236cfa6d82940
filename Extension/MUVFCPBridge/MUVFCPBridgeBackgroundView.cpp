/*
 * Gives the background view a layer of its own at construction, showing the shared background
 * picture so that it fills the view and is cropped at the edges. Both constructors end in the same
 * setup. The file also holds the extension's bundle properties, read once, and the switch of the
 * log to release.
 */
#include "MUVFCPBridge/MUVFCPBridgeBackgroundView.hpp"

#include "MUVIcon/Zuvavu.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/Image.hpp"

namespace MUVFCPBridge {

using namespace platform;

MUVFCPBridgeBackgroundView::MUVFCPBridgeBackgroundView(const Rect& frame)
    : View(frame)
{
    setupBackgroundLayer();
}

MUVFCPBridgeBackgroundView::MUVFCPBridgeBackgroundView(const Coder& coder)
    : View(coder)
{
    setupBackgroundLayer();
}

void MUVFCPBridgeBackgroundView::setupBackgroundLayer()
{
    setWantsLayer(true);
    // The view must be layer-backed before it takes this layer as its own.
    setLayer(m_backgroundImageLayer);
    const auto& image = MUVIcon::Zuvavu::background();
    // Without a picture the layer stays installed as the view's, but empty.
    if (!image)
        return;
    m_backgroundImageLayer->setContents(image);
    // Keeps the layer's origin and takes the picture's size, so a 400 by 300 picture gives a 400
    // by 300 layer where the layer already stood.
    m_backgroundImageLayer->setFrame(Rect { m_backgroundImageLayer->frame().origin, image->size() });
    m_backgroundImageLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
}

namespace AppProperties {

    const QRVKUtils::BundleProperties& bundleProperties()
    {
        // A function-local static, built on the first call only.
        static const QRVKUtils::BundleProperties properties;
        return properties;
    }

    void setupBuildConfig()
    {
        QRVKUtils::Log::setBuildConfig(QRVKUtils::BuildConfig::release);
    }

} // namespace AppProperties

} // namespace MUVFCPBridge
