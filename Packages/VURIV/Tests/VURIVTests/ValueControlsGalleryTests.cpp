/*
 * Builds a contact sheet of value controls, each put into a chosen state: segmented controls, a
 * tab controller, thumbnail strips, sliders, knobs and range sliders. It snapshots the sheet at
 * scale 2 and checks selected pixels against colours computed from the values the code set or from
 * the MUVColor palette. A second test parses an inline interface document. It checks that each
 * declared class is instantiated with its keyed values applied and its internal subviews attached
 * to it. Sheet coordinates grow upward, so the pixel helper flips y and doubles both axes.
 */
#include "Snapshot.hpp"
#include "VURIV/Controls/Knob/Knob.hpp"
#include "VURIV/Controls/SegmentedControl/DragSegmentedControl.hpp"
#include "VURIV/Controls/SegmentedLayerControl/SegmentedLayerControl.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/RangeSlider.hpp"
#include "VURIV/Controls/TabView/SegmentedLayerTabController.hpp"
#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorView.hpp"
#include "VURIV/InterfaceClasses.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;
using MUVUtils::MUVColor;

namespace {

// Clamps each component to 0...1, rounds it to a byte and packs the three as 0xRRGGBB, the form
// pixels are compared in; e.g. 0.12 grey gives 31 per channel, 0x1f1f1f.
unsigned clampedHex(const Color& c)
{
    auto channel = [](double v) { return unsigned(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return channel(c.redComponent()) << 16 | channel(c.greenComponent()) << 8 | channel(c.blueComponent());
}

// A plain layer view filled with one colour; as tab content it lets the shown tab be told by its
// colour.
std::shared_ptr<View> swatch(Color color)
{
    auto view = std::make_shared<QRVKUI::LayerView>();
    view->setBackgroundColor(color);
    return view;
}

} // namespace

TEST(ValueControlsGallery, ContactSheetOfTheControlsInTheirStates)
{
    constexpr double width = 580, height = 330;
    auto sheet = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, width, height));
    // This 0.12 grey rounds to 0x1f1f1f, the background the later checks compare against.
    sheet->setBackgroundColor(Color::sRGB(0.12, 0.12, 0.12));
    // One 16 × 16 solid image is shared by all the image segments.
    const auto blue = QRVKUtils::imageWithColor(Color::sRGB(0.2, 0.6, 1), { 16, 16 });

    // Top row: the drag segmented control with its middle segment selected.
    auto drag = std::make_shared<DragSegmentedControl>(Rect(8, 296, 360, 24));
    sheet->addSubview(drag);
    for (auto name : { "Audio", "Session", "Reconform" })
        drag->appendSegment(name, nullptr);
    drag->setSelectedSegment(1);

    // Second row: layer segments, text only (one selected, one outlined) and with images.
    auto layered = std::make_shared<SegmentedLayerControl>(Rect(8, 262, 300, 24));
    sheet->addSubview(layered);
    // Segment 0 is selected, and segment 2 is highlighted without being selected.
    layered->insertSegments({ "One", "Two", "Three" });
    layered->selectSegment(0);
    layered->segments()[2]->setHighlighted(true);
    auto withImages = std::make_shared<SegmentedLayerControl>(Rect(316, 262, 256, 24));
    sheet->addSubview(withImages);
    // The corner radius is set before the segments are inserted; the third segment has an empty
    // name, so only its image shows.
    withImages->setSegmentCornerRadius(4);
    for (auto name : { "Left", "Right", "" })
        withImages->insertSegment(name, MUVUtils::ButtonImageState(blue));
    withImages->selectSegment(1);

