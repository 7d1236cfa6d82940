/*
 * Tests the gradient button family (the check box, the hyperlink, the resettable selector and the
 * button grid). Each is built in code or from an interface file, driven with synthesised mouse
 * events, and checked for state, layer frames and layout numbers. The helpers in the anonymous
 * namespace press a button and read back what its layers show, so tests compare displayed content
 * rather than stored fields. A gallery test draws every variant into one sheet, keeps the bitmap
 * as an artefact and samples pixels to check colours. The interface-file test registers the
 * classes before parsing so that the VURIV class names resolve.
 */
#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/GradientButton/Checkbox.hpp"
#include "VURIV/Buttons/GradientButton/GradientButtonGridView.hpp"
#include "VURIV/Buttons/GradientButton/HyperlinkButton.hpp"
#include "VURIV/Buttons/GradientButton/ResettableSelectorButton.hpp"
#include "VURIV/InterfaceClasses.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;
using MUVUtils::MUVColor;
using VURIVTests::ColorKey;
using Alignment = GradientButton::InteriorAlignment;
using VURIVTests::mouse;

namespace {

using VURIVTests::off;
using VURIVTests::on;

// Sends a left mouse-down and then a mouse-up, the pair that makes one press; the check box test
// shows that the state flip and the action both happen over this pair.
void click(GradientButton& button)
{
    button.mouseDown(*mouse(EventType::leftMouseDown));
    button.mouseUp(*mouse(EventType::leftMouseUp));
}

std::shared_ptr<Image> shownImage(const GradientButton& button)
{
    // The image layer's contents is a variant; anything other than a shared image yields null, so
    // comparing against an expected image fails instead of throwing.
    auto* image = std::get_if<std::shared_ptr<Image>>(&button.imageLayer()->contents());
    return image ? *image : nullptr;
}

// Answers only the press: selector and records the sender's control state at each action, so a
// test can check what the target saw at the moment it was called.
class StatesReceiver : public Responder {
public:
    std::vector<ControlStateValue> statesSeen;
    bool respondsToAction(const std::string& selector) const override { return selector == "press:"; }
    bool performAction(const std::string&, const std::shared_ptr<ActionSender>& sender) override
    {
        statesSeen.push_back(senderAs<Control>(sender)->state());
        return true;
    }
};

// Returns empty when the attributed text layer holds a plain string rather than an attributed one,
// which lets a test tell which form was set.
std::string attributedText(const HyperlinkButton& button)
{
    auto* text = std::get_if<AttributedString>(&button.attributedTextLayer()->string());
    return text ? text->string : std::string();
}

std::optional<Color> attributedColour(const HyperlinkButton& button)
{
    // Empty when the layer holds no attributed string or when the foreground colour attribute is
    // unset.
    auto* text = std::get_if<AttributedString>(&button.attributedTextLayer()->string());
    return text ? text->attributes.foregroundColor : std::nullopt;
}

// Reads only the plain-string form of the text layer; the hyperlink test expects it to be empty
// because the link shows its title through the attributed layer.
std::string plainText(const GradientButton& button)
{
    auto* text = std::get_if<std::string>(&button.textLayer()->string());
    return text ? *text : std::string();
}

} // namespace

