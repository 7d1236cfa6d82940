#include "VURIV/InterfaceClasses.hpp"

#include "VURIV/Buttons/GradientButton/Checkbox.hpp"
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/GradientButton/GradientButtonGridView.hpp"
#include "VURIV/Buttons/GradientButton/HyperlinkButton.hpp"
#include "VURIV/Buttons/GradientButton/ResettableSelectorButton.hpp"
#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"
#include "VURIV/Buttons/HudWindowCloseButton.hpp"
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Buttons/ImageGradientButton.hpp"
#include "VURIV/Buttons/OptionKeyPassThruButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/HorizontalButtonSelector/HorizontalButtonSelector.hpp"
#include "VURIV/Controls/Knob/Knob.hpp"
#include "VURIV/Controls/PopUpButton/ActionViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/GridSnapMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/ImageMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectButtonGroup.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"
#include "VURIV/Controls/PopUpButton/PopUpMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/PopoverPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"
#include "VURIV/Controls/SegmentedControl/DragSegmentedControl.hpp"
#include "VURIV/Controls/SegmentedLayerControl/SegmentedLayerControl.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/RangeSlider.hpp"
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"
#include "VURIV/Controls/Stepper/Stepper.hpp"
#include "VURIV/Controls/TabView/SegmentedLayerTabController.hpp"
#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"
#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorView.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/Menus/ClosureMenu.hpp"
#include "VURIV/Menus/ClosureMenuItem.hpp"
#include "VURIV/Menus/PresetMenuItem.hpp"
#include "VURIV/Menus/RecentMenu.hpp"
#include "VURIV/Menus/URLMenuItem.hpp"
#include "VURIV/Menus/WindowMenuItem.hpp"
#include "VURIV/Menus/XMLMenuItem.hpp"
#include "VURIV/Views/BorderedBackgroundView.hpp"
#include "VURIV/Views/DragTarget/DragAndDropView.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetActionView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"
#include "VURIV/Views/HorizontalDividedPillView.hpp"
#include "VURIV/Views/MUVScrollView.hpp"
#include "VURIV/Views/MouseBlockViews.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"
#include "VURIV/Views/Popover/PopoverViewController.hpp"
#include "VURIV/Views/SeparatorView.hpp"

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
        registry.registerClass<PopoverViewController>("VURIV.PopoverViewController");
        registry.registerClass<DarkPopover>("VURIV.DarkPopover");
        registry.registerClass<MUVScrollView>("VURIV.MUVScrollView");
        registry.registerClass<Stepper>("VURIV.Stepper");
        registry.registerClass<NumberFieldStepper>("VURIV.NumberFieldStepper");
        registry.registerClass<BorderedBackgroundView>("VURIV.BorderedBackgroundView");
        registry.registerClass<HorizontalButtonSelector>("VURIV.HorizontalButtonSelector");
        registry.registerClass<HorizontalDividedPillView>("VURIV.HorizontalDividedPillView");
        registry.registerClass<MouseBlockBox>("VURIV.MouseBlockBox");
        registry.registerClass<MouseBlockView>("VURIV.MouseBlockView");
        registry.registerClass<DragSegmentedControl>("VURIV.DragSegmentedControl");
        registry.registerClass<SegmentedLayerControl>("VURIV.SegmentedLayerControl");
        registry.registerClass<TabView>("VURIV.TabView");
        registry.registerClass<SegmentedLayerTabController>("VURIV.SegmentedLayerTabController");
        registry.registerClass<ThumbnailSelectorButton>("VURIV.ThumbnailSelectorButton");
        registry.registerClass<ThumbnailSelectorView>("VURIV.ThumbnailSelectorView");
        registry.registerClass<ResettableSlider>("VURIV.ResettableSlider");
        registry.registerClass<MUVSlider>("VURIV.MUVSlider");
        registry.registerClass<BaseSlider>("VURIV.BaseSlider");
        registry.registerClass<Knob>("VURIV.Knob");
        registry.registerClass<RangeSlider>("VURIV.RangeSlider");
        registry.registerClass<PopUpMenuButton>("VURIV.PopUpMenuButton");
        registry.registerClass<ImageMenuButton>("VURIV.ImageMenuButton");
        registry.registerClass(
            "VURIV.GridSnapMenuButton",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(GridSnapMenuButton::decode(coder)); },
            [] { return std::static_pointer_cast<Responder>(GridSnapMenuButton::make()); });
        registry.registerClass<ViewPopUpViewController>("VURIV.ViewPopUpViewController");
        registry.registerClass<ViewPopUpButton>("VURIV.ViewPopUpButton");
        registry.registerClass<PopoverPopUpButton>("VURIV.PopoverPopUpButton");
        registry.registerClass<ActionViewPopUpButton>("VURIV.ActionViewPopUpButton");
        registry.registerClass<SeparatorView>("VURIV.SeparatorView");
        registry.registerClass<StringValueButton>("VURIV.StringValueButton");
        registry.registerClass<ButtonSeparator>("VURIV.ButtonSeparator");
        registry.registerClass<MultipleSelectViewPopUpController>("VURIV.MultipleSelectViewPopUpController");
        registry.registerClass<MultipleSelectViewPopUpButton>("VURIV.MultipleSelectViewPopUpButton");
        registry.registerClass<MultipleSelectButtonGroup>("VURIV.MultipleSelectButtonGroup");
        registry.registerClass<DarkMenu>("VURIV.DarkMenu");
        registry.registerClass<ClosureMenu>("VURIV.ClosureMenu");
        registry.registerClass<RecentMenu>("VURIV.RecentMenu");
        registry.registerClass<StateMenuItem>("VURIV.StateMenuItem");
        registry.registerClass<ClosureMenuItem>("VURIV.ClosureMenuItem");
        registry.registerClass<PresetMenuItem>("VURIV.PresetMenuItem");
        registry.registerClass<URLMenuItem>("VURIV.URLMenuItem");
        registry.registerClass<WindowMenuItem>("VURIV.WindowMenuItem");
        registry.registerClass<XMLMenuItem>("VURIV.XMLMenuItem");
        return true;
    }();
    (void)registered;
}

} // namespace VURIV
