#pragma once

#include "VURIV/Appearance/MUVComponentColor.hpp"

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

#include "Platform/Graphics/ControlStateValue.hpp"
#include "Platform/Graphics/Font.hpp"

#include <memory>
#include <string>

namespace VURIV {

// The drop affordance of a DragTargetActionView: a dashed rounded frame around an image, a title and
// a description, highlighted while its state is on. Laid out vertically when at least as high as
// wide, else in one row. None of its changes animate. Main thread only.
class DragTargetActionLayer : public QRVKUI::ActionCALayer {
public:
    enum class Orientation { horizontal, vertical };

    DragTargetActionLayer();
    // The form layer copies use: it starts afresh and takes nothing from `other`.
    explicit DragTargetActionLayer(const platform::Layer& other);

    const std::shared_ptr<QRVKUI::ActionCAShapeLayer>& shapeLayer() const { return m_shapeLayer; }
    const std::shared_ptr<QRVKUI::ActionCALayer>& imageLayer() const { return m_imageLayer; }
    // Made on first use.
    const std::shared_ptr<QRVKUI::ActionCATextLayer>& titleLayer();
    const std::shared_ptr<QRVKUI::ActionCATextLayer>& descriptionLayer();

    platform::ControlSize controlSize() const { return m_controlSize; }
    // Stores the size, then sizes the fonts, the image and the dash pattern for it.
    void setControlSize(platform::ControlSize size);
    platform::TextLayerAlignmentMode alignmentMode() const { return m_alignmentMode; }
    void setAlignmentMode(platform::TextLayerAlignmentMode mode);
    // Stored only; used from the next state change on.
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors) { m_colors = std::move(colors); }
    const platform::Color& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(platform::Color color);
    const MUVUtils::ButtonImageState& imageState() const { return m_imageState; }
    // Keeps copies of the image and alternate image redrawn at the control size's image side.
    void setImageState(const MUVUtils::ButtonImageState& state);
    const std::string& titleText() const { return m_titleText; }
    void setTitleText(std::string text);
    const std::string& descriptionText() const { return m_descriptionText; }
    void setDescriptionText(std::string text);
    platform::ControlStateValue state() const { return m_state; }
    void setState(platform::ControlStateValue state);
    Orientation orientation() const;

    // The square image side of a control size: regular 42, small 24, mini 16, large 64.
    static double imageSide(platform::ControlSize size);

    void updateFromStateChange();
    void layoutHorizontal();
    void layoutVertical();
    void updatePath();

    // Redraws the frame path and lays the parts out for the new size.
    void setFrame(const platform::Rect& frame) override;

private:
    void initialize();
    void applyControlSize();
    std::shared_ptr<QRVKUI::ActionCATextLayer> makeTextLayer(bool bold, const platform::Color& color) const;

    std::shared_ptr<QRVKUI::ActionCAShapeLayer> m_shapeLayer = std::make_shared<QRVKUI::ActionCAShapeLayer>();
    std::shared_ptr<QRVKUI::ActionCALayer> m_imageLayer = std::make_shared<QRVKUI::ActionCALayer>();
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_titleLayer;
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_descriptionLayer;
    platform::ControlSize m_controlSize = platform::ControlSize::regular;
    platform::TextLayerAlignmentMode m_alignmentMode = platform::TextLayerAlignmentMode::left;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors = std::make_shared<MUVComponentColor>();
    platform::Color m_strokeColor;
    MUVUtils::ButtonImageState m_imageState;
    std::string m_titleText;
    std::string m_descriptionText;
    platform::ControlStateValue m_state = platform::ControlStateValue::off;
};

} // namespace VURIV