TEST(Checkbox, TogglesBetweenTheBoxImagesWithTheTitleAtX24)
{
    auto box = std::make_shared<Checkbox>(Rect(0, 0, 120, 24));
    box->setTitle("Loop");
    auto receiver = std::make_shared<StatesReceiver>();
    box->setTarget(receiver);
    box->setAction("press:");
    // A fresh check box starts off and shows the empty box image.
    EXPECT_EQ(box->state(), off);
    EXPECT_EQ(shownImage(*box), MUVIcon::Action::checkbox());
    // Each press flips between off and on and swaps in the matching box image.
    click(*box);
    EXPECT_EQ(box->state(), on);
    EXPECT_EQ(shownImage(*box), MUVIcon::Action::checkboxActive());
    click(*box);
    EXPECT_EQ(box->state(), off);
    // The target reads the state that the mouse-down set.
    EXPECT_EQ(receiver->statesSeen, (std::vector { on, off }));

    // The layout puts a 20 by 20 box at x 0 and the title at x 24, both centred on the 24-point
    // height, so midY is 12.
    EXPECT_EQ(box->imageLayer()->frame().origin.x, 0);
    EXPECT_EQ(box->imageLayer()->frame().size, Size(20, 20));
    EXPECT_EQ(box->textLayer()->frame().origin.x, 24);
    EXPECT_NEAR(box->imageLayer()->frame().midY(), 12, 0.01);
    EXPECT_NEAR(box->textLayer()->frame().midY(), 12, 0.01);
    // The gradient background is hidden, yet the button still reports itself as bordered.
    EXPECT_TRUE(box->backgroundLayer()->isHidden());
    EXPECT_TRUE(box->isBordered());

    // What the full constructor is given for type, alignment and images gives way to the set-up.
    Checkbox given("Solo", ButtonType::momentaryChange, Size(100, 20),
        MUVUtils::ButtonImageState(QRVKUtils::imageWithColor(Color::sRGB(1, 0, 0), { 8, 8 })), Size(8, 8),
        Alignment::center);
    // The set-up replaces the center alignment, the red image and the momentaryChange type given
    // above, while the frame size and the title pass through unchanged.
    EXPECT_EQ(given.interiorAlignment(), Alignment::leftCenter);
    EXPECT_EQ(given.image(), MUVIcon::Action::checkbox());
    EXPECT_EQ(given.buttonType(), ButtonType::toggle);
    EXPECT_EQ(given.frame().size, Size(100, 20));
    EXPECT_EQ(given.title(), "Solo");
}

TEST(HyperlinkButton, UnderlinedTitleInItsOwnLayer)
{
    // Built from a title alone, the link gets a 60 by 20 frame and uses the title as its tool tip.
    // Its text and underline both take the unselected text colour.
    auto link = std::make_shared<HyperlinkButton>("Help");
    EXPECT_EQ(link->frame().size, Size(60, 20));
    EXPECT_EQ(attributedText(*link), "Help");
    EXPECT_EQ(link->toolTip(), "Help");
    EXPECT_EQ(attributedColour(*link), link->colors()->get(ColorKey::text).unselected);
    EXPECT_FALSE(link->underlineLayer()->isHidden());
    EXPECT_EQ(link->underlineLayer()->backgroundColor(), link->colors()->get(ColorKey::text).unselected);
    EXPECT_FALSE(link->isBordered());
    EXPECT_TRUE(link->backgroundLayer()->isHidden());
    // The plain text layer stays empty because the title lives only in the attributed layer.
    EXPECT_EQ(plainText(*link), "");

    // Mouse-down switches the text to the selected colour, and mouse-up restores the unselected
    // one.
    link->mouseDown(*mouse(EventType::leftMouseDown));
    EXPECT_EQ(attributedColour(*link), link->colors()->get(ColorKey::text).selected);
    link->mouseUp(*mouse(EventType::leftMouseUp));
    EXPECT_EQ(attributedColour(*link), link->colors()->get(ColorKey::text).unselected);

    // A new title updates the attributed text and the tool tip together.
    link->setTitle("Manual");
    EXPECT_EQ(attributedText(*link), "Manual");
    EXPECT_EQ(link->toolTip(), "Manual");
    EXPECT_EQ(plainText(*link), "");

    // Asking for 10 by 10 gives an 18 by 18 frame while the attributed text layer takes the
    // requested 10 by 10, so the frame comes out 8 larger in each dimension than the text.
    link->setFrameSize({ 10, 10 });
    EXPECT_EQ(link->frame().size, Size(18, 18));
    EXPECT_EQ(link->attributedTextLayer()->frame().size, Size(10, 10));

    // Running the set-up again (as an interface file does) changes nothing.
    const auto before = link->layer()->sublayers();
    link->setup();
    EXPECT_EQ(link->layer()->sublayers(), before);
    // Besides leaving the layer list unchanged, the repeated set-up keeps the attributed text
    // layer as the topmost sublayer.
    EXPECT_EQ(link->layer()->sublayers().back(), link->attributedTextLayer());
}

