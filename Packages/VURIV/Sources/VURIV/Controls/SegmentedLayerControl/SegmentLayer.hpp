#pragma once

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "Platform/AppKit/Cell.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

#include <memory>
#include <optional>
#include <string>

namespace VURIV {

// One segment of a SegmentedLayerControl: a rounded shape filled by its state, with a title text
// layer and optionally an image layer on the left. Its own changes are immediate; it is laid out by
// its frame size. Main thread only.
class SegmentLayer : public QRVKUI::ActionCAShapeLayer {
public:
    // What a segment shows.
    enum class DisplayMode { image, text, imageAndText };

    // A segment with the title as its text (taken now only), the image set (an image layer is made
    // only for one), its own default colours unless a set is given, and the system font of the
    // control size. It has no frame or path until first laid out.
    SegmentLayer(std::string title, platform::TextLayerAlignmentMode alignmentMode, DisplayMode displayMode,
        std::optional<MUVUtils::ButtonImageState> image, std::shared_ptr<QRVKUI::ComponentColor> colors,
        double cornerRadius, platform::ControlSize controlSize);
    // The segment as made by the constructor, with its text and image layers in place (a layer
    // takes sublayers only once it is shared).
    static std::shared_ptr<SegmentLayer> make(std::string title, platform::TextLayerAlignmentMode alignmentMode,
        DisplayMode displayMode, std::optional<MUVUtils::ButtonImageState> image,
        std::shared_ptr<QRVKUI::ComponentColor> colors, double cornerRadius, platform::ControlSize controlSize);
    // A presentation copy: the initial values, nothing taken from the layer given.
    explicit SegmentLayer(const platform::Layer& other);

    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode) { m_displayMode = mode; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::shared_ptr<platform::TextLayer>& textLayer() const { return m_textLayer; }
    const std::optional<MUVUtils::ButtonImageState>& image() const { return m_image; }
    const std::shared_ptr<platform::Layer>& imageLayer() const { return m_imageLayer; }
    platform::ControlStateValue state() const { return m_state; }
    // Recolours.
    void setState(platform::ControlStateValue state);
    bool isHighlighted() const { return m_isHighlighted; }
    // Recolours; a highlighted segment has a 1-point outline.
    void setHighlighted(bool highlighted);
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    platform::TextLayerAlignmentMode alignmentMode() const { return m_alignmentMode; }
    void setAlignmentMode(platform::TextLayerAlignmentMode mode);
    // Absent: a square as high as the segment less 4.
    const std::optional<platform::Size>& imageSize() const { return m_imageSize; }
    void setImageSize(std::optional<platform::Size> size) { m_imageSize = size; }

    // The base's, then a new layout.
    void setContentsScale(double scale);
    // The frame's size, then a new layout (also when the size did not change).
    void setFrameSize(platform::Size size);

    void updateColors();
    void relayout();

private:
    // Puts the image layer and, above it, the text layer into the segment when not yet there.
    void attachSublayers();

    DisplayMode m_displayMode = DisplayMode::imageAndText;
    std::string m_title;
    std::shared_ptr<platform::TextLayer> m_textLayer = std::make_shared<platform::TextLayer>();
    std::optional<MUVUtils::ButtonImageState> m_image;
    std::shared_ptr<platform::Layer> m_imageLayer;
    platform::ControlStateValue m_state = platform::ControlStateValue::off;
    bool m_isHighlighted = false;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors;
    platform::TextLayerAlignmentMode m_alignmentMode = platform::TextLayerAlignmentMode::center;
    std::optional<platform::Size> m_imageSize;
};

} // namespace VURIV