    // Third row: a tab controller showing its second tab, and thumbnail strips (full and empty).
    auto tabs = SegmentedLayerTabController::make({ 8, 140, 260, 112 });
    sheet->addSubview(tabs);
    const Color tabColors[] = { Color::sRGB(0.6, 0.1, 0.1), Color::sRGB(0.1, 0.5, 0.2), Color::sRGB(0.1, 0.2, 0.6) };
    int n = 0;
    for (auto title : { "Red", "Green", "Blue" })
        tabs->insert(swatch(tabColors[n++]), title, std::nullopt, 10);
    // Showing the second tab puts the green swatch (0.1, 0.5, 0.2, rounding to 0x1a8033) inside
    // the tab frame at (60, 170), where the check samples it.
    tabs->select(1);
    // Laid out before the snapshot so the chosen tab's view is in place.
    tabs->layoutSubtreeIfNeeded();
    auto strip = ThumbnailSelectorView::make({ 280, 180, 292, 72 });
    sheet->addSubview(strip);
    std::vector<std::shared_ptr<ThumbnailSelectorButton>> thumbnails;
    const Color thumbColors[] = { Color::sRGB(0.9, 0.5, 0.1), Color::sRGB(0.5, 0.8, 0.2), Color::sRGB(0.2, 0.6, 1),
        Color::sRGB(0.8, 0.3, 0.7), Color::sRGB(0.9, 0.9, 0.3) };
    for (const auto& c : thumbColors)
        thumbnails.push_back(std::make_shared<ThumbnailSelectorButton>("t", QRVKUtils::imageWithColor(c, { 48, 48 })));
    strip->load(thumbnails);
    // A synthetic mouse-moved event passed to mouseEntered gives the second thumbnail its hovered
    // look.
    thumbnails[1]->mouseEntered(*platform::Event::mouseEvent(EventType::mouseMoved, { 0, 0 }, {}, 0, 0));
    strip->layoutSubtreeIfNeeded();
    auto loading = ThumbnailSelectorView::make({ 280, 140, 292, 32 });
    sheet->addSubview(loading);
    // Reset with no thumbnails loaded, the strip shows its text, which a later scan looks for.
    loading->reset();
    loading->layoutSubtreeIfNeeded();

    // Fourth row: base sliders (with text, with ticks, disabled) and a range slider.
    auto base = BaseSlider::make({ 8, 108, 170, 20 });
    sheet->addSubview(base);
    base->setDisplayText(true);
    base->setValue(0.62);
    auto ticked = BaseSlider::make({ 190, 108, 170, 20 });
    sheet->addSubview(ticked);
    ticked->setNumberOfTickMarks(5);
    ticked->setValue(0.25);
    ticked->setColor(Color::sRGB(0.3, 0.8, 0.4));
    auto disabled = BaseSlider::make({ 372, 108, 170, 20 });
    sheet->addSubview(disabled);
    disabled->setValue(0.5);
    disabled->setEnabled(false);

    // Fifth row: knobs (value, pan with ticks, disabled), a vertical slider, range sliders.
    auto knob = std::make_shared<Knob>(Rect(8, 44, 56, 56));
    sheet->addSubview(knob);
    knob->setValue(0.7f);
    auto pan = std::make_shared<Knob>(Rect(72, 44, 56, 56));
    sheet->addSubview(pan);
    pan->setProgressDisplay(Knob::ProgressDisplay::pan);
    pan->setMinimumValue(-1);
    pan->setTickCount(11);
    pan->setTickColor(Color::sRGB(0.8, 0.8, 0.8));
    pan->setValue(-0.5f);
    auto off = std::make_shared<Knob>(Rect(136, 44, 56, 56));
    sheet->addSubview(off);
    off->setValue(0.4f);
    off->setEnabled(false);
    // A 20 × 80 frame, taller than it is wide.
    auto upright = BaseSlider::make({ 204, 20, 20, 80 });
    sheet->addSubview(upright);
    upright->setValue(0.75);
    auto range = std::make_shared<RangeSlider>(Rect(260, 72, 300, 20));
    sheet->addSubview(range);
    // Values 0.1 to 0.6 with a " s" label and text shown; the next slider has both ends at 0.3,
    // and the last is disabled with text shown.
    range->setValueLabel(" s");
    range->setShowText(true);
    range->setTaperedValue({ 0.1, 0.6 });
    auto collapsed = std::make_shared<RangeSlider>(Rect(260, 44, 300, 20));
    sheet->addSubview(collapsed);
    collapsed->setTaperedValue({ 0.3, 0.3 });
    auto rangeOff = std::make_shared<RangeSlider>(Rect(260, 16, 300, 20));
    sheet->addSubview(rangeOff);
    rangeOff->setShowText(true);
    rangeOff->setEnabled(false);