TEST(GradientButtonGridView, RowsWidthsAndHiding)
{
    auto grid = std::make_shared<GradientButtonGridView>(Rect(0, 0, 300, 200));
    std::vector<std::shared_ptr<GradientButton>> made;
    for (int i = 0; i < 3; ++i) {
        // Tags follow the order of adding (0, 1, 2), and every button gets a 16 by 16 image size
        // with centred content.
        made.push_back(grid->createButton("B" + std::to_string(i), std::nullopt, { 16, 16 }, Alignment::center));
        grid->add(made.back());
    }
    grid->relayout();
    // Worked layout for the 300 by 200 grid in two columns with a 10-point edge and 4-point gaps.
    // Width is (300 - 20 - 4) / 2 = 138, and the second column starts at 10 + 138 + 4 = 152. Rows
    // are 32 high, the first at y 200 - 10 - 32 = 158 and the next at 158 - 32 - 4 = 122.
    const Rect expected[] = { { 10, 158, 138, 32 }, { 152, 158, 138, 32 }, { 10, 122, 138, 32 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(made[i]->frame(), expected[i]) << i;
        EXPECT_EQ(made[i]->tag(), i);
        EXPECT_FALSE(made[i]->isHidden());
    }
    EXPECT_EQ(made[0]->title(), "B0");
    // Buttons made by the grid carry spacing 8 and insets of 4, 8, 4, 8.
    EXPECT_EQ(made[0]->spacing(), 8);
    EXPECT_EQ(made[0]->insets(), (EdgeInsets { 4, 8, 4, 8 }));

    // Settings move nothing until the next layout.
    grid->setMargin(20);
    // Zero and negative column counts are refused, so the count stays at 2.
    grid->setNumberOfColumns(0);
    grid->setNumberOfColumns(-1);
    EXPECT_EQ(grid->numberOfColumns(), 2);
    EXPECT_EQ(made[0]->frame(), expected[0]);

    // Rows that would start at or below the bottom edge are hidden until there is room.
    grid->setMargin(10);
    // At height 60 the first row sits at 60 - 10 - 32 = 18, but the second would start at 18 - 36
    // = -18, so button 2 hides. A later frame change brings it back without an explicit relayout.
    grid->setFrameSize({ 300, 60 });
    EXPECT_FALSE(made[0]->isHidden());
    EXPECT_TRUE(made[2]->isHidden());
    grid->setFrameSize({ 300, 200 });
    EXPECT_FALSE(made[2]->isHidden());

    // The enabled flag is passed down to the grid's buttons.
    grid->setEnabled(false);
    EXPECT_FALSE(made[1]->isEnabled());
    grid->setEnabled(true);

    // The minimum width wins over a too narrow grid.
    auto narrow = std::make_shared<GradientButtonGridView>(Rect(0, 0, 40, 100));
    // Two columns in a 40-wide grid would compute (40 - 20 - 4) / 2 = 8, but the width is floored
    // at 36.
    narrow->add(narrow->createButton("A", std::nullopt, { 16, 16 }, Alignment::center));
    narrow->add(narrow->createButton("B", std::nullopt, { 16, 16 }, Alignment::center));
    narrow->relayout();
    EXPECT_EQ(narrow->buttons()[0]->frame().width(), 36);
}

TEST(GradientButtonGridView, FewerButtonsWidenOnlyThatLayout)
{
    // A lone button takes the full inner width of 300 - 2 * 10 = 280. After a second button is
    // added and the grid is laid out again, both shrink to the two-column width of 138.
    auto grid = std::make_shared<GradientButtonGridView>(Rect(0, 0, 300, 200));
    grid->add(grid->createButton("One", std::nullopt, { 16, 16 }, Alignment::center));
    grid->relayout();
    EXPECT_EQ(grid->buttons()[0]->frame().width(), 280);
    grid->add(grid->createButton("Two", std::nullopt, { 16, 16 }, Alignment::center));
    grid->relayout();
    // Adding a button leaves the column setting alone; only the widths change.
    EXPECT_EQ(grid->numberOfColumns(), 2);
    EXPECT_EQ(grid->buttons()[0]->frame().width(), 138);
    EXPECT_EQ(grid->buttons()[1]->frame().origin, Point(152, 158));
}

TEST(GradientButtonGridView, PressedButtonsReachTheHandlerUntilRemoved)
{
    auto grid = std::make_shared<GradientButtonGridView>(Rect(0, 0, 300, 100));
    std::vector<std::string> pressed;
    // The handler receives each pressed grid button by reference; here it records the title.
    grid->setEventHandler([&](GradientButton& button) { pressed.push_back(button.title()); });
    // The key equivalent and modifier mask passed to createButton end up on the button.
    auto button = grid->createButton("Go", std::nullopt, { 16, 16 }, Alignment::center, "g", ModifierFlags::command);
    EXPECT_EQ(button->keyEquivalent(), "g");
    EXPECT_EQ(button->keyEquivalentModifierMask(), ModifierFlags::command);
    grid->add(button);
    // A plain view is added too, so that removeAll is shown to clear views that are not buttons.
    grid->addSubview(std::make_shared<View>(Rect(0, 0, 5, 5)));
    click(*button);
    EXPECT_EQ(pressed, std::vector<std::string> { "Go" });
    // removeAll empties the subviews and also clears each button's target and action, so a removed
    // button no longer reaches the handler.
    grid->removeAll();
    EXPECT_TRUE(grid->subviews().empty());
    EXPECT_EQ(button->target(), nullptr);
    EXPECT_TRUE(button->action().empty());
}

TEST(ResettableSelectorButton, ResetButtonStandsInForTheChevron)
{
    // make attaches the reset button as a subview at (98, 4, 16, 16). In the 120 by 24 frame that
    // leaves 120 - 98 - 16 = 6 points on the right and centres it vertically at (24 - 16) / 2 = 4.
    auto selector = ResettableSelectorButton::make(Rect(0, 0, 120, 24));
    EXPECT_FALSE(selector->showResetButton());
    EXPECT_TRUE(selector->allowResetButton());
    EXPECT_EQ(selector->resetButton()->superview(), selector);
    // The reset button starts visible even though showResetButton is false; it hides only at the
    // next updateFromStateChange, as checked below.
    EXPECT_FALSE(selector->resetButton()->isHidden());
    EXPECT_EQ(selector->buttonType(), ButtonType::toggle);
    EXPECT_EQ(selector->resetButton()->frame(), Rect(98, 4, 16, 16));
    ASSERT_TRUE(selector->stateDisclosureLayer());
    // The accent layer is not attached to any layer tree.
    EXPECT_EQ(selector->accentLayer()->superlayer(), nullptr);

    // Showing the reset button hides the chevron at once, without a state update.
    selector->setShowResetButton(true);
    EXPECT_TRUE(selector->stateDisclosureLayer()->isHidden());
    EXPECT_FALSE(selector->resetButton()->isHidden());
    selector->setShowResetButton(false);
    selector->updateFromStateChange();
    EXPECT_FALSE(selector->stateDisclosureLayer()->isHidden());
    EXPECT_TRUE(selector->resetButton()->isHidden());

    // Disallowing removes the reset button from the view and turns later show requests into
    // no-ops. Allowing again does not re-attach it.
    selector->setAllowResetButton(false);
    EXPECT_EQ(selector->resetButton()->superview(), nullptr);
    selector->setShowResetButton(true);
    EXPECT_FALSE(selector->showResetButton());
    selector->setAllowResetButton(true);
    EXPECT_EQ(selector->resetButton()->superview(), nullptr);
}

TEST(GradientButtonGallery, ContactSheetOfTheFamilyInItsStates)
{
    // The skin is set first so that every control created below takes its colours from it.
    MUVColor::set(MUVColor::MUVSkin::muv2);
    auto sheet = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, 520, 200));
    sheet->setBackgroundColor(Color::sRGB(0.12, 0.12, 0.12));
    const auto image = QRVKUtils::imageWithColor(Color::sRGB(0.2, 0.6, 1), { 16, 16 });

    // Top row: push buttons off, on, mixed, emphasised, disabled.
    const struct {
        ControlStateValue state;
        bool emphasised;
        bool enabled;
    } states[] = { { off, false, true }, { on, false, true }, { ControlStateValue::mixed, false, true },
        { off, true, true }, { off, false, false } };
    std::vector<std::shared_ptr<GradientButton>> row;
    for (int i = 0; i < 5; ++i) {
        auto button = std::make_shared<GradientButton>("Button", ButtonType::momentaryChange, Size(96, 32));
        // Buttons sit at x = 8 + 102 i, which leaves 6-point gaps between 96-wide buttons; the row
        // is at y 160.
        button->setFrameOrigin({ 8 + i * 102.0, 160 });
        button->setState(states[i].state);
        button->setIsEmphasized(states[i].emphasised);
        button->setEnabled(states[i].enabled);
        sheet->addSubview(button);
        row.push_back(button);
    }
    // Second row: image alignments and the chevron.
    const Alignment alignments[]
        = { Alignment::left, Alignment::center, Alignment::leftStacked, Alignment::centerStacked };
    for (int i = 0; i < 4; ++i) {
        auto button = std::make_shared<GradientButton>("Image", ButtonType::momentaryChange, Size(96, 44),
            MUVUtils::ButtonImageState(image), std::nullopt, alignments[i]);
        button->setFrameOrigin({ 8 + i * 102.0, 108 });
        // The layer is updated here so that the image is placed before the snapshot is taken.
        button->updateLayer();
        sheet->addSubview(button);
    }
    auto chevron = std::make_shared<GradientButton>(
        "Menu", ButtonType::momentaryChange, Size(96, 44), std::nullopt, std::nullopt, Alignment::left);
    chevron->setFrameOrigin({ 416, 108 });
    chevron->setShowDisclosureIndicator(true);
    // The chevron takes its colours at the next refresh.
    chevron->updateFromStateChange();
    sheet->addSubview(chevron);

    // Third row: check boxes, hyperlinks, selectors.
    auto box = std::make_shared<Checkbox>(Rect(8, 70, 90, 24));
    box->setTitle("Off");
    auto ticked = std::make_shared<Checkbox>(Rect(100, 70, 90, 24));
    ticked->setTitle("On");
    ticked->setState(on);
    auto link = std::make_shared<HyperlinkButton>("Help");
    link->setFrameOrigin({ 196, 72 });
    auto pressedLink = std::make_shared<HyperlinkButton>("Help");
    pressedLink->setFrameOrigin({ 258, 72 });
    pressedLink->setState(on);
    auto selector = ResettableSelectorButton::make(Rect(324, 70, 92, 24));
    selector->setTitle("Any");
    selector->setShowResetButton(false);
    selector->updateFromStateChange();
    auto resettable = ResettableSelectorButton::make(Rect(420, 70, 92, 24));
    resettable->setTitle("Two");
    resettable->setState(on);
    resettable->setShowResetButton(true);
    for (std::shared_ptr<View> view :
        std::initializer_list<std::shared_ptr<View>> { box, ticked, link, pressedLink, selector, resettable })
        sheet->addSubview(view);

    // Bottom row: a grid of five in two columns, in a frame that hides the third row.
    auto grid = std::make_shared<GradientButtonGridView>(Rect(8, 4, 300, 60));
    for (int i = 0; i < 5; ++i)
        grid->add(grid->createButton("Cell " + std::to_string(i), std::nullopt, { 16, 16 }, Alignment::center));
    // Laying out applies the hiding of rows that fall outside the 60-point frame.
    grid->relayout();
    sheet->addSubview(grid);

    // Renders at scale 2, so each point covers 2 pixels.
    const auto bitmap = snapshot(*sheet, 2);
    keepArtefact(bitmap, "GradientButtonFamily");
    // Converts sheet points to pixels by doubling x and flipping y from the bottom-up view
    // coordinates of the 200-high sheet; for example, (20, 189) becomes pixel (40, 22).
    auto at = [&](double x, double y) { return rgbAt(bitmap, int(x * 2), int((200 - y) * 2)); };
    // Packs a colour as 0xRRGGBB by rounding each component to 0 to 255, the layout that the pixel
    // checks below assume for rgbAt.
    auto hex = [](const Color& c) {
        return unsigned(std::lround(c.redComponent() * 255)) << 16
            | unsigned(std::lround(c.greenComponent() * 255)) << 8 | unsigned(std::lround(c.blueComponent() * 255));
    };
    // The off button's gradient is grey, darker at the bottom than at the top.
    const unsigned top = at(20, 189), bottom = at(20, 163);
    EXPECT_GT(top & 0xff, bottom & 0xff) << std::hex << top << " " << bottom;
    // The on button shows its ring of the selected text colour around the gradient.
    const unsigned ring = at(110 + 48, 160.5), noRing = at(8 + 48, 160.5);
    EXPECT_GT(int(ring >> 16) - int(ring & 0xff), 60) << std::hex << ring;
    EXPECT_LT(int(noRing >> 16) - int(noRing & 0xff), 16) << std::hex << noRing;
    // The chevron of the selector without a selection, drawn in grey near its right edge.
    bool chevronDrawn = false;
    // Scans from 20 to 6 points inside the selector's right edge at its mid-height (70 + 12 = 82),
    // in half-point steps. It passes if any sample lies outside tolerance 20 of 0x1f1f1f.
    for (double x = 324 + 92 - 20; x < 324 + 92 - 6; x += 0.5)
        chevronDrawn = chevronDrawn || !near(at(x, 82), 0x1f1f1f, 20);
    EXPECT_TRUE(chevronDrawn);
    // The image of the left-aligned button.
    EXPECT_TRUE(near(at(8 + 6 + 8, 108 + 6 + 8), 0x3399ff, 40)) << std::hex << at(22, 122);
    // The grid's dark background beside its buttons, and its hidden third row.
    EXPECT_TRUE(near(at(10, 30), hex(MUVColor::backgroundDarkColor()), 12)) << std::hex << at(10, 30);
    EXPECT_TRUE(grid->buttons()[4]->isHidden());
}

