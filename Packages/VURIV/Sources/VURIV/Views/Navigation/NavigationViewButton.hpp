#pragma once

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Views/DragTarget/DragEvents.hpp"

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/ImageAlignment.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
class TrackingArea;
} // namespace platform

namespace VURIV {

// One row of a navigation view: an image at the left, an optional small status image and a
// one-line title. It turns on when clicked and sends its action on mouse-down; as a drop
// destination it only reports drag hover to its own handler. Main thread only.
class NavigationViewButton : public QRVKUI::LayerControl, public platform::DraggingDestination {
public:
    // A 100 × 30 row; the title is also the tooltip. The image layer exists only when an image is
    // given here.
    NavigationViewButton(std::string title, std::optional<MUVUtils::ButtonImageState> image = std::nullopt,
        std::optional<platform::Size> imageSize = std::nullopt);
    explicit NavigationViewButton(const platform::Rect& frame);
    // From an interface file: the control's properties, then the optional "title".
    explicit NavigationViewButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.NavigationViewButton"; }

    const DragEventHandler& dragEventHandler() const { return m_dragEventHandler; }
    virtual void setDragEventHandler(DragEventHandler handler) { m_dragEventHandler = std::move(handler); }
    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title);
    const std::optional<MUVUtils::ButtonImageState>& image() const { return m_image; }
    virtual void setImage(std::optional<MUVUtils::ButtonImageState> image);
    const std::shared_ptr<platform::Image>& statusImage() const { return m_statusImage; }
    virtual void setStatusImage(std::shared_ptr<platform::Image> image);
    // Read at the next state change.
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    virtual void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors) { m_colors = std::move(colors); }
    platform::Size imageSize() const { return m_imageSize; }
    virtual void setImageSize(platform::Size size);
    double imageInset() const { return m_imageInset; }
    virtual void setImageInset(double inset);
    platform::ImageAlignment imageAlignment() const { return m_imageAlignment; }
    virtual void setImageAlignment(platform::ImageAlignment alignment) { m_imageAlignment = alignment; }
    double contentsScale() const { return m_contentsScale; }
    // Gives the scale to the row's layer and its image, status and text layers.
    virtual void setContentsScale(double scale);

    const std::shared_ptr<platform::TextLayer>& textLayer() const { return m_textLayer; }
    const std::shared_ptr<platform::Layer>& imageLayer() const { return m_imageLayer; }
    const std::shared_ptr<platform::Layer>& statusLayer() const { return m_statusLayer; }

    void setState(platform::ControlStateValue state) override;
    // Also sets the alpha value: 1 enabled, 0.5 disabled.
    void setEnabled(bool enabled) override;

    void updateTrackingAreas() override;
    void setFrameSize(const platform::Size& size) override;
    void cursorUpdate(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    // Leaving its superview drops the tracking area from the view (the row still holds it).
    void viewDidMoveToSuperview() override;

    platform::DragOperation draggingEntered(platform::DraggingInfo& info) override;
    platform::DragOperation draggingUpdated(platform::DraggingInfo& info) override;
    void draggingExited(platform::DraggingInfo* info) override;
    // Reported as ended only when the drag's location lies inside the row.
    void draggingEnded(platform::DraggingInfo& info) override;

protected:
    void relayout();

private:
    void initialize();
    void updateFromStateChange();

    DragEventHandler m_dragEventHandler;
    std::string m_title;
    std::optional<MUVUtils::ButtonImageState> m_image;
    std::shared_ptr<platform::Image> m_statusImage;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors = std::make_shared<MUVComponentColor>();
    platform::Size m_imageSize = UIConstants::smallImageSize;
    double m_imageInset = 13;
    platform::ImageAlignment m_imageAlignment = platform::ImageAlignment::alignLeft;
    double m_contentsScale = 1.0;
    std::shared_ptr<platform::TextLayer> m_textLayer = std::make_shared<platform::TextLayer>();
    std::shared_ptr<platform::Layer> m_imageLayer = std::make_shared<platform::Layer>();
    std::shared_ptr<platform::Layer> m_statusLayer = std::make_shared<platform::Layer>();
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
};

} // namespace VURIV