    const auto bitmap = snapshot(*sheet, 2);
    keepArtefact(bitmap, "ValueControlsGallery");
    // E.g. at(188, 300) reads pixel column 376, row (330 - 300) × 2 = 60.
    auto at = [&](double x, double y) { return rgbAt(bitmap, int(x * 2), int((height - y) * 2)); };

    // The selected drag segment in the product's highlight colour, the others not.
    EXPECT_TRUE(near(at(8 + 180, 300), clampedHex(MUVColor::buttonHighlightColor()), 24)) << std::hex << at(188, 300);
    EXPECT_FALSE(near(at(8 + 60, 300), clampedHex(MUVColor::buttonHighlightColor()), 24));
    // The selected layer segment filled with the dark highlight; an unselected one barely lighter
    // than the sheet.
    EXPECT_TRUE(near(at(8 + 10, 270), clampedHex(MUVColor::buttonDarkHighlightColor()), 12)) << std::hex << at(18, 270);
    // 0x1f1f1f is the sheet's own grey; the tolerance of 20 lets the unselected segment be
    // slightly lighter.
    EXPECT_TRUE(near(at(8 + 110, 270), 0x1f1f1f, 20)) << std::hex << at(118, 270);
    // The tab view shows the green tab and none of the red one.
    EXPECT_TRUE(near(at(60, 170), 0x1a8033, 12)) << std::hex << at(60, 170);
    // The thumbnails' images, and the empty strip's grey text somewhere along its middle.
    EXPECT_TRUE(near(at(280 + 8 + 24, 180 + 36), 0xe6801a, 12)) << std::hex << at(312, 216);
    // The first thumbnail sample expects its colour 0.9, 0.5, 0.1, or 0xe6801a. The empty strip
    // spans y 140 to 172, so y 156 is its middle; any pixel from x 380 to 480 that is not near the
    // strip's background, sampled at x 285, counts as text. Half-point steps hit every pixel at
    // scale 2.
    bool loadingText = false;
    for (double x = 380; x < 480; x += 0.5)
        loadingText = loadingText || !near(at(x, 156), at(285, 156), 16);
    EXPECT_TRUE(loadingText);
    // The base slider draws nothing of its own above its bar (no value text of its cell).
    bool stray = false;
    // The box x 10 to 34, y 122 to 127 lies in the upper part of the slider's frame (108 to 128);
    // any pixel there that is not near the sheet's grey counts as stray drawing.
    for (double x = 10; x < 34; x += 0.5)
        for (double y = 122; y < 127; y += 0.5)
            stray = stray || !near(at(x, y), 0x1f1f1f, 10);
    EXPECT_FALSE(stray);
    // The knob's progress arc (orange) on its left, its track (grey) on its right.
    EXPECT_TRUE(near(at(8 + 28 - 22.4 * std::cos(M_PI / 4), 44 + 28 - 22.4 * std::sin(M_PI / 4)), 0xff9300, 40))
        << std::hex << at(8 + 28 - 15.8, 44 + 28 - 15.8);
    // The range slider's active part in the selected stroke colour, the bar beside it in the button
    // colour.
    const Rect activeBar = range->activeLayer()->frame();
    EXPECT_TRUE(near(at(260 + 40 + activeBar.midX(), 82), clampedHex(MUVColor::secondaryColor()), 16))
        << std::hex << at(260 + 40 + activeBar.midX(), 82);
    EXPECT_TRUE(near(at(260 + 40 + 215, 82), clampedHex(MUVColor::buttonColor()), 16)) << std::hex << at(515, 82);
}

