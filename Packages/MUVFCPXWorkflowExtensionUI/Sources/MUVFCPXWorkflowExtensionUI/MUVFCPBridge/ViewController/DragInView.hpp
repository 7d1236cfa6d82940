#pragma once

#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>
#include <string>

namespace platform {
class Coder;
class Image;
} // namespace platform

namespace MUVFCPXWorkflowExtensionUI {

// One drop zone of the panel: a rounded, bordered tile with the main application's logo and a title,
// grey while inactive and lit while the pointer is over it. It is only a picture: it registers for no
// dragged type, and the panel's root view hit-tests the zones and sets `active`. Main thread only.
class DragInView : public QRVKUI::LayerControl {
public:
    explicit DragInView(const platform::Rect& frame);
    explicit DragInView(const platform::Coder& coder);

    std::string className() const override { return "MUVFCPXWorkflowExtensionUI.DragInView"; }

    const std::shared_ptr<QRVKUI::ActionCATextLayer>& textLayer() const { return m_textLayer; }
    const std::shared_ptr<QRVKUI::ActionCALayer>& imageLayer() const { return m_imageLayer; }

    // The inactive logo (20 × 20) and the active one.
    const std::shared_ptr<platform::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<platform::Image> image) { m_image = std::move(image); }
    const std::shared_ptr<platform::Image>& alternativeImage() const { return m_alternativeImage; }
    void setAlternativeImage(std::shared_ptr<platform::Image> image) { m_alternativeImage = std::move(image); }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);

    bool active() const { return m_active; }
    void setActive(bool active);

    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;

private:
    void initialize();
    void updateFromStateChange();
    void relayout();

    std::shared_ptr<QRVKUI::ActionCATextLayer> m_textLayer;
    std::shared_ptr<QRVKUI::ActionCALayer> m_imageLayer;
    std::shared_ptr<platform::Image> m_image;
    std::shared_ptr<platform::Image> m_alternativeImage;
    std::string m_title;
    bool m_active = false;
};

} // namespace MUVFCPXWorkflowExtensionUI
