// The progress, segmented and slider families: the library's value controls, the kit's slider and the
// platform's own, each in its main states.
#include "WidgetGallery/Families.hpp"

#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/HorizontalButtonSelector/HorizontalButtonSelector.hpp"
#include "VURIV/Controls/Knob/Knob.hpp"
#include "VURIV/Controls/Progress/CircularProgressControl.hpp"
#include "VURIV/Controls/Progress/HorizontalProgressControl.hpp"
#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"
#include "VURIV/Controls/SegmentedControl/DragSegmentedControl.hpp"
#include "VURIV/Controls/SegmentedLayerControl/SegmentedLayerControl.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/MUVSlider.hpp"
#include "VURIV/Controls/Sliders/RangeSlider.hpp"
#include "VURIV/Controls/Sliders/ResettableSlider.hpp"
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"
#include "VURIV/Controls/Stepper/Stepper.hpp"
#include "VURIV/Controls/TabView/SegmentedLayerTabController.hpp"
#include "VURIV/Views/HorizontalDividedPillView.hpp"

#include "Platform/AppKit/ProgressIndicator.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "QRVKUI/Controls/QVSlider.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

using namespace platform;
using namespace VURIV;

namespace WidgetGallery {

void buildProgress(Sheet& sheet)
{
    sheet.newRow("Rings");
    // Each ring's caption is its fraction times 100 cut to a whole number: 0 %, 25 %, 60 % and 100
    // %.
    const double ringProgress[] = { 0, 0.25, 0.6, 1 };
    for (int i = 0; i < 4; ++i)
        sheet
            .add("ring" + std::to_string(i), std::make_shared<CircularProgressControl>(Rect(0, 0, 40, 40)),
                std::to_string(int(ringProgress[i] * 100)) + " %")
            ->setProgress(ringProgress[i]);
    auto ringCancel
        = sheet.add("ringCancel", CircularProgressCancelableControl::make(Rect(0, 0, 30, 30)), "cancelable");
    ringCancel->setProgress(0.5);
    // The action closure is held by the sheet, so it reaches the ring only through a weak pointer.
    std::weak_ptr<CircularProgressCancelableControl> weakRing = ringCancel;
    sheet.onAction(ringCancel, [weakRing, &log = sheet.log()] {
        log.note("ringCancel cancel");
        // As the panel below: the work stopped, nothing is left to cancel.
        if (auto ring = weakRing.lock()) {
            // A cancel empties the ring and hides its cancel button, so a second click cannot
            // cancel again.
            ring->setProgress(0);
            ring->cancelButton()->setHidden(true);
        }
    });

    sheet.newRow("Bars");
    const double barProgress[] = { 0, 0.3, 1, 0.6 };
    for (int i = 0; i < 4; ++i) {
        // The bar's layer is sized by the control's first size change.
        auto bar = std::make_shared<HorizontalProgressControl>(Rect(0, 0, 1, 1));
        // Built at 1 × 1, so this move to 180 × 6 is the size change that sizes the bar's layer.
        bar->setFrameSize({ 180, 6 });
        sheet.add("bar" + std::to_string(i), bar,
            i == 3 ? "indeterminate" : std::to_string(int(barProgress[i] * 100)) + " %");
        // The fourth bar still gets 0.6 as its progress, but the next line makes it indeterminate.
        bar->setProgress(barProgress[i]);
        bar->setIndeterminate(i == 3);
    }
    auto platformBar
        = sheet.add("platformBar", std::make_shared<ProgressIndicator>(Rect(0, 0, 180, 20)), "platform bar");
    // The platform bar is set determinate and given 60, a whole-number value where the library
    // bars take fractions such as 0.6.
    platformBar->setIndeterminate(false);
    platformBar->setDoubleValue(60);

    sheet.newRow("Panels");
    sheet.add("panel", ProgressPanelControl::make(Rect(0, 0, 439, 72)), "progress panel")
        ->update(0.4, std::string("Rendering audio..."), nullptr);
    auto cancelable = sheet.add("panelCancel", ProgressPanelControl::make(Rect(0, 0, 439, 72)), "with cancel");
    // Only the second panel can be cancelled; the first never shows a cancel button.
    cancelable->setAllowCancel(true);
    cancelable->update(0.75, std::string("Bouncing 3 regions"), nullptr);
    std::weak_ptr<ProgressPanelControl> weakPanel = cancelable;
    // The event's kind is not checked: every event from this panel is treated as a cancel.
    cancelable->setEventHandler([weakPanel, &log = sheet.log()](ProgressPanelControl::Event) {
        log.note("panelCancel cancel");
        // What the program would do: the work stops, its bar empties, there is nothing left to cancel,
        // and the panel says so.
        if (auto panel = weakPanel.lock()) {
            // Cancelling is turned off before the panel empties, so the "Cancelled" panel cannot
            // be cancelled again.
            panel->setAllowCancel(false);
            panel->update(0, std::string("Cancelled"), nullptr);
        }
    });
}

void buildSegmented(Sheet& sheet)
{
    sheet.newRow("Segmented controls");
    auto drag
        = sheet.add("dragSegments", std::make_shared<DragSegmentedControl>(Rect(0, 0, 360, 24)), "drag segmented");
    for (auto name : { "Audio", "Session", "Reconform" })
        drag->appendSegment(name, nullptr);
    // Index 1 selects "Session".
    drag->setSelectedSegment(1);
    drag->setEventHandler([&log = sheet.log()](const DragSegmentedControl::Event& event) {
        // Only clicks are logged, as "dragSegments click 2" for the third segment; every other
        // kind of event is dropped.
        if (auto* click = std::get_if<DragSegmentedControl::Click>(&event))
            log.note("dragSegments click " + std::to_string(click->index));
    });
    auto segments = sheet.add("segments", std::make_shared<SegmentedControl>(Rect(0, 0, 240, 24)), "platform");
    // The count has to be set before the labels, which are given by index.
    segments->setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        segments->setLabel(std::vector<std::string> { "Bars", "Beats", "Time" }[std::size_t(i)], i);
    // "Bars" starts selected.
    segments->setSelectedSegment(0);
    sheet.record("segments", segments);
    auto segmentsOff
        = sheet.add("segmentsDisabled", std::make_shared<SegmentedControl>(Rect(0, 0, 180, 24)), "disabled");
    segmentsOff->setSegmentCount(2);
    segmentsOff->setLabel("On", 0);
    segmentsOff->setLabel("Off", 1);
    segmentsOff->setSelectedSegment(0);
    // The disabled control keeps a selection, so its selected look shows while disabled.
    segmentsOff->setEnabled(false);

    sheet.newRow("Layer segments and tabs");
    auto layered
        = sheet.add("layerSegments", std::make_shared<SegmentedLayerControl>(Rect(0, 0, 300, 24)), "layer segments");
    layered->insertSegments({ "One", "Two", "Three" });
    // The first layer segment, "One", starts selected.
    layered->selectSegment(0);
    sheet.record("layerSegments", layered);
    auto tabs = sheet.add("tabs", SegmentedLayerTabController::make({ 0, 0, 260, 112 }), "tab controller");
    const Color tabColors[] = { Color::sRGB(0.6, 0.1, 0.1), Color::sRGB(0.1, 0.5, 0.2), Color::sRGB(0.1, 0.2, 0.6) };
    int n = 0;
    for (auto title : { "Red", "Green", "Blue" }) {
        auto swatch = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, 10, 10));
        // n walks the colours in step with the titles, so "Red" gets the first colour, and so on.
        swatch->setBackgroundColor(tabColors[n++]);
        tabs->insert(swatch, title, std::nullopt, 10);
    }
    // "Green" starts selected.
    tabs->select(1);
    std::weak_ptr<SegmentedLayerTabController> weakTabs = tabs;
    tabs->setEventHandler([weakTabs, &log = sheet.log()](const SegmentedLayerTabController::Event& event) {
        auto controller = weakTabs.lock();
        // The log shows the selected tab's title; if the controller is gone or the tab has no
        // title, it shows the index instead, as "tabs 2".
        auto title = controller ? controller->getTitle(event.selectionDidChange) : std::nullopt;
        log.note("tabs " + title.value_or(std::to_string(event.selectionDidChange)));
    });

    sheet.newRow("Selectors");
    auto selector = sheet.add("selector", HorizontalButtonSelector::make(Rect(0, 0, 470, 40)), "button selector");
    for (const char* title : { "Bars", "Beats", "Frames" })
        selector->addButton(title, std::nullopt);
    // "Beats" starts selected.
    selector->select(1);
    sheet.record("selector", selector);
    auto pill = sheet.add("pill", std::make_shared<HorizontalDividedPillView>(Rect(0, 0, 150, 30)),
        "divided pill (shows, takes no clicks)");
    for (int i = 0; i < 3; ++i) {
        // The labels read A, B and C.
        auto label = TextField::labelWithString(std::string(1, char('A' + i)));
        label->setAlignment(TextAlignment::center);
        // Labels 40 wide start at x = 10, 60 and 110, so the last ends at 150, the pill's width; y
        // = 7 leaves 7 above and below each 16-high label in the 30-high pill.
        label->setFrame(Rect(10 + i * 50.0, 7, 40, 16));
        pill->addSubview(label);
    }
    // Relaid once all three labels are in, so the pill can fit its dividers to them.
    pill->relayout();
}

