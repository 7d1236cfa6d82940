/*
 * Tests the QVSlider control: its default kit cell, the fallbacks when a plain SliderCell is used,
 * knob and active-bar geometry, tick bars, the disabled knob colours, and a contact sheet saved as
 * a PNG for a person to judge. Geometry and defaults are read from the kit cell that
 * sliderCellIfKit() returns. Drawing is checked by rendering with snapshot() and sampling pixel
 * colours in top-down bitmap coordinates. The placed() helper adds every slider to one static host
 * view, so the slider has a superview when its cell works out its geometry.
 */
#include "QRVKUI/Buttons/LayerStateButton.hpp"
#include "QRVKUI/Controls/QVSlider.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Testing/Snapshot.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

using namespace QRVKUI;
using namespace platform;
using platform::test::snapshot;

namespace {

// Writes the bitmap as PNG to an Artefacts folder beside the running test binary, creating the
// folder if needed. If encoding yields nothing, no file is written.
void keepArtefact(const qt::Bitmap& bitmap, const std::string& name)
{
    namespace fs = std::filesystem;
    // Resolves the executable through /proc/self/exe, so the folder sits beside the binary
    // whatever the working directory is.
    const fs::path folder = fs::canonical("/proc/self/exe").parent_path() / "Artefacts";
    fs::create_directories(folder);
    if (auto data = bitmap.encode(qt::Bitmap::FileFormat::png)) {
        std::ofstream out(folder / (name + ".png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    }
}

unsigned rgbAt(const qt::Bitmap& bitmap, int x, int y)
{
    const auto c = bitmap.colorAt(x, y);
    // lround rounds halves away from zero, so 0.5 × 255 = 127.5 becomes 128.
    auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

// Counts the tick bars drawn by the cell: runs of the tick colour (pure red here) along the row
// that crosses most of them.
int tickBarsDrawn(QVSlider& slider)
{
    // Every row is scanned and the largest bar count is kept, so rows that miss some ticks do not
    // lower the result.
    auto picture = snapshot(slider);
    int most = 0;
    for (int row = 0; row < picture.height(); ++row) {
        int bars = 0;
        bool inBar = false;
        for (int x = 0; x < picture.width(); ++x) {
            const auto c = picture.colorAt(x, row);
            // A pixel counts as tick colour when it is mostly opaque and within 0.05 of pure red
            // in every channel, which leaves out blended edge pixels.
            const bool tick = c.alpha > 0.5 && std::abs(c.red - 1) < 0.05 && c.green < 0.05 && c.blue < 0.05;
            // A bar is counted only on the step from a non-tick pixel to a tick pixel, so a bar
            // several pixels wide counts once.
            bars += tick && !inBar;
            inBar = tick;
        }
        most = std::max(most, bars);
    }
    return most;
}

// A slider placed in a view, as the cell finds its geometry through its control.
std::shared_ptr<QVSlider> placed(const Rect& frame)
{
    // The host is static and shared by every call in this file, so sliders from earlier tests stay
    // on as its subviews.
    static auto host = std::make_shared<View>(Rect { 0, 0, 400, 400 });
    auto slider = std::make_shared<QVSlider>(frame);
    host->addSubview(slider);
    return slider;
}

} // namespace

TEST(QVSlider, NewSliderHasTheKitCellWithItsDefaults)
{
    auto slider = placed({ 0, 0, 200, 24 });
    // sliderCellIfKit() returns the kit cell only while that cell is installed; later tests rely
    // on it being non-null for a new slider.
    auto* cell = slider->sliderCellIfKit();
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(slider->wantsLayer());
    EXPECT_EQ(slider->knobSize(), Size(14, 14));
    EXPECT_EQ(slider->knobStyle(), QVSliderKnobStyle::round);
    EXPECT_EQ(cell->barCornerRadius(), 2);
    EXPECT_FALSE(slider->backgroundColor());
    EXPECT_EQ(cell->knobColor(), Color::sRGB(0.8583045, 0.8583045, 0.8583045, 1));
    EXPECT_EQ(cell->barBackgroundColor(), QRVKUtils::darker(Color::controlAccentColor(), 0.6));
    EXPECT_EQ(cell->tickMarkColor(), Color::selectedControlColor());
    EXPECT_TRUE(slider->isFlipped());
    // Switching to vertical turns off flipping, while the cell's vertical flag turns on.
    slider->setVertical(true);
    EXPECT_FALSE(slider->isFlipped());
    EXPECT_TRUE(cell->isVertical());
    slider->setNumberOfTickMarks(4);
    EXPECT_EQ(cell->numberOfTickMarks(), 4);
    EXPECT_EQ(slider->numberOfTickMarks(), 4);
}

TEST(QVSlider, AnotherCellGivesFallbacksAndWritesOnlyMarkForDisplay)
{
    auto slider = placed({ 0, 0, 200, 24 });
    // Once a plain SliderCell replaces the kit cell, the slider's getters return fixed fallbacks
    // instead of values from a kit cell.
    slider->setCell(std::make_shared<SliderCell>());
    EXPECT_EQ(slider->knobSize(), Size(8, 8));
    EXPECT_EQ(slider->barActiveColor(), Color::grayColor());
    EXPECT_EQ(slider->knobColor(), Color::textColor());
    EXPECT_EQ(slider->numberOfTickMarks(), 0);
    // Display is cleared first, so needsDisplay below can only be true if setKnobColor asked for
    // it.
    slider->setNeedsDisplay(false);
    slider->setKnobColor(Color::sRGB(1, 0, 0));
    // With no kit cell to hold it, the knob colour is not stored and the getter still gives the
    // fallback.
    EXPECT_EQ(slider->knobColor(), Color::textColor());
    EXPECT_TRUE(slider->needsDisplay());
}

TEST(QVSlider, KnobAndActiveBarGeometry)
{
    struct Case {
        const char* name;
        Rect frame;
        bool vertical;
        double value;
        Size knob;
        double knobPosition;
        double activeLength;
    };
    // In the first case, 93 is half of 186, the width of 200 less the 14-wide knob, and the active
    // length equals that figure. In the vertical case, knob position and active length differ. The
    // empty-range case expects zero for both.
    const Case cases[] = {
        { "horizontal middle", { 0, 0, 200, 24 }, false, 0.5, { 14, 14 }, 93, 93 },
        { "vertical top, tall knob", { 0, 0, 24, 100 }, true, 1, { 14, 20 }, 80, 86 },
        { "empty range", { 0, 0, 200, 24 }, false, 0, { 14, 14 }, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = placed(c.frame);
        slider->setVertical(c.vertical);
        // The empty-range case is picked out by its name, so renaming that case would drop the
        // zero maximum.
        if (std::string(c.name) == "empty range")
            slider->setMaxValue(0);
        slider->setDoubleValue(c.value);
        slider->setKnobSize(c.knob);
        auto* cell = slider->sliderCellIfKit();
        // The slider's own flipped state is passed in, which is false for the vertical case, so
        // the check reads minY in that orientation.
        const Rect knob = cell->knobRect(slider->isFlipped());
        EXPECT_EQ(c.vertical ? knob.minY() : knob.minX(), c.knobPosition);
        EXPECT_EQ(knob.size, c.knob);
        EXPECT_EQ(cell->activeBarLength(), c.activeLength);
        EXPECT_FALSE(snapshot(*slider).isNull());
    }
}

TEST(QVSlider, TickBarsLeaveOutTheEndsAndDrawingAsksForNoFurtherDisplay)
{
    auto slider = placed({ 0, 0, 200, 30 });
    slider->sliderCellIfKit()->setTickMarkColor(Color::sRGB(1, 0, 0));
    slider->setNumberOfTickMarks(5);
    // With five tick marks the two end ticks are left out, so three bars are drawn.
    EXPECT_EQ(tickBarsDrawn(*slider), 3);
    // With two marks, both are ends, so no bar is drawn at all.
    slider->setNumberOfTickMarks(2);
    EXPECT_EQ(tickBarsDrawn(*slider), 0);

    // One drawing pass leaves the slider clean: no endless repaint.
    slider->setNeedsDisplay(false);
    // The drawing pass must not mark the slider for display again; if it did, every frame would
    // schedule another.
    snapshot(*slider);
    EXPECT_FALSE(slider->needsDisplay());
}

TEST(QVSlider, DisabledKnobIsFilledInTheDisabledColourAndOutlinedInBlack)
{
    auto knobFill = [](bool enabled) {
        auto slider = placed({ 0, 0, 100, 24 });
        slider->setDoubleValue(0.5);
        slider->setKnobSize({ 20, 20 });
        slider->setEnabled(enabled);
        auto picture = snapshot(*slider);
        // Flipped coordinates are asked for so the knob rectangle lines up with the rows of the
        // top-down bitmap.
        const Rect knob = slider->sliderCellIfKit()->knobRect(true);
        // Above the bar, inside the knob; and the left edge of its outline.
        return std::pair { picture.colorAt(int(knob.midX()), int(knob.minY()) + 3),
            picture.colorAt(int(knob.minX()), int(knob.midY())) };
    };
    // Red and blue of the disabled fill must fall within 0.1 of the disabled-control text colour.
    // The outline pixel must be dark and more than 0.4 opaque.
    const auto [disabledFill, disabledEdge] = knobFill(false);
    const auto expected = Color::disabledControlTextColor();
    EXPECT_NEAR(disabledFill.red, expected.redComponent(), 0.1);
    EXPECT_NEAR(disabledFill.blue, expected.blueComponent(), 0.1);
    EXPECT_LT(disabledEdge.red, 0.3);
    EXPECT_GT(disabledEdge.alpha, 0.4);
    const auto [enabledFill, enabledEdge] = knobFill(true);
    // An enabled knob keeps the default knob grey, within 0.03.
    EXPECT_NEAR(enabledFill.red, 0.8583045, 0.03);
}

// The kit's slider and state button in their states, for a person to judge.
TEST(KitContactSheet, SlidersAndStateButtons)
{
    auto sheet = std::make_shared<View>(Rect { 0, 0, 420, 140 });
    sheet->setWantsLayer(true);
    sheet->layer()->setBackgroundColor(Color::sRGB(0.15, 0.15, 0.15));
    auto round = std::make_shared<QVSlider>(Rect { 10, 100, 200, 24 });
    round->setDoubleValue(0.3);
    sheet->addSubview(round);
    auto marker = std::make_shared<QVSlider>(Rect { 10, 60, 200, 30 });
    marker->setKnobStyle(QVSliderKnobStyle::marker);
    marker->setKnobSize({ 12, 18 });
    marker->setNumberOfTickMarks(7);
    marker->setDoubleValue(0.8);
    sheet->addSubview(marker);
    auto off = std::make_shared<QVSlider>(Rect { 10, 20, 200, 24 });
    off->setDoubleValue(0.6);
    off->setEnabled(false);
    sheet->addSubview(off);
    auto tall = std::make_shared<QVSlider>(Rect { 230, 10, 24, 120 });
    tall->setVertical(true);
    tall->setDoubleValue(0.7);
    sheet->addSubview(tall);
    // Makes a 16 by 16 image filled with the given colour, inset by 3 on each side, so each button
    // shows a visible square in the sheet.
    auto tint = [](double r, double g, double b) {
        return Image::withSize({ 16, 16 }, false, [r, g, b](const Rect& rect) {
            if (auto* context = GraphicsContext::current()) {
                context->setFillColor(Color::sRGB(r, g, b));
                context->fillRect(rect.insetBy(3, 3));
            }
            return true;
        });
    };
    const ControlStateValue states[] = { ControlStateValue::off, ControlStateValue::on };
    double x = 280;
    // Four buttons are made: toggle off and on, then momentary off and on, at x = 280, 314, 348
    // and 382, 34 apart.
    for (auto type : { ButtonType::toggle, ButtonType::momentaryPushIn }) {
        for (auto state : states) {
            auto button
                = std::make_shared<LayerStateButton>(type, tint(0.8, 0.8, 0.8), tint(1, 0.6, 0), Size { 28, 28 });
            button->setFrameOrigin({ x, 90 });
            button->setState(state);
            sheet->addSubview(button);
            x += 34;
        }
    }
    // Renders the sheet and saves it as a PNG before the checks, so the picture is kept even when
    // a check fails.
    auto picture = snapshot(*sheet);
    keepArtefact(picture, "KitSlidersAndStateButtons");
    // Tests for a blue-dominated colour: blue above 0xC0 and red below 0x30. For example, 0x1060E0
    // passes.
    auto isAccent = [](unsigned rgb) { return (rgb & 0xff) > 0xc0 && (rgb >> 16) < 0x30; };
    // The round slider's active bar (rows from the top) is the accent colour.
    EXPECT_TRUE(isAccent(rgbAt(picture, 30, 140 - 112)));
    // An on toggle shows its selected (accent) background; the momentary one stays unselected.
    EXPECT_TRUE(isAccent(rgbAt(picture, 314 + 3, 140 - 93)));
    // The point (314 + 3, 140 − 93) falls inside the on toggle and (382 + 3, 140 − 93) inside the
    // on momentary button. Row 140 − 93 turns a y of 93 in the 140-high sheet into a bitmap row
    // counted from the top, 3 above the buttons' origin of 90. The row used for the round slider,
    // 140 − 112, turns y = 112 into a row the same way; 112 is the middle of that slider's frame,
    // which spans y = 100 to 124.
    EXPECT_FALSE(isAccent(rgbAt(picture, 382 + 3, 140 - 93)));
}
