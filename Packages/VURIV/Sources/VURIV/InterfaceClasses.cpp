#include "VURIV/InterfaceClasses.hpp"

#include "VURIV/Buttons/GradientButton/Checkbox.hpp"
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/GradientButton/GradientButtonGridView.hpp"
#include "VURIV/Buttons/GradientButton/HyperlinkButton.hpp"
#include "VURIV/Buttons/GradientButton/ResettableSelectorButton.hpp"
#include "VURIV/Buttons/HudWindowCloseButton.hpp"
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Buttons/ImageGradientButton.hpp"
#include "VURIV/Buttons/OptionKeyPassThruButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/Views/DragTarget/DragAndDropView.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetActionView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"
#include "VURIV/Windows/PortablePanels/PortableWindowController.hpp"
#include "VURIV/Windows/DarkWindowController.hpp"

#include "QRVKUI/InterfaceClasses.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"

namespace VURIV {

using namespace platform;

void registerClasses()
{
    static const bool registered = [] {
        QRVKUI::registerClasses();
        auto& registry = ClassRegistry::shared();
        registry.registerClass<VerticallyCenteredTextField>("VURIV.VerticallyCenteredTextField");
        registry.registerClass<BottomAlignedTextField>("VURIV.BottomAlignedTextField");
        registry.registerClass<ImageButton>("VURIV.ImageButton");
        registry.registerClass<PanelButton>("VURIV.PanelButton");
        registry.registerClass(
            "VURIV.SidebarButtonView",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(SidebarButtonView::decode(coder)); },
            nullptr);
        registry.registerClass<ImageGradientButton>("VURIV.ImageGradientButton");
        registry.registerClass<HudWindowCloseButton>("VURIV.HudWindowCloseButton");
        registry.registerClass<OptionKeyPassThruButton>("VURIV.OptionKeyPassThruButton");
        registry.registerClass<GradientButton>("VURIV.GradientButton");
        registry.registerClass<Checkbox>("VURIV.Checkbox");
        registry.registerClass<HyperlinkButton>("VURIV.HyperlinkButton");
        registry.registerClass<GradientButtonGridView>("VURIV.GradientButtonGridView");
        registry.registerClass<ResettableSelectorButton>("VURIV.ResettableSelectorButton");
        registry.registerClass<DragTargetView>("VURIV.DragTargetView");
        registry.registerClass<DragAndDropView>("VURIV.DragAndDropView");
        registry.registerClass<DragOutView>("VURIV.DragOutView");
        registry.registerClass<DragTargetActionView>("VURIV.DragTargetActionView");
        registry.registerClass<TimelineScrubberView>("VURIV.TimelineScrubberView");
        registry.registerClass<DarkWindowController>("VURIV.DarkWindowController");
        registry.registerClass(
            "VURIV.PortableWindowController",
            [](const Coder& coder) {
                return std::static_pointer_cast<Responder>(PortableWindowController::decode(coder));
            },
            nullptr);
        return true;
    }();
    (void)registered;
}

} // namespace VURIV