void buildSliders(Sheet& sheet)
{
    sheet.newRow("Library sliders");
    auto base = sheet.add("baseSlider", BaseSlider::make({ 0, 0, 200, 20 }), "base slider");
    // This slider shows its value as text; the others do not.
    base->setDisplayText(true);
    base->setValue(0.62);
    sheet.record("baseSlider", base);
    auto ticked = sheet.add("baseSliderTicks", BaseSlider::make({ 0, 0, 170, 20 }), "ticks");
    // Five tick marks over 170 points.
    ticked->setNumberOfTickMarks(5);
    ticked->setValue(0.25);
    sheet.record("baseSliderTicks", ticked);
    auto baseOff = sheet.add("baseSliderDisabled", BaseSlider::make({ 0, 0, 170, 20 }), "disabled");
    baseOff->setValue(0.5);
    baseOff->setEnabled(false);
    auto muv = sheet.add("muvSlider", std::make_shared<MUVSlider>(Rect(0, 0, 170, 20)), "product slider");
    muv->setDoubleValue(0.3);
    sheet.record("muvSlider", muv);
    auto resettable
        = sheet.add("resettableSlider", std::make_shared<ResettableSlider>(Rect(0, 0, 170, 20)), "resettable");
    resettable->setDoubleValue(0.7);
    sheet.record("resettableSlider", resettable);

    sheet.newRow("Range, knobs and steppers");
    auto range = sheet.add("rangeSlider", std::make_shared<RangeSlider>(Rect(0, 0, 300, 20)), "range");
    // " s" follows the range's numbers.
    range->setValueLabel(" s");
    // Two places: the ends of a narrow range read apart.
    range->setDecimalPlaces(2);
    range->setShowText(true);
    // The range runs from 0.1 to 0.6.
    range->setTaperedValue({ 0.1, 0.6 });
    sheet.record("rangeSlider", range);
    auto rangeOff = sheet.add("rangeSliderDisabled", std::make_shared<RangeSlider>(Rect(0, 0, 200, 20)), "disabled");
    rangeOff->setEnabled(false);
    auto knob = sheet.add("knob", std::make_shared<Knob>(Rect(0, 0, 56, 56)), "knob");
    knob->setValue(0.7f);
    sheet.record("knob", knob);
    auto pan = sheet.add("knobPan", std::make_shared<Knob>(Rect(0, 0, 56, 56)), "pan");
    pan->setProgressDisplay(Knob::ProgressDisplay::pan);
    // A minimum of −1 centres the pan knob's range below zero; −0.5 then sits left of centre.
    pan->setMinimumValue(-1);
    // The pan knob shows 11 ticks.
    pan->setTickCount(11);
    pan->setValue(-0.5f);
    sheet.record("knobPan", pan);
    auto knobOff = sheet.add("knobDisabled", std::make_shared<Knob>(Rect(0, 0, 56, 56)), "disabled");
    knobOff->setValue(0.4f);
    knobOff->setEnabled(false);
    // The steppers are 20 wide and 40 high, an upright control.
    auto stepper = sheet.add("stepper", std::make_shared<Stepper>(Rect(0, 0, 20, 40)), "stepper");
    sheet.record("stepper", stepper);
    auto stepperOff = sheet.add("stepperDisabled", std::make_shared<Stepper>(Rect(0, 0, 20, 40)), "disabled");
    stepperOff->setEnabled(false);
    auto number = sheet.add("numberStepper", NumberFieldStepper::make(Rect(0, 0, 90, 24)), "number field");
    // The number stepper starts at 2.5.
    number->setDoubleValue(2.5);
    sheet.record("numberStepper", number);
    auto numberOff = sheet.add("numberStepperDisabled", NumberFieldStepper::make(Rect(0, 0, 90, 24)), "disabled");
    numberOff->setDoubleValue(7);
    numberOff->setEnabled(false);

    sheet.newRow("Kit and platform sliders");
    auto kit = sheet.add("kitSlider", std::make_shared<QRVKUI::QVSlider>(Rect(0, 0, 200, 20)), "kit slider");
    kit->setDoubleValue(0.4);
    sheet.record("kitSlider", kit);
    auto slider = sheet.add("slider", std::make_shared<Slider>(Rect(0, 0, 240, 24)), "platform slider");
    // The range is set to 0 through 1, so 0.25 puts the knob a quarter of the way along.
    slider->setMinValue(0);
    slider->setMaxValue(1);
    slider->setDoubleValue(0.25);
    sheet.record("slider", slider);
    auto sliderOff = sheet.add("sliderDisabled", std::make_shared<Slider>(Rect(0, 0, 150, 24)), "disabled");
    // The disabled slider keeps the slider's default range.
    sliderOff->setDoubleValue(0.5);
    sliderOff->setEnabled(false);
}

} // namespace WidgetGallery
