#pragma once

#include "QRVKUI/Layers/StateBackgroundLayer.hpp"

namespace VURIV {

// The state background with the library's colours and its small corner radius (as the constant
// reads when the layer is made).
class MUVStateBackgroundLayer : public QRVKUI::StateBackgroundLayer {
public:
    MUVStateBackgroundLayer();
};

} // namespace VURIV
