#pragma once

#include "Platform/AppKit/Cell.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

#include <memory>

namespace QRVKUI {

// The rounded background behind a control's content, painted from a colour set by control state:
// background and border take their pair's selected colour only while the state is on. Recolours
// when `colors` or `state` is assigned, not when an entry of the held set changes. Implicit
// animations off. Main thread only.
class StateBackgroundLayer : public ActionCALayer {
public:
    StateBackgroundLayer();
    // A copy takes nothing from its source but the base layer's properties.
    explicit StateBackgroundLayer(const platform::Layer& other);
    StateBackgroundLayer(const StateBackgroundLayer& other);

    virtual const std::shared_ptr<ComponentColor>& colors() const { return m_colors; }
    virtual void setColors(std::shared_ptr<ComponentColor> colors);
    virtual platform::ControlStateValue state() const { return m_state; }
    virtual void setState(platform::ControlStateValue state);

    // The stored radius while twice it fits in the bounds' width, else 0; setting keeps the radius.
    double cornerRadius() const override;

private:
    void initialize();
    void updateColors();

    std::shared_ptr<ComponentColor> m_colors = std::make_shared<ComponentColor>();
    platform::ControlStateValue m_state = platform::ControlStateValue::off;
};

} // namespace QRVKUI
