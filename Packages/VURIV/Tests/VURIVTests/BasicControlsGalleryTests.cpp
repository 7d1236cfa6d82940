/*
 * Checks the basic views and controls. It covers the bordered background's fill and focus border,
 * and the divided pill's separators, first-view shift and width-bound corner radius. It builds
 * these controls from an interface file with keyed settings and renders a contact sheet whose
 * sampled pixels show each widget's states. Pill builds a pill from three parts added out of order
 * and reads the separator path back as line segments. subview fetches a typed child by index.
 */
#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/HudWindowCloseButton.hpp"
#include "VURIV/Controls/HorizontalButtonSelector/HorizontalButtonSelector.hpp"
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"
#include "VURIV/Controls/Stepper/Stepper.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/BorderedBackgroundView.hpp"
#include "VURIV/Views/HorizontalDividedPillView.hpp"
#include "VURIV/Views/MUVScrollView.hpp"
#include "VURIV/Views/MouseBlockViews.hpp"
#include "VURIV/Views/Popover/PopoverViewController.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Graphics/Path.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

using namespace VURIVTests;

using namespace platform;
using namespace VURIV;
using VURIVTests::ColorKey;
using VURIVTests::hex;

TEST(BorderedBackgroundView, FillsFaintlyAndDrawsItsBorderOnlyWhileFocused)
{
    // The defaults: radius 8 on both view and layer, a 6% white fill, and a border coloured from
    // the selected stroke at 60% alpha. The border width stays 0 until the view is focused.
    BorderedBackgroundView view(Rect(0, 0, 120, 30));
    const auto colors = MUVComponentColor();
    EXPECT_EQ(view.cornerRadius(), 8);
    EXPECT_EQ(view.layer()->cornerRadius(), 8);
    EXPECT_EQ(view.backgroundColor(), MUVUtils::MUVColor::white().withAlphaComponent(0.06));
    EXPECT_EQ(view.layer()->backgroundColor(), view.backgroundColor());
    EXPECT_EQ(view.layer()->borderWidth(), 0);
    EXPECT_EQ(view.layer()->borderColor(), colors.get(ColorKey::stroke).selected.withAlphaComponent(0.6));
    EXPECT_FALSE(view.isFocused());

    view.setIsFocused(true);
    EXPECT_EQ(view.layer()->borderWidth(), 1);
    view.setIsFocused(false);
    EXPECT_EQ(view.layer()->borderWidth(), 0);

    // The layer takes the second colour of the pair, red, and not the first.
    auto red = std::make_shared<QRVKUI::ComponentColor>();
    red->set(ColorKey::background, { Color::sRGB(0, 0, 1), Color::sRGB(1, 0, 0) });
    view.setColors(red);
    EXPECT_EQ(view.layer()->backgroundColor(), Color::sRGB(1, 0, 0));
}

namespace {

// A pill 130 × 20 with three 40-wide views at x 10, 50 and 90, inserted out of order.
struct Pill {
    std::shared_ptr<HorizontalDividedPillView> view = std::make_shared<HorizontalDividedPillView>(Rect(0, 0, 130, 20));
    std::vector<std::shared_ptr<View>> parts;

    Pill()
    {
        // Adding the parts at x 90, 10, 50 leaves parts[1] as the leftmost view. The expectations
        // show the pill orders the parts by position and not by insertion.
        for (double x : { 90.0, 10.0, 50.0 }) {
            auto part = std::make_shared<View>(Rect(x, 0, 40, 20));
            view->addSubview(part);
            parts.push_back(part);
        }
    }
    // The x of each separator line and its ends.
    std::vector<Rect> separators() const
    {
        std::vector<Rect> lines;
        // Each separator is a moveTo and lineTo pair, so the elements are read two at a time and
        // an odd trailing element is skipped. Each Rect holds the start point and the offset to
        // the end, so a vertical line has width 0.
        const auto& elements = view->separatorLayer()->path().elements();
        for (std::size_t i = 0; i + 1 < elements.size(); i += 2) {
            const Point a = elements[i].points[0], b = elements[i + 1].points[0];
            lines.push_back(Rect(a.x, a.y, b.x - a.x, b.y - a.y));
        }
        return lines;
    }
};

} // namespace

