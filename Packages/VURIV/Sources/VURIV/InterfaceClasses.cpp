/*
 * Adds this package's class names to the shared ClassRegistry, each paired with a way to build
 * that class, after first running the QRVKUI and MUVIcon registrations. Most entries use the
 * registry's template form. The rest give explicit lambdas: a decoder that calls T::decode, and
 * either a second lambda calling T::make or nullptr. registerMade packages the decode-only shape
 * with nullptr. A function-local static runs the whole list on the first call only, so later calls
 * do nothing.
 */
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
#include "VURIV/Controls/Progress/CircularProgressControl.hpp"
#include "VURIV/Controls/Progress/HorizontalProgressControl.hpp"
#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"
#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusGroup.hpp"
#include "VURIV/Controls/SegmentedControl/DragSegmentedControl.hpp"
#include "VURIV/Controls/SegmentedLayerControl/SegmentedLayerControl.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/RangeSlider.hpp"
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"
#include "VURIV/Controls/Stepper/Stepper.hpp"
#include "VURIV/Controls/TabView/SegmentedLayerTabController.hpp"
#include "VURIV/Controls/TextFields/DoubleClickTextField.hpp"
#include "VURIV/Controls/TextFields/EditableTextField.hpp"
#include "VURIV/Controls/TextFields/MUVComboBox.hpp"
#include "VURIV/Controls/TextFields/MUVTextField.hpp"
#include "VURIV/Controls/TextFields/RecentMenuSearchField.hpp"
#include "VURIV/Controls/TextFields/TempoTextField.hpp"
#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"
#include "VURIV/Controls/TextViews/KeywordTextView.hpp"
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
#include "VURIV/Views/CenteringScrollView.hpp"
#include "VURIV/Views/ConnectionStatusView.hpp"
#include "VURIV/Views/ControlBox.hpp"
#include "VURIV/Views/ControlStateView.hpp"
#include "VURIV/Views/CornerRadiusImageView.hpp"
#include "VURIV/Views/DragTarget/DragAndDropView.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetActionView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"
#include "VURIV/Views/FocusableContainerView.hpp"
#include "VURIV/Views/HorizontalDividedPillView.hpp"
#include "VURIV/Views/KeyHandlerView.hpp"
#include "VURIV/Views/MUVScrollView.hpp"
#include "VURIV/Views/MUVSplitView.hpp"
#include "VURIV/Views/MouseBlockViews.hpp"
#include "VURIV/Views/Navigation/NavigationView.hpp"
#include "VURIV/Views/Navigation/NavigationViewButton.hpp"
#include "VURIV/Views/Navigation/NavigationViewSeparator.hpp"
#include "VURIV/Views/OpaqueView.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"
#include "VURIV/Views/Popover/ImageViewerController.hpp"
#include "VURIV/Views/Popover/PopoverViewController.hpp"
#include "VURIV/Views/RadarChart/RadarChartView.hpp"
#include "VURIV/Views/SeparatorView.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"
#include "VURIV/Views/Tables/MUVTableRowView.hpp"
#include "VURIV/Views/Tables/MUVTableView.hpp"
#include "VURIV/Views/Tables/SourceListHeaderCellView.hpp"
#include "VURIV/Views/Tables/TableCheckboxCell.hpp"
#include "VURIV/Views/Tables/TableImageButtonCell.hpp"
#include "VURIV/Views/Tables/TableImageCell.hpp"
#include "VURIV/Windows/Attributes/KeyValueButton.hpp"
#include "VURIV/Windows/Attributes/PasteAttributesWindowController.hpp"
#include "VURIV/Windows/DarkWindowController.hpp"
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"
#include "VURIV/Windows/Dialogs/FloatingConfirmDialog.hpp"
#include "VURIV/Windows/Dialogs/NewVersionTitleWindowController.hpp"
#include "VURIV/Windows/Dialogs/OptionalInfoDialog.hpp"
#include "VURIV/Windows/Dialogs/ResponseOptionSetDialog.hpp"
#include "VURIV/Windows/PortablePanels/PortableWindowController.hpp"
#include "VURIV/Windows/SplashWindow/SplashViewController.hpp"
#include "VURIV/Windows/SplashWindow/SplashWindowController.hpp"
#include "VURIV/Windows/ThreadSafeWindowController.hpp"

