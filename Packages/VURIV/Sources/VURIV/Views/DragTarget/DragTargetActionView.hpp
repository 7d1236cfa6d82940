#pragma once

#include "VURIV/Layers/DragTargetActionLayer.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include <memory>

namespace VURIV {

// A drop target that draws its own affordance (DragTargetActionLayer), highlighted from the moment a
// drag enters until it leaves or drops. Never smaller than 50 × 38. Main thread only.
class DragTargetActionView : public DragTargetView {
public:
    explicit DragTargetActionView(const platform::Rect& frame);
    explicit DragTargetActionView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.DragTargetActionView"; }

    const std::shared_ptr<DragTargetActionLayer>& uiLayer() const { return m_uiLayer; }
    void setUiLayer(std::shared_ptr<DragTargetActionLayer> layer) { m_uiLayer = std::move(layer); }
    platform::ControlSize controlSize() const { return m_uiLayer->controlSize(); }
    void setControlSize(platform::ControlSize size) { m_uiLayer->setControlSize(size); }

    static constexpr platform::Size minimumSize { 50, 38 };

    // Raises each side to the minimum, then sizes the affordance to the view.
    void setFrameSize(const platform::Size& size) override;

    platform::DragOperation draggingEntered(platform::DraggingInfo& info) override;
    void draggingExited(platform::DraggingInfo* info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;

private:
    void attachLayer();
    void setHighlighted(bool on);

    std::shared_ptr<DragTargetActionLayer> m_uiLayer;
};

} // namespace VURIV