TEST(GradientButtonFamily, ComeFromInterfaceFilesWithTheirSetUp)
{
    // Registration comes before parsing so that the VURIV class names in the XML can be
    // instantiated.
    registerClasses();
    const std::string text = R"(<interface><objects><object id="root" class="View" frame="0 0 300 100"><subviews>
        <object id="link" class="VURIV.HyperlinkButton" frame="0 0 60 20"/>
        <object id="box" class="VURIV.Checkbox" frame="0 30 100 24"/>
        <object id="selector" class="VURIV.ResettableSelectorButton" frame="0 60 120 24"/>
        <object id="grid" class="VURIV.GradientButtonGridView" frame="150 0 150 100"/>
        </subviews></object></objects></interface>)";
    auto top
        = InterfaceFile::parse(text, "Family.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    // The first top-level object is the root View, and its four subviews follow document order,
    // which the indexes below rely on.
    ASSERT_FALSE(top.empty());
    auto root = std::dynamic_pointer_cast<View>(top.front());
    ASSERT_TRUE(root && root->subviews().size() == 4);

    // The hyperlink ran its set-up twice (archive and awake) with the result of once.
    auto link = std::dynamic_pointer_cast<HyperlinkButton>(root->subviews()[0]);
    ASSERT_TRUE(link);
    const auto& layers = link->layer()->sublayers();
    // Exactly one copy of the attributed text layer exists and it is topmost, although the set-up
    // ran twice.
    EXPECT_EQ(std::count(layers.begin(), layers.end(), link->attributedTextLayer()), 1);
    EXPECT_EQ(layers.back(), link->attributedTextLayer());
    EXPECT_FALSE(link->isBordered());

    auto box = std::dynamic_pointer_cast<Checkbox>(root->subviews()[1]);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->image(), MUVIcon::Action::checkbox());
    EXPECT_EQ(box->interiorAlignment(), Alignment::leftCenter);

    auto selector = std::dynamic_pointer_cast<ResettableSelectorButton>(root->subviews()[2]);
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->resetButton()->superview(), selector);
    // The decoded selector places its reset button where make does, at x 98 in a 120-wide frame.
    EXPECT_EQ(selector->resetButton()->frame().origin.x, 98);

    auto grid = std::dynamic_pointer_cast<GradientButtonGridView>(root->subviews()[3]);
    ASSERT_TRUE(grid);
    // A grid decoded from a file takes the skin's dark background colour.
    EXPECT_EQ(grid->backgroundColor(), MUVColor::backgroundDarkColor());
}
