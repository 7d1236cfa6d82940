#pragma once

#include "Platform/Graphics/ShapeLayer.hpp"

namespace VURIV {

// A horizontal row of 4-point dots, one every 8 points, centred vertically: a divider users place
// themselves. Redraws whenever its frame changes.
class DottedDividerLayer : public platform::ShapeLayer {
public:
    DottedDividerLayer();

    void setFrame(const platform::Rect& frame) override;

private:
    void initialize();
    void relayout();
};

} // namespace VURIV
