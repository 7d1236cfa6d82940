#pragma once

#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

#include "Platform/Graphics/ControlStateValue.hpp"

#include <memory>

namespace VURIV {

// The small open chevron (8 × 4, stroked, pointing down) that marks a menu or popover; optionally
// upside down while its owner is on. It shows once its owner first sets `state`.
class VerticalDisclosureIndicatorLayer : public QRVKUI::ActionCAShapeLayer {
public:
    VerticalDisclosureIndicatorLayer();

    // Writing only stores the set: the new colours show at the next `state` write.
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors) { m_colors = std::move(colors); }
    bool flipOnStateChange() const { return m_flipOnStateChange; }
    void setFlipOnStateChange(bool flip) { m_flipOnStateChange = flip; }
    platform::ControlStateValue state() const { return m_state; }
    // Stores the state, turns the chevron over when it flips on state, and recolours its stroke.
    void setState(platform::ControlStateValue state);
    // Whether the chevron is drawn upside down (only ever while flipping on state).
    bool isFlippedVertically() const { return m_flipped; }

    void setFrame(const platform::Rect& frame) override;

private:
    void initialize();
    void updatePath();

    std::shared_ptr<QRVKUI::ComponentColor> m_colors;
    bool m_flipOnStateChange = false;
    platform::ControlStateValue m_state = platform::ControlStateValue::off;
    bool m_flipped = false;
};

} // namespace VURIV
