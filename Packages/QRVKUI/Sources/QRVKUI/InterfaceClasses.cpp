/*
 * Registers each of the kit's interface classes with the platform's class registry under a
 * "QRVKUI." name, running the whole set once per process.
 */
#include "QRVKUI/InterfaceClasses.hpp"

#include "QRVKUI/Buttons/LayerStateButton.hpp"
#include "QRVKUI/Controls/QVSlider.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUI/Tables/TableViewContainer.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"

namespace QRVKUI {

using namespace platform;

void registerClasses()
{
    // A function-local static runs the lambda only on the first call; later calls just read the
    // flag.
    static const bool registered = [] {
        auto& registry = ClassRegistry::shared();
        registry.registerClass<LayerControl>("QRVKUI.LayerControl");
        registry.registerClass<LayerView>("QRVKUI.LayerView");
        registry.registerClass<FlippedView>("QRVKUI.FlippedView");
        registry.registerClass<FlippedControl>("QRVKUI.FlippedControl");
        registry.registerClass<MovableWindowView>("QRVKUI.MovableWindowView");
        registry.registerClass<LayerStateButton>("QRVKUI.LayerStateButton");
        registry.registerClass<QVSlider>("QRVKUI.QVSlider");
        // TableViewContainer gets an explicit factory that decodes it and casts the result to a
        // Responder pointer.
        registry.registerClass(
            "QRVKUI.TableViewContainer",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(TableViewContainer::decode(coder)); },
            nullptr);
        return true;
    }();
    (void)registered;
}

} // namespace QRVKUI