TEST(HorizontalDividedPillView, DrawsSeparatorsInTheGapsAndMovesTheFirstViewLeft)
{
    Pill pill;
    pill.view->relayout();
    EXPECT_EQ(pill.parts[1]->frame().origin.x, 0);
    // The first view moved to 0 ends at 40, and the next starts at 50, so the first separator sits
    // midway at 45. The second and third views meet at 90. Each line runs from y 2 to 16 in the
    // 20-high pill.
    EXPECT_EQ(pill.separators(), (std::vector { Rect(45, 2, 0, 14), Rect(90, 2, 0, 14) }));
    EXPECT_EQ(pill.view->separatorLayer()->lineWidth(), 1);
    EXPECT_EQ(pill.view->separatorLayer()->strokeColor(), MUVUtils::MUVColor::textColor().withAlphaComponent(0.2));
    EXPECT_EQ(pill.view->layer()->cornerRadius(), 6);
    EXPECT_EQ(pill.view->layer()->backgroundColor(), MUVUtils::MUVColor::componentBackgroundColor());
}

TEST(HorizontalDividedPillView, CountsHiddenViewsAndNarrowSegmentsOut)
{
    struct Case {
        const char* name;
        std::optional<int> dividerCount;
        std::vector<int> hidden; // indices into parts (x 90, 10, 50)
        double width;
        std::vector<double> xs; // of the separators afterwards; "kept" cases start with one at 7
        bool firstMoved;
    };
    // With a divider count of 1 only the first line is drawn, and with 0 none. Hiding the view at
    // x 50 leaves the gap 40..90, whose midpoint is 65. A width of 10, or everything hidden at
    // width 0, keeps the old line at 7 and moves nothing. Everything hidden at full width clears
    // the lines.
    const Case cases[] = {
        { "one divider", 1, {}, 130, { 45 }, true },
        { "no divider", 0, {}, 130, {}, false },
        { "a hidden view is skipped", std::nullopt, { 2 }, 130, { 65 }, true },
        { "all hidden clears", std::nullopt, { 0, 1, 2 }, 130, {}, false },
        { "narrow segments keep the old lines", std::nullopt, {}, 10, { 7 }, false },
        { "all hidden without width keeps them", std::nullopt, { 0, 1, 2 }, 0, { 7 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pill pill;
        // A line drawn beforehand at x 7 shows whether the layout replaced, cleared or kept the
        // path.
        Path old;
        old.moveTo({ 7, 2 });
        old.lineTo({ 7, 16 });
        pill.view->separatorLayer()->setPath(old);
        for (int i : c.hidden)
            pill.parts[std::size_t(i)]->setHidden(true);
        pill.view->setDividerCount(c.dividerCount);
        // The size change alone lays the pill out; no relayout call follows.
        pill.view->setFrameSize({ c.width, 20 });
        std::vector<double> xs;
        for (auto& line : pill.separators())
            xs.push_back(line.origin.x);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(pill.parts[1]->frame().origin.x, c.firstMoved ? 0 : 10);
    }
}

TEST(HorizontalDividedPillView, ReadsItsCornerRadiusAgainstItsWidth)
{
    HorizontalDividedPillView view(Rect(0, 0, 30, 20));
    // A request is stored as given and read back against the current width. The layer keeps its
    // old radius when the request cannot fit, and widening the view to 40 makes the stored 20
    // readable.
    EXPECT_EQ(view.cornerRadius(), 6);
    view.setCornerRadius(20);
    EXPECT_EQ(view.cornerRadius(), 2);
    EXPECT_EQ(view.layer()->cornerRadius(), 6);
    view.setFrameSize({ 40, 20 });
    EXPECT_EQ(view.cornerRadius(), 20);
}

namespace {

template <class T> std::shared_ptr<T> subview(platform::View& root, std::size_t index)
{
    // An index past the end and a child of another type both give null, so the callers'
    // ASSERT_TRUE catches either case.
    return index < root.subviews().size() ? std::dynamic_pointer_cast<T>(root.subviews()[index]) : nullptr;
}

} // namespace

TEST(BasicControls, ComeFromInterfaceFilesWithTheirSetUp)
{
    // Registers the library's classes so that the "VURIV." class names in the file resolve.
    registerClasses();
    const std::string text = R"(<interface><objects><object id="root" class="View" frame="0 0 400 200"><subviews>
        <object id="scroll" class="VURIV.MUVScrollView" frame="0 0 100 50"><bool key="scrollingEnabled">false</bool></object>
        <object id="stepper" class="VURIV.Stepper" frame="110 0 16 20">
            <double key="minValue">-5</double><double key="maxValue">5</double>
            <double key="doubleValue">9</double><bool key="valueWraps">true</bool></object>
        <object id="number" class="VURIV.NumberFieldStepper" frame="130 0 80 24">
            <bool key="allowsFloats">false</bool><double key="maxValue">50</double></object>
        <object id="bordered" class="VURIV.BorderedBackgroundView" frame="220 0 80 24"/>
        <object id="selector" class="VURIV.HorizontalButtonSelector" frame="0 60 300 40"/>
        <object id="pill" class="VURIV.HorizontalDividedPillView" frame="0 110 130 20"/>
        <object id="box" class="VURIV.MouseBlockBox" frame="0 140 50 20"/>
        <object id="block" class="VURIV.MouseBlockView" frame="60 140 50 20"/>
        </subviews></object></objects></interface>)";
    // Instantiated with no owner. The first top-level object is the root view, with its eight
    // children in document order.
    auto top = InterfaceFile::parse(text, "Basic.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_FALSE(top.empty());
    auto root = std::dynamic_pointer_cast<View>(top.front());
    ASSERT_TRUE(root && root->subviews().size() == 8u);

    auto scroll = subview<MUVScrollView>(*root, 0);
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->scrollingEnabled());
    EXPECT_FALSE(scroll->drawsBackground());
    auto stepper = subview<Stepper>(*root, 1);
    ASSERT_TRUE(stepper);
    // The 9 asked for exceeds maxValue 5 and reads back as 5.
    EXPECT_EQ(stepper->doubleValue(), 5);
    EXPECT_TRUE(stepper->valueWraps());
    // The up half is the top half of the 16×20 stepper: y 10 and height 10 in its bottom-up
    // coordinates.
    EXPECT_EQ(stepper->stepperUp()->frame(), Rect(0, 10, 16, 10));
    auto number = subview<NumberFieldStepper>(*root, 2);
    ASSERT_TRUE(number);
    EXPECT_FALSE(number->allowsFloats());
    EXPECT_EQ(number->maxValue(), 50);
    EXPECT_EQ(number->stepper()->superview(), number);
    EXPECT_EQ(number->textField()->superview(), number);
    EXPECT_EQ(number->textField()->target(), number);
    auto bordered = subview<BorderedBackgroundView>(*root, 3);
    ASSERT_TRUE(bordered);
    EXPECT_EQ(bordered->cornerRadius(), 8);
    auto selector = subview<HorizontalButtonSelector>(*root, 4);
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->scrollView()->superview(), selector);
    // A button added after loading still gets the selector as its target, so the decoded selector
    // was set up as one made in code would be.
    selector->addButton("A", std::nullopt);
    EXPECT_EQ(selector->buttons()[0]->target(), selector);
    EXPECT_TRUE(subview<HorizontalDividedPillView>(*root, 5));
    EXPECT_TRUE(subview<MouseBlockBox>(*root, 6));
    EXPECT_TRUE(subview<MouseBlockView>(*root, 7));
}

