#pragma once

#include "QRVKUtils/Definitions/BundleProperties.hpp"

#include "Platform/AppKit/View.hpp"

#include <memory>

namespace MUVFCPBridge {

// A view for interface files that shows the panel's background picture, filling the view and
// cropped at the edges. Main thread only.
class MUVFCPBridgeBackgroundView : public platform::View {
public:
    explicit MUVFCPBridgeBackgroundView(const platform::Rect& frame);
    explicit MUVFCPBridgeBackgroundView(const platform::Coder& coder);

    std::string className() const override { return "MUVFCPBridge.MUVFCPBridgeBackgroundView"; }

    const std::shared_ptr<platform::Layer>& backgroundImageLayer() const { return m_backgroundImageLayer; }
    void setBackgroundImageLayer(std::shared_ptr<platform::Layer> layer) { m_backgroundImageLayer = std::move(layer); }

    // Installs the background layer as the view's own and gives it the picture, when there is one.
    virtual void setupBackgroundLayer();

private:
    std::shared_ptr<platform::Layer> m_backgroundImageLayer = std::make_shared<platform::Layer>();
};

// The extension's own application properties.
namespace AppProperties {

    // The main bundle's name, version and build; read once.
    const QRVKUtils::BundleProperties& bundleProperties();
    // Turns the log's build flavour to release (no debug entries).
    void setupBuildConfig();

} // namespace AppProperties

} // namespace MUVFCPBridge
