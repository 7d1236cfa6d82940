#include "Platform/AppKit/Alert.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ComboBox.hpp"
#include "Platform/AppKit/ProgressIndicator.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/Stepper.hpp"
#include "Platform/AppKit/TabView.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The accent blue in either appearance: strong blue, little red.
bool isAccent(unsigned rgb)
{
    return (rgb & 0xff) > 0xd0 && (rgb >> 16) < 0x30;
}

} // namespace

// Every new control in its main states on one sheet, kept as an artefact for a person to judge.
TEST(ValueControlsContactSheet, EveryControlInItsMainStates)
{
    auto sheet = std::make_shared<View>(Rect { 0, 0, 780, 560 });
    sheet->setWantsLayer(true);
    sheet->layer()->setBackgroundColor(Color::sRGB(0.93, 0.93, 0.93));
    auto add = [&](std::shared_ptr<View> view) {
        sheet->addSubview(view);
        return view;
    };

    // Row 1 (top): sliders.
    auto slider = std::make_shared<Slider>(Rect { 10, 520, 200, 24 });
    slider->setDoubleValue(0.75);
    add(slider);
    auto ticks = std::make_shared<Slider>(Rect { 220, 520, 200, 30 });
    ticks->setNumberOfTickMarks(5);
    ticks->setDoubleValue(0.25);
    add(ticks);
    auto disabled = std::make_shared<Slider>(Rect { 430, 520, 150, 24 });
    disabled->setDoubleValue(0.5);
    disabled->setEnabled(false);
    add(disabled);
    auto vertical = std::make_shared<Slider>(Rect { 600, 420, 24, 130 });
    vertical->setVertical(true);
    vertical->setDoubleValue(1);
    add(vertical);

    // Row 2: segmented controls and steppers.
    auto segments = std::make_shared<SegmentedControl>(Rect { 10, 480, 240, 24 });
    segments->setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        segments->setLabel(std::vector<std::string> { "Bars", "Beats", "Time" }[std::size_t(i)], i);
    segments->setSelectedSegment(1);
    add(segments);
    auto any = std::make_shared<SegmentedControl>(Rect { 260, 480, 180, 24 });
    any->setSegmentCount(3);
    any->setTrackingMode(SegmentSwitchTracking::selectAny);
    for (int i = 0; i < 3; ++i)
        any->setLabel(std::to_string(i + 1), i);
    any->setSelected(true, 0);
    any->setSelected(true, 2);
    any->setEnabled(false, 1);
    add(any);
    add(std::make_shared<Stepper>(Rect { 460, 470, 20, 40 }));
    auto offStepper = std::make_shared<Stepper>(Rect { 500, 470, 20, 40 });
    offStepper->setEnabled(false);
    add(offStepper);

    // Row 3: progress indicators.
    auto bar = std::make_shared<ProgressIndicator>(Rect { 10, 440, 200, 20 });
    bar->setIndeterminate(false);
    bar->setDoubleValue(60);
    add(bar);
    auto sweeping = std::make_shared<ProgressIndicator>(Rect { 220, 440, 200, 20 });
    sweeping->advanceAnimation();
    sweeping->advanceAnimation();
    sweeping->advanceAnimation();
    add(sweeping);
    auto pie = std::make_shared<ProgressIndicator>(Rect { 430, 430, 32, 32 });
    pie->setStyle(ProgressIndicatorStyle::spinning);
    pie->setIndeterminate(false);
    pie->setDoubleValue(30);
    add(pie);
    auto spinner = std::make_shared<ProgressIndicator>(Rect { 480, 430, 32, 32 });
    spinner->setStyle(ProgressIndicatorStyle::spinning);
    add(spinner);

    // Row 4: combo boxes and text views.
    auto combo = std::make_shared<ComboBox>(Rect { 10, 390, 180, 24 });
    combo->addItemsWithObjectValues({ Value("48 kHz"), Value("96 kHz") });
    combo->selectItemAtIndex(0);
    add(combo);
    auto emptyCombo = std::make_shared<ComboBox>(Rect { 200, 390, 180, 24 });
    emptyCombo->setPlaceholderString("Sample rate");
    add(emptyCombo);
    auto text = std::make_shared<TextView>(Rect { 10, 290, 250, 90 });
    text->setString("Take 3 was the keeper.\nBridge needs a second pass.");
    add(text);
    auto placeholder = std::make_shared<TextView>(Rect { 270, 290, 250, 90 });
    placeholder->setPlaceholderString("Notes for this take");
    placeholder->setPlaceholderColor(Color::sRGB(0.6, 0.2, 0.2));
    add(placeholder);

    // Row 5: a tab view and an alert's content.
    auto tabs = std::make_shared<TabView>(Rect { 10, 150, 300, 130 });
    for (const char* label : { "General", "Audio", "Video" }) {
        auto item = std::make_shared<TabViewItem>(label);
        item->setLabel(label);
        item->setView(std::make_shared<View>());
        tabs->addTabViewItem(item);
    }
    tabs->selectTabViewItemAtIndex(1);
    add(tabs);
    auto alert = Alert::make();
    alert->setMessageText("Replace the take?");
    alert->setInformativeText("The recording on this lane is replaced.");
    alert->addButtonWithTitle("Replace");
    alert->addButtonWithTitle("Cancel");
    alert->setShowsSuppressionButton(true);
    alert->layout();
    auto alertContent = alert->window()->contentView();
    alertContent->removeFromSuperview();
    alert->window()->setContentView(std::make_shared<View>());
    alertContent->setFrameOrigin({ 320, 10 });
    add(alertContent);

    auto picture = test::snapshot(*sheet);
    ASSERT_FALSE(picture.isNull());
    test::keepArtefact(picture, "ValueControlsContactSheet");
    // Pixel rows from the top: y in the picture = 560 - y in the sheet.
    auto at = [&](double x, double y) { return test::rgbAt(picture, int(x), int(560 - y)); };
    // The slider's active bar is accent blue up to its knob; the bar beyond it is not.
    EXPECT_TRUE(isAccent(at(40, 532)));
    EXPECT_FALSE(isAccent(at(205, 532)));
    // The selected segment (the middle one) is filled with the accent colour.
    EXPECT_TRUE(isAccent(at(100, 488)));
    EXPECT_FALSE(isAccent(at(30, 488)));
    // The determinate bar is filled to 60 %.
    EXPECT_TRUE(isAccent(at(100, 450)));
    EXPECT_FALSE(isAccent(at(160, 450)));
    // The selected tab is the second one.
    EXPECT_TRUE(isAccent(at(115, 268)));
    EXPECT_FALSE(isAccent(at(15, 268)));
}
