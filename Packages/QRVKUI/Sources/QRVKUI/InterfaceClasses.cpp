#include "QRVKUI/InterfaceClasses.hpp"

#include "QRVKUI/Buttons/LayerStateButton.hpp"
#include "QRVKUI/Controls/QVSlider.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"

namespace QRVKUI {

void registerClasses()
{
    auto& registry = platform::ClassRegistry::shared();
    registry.registerClass<LayerStateButton>("QRVKUI.LayerStateButton");
    registry.registerClass<QVSlider>("QRVKUI.QVSlider");
}

} // namespace QRVKUI