TEST(BasicControlsGallery, ContactSheetOfTheWidgetsInTheirStates)
{
    // A fixed skin keeps the sampled colours the same from run to run.
    MUVUtils::MUVColor::set(MUVUtils::MUVColor::MUVSkin::muv2);
    const double W = 560, H = 300;
    auto sheet = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, W, H));
    sheet->setBackgroundColor(Color::sRGB(0.12, 0.12, 0.12));

    // Top row: steppers released, up held, down held, disabled; then number fields.
    std::vector<std::shared_ptr<Stepper>> steppers;
    for (int i = 0; i < 4; ++i) {
        auto stepper = std::make_shared<Stepper>(Rect(10 + i * 30.0, 250, 20, 40));
        stepper->setAutorepeat(false);
        sheet->addSubview(stepper);
        steppers.push_back(stepper);
    }
    // The held halves are pressed through the mouse, as a person would (points in the stepper).
    steppers[1]->mouseDown(
        *platform::Event::mouseEvent(EventType::leftMouseDown, { 10 + 30 + 10, 250 + 30 }, {}, 0, 0));
    steppers[2]->mouseDown(
        *platform::Event::mouseEvent(EventType::leftMouseDown, { 10 + 60 + 10, 250 + 10 }, {}, 0, 0));
    steppers[3]->setEnabled(false);

    auto floats = NumberFieldStepper::make(Rect(140, 258, 90, 24));
    floats->setDoubleValue(2.5);
    auto whole = NumberFieldStepper::make(Rect(240, 258, 90, 24));
    whole->setAllowsFloats(false);
    whole->setIntegerValue(42);
    whole->setImage(QRVKUtils::imageWithColor(Color::sRGB(0.2, 0.6, 1), { 16, 16 }));
    whole->setState(ControlStateValue::on);
    auto editing = NumberFieldStepper::make(Rect(340, 258, 90, 24));
    editing->setDoubleValue(7);
    // Sending the begin-editing notification directly gives the field its editing look without a
    // real text editor.
    editing->controlTextDidBeginEditing(Notification {});
    auto disabled = NumberFieldStepper::make(Rect(440, 258, 90, 24));
    disabled->setEnabled(false);
    for (auto& field : { floats, whole, editing, disabled })
        sheet->addSubview(field);

    // Second row: bordered backgrounds, off and focused; a pill of three labels.
    auto calm = std::make_shared<BorderedBackgroundView>(Rect(10, 200, 120, 30));
    auto focused = std::make_shared<BorderedBackgroundView>(Rect(140, 200, 120, 30));
    focused->setIsFocused(true);
    sheet->addSubview(calm);
    sheet->addSubview(focused);
    auto pill = std::make_shared<HorizontalDividedPillView>(Rect(280, 200, 150, 30));
    for (int i = 0; i < 3; ++i) {
        auto label = TextField::labelWithString(std::string(1, char('A' + i)));
        label->setTextColor(MUVUtils::MUVColor::textColor());
        label->setAlignment(TextAlignment::center);
        label->setFrame(Rect(10 + i * 50.0, 7, 40, 16));
        pill->addSubview(label);
    }
    // Laid out by hand here, which moves the first label to x 0 as checked further down.
    pill->relayout();
    sheet->addSubview(pill);

    // Third row: the selector with its middle button chosen.
    auto selector = HorizontalButtonSelector::make(Rect(10, 140, 470, 40));
    for (const char* title : { "Bars", "Beats", "Frames" })
        selector->addButton(title, std::nullopt);
    selector->select(1);
    sheet->addSubview(selector);

    // Bottom row: a popover's content with its close button, a mouse-blocking view and box.
    auto popover = std::make_shared<PopoverViewController>();
    popover->setContentSize({ 160, 100 });
    popover->view()->layer()->setBackgroundColor(Color::sRGB(0.2, 0.2, 0.21));
    popover->view()->layer()->setCornerRadius(8);
    popover->createPopover();
    popover->view()->setFrameOrigin({ 10, 20 });
    sheet->addSubview(popover->view());
    auto block = std::make_shared<MouseBlockView>(Rect(190, 20, 120, 100));
    block->setBackgroundColor(MUVUtils::MUVColor::componentBackgroundColor());
    block->setCornerRadius(6);
    sheet->addSubview(block);
    auto box = std::make_shared<MouseBlockBox>(Rect(330, 20, 120, 100));
    // A custom box type is used so that the border colour, width and corner radius set next take
    // effect.
    box->setBoxType(BoxType::custom);
    box->setBorderColor(MUVUtils::MUVColor::textColor().withAlphaComponent(0.4));
    box->setBorderWidth(1);
    box->setCornerRadius(6);
    sheet->addSubview(box);

    // Rendered at scale 2, and the bitmap is kept as an artefact of the test.
    const auto bitmap = snapshot(*sheet, 2);
    keepArtefact(bitmap, "BasicControls");
    // Converts sheet points to pixels: scale 2, with y flipped because bitmap rows count down from
    // the top. For example, (42, 286) maps to pixel (84, 28).
    auto at = [&](double x, double y) { return rgbAt(bitmap, int(x * 2), int((H - y) * 2)); };
    // The sum of the three 8-bit channels of a 0xRRGGBB value, from 0 to 765.
    auto brightness = [](unsigned c) { return int((c >> 16) & 0xff) + int((c >> 8) & 0xff) + int(c & 0xff); };

    // A held half shows the selected background; the other half only the faint white.
    const unsigned held = at(10 + 30 + 2, 250 + 36), released = at(10 + 30 + 2, 250 + 4);
    EXPECT_TRUE(near(held, hex(MUVComponentColor().get(ColorKey::background).selected), 16)) << std::hex << held;
    // The released half is near 0x222222: the sheet's dark grey lifted slightly by the faint
    // white.
    EXPECT_TRUE(near(released, 0x222222, 12)) << std::hex << released;
    EXPECT_TRUE(near(at(10 + 60 + 2, 250 + 4), hex(MUVComponentColor().get(ColorKey::background).selected), 16));
    // Editing draws the field's border; the resting field has none.
    const unsigned border = at(340 + 0.25, 270), noBorder = at(140 + 0.25, 270);
    // (the border is the warm text colour, faint; the field's own background is a neutral grey)
    auto warmth = [](unsigned c) { return int((c >> 16) & 0xff) - int(c & 0xff); };
    EXPECT_GT(warmth(border), 20) << std::hex << border;
    EXPECT_LT(warmth(noBorder), 6) << std::hex << noBorder;
    // The focused background's border against the calm one's.
    EXPECT_GT(brightness(at(140 + 60, 200 + 0.25)), brightness(at(10 + 60, 200 + 0.25)) + 30);
    // The pill's first separator, halfway between the first two labels (the first moved to the left
    // edge), brighter than beside it.
    EXPECT_EQ(pill->subviews()[0]->frame().origin.x, 0);
    // The labels sit at 10, 60 and 110 with width 40. The first, moved to 0, ends at 40 and the
    // second starts at 60, so the separator lies at 50. The sample at 50.25 hits the line, and the
    // one at 46 hits the background beside it.
    EXPECT_GT(brightness(at(280 + 50.25, 215)), brightness(at(280 + 46, 215)) + 12);
    // The chosen button wears its ring; the one beside it does not.
    const unsigned ring = at(10 + 154 + 75, 140 + 5.5), noRing = at(10 + 75, 140 + 5.5);
    EXPECT_GT(int(ring >> 16) - int(ring & 0xff), 40) << std::hex << ring << " " << noRing;
    // The close button's image in the popover's top-left corner.
    EXPECT_FALSE(near(at(10 + 6.6 + 6.5, 20 + 100 - 5 - 6.5), 0x333336, 10));
}