#include "MUVIcon/InterfaceClasses.hpp"
#include "QRVKUI/InterfaceClasses.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"

namespace VURIV {

using namespace platform;

namespace {

    // Classes that set themselves up once shared: made through their decode().
    template <class T> void registerMade(ClassRegistry& registry, const std::string& name)
    {
        // The decoder's result is upcast to Responder, the registry's common type. A T with no
        // static decode(const Coder&), or one whose result does not relate to Responder, fails to
        // compile here. The third argument is always nullptr, so these names get no second
        // factory.
        registry.registerClass(
            name, [](const Coder& coder) { return std::static_pointer_cast<Responder>(T::decode(coder)); }, nullptr);
    }

} // namespace

// Can be called any number of times, from any path that needs these names known; only the first
// call registers anything.
void registerClasses()
{
    // The lambda runs once, when this static is first initialised. C++ makes that first
    // initialisation happen once even if several threads call at the same time.
    static const bool registered = [] {
        // The two package registrations run before any VURIV name is added, so their names are
        // already present when the entries below are made.
        QRVKUI::registerClasses();
        MUVIcon::registerClasses();
        // Each entry below goes into this one shared instance.
        auto& registry = ClassRegistry::shared();
        // Every name carries the "VURIV." prefix, which keeps this package's entries distinct from
        // those added by the two registrations above.
        registry.registerClass<VerticallyCenteredTextField>("VURIV.VerticallyCenteredTextField");
        registry.registerClass<BottomAlignedTextField>("VURIV.BottomAlignedTextField");
        registry.registerClass<ImageButton>("VURIV.ImageButton");
        registry.registerClass<PanelButton>("VURIV.PanelButton");
        // Written out by hand in the same shape registerMade produces: a decoder only, with
        // nullptr for the second factory.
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
        // Each registerClass call binds exactly one name to one type. The four drag-target classes
        // therefore each need their own line, even where one may derive from another.
        registry.registerClass<DragTargetView>("VURIV.DragTargetView");
        registry.registerClass<DragAndDropView>("VURIV.DragAndDropView");
        registry.registerClass<DragOutView>("VURIV.DragOutView");
        registry.registerClass<DragTargetActionView>("VURIV.DragTargetActionView");
        // This string is exactly what TimelineScrubberView::className() returns, so a view that
        // writes its class name can be looked up again under the same entry.
        registry.registerClass<TimelineScrubberView>("VURIV.TimelineScrubberView");
        registry.registerClass<FocusableContainerView>("VURIV.FocusableContainerView");
        registry.registerClass<KeyHandlerView>("VURIV.KeyHandlerView");
        registry.registerClass<PopoverKeyHandlerView>("VURIV.PopoverKeyHandlerView");
        // Window controllers and dialogs go into the same registry as views; the registry holds
        // them all as Responder.
        registry.registerClass<DarkWindowController>("VURIV.DarkWindowController");
        registry.registerClass<ErrorDialog>("VURIV.ErrorDialog");
        registry.registerClass<OptionalInfoDialog>("VURIV.OptionalInfoDialog");
        registry.registerClass<NewVersionTitleWindowController>("VURIV.NewVersionTitleWindowController");
        registry.registerClass<ResponseOptionSetDialog>("VURIV.ResponseOptionSetDialog");
        registry.registerClass<FloatingConfirmDialog>("VURIV.FloatingConfirmDialog");
        registry.registerClass<ThreadSafeWindowController>("VURIV.ThreadSafeWindowController");
        registry.registerClass<SplashViewController>("VURIV.SplashViewController");
        registry.registerClass<SplashWindowController>("VURIV.SplashWindowController");
        // Registered alongside its two splash controllers so that each of the three names resolves
        // on its own.
        registry.registerClass<SplashWindow>("VURIV.SplashWindow");
        // Uses the template form, while its cancelable sibling just below needs explicit lambdas.
        registry.registerClass<CircularProgressControl>("VURIV.CircularProgressControl");
        // Gives both factories: the first builds from a coder through decode, the second builds
        // without one.
        registry.registerClass(
            "VURIV.CircularProgressCancelableControl",
            [](const Coder& coder) {
                return std::static_pointer_cast<Responder>(CircularProgressCancelableControl::decode(coder));
            },
            [] { return std::static_pointer_cast<Responder>(CircularProgressCancelableControl::make(Rect())); });
        registry.registerClass<HorizontalProgressControl>("VURIV.HorizontalProgressControl");
        // Same two-factory shape as above, but make() here takes no frame argument at all.
        registry.registerClass(
            "VURIV.ProgressPanelControl",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(ProgressPanelControl::decode(coder)); },
            [] { return std::static_pointer_cast<Responder>(ProgressPanelControl::make()); });
        registry.registerClass<FloatingStatusGroup>("VURIV.FloatingStatusGroup");
        registry.registerClass<DoubleClickTextField>("VURIV.DoubleClickTextField");
        registry.registerClass<EditableTextField>("VURIV.EditableTextField");
        registry.registerClass<ResponderTextField>("VURIV.ResponderTextField");
        registry.registerClass<TempoTextField>("VURIV.TempoTextField");
        // Another two-factory entry; as above, the no-coder path builds with an empty Rect.
        registry.registerClass(
            "VURIV.MUVTextField",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(MUVTextField::decode(coder)); },
            [] { return std::static_pointer_cast<Responder>(MUVTextField::make(Rect())); });
        registry.registerClass<RecentMenuSearchField>("VURIV.RecentMenuSearchField");
        registry.registerClass<MUVComboBox>("VURIV.MUVComboBox");
        registry.registerClass<MUVTextView>("VURIV.MUVTextView");
        registry.registerClass<KeywordTextView>("VURIV.KeywordTextView");
        registry.registerClass<PopoverViewController>("VURIV.PopoverViewController");
        registry.registerClass<InformationView>("VURIV.InformationView");
        registry.registerClass<DarkPopover>("VURIV.DarkPopover");
        registry.registerClass<MUVScrollView>("VURIV.MUVScrollView");
        registry.registerClass<Stepper>("VURIV.Stepper");
        registry.registerClass<NumberFieldStepper>("VURIV.NumberFieldStepper");
        registry.registerClass<BorderedBackgroundView>("VURIV.BorderedBackgroundView");
        registry.registerClass<HorizontalButtonSelector>("VURIV.HorizontalButtonSelector");
        registry.registerClass<HorizontalDividedPillView>("VURIV.HorizontalDividedPillView");
        registry.registerClass<MouseBlockBox>("VURIV.MouseBlockBox");
        registry.registerClass<MouseBlockView>("VURIV.MouseBlockView");
        registry.registerClass<PasteAttributesWindowController>("VURIV.PasteAttributesWindowController");
        registry.registerClass<KeyValueButton>("VURIV.KeyValueButton");
        // Decode-only, like the other nullptr entries: this controller is built only through a
        // coder.
        registry.registerClass(
            "VURIV.PortableWindowController",
            [](const Coder& coder) {
                return std::static_pointer_cast<Responder>(PortableWindowController::decode(coder));
            },
            nullptr);
        // NavigationView is also decode-only, while its button and separator below use the
        // template form.
        registry.registerClass(
            "VURIV.NavigationView",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(NavigationView::decode(coder)); },
            nullptr);
        registry.registerClass<NavigationViewButton>("VURIV.NavigationViewButton");
        registry.registerClass<MUVSplitView>("VURIV.MUVSplitView");
        // registerMade gives the same result as the hand-written decode-only entries, but without
        // repeating the lambda and cast.
        registerMade<CenteringScrollView>(registry, "VURIV.CenteringScrollView");
        // The document view uses the template form even though its scroll view just above goes
        // through decode.
        registry.registerClass<CenteringDocumentView>("VURIV.CenteringDocumentView");
        registry.registerClass<ConnectionStatusView>("VURIV.ConnectionStatusView");
        registry.registerClass<ControlBox>("VURIV.ControlBox");
        registry.registerClass<ControlStateView>("VURIV.ControlStateView");
        registry.registerClass<CornerRadiusImageView>("VURIV.CornerRadiusImageView");
        registry.registerClass<OpaqueView>("VURIV.OpaqueView");
        registry.registerClass<RadarChartView>("VURIV.RadarChartView");
        registry.registerClass<MUVTableRowView>("VURIV.MUVTableRowView");
        registry.registerClass<MUVTableView>("VURIV.MUVTableView");
        registry.registerClass<SourceListHeaderCellView>("VURIV.SourceListHeaderCellView");
        // Four table cell classes, in a row, go through decode with no second factory.
        registerMade<TableCheckboxCell>(registry, "VURIV.TableCheckboxCell");
        registerMade<TableImageButtonCell>(registry, "VURIV.TableImageButtonCell");
        registerMade<StatusImageButtonCell>(registry, "VURIV.StatusImageButtonCell");
        registerMade<TableImageCell>(registry, "VURIV.TableImageCell");
        registry.registerClass<NavigationViewSeparator>("VURIV.NavigationViewSeparator");
        registry.registerClass<ImageViewerController>("VURIV.ImageViewerController");
        registry.registerClass<InfoPopoverDisplay>("VURIV.InfoPopoverDisplay");
        registry.registerClass<DragSegmentedControl>("VURIV.DragSegmentedControl");
        registry.registerClass<SegmentedLayerControl>("VURIV.SegmentedLayerControl");
        // A single unprefixed type name, registered here under this package's prefix like every
        // other entry.
        registry.registerClass<TabView>("VURIV.TabView");
        registry.registerClass<SegmentedLayerTabController>("VURIV.SegmentedLayerTabController");
        registry.registerClass<ThumbnailSelectorButton>("VURIV.ThumbnailSelectorButton");
        registry.registerClass<ThumbnailSelectorView>("VURIV.ThumbnailSelectorView");
        // The three slider types are bound separately, so a coder naming any one of them finds its
        // own entry rather than a base-class one.
        registry.registerClass<ResettableSlider>("VURIV.ResettableSlider");
        registry.registerClass<MUVSlider>("VURIV.MUVSlider");
        registry.registerClass<BaseSlider>("VURIV.BaseSlider");
        registry.registerClass<Knob>("VURIV.Knob");
        registry.registerClass<RangeSlider>("VURIV.RangeSlider");
        registry.registerClass<PopUpMenuButton>("VURIV.PopUpMenuButton");
        registry.registerClass<ImageMenuButton>("VURIV.ImageMenuButton");
        // The third and last two-factory entry whose make() takes no arguments.
        registry.registerClass(
            "VURIV.GridSnapMenuButton",
            [](const Coder& coder) { return std::static_pointer_cast<Responder>(GridSnapMenuButton::decode(coder)); },
            [] { return std::static_pointer_cast<Responder>(GridSnapMenuButton::make()); });
        // The view pop-up controller is registered before the buttons that use it, though nothing
        // in this function depends on that order.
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
        // Menus and menu items close the list; they are held as Responder like the views above.
        registry.registerClass<DarkMenu>("VURIV.DarkMenu");
        registry.registerClass<ClosureMenu>("VURIV.ClosureMenu");
        registry.registerClass<RecentMenu>("VURIV.RecentMenu");
        registry.registerClass<StateMenuItem>("VURIV.StateMenuItem");
        registry.registerClass<ClosureMenuItem>("VURIV.ClosureMenuItem");
        registry.registerClass<PresetMenuItem>("VURIV.PresetMenuItem");
        registry.registerClass<URLMenuItem>("VURIV.URLMenuItem");
        registry.registerClass<WindowMenuItem>("VURIV.WindowMenuItem");
        registry.registerClass<XMLMenuItem>("VURIV.XMLMenuItem");
        // The value only marks that initialisation finished. The cast just below reads the static
        // once, so the unused variable draws no warning.
        return true;
    }();
    (void)registered;
}

} // namespace VURIV
