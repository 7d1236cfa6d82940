/*
 * Applies a fresh copy of the library's component colours and the small component corner radius
 * when the layer is constructed.
 */
#include "VURIV/Layers/MUVStateBackgroundLayer.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

namespace VURIV {

MUVStateBackgroundLayer::MUVStateBackgroundLayer()
{
    setColors(std::make_shared<MUVComponentColor>());
    setCornerRadius(UIConstants::componentCornerRadiusSmall);
}

} // namespace VURIV
