#pragma once

#include "QRVKUI/Colors/ComponentColor.hpp"

namespace VURIV {

// The colour set every layer-drawn widget of the library starts from, taken from the product palette
// under the skin in force when it is made; it keeps those colours when the skin changes later.
//
//   key         selected (state on)           unselected (off, mixed)
//   background  buttonDarkHighlightColor      buttonColor
//   text        secondaryColor                textColor
//   stroke      secondaryColor                buttonDarkHighlightColor
class MUVComponentColor : public QRVKUI::ComponentColor {
public:
    MUVComponentColor();
};

} // namespace VURIV
