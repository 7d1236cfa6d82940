#pragma once

#include "QRVKUI/Layers/ActionLayers.hpp"

#include "Platform/Graphics/ControlStateValue.hpp"
#include "Platform/Graphics/Layer.hpp"

#include <memory>

namespace VURIV {

// A count badge: a rounded pill holding a number, at least 12 points wide, as wide as the number's
// text plus 2.
class NotificationNumberLayer : public platform::Layer {
public:
    NotificationNumberLayer();

    const std::shared_ptr<QRVKUI::ActionCATextLayer>& numberLayer() const { return m_numberLayer; }
    long long count() const { return m_count; }
    // Shows the number and resizes the badge to its text.
    void setCount(long long count);
    platform::ControlStateValue state() const { return m_state; }
    // Recolours the badge and its number.
    void setState(platform::ControlStateValue state);

    // The width becomes at least 12 (a width that is not a number becomes 12).
    void setFrame(const platform::Rect& frame) override;

private:
    void relayout();

    std::shared_ptr<QRVKUI::ActionCATextLayer> m_numberLayer;
    long long m_count = 0;
    platform::ControlStateValue m_state = platform::ControlStateValue::off;
};

} // namespace VURIV