TEST(ValueControlsGallery, ControlsComeFromInterfaceFiles)
{
    // Registers the classes before parsing so the "VURIV." class attributes below can be
    // instantiated.
    registerClasses();
    // Eight objects in a root view, most carrying one keyed value that the checks below read back,
    // such as a segment width of 90 and two "|"-separated segment names.
    const std::string text = R"(<interface><objects><object id="root" class="View" frame="0 0 400 300"><subviews>
        <object id="drag" class="VURIV.DragSegmentedControl" frame="0 0 200 24"><double key="segmentWidth">90</double></object>
        <object id="segments" class="VURIV.SegmentedLayerControl" frame="0 30 200 24"><string key="segmentNames">A|B</string></object>
        <object id="tabs" class="VURIV.SegmentedLayerTabController" frame="0 60 200 100"/>
        <object id="thumbs" class="VURIV.ThumbnailSelectorView" frame="0 170 200 72"/>
        <object id="slider" class="VURIV.BaseSlider" frame="210 0 100 20"><bool key="displayText">true</bool></object>
        <object id="muv" class="VURIV.MUVSlider" frame="210 30 100 20"><double key="defaultValue">0.5</double></object>
        <object id="knob" class="VURIV.Knob" frame="210 60 40 40"><integer key="tickCount">3</integer></object>
        <object id="range" class="VURIV.RangeSlider" frame="210 110 160 20"><double key="taper">2</double></object>
        </subviews></object></objects></interface>)";
    // Parsed with the temporary directory as the base path and instantiated without an owner; the
    // first top-level object is the root view.
    auto top
        = InterfaceFile::parse(text, "Values.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_FALSE(top.empty());
    auto root = std::dynamic_pointer_cast<View>(top.front());
    // Subviews keep document order, so index i in view() is the i-th declared object.
    ASSERT_TRUE(root && root->subviews().size() == 8);
    auto view = [&](std::size_t i) { return root->subviews()[i]; };
    auto drag = std::dynamic_pointer_cast<DragSegmentedControl>(view(0));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->segmentWidth(), 90);
    // A created drag control has registered dragged types.
    EXPECT_FALSE(drag->registeredDraggedTypes().empty());
    auto segments = std::dynamic_pointer_cast<SegmentedLayerControl>(view(1));
    ASSERT_TRUE(segments);
    EXPECT_EQ(segments->segments().size(), 2u);
    auto tabs = std::dynamic_pointer_cast<SegmentedLayerTabController>(view(2));
    ASSERT_TRUE(tabs);
    // Composite controls come with their inner views already added to themselves.
    EXPECT_EQ(tabs->controller()->superview(), tabs);
    auto thumbs = std::dynamic_pointer_cast<ThumbnailSelectorView>(view(3));
    ASSERT_TRUE(thumbs);
    EXPECT_EQ(thumbs->scrollView()->superview(), thumbs);
    auto slider = std::dynamic_pointer_cast<BaseSlider>(view(4));
    ASSERT_TRUE(slider);
    EXPECT_TRUE(slider->textLayer());
    EXPECT_EQ(slider->internalSlider()->superview(), slider);
    auto muv = std::dynamic_pointer_cast<MUVSlider>(view(5));
    ASSERT_TRUE(muv);
    EXPECT_EQ(muv->defaultValue(), 0.5);
    EXPECT_NE(muv->muvCell(), nullptr);
    auto knob = std::dynamic_pointer_cast<Knob>(view(6));
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->tickCount(), 3);
    auto range = std::dynamic_pointer_cast<RangeSlider>(view(7));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->taper(), 2);
}
