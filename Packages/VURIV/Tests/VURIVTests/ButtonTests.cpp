/*
 * Tests for the button components and the layers they share: component colour sets, the state
 * background layer's corner radius, the vertical disclosure chevron, ImageButton, PanelButton
 * kinds and SidebarButtonView. Buttons are driven with synthetic mouse events from the test
 * support helpers. The tests then check the button state, the action count a PressReceiver
 * records, the image the image layer currently holds, and pixels drawn by LayerRenderer or
 * snapshot. Several tests write process-wide settings (the skin through MUVColor::set, and
 * UIConstants::componentCornerRadiusSmall) and do not restore them, so what a test sees can depend
 * on which tests ran before it.
 */
#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Layers/MUVStateBackgroundLayer.hpp"
#include "VURIV/Layers/VerticalDisclosureIndicatorLayer.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVIcon/Action.hpp"
#include "MUVIcon/LibraryNavigation.hpp"
#include "MUVIcon/MUVIcon.hpp"
#include "MUVIcon/MacOS.hpp"
#include "MUVIcon/WindowToolbar.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;
using MUVUtils::MUVColor;
using VURIVTests::ColorKey;
using VURIVTests::mouse;
using VURIVTests::PressReceiver;

namespace {

// Builds a 32×32 single-colour image. Images from separate calls are separate objects, so tests
// can tell the plain and alternate images apart by pointer.
std::shared_ptr<Image> solid(Color color)
{
    return QRVKUtils::imageWithColor(color, { 32, 32 });
}

// Returns the image the button's image layer currently displays, or null when there is no image
// layer.
std::shared_ptr<Image> shownImage(const ImageButton& button)
{
    if (!button.imageLayer())
        return nullptr;
    // contents() is a variant, so get_if yields null when the layer holds something other than an
    // Image pointer, and the helper then returns nullptr.
    auto* image = std::get_if<std::shared_ptr<Image>>(&button.imageLayer()->contents());
    return image ? *image : nullptr;
}

// Each colour set copies the palette of the skin in force when it is constructed; switching skins
// afterwards does not change an existing set.
TEST(ComponentColours, TakeThePaletteOfTheSkinInForceWhenMade)
{
    MUVColor::set(MUVColor::MUVSkin::muv);
    MUVComponentColor first;
    MUVColor::set(MUVColor::MUVSkin::muv2);
    MUVComponentColor second;
    // Each key holds a SelectedColor pair; the screenshot test below shows the first colour is
    // drawn for on and the second for off.
    EXPECT_EQ(second[ColorKey::background],
        QRVKUI::SelectedColor(MUVColor::buttonDarkHighlightColor(), MUVColor::buttonColor()));
    EXPECT_EQ(second[ColorKey::text], QRVKUI::SelectedColor(MUVColor::secondaryColor(), MUVColor::textColor()));
    EXPECT_EQ(second[ColorKey::stroke],
        QRVKUI::SelectedColor(MUVColor::secondaryColor(), MUVColor::buttonDarkHighlightColor()));
    // The set made under the first skin keeps its colours.
    EXPECT_NE(first[ColorKey::background], second[ColorKey::background]);
}

// The layer made after the radius became 3 keeps 3 after the constant changes to 6, while the
// layer made earlier reports 6.
TEST(SharedLayers, StateBackgroundTakesTheRadiusAsItReadsWhenMade)
{
    MUVStateBackgroundLayer before;
    UIConstants::componentCornerRadiusSmall = 3;
    MUVStateBackgroundLayer after;
    UIConstants::componentCornerRadiusSmall = 6;
    // Frames are set only after both layers exist, because the radius is reported against the
    // frame's size.
    for (auto* layer : { &before, &after })
        layer->setFrame({ 0, 0, 40, 20 });
    EXPECT_EQ(before.cornerRadius(), 6);
    EXPECT_EQ(after.cornerRadius(), 3);

    // Narrower than twice the radius draws square corners.
    before.setFrame({ 0, 0, 10, 20 });
    // The width of 10 is below twice the radius of 6 (12), so the corners are square; at exactly
    // 12 the full radius of 6 applies. The height of 20 is never the limit here.
    EXPECT_EQ(before.cornerRadius(), 0);
    before.setFrame({ 0, 0, 12, 20 });
    EXPECT_EQ(before.cornerRadius(), 6);
}

// Renders the chevron on and off, then checks that the on drawing equals the off drawing mirrored
// top to bottom, pixel for pixel.
TEST(SharedLayers, DisclosureIndicatorTurnsOverThroughItsTransformAndDrawsTheMirroredChevron)
{
    // The chevron drawn at 4× in a host of its own size, on and off.
    auto draw = [](bool on) {
        auto host = Layer::make();
        // An 8×4 host rendered at scale 4 gives a 32×16 bitmap, which the pixel coordinates below
        // assume.
        host->setBounds({ 0, 0, 8, 4 });
        auto chevron = std::make_shared<VerticalDisclosureIndicatorLayer>();
        chevron->setFlipOnStateChange(true);
        host->addSublayer(chevron);
        // The state is set after the chevron is attached, and the flip appears only as a
        // transform; the frame stays at the host's full 8×4.
        chevron->setState(on ? ControlStateValue::on : ControlStateValue::off);
        EXPECT_EQ(chevron->transform(), on ? AffineTransform::scale(1, -1) : AffineTransform::identity());
        EXPECT_EQ(chevron->frame(), Rect(0, 0, 8, 4));
        return LayerRenderer::render(*host, 4);
    };
    const qt::Bitmap off = draw(false);
    const qt::Bitmap on = draw(true);
    const qt::Bitmap mirrored = off.flippedVertically();
    ASSERT_EQ(on.width(), mirrored.width());
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x) {
            // A pixel counts as differing when its alpha differs by more than 8 from the mirrored
            // off drawing, which tolerates antialiasing. The comparison result is added as 0 or 1.
            differing += std::abs(int(alphaAt(on, x, y)) - int(alphaAt(mirrored, x, y))) > 8;
            // The ink count guards against a pass in which both drawings are empty and so
            // trivially match.
            inked += alphaAt(on, x, y) > 128;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 10);
    // Turned over, the tip is at the top: the top middle is inked, the bottom middle is not.
    EXPECT_GT(alphaAt(on, 16, 1), 100u);
    EXPECT_LT(alphaAt(off, 16, 1), 50u);
}

// The chevron flips only after setFlipOnStateChange(true). Its stroke colour is chosen on each
// state write: secondaryColor when on and gray when off.
TEST(SharedLayers, DisclosureIndicatorFlipsOnlyWhenAskedAndRecoloursOnStateWrites)
{
    VerticalDisclosureIndicatorLayer chevron;
    EXPECT_EQ(chevron.frame().size, Size(8, 4));
    EXPECT_FALSE(chevron.strokeColor()); // shows once its owner sets the state
    chevron.setState(ControlStateValue::on);
    EXPECT_FALSE(chevron.isFlippedVertically());
    // Without flipOnStateChange an on state recolours the chevron but leaves it unflipped.
    EXPECT_EQ(chevron.strokeColor(), MUVColor::secondaryColor());

    chevron.setFlipOnStateChange(true);
    chevron.setState(ControlStateValue::on);
    EXPECT_TRUE(chevron.isFlippedVertically());
    chevron.setState(ControlStateValue::off);
    EXPECT_FALSE(chevron.isFlippedVertically());
    EXPECT_EQ(chevron.strokeColor(), MUVColor::gray());

    auto colours = std::make_shared<QRVKUI::ComponentColor>();
    colours->set(ColorKey::stroke, { Color::sRGB(1, 0, 0), Color::sRGB(0, 1, 0) });
    // Installing a colour set does not recolour the chevron by itself; the gray stays until the
    // next state write.
    chevron.setColors(colours);
    EXPECT_EQ(chevron.strokeColor(), MUVColor::gray());
    chevron.setState(ControlStateValue::off);
    // The off write picks the second colour of the stroke pair, green, which matches the on/off
    // order used in the colour sets above.
    EXPECT_EQ(chevron.strokeColor(), Color::sRGB(0, 1, 0));
}

// Table-driven test. Each step gives the mouse event, the state expected afterwards and the
// running total of actions the receiver has seen.
TEST(ImageButton, StateImagesAndColoursFollowTheButtonType)
{
    const auto image = solid(Color::sRGB(1, 0, 0));
    const auto alternate = solid(Color::sRGB(0, 0, 1));
    const auto colours = MUVComponentColor();
    struct Step {
        EventType event;
        ControlStateValue state;
        int actions;
    };
    struct Case {
        ButtonType type;
        std::vector<Step> steps;
    };
    const auto on = ControlStateValue::on;
    const auto off = ControlStateValue::off;
    // Toggle flips on each mouse down and sends an action each time, while mouse up changes
    // nothing. pushOnPushOff stays on when the mouse leaves. momentaryChange, momentaryPushIn and
    // radio go on at mouse down and back to off at mouse up or exit, without a second action.
    const Case cases[] = {
        { ButtonType::toggle,
            { { EventType::leftMouseDown, on, 1 }, { EventType::leftMouseUp, on, 1 },
                { EventType::leftMouseDown, off, 2 }, { EventType::leftMouseUp, off, 2 } } },
        { ButtonType::pushOnPushOff, { { EventType::leftMouseDown, on, 1 }, { EventType::mouseExited, on, 1 } } },
        { ButtonType::momentaryChange,
            { { EventType::leftMouseDown, on, 1 }, { EventType::leftMouseUp, off, 1 },
                { EventType::leftMouseDown, on, 2 }, { EventType::mouseExited, off, 2 } } },
        { ButtonType::momentaryPushIn, { { EventType::leftMouseDown, on, 1 }, { EventType::leftMouseUp, off, 1 } } },
        { ButtonType::radio, { { EventType::leftMouseDown, on, 1 }, { EventType::leftMouseUp, off, 1 } } },
    };
    for (const auto& c : cases) {
        // The trace labels any failure with the button type's integer value, because every case
        // shares one loop.
        SCOPED_TRACE(int(c.type));
        auto button = std::make_shared<ImageButton>(Rect(0, 0, 24, 24));
        auto receiver = std::make_shared<PressReceiver>();
        button->setTarget(receiver);
        button->setAction("press:");
        button->setButtonType(c.type);
        button->setImage(image);
        button->setAlternateImage(alternate);
        for (const auto& step : c.steps) {
            const auto event = mouse(step.event);
            if (step.event == EventType::leftMouseDown) {
                button->mouseDown(*event);
                // The action runs with the new state already set.
                EXPECT_EQ(receiver->stateSeen, step.state);
            } else if (step.event == EventType::leftMouseUp)
                button->mouseUp(*event);
            else
                button->mouseExited(*event);
            const bool isOn = step.state == on;
            EXPECT_EQ(button->state(), step.state);
            EXPECT_EQ(receiver->actions, step.actions);
            // On shows the alternate image and off shows the plain one, compared by pointer.
            EXPECT_EQ(shownImage(*button), isOn ? alternate : image);
            // The expected colour comes from a fresh MUVComponentColor made in this test, which
            // matches because the skin does not change inside the test.
            EXPECT_EQ(button->backgroundLayer()->backgroundColor(), colours[ColorKey::background].forState(isOn));
        }
    }
}

// A press with no target still changes the state; while disabled, presses are ignored entirely.
TEST(ImageButton, SendsOnlyToATargetAndIgnoresClicksWhileDisabled)
{
    auto button = std::make_shared<ImageButton>(Rect(0, 0, 24, 24));
    button->setAction("press:");
    button->mouseDown(*mouse(EventType::leftMouseDown)); // no target: nothing is sent, nothing fails
    // With no target set, the first press still turns the button on even though nothing receives
    // an action.
    EXPECT_EQ(button->state(), ControlStateValue::on);

    auto receiver = std::make_shared<PressReceiver>();
    button->setTarget(receiver);
    button->setEnabled(false);
    // Disabling halves the opacity. The next press neither sends an action nor changes the state,
    // so the state stays on from the first press.
    EXPECT_DOUBLE_EQ(button->alphaValue(), 0.5);
    button->mouseDown(*mouse(EventType::leftMouseDown));
    EXPECT_EQ(receiver->actions, 0);
    EXPECT_EQ(button->state(), ControlStateValue::on);
}

TEST(ImageButton, ImageLayoutAndKeptImages)
{
    auto button = std::make_shared<ImageButton>(Rect(0, 0, 30, 20));
    const auto image = solid(Color::sRGB(1, 0, 0));
    button->setImage(image);
    // Until an image size is given, the image layer fills the whole 30×20 button.
    EXPECT_EQ(button->imageLayer()->frame(), Rect(0, 0, 30, 20));
    button->setImageSize(Size { 16, 16 });
    // A 16×16 image is centred: x = (30−16)/2 = 7 and y = (20−16)/2 = 2. The background layer
    // still spans the full bounds.
    EXPECT_EQ(button->imageLayer()->frame(), Rect(7, 2, 16, 16));
    EXPECT_EQ(button->backgroundLayer()->frame(), Rect(0, 0, 30, 20));

    // No alternate image: on keeps the plain image; a removed image leaves the last one shown.
    button->setState(ControlStateValue::on);
    EXPECT_EQ(shownImage(*button), image);
    button->setImage(nullptr);
    // Setting a null image leaves the last picture in the layer rather than clearing it.
    EXPECT_EQ(shownImage(*button), image);

    button->setIsRound(true);
    // Round buttons get a radius of 15, half the 30-point width.
    EXPECT_EQ(button->backgroundLayer()->cornerRadius(), 15);
    button->setDrawsBackground(false);
    EXPECT_TRUE(button->backgroundLayer()->isHidden());
}

// Hiding the indicator detaches and drops its layer. Showing it again builds a new layer with
// default settings, so customisations made to the old one are lost.
TEST(ImageButton, DisclosureIndicatorIsMadeAfreshEachTimeItIsShown)
{
    auto button = std::make_shared<ImageButton>(Rect(0, 0, 24, 24));
    button->setShowDisclosureIndicator(true);
    auto first = button->stateDisclosureLayer();
    ASSERT_TRUE(first);
    first->setFlipOnStateChange(true);
    // The 8×4 chevron is centred in the 24×24 button: (24−8)/2 = 8 and (24−4)/2 = 10.
    EXPECT_EQ(first->frame().origin, Point(8, 10)); // centred without an image
    button->setShowDisclosureIndicator(false);
    EXPECT_FALSE(button->stateDisclosureLayer());
    EXPECT_FALSE(first->superlayer());
    button->setShowDisclosureIndicator(true);
    ASSERT_TRUE(button->stateDisclosureLayer());
    EXPECT_NE(button->stateDisclosureLayer(), first);
    EXPECT_FALSE(button->stateDisclosureLayer()->flipOnStateChange());
}

// Assigning the image or chevron layer only stores the pointer. The old image layer stays attached
// until the next layout, and that layout adopts the new layer.
TEST(ImageButton, WritingItsLayersOnlyReplacesThem)
{
    auto button = std::make_shared<ImageButton>(Rect(0, 0, 30, 20));
    button->setImage(solid(Color::sRGB(1, 0, 0)));
    auto replacedImage = button->imageLayer();
    auto image = std::make_shared<QRVKUI::ActionCALayer>();
    auto chevron = std::make_shared<VerticalDisclosureIndicatorLayer>();
    button->setImageLayer(image);
    button->setStateDisclosureLayer(chevron);
    EXPECT_EQ(button->imageLayer(), image);
    EXPECT_EQ(button->stateDisclosureLayer(), chevron);
    // Nothing is added, removed or laid out on the write itself.
    EXPECT_FALSE(image->superlayer());
    EXPECT_FALSE(chevron->superlayer());
    EXPECT_TRUE(replacedImage->superlayer());
    EXPECT_EQ(image->frame(), Rect());
    // The next layout takes the new image layer into the button.
    button->setImageSize(Size { 16, 16 });
    EXPECT_EQ(image->superlayer(), button->layer());
    EXPECT_EQ(image->frame(), Rect(7, 2, 16, 16));
}

// Draws four 24×24 buttons, placed 32 points apart with a 4-point margin: off, on, mixed and
// disabled off. It then samples the snapshot, taken at scale 2.
TEST(ImageButton, ScreenshotOfEachState)
{
    MUVColor::set(MUVColor::MUVSkin::muv2);
    auto row = std::make_shared<View>(Rect(0, 0, 4 * 32, 32));
    const struct {
        ControlStateValue state;
        bool enabled;
    } states[] = {
        { ControlStateValue::off, true },
        { ControlStateValue::on, true },
        { ControlStateValue::mixed, true },
        { ControlStateValue::off, false },
    };
    for (std::size_t i = 0; i < 4; ++i) {
        auto button = std::make_shared<ImageButton>(Rect(i * 32.0 + 4, 4, 24, 24));
        button->setImage(solid(Color::sRGB(1, 0, 0)));
        button->setAlternateImage(solid(Color::sRGB(0, 0, 1)));
        button->setImageSize(Size { 12, 12 });
        button->setState(states[i].state);
        button->setEnabled(states[i].enabled);
        row->addSubview(button);
    }
    const auto image = snapshot(*row, 2);
    keepArtefact(image, "ImageButtonStates");
    // Converts point coordinates to bitmap pixels. The scale of 2 doubles them, and y is measured
    // from the bottom, so the row is (32 − y) × 2.
    auto at = [&](double x, double y) { return rgbAt(image, int(x * 2), int((32 - y) * 2)); };
    // Packs 0–1 colour components into a 0xRRGGBB value so they can be compared with sampled
    // pixels.
    auto hex = [](const Color& c) {
        return unsigned(std::lround(c.redComponent() * 255)) << 16
            | unsigned(std::lround(c.greenComponent() * 255)) << 8 | unsigned(std::lround(c.blueComponent() * 255));
    };
    // Image in the middle, state colour near the edge (inside the rounded corners).
    EXPECT_TRUE(near(at(16, 16), 0xff0000)) << std::hex << at(16, 16);
    EXPECT_TRUE(near(at(8, 16), hex(MUVColor::buttonColor()))) << std::hex << at(8, 16);
    EXPECT_TRUE(near(at(48, 16), 0x0000ff)) << std::hex << at(48, 16);
    EXPECT_TRUE(near(at(40, 16), hex(MUVColor::buttonDarkHighlightColor()))) << std::hex << at(40, 16);
    // Mixed draws like off.
    EXPECT_TRUE(near(at(80, 16), 0xff0000)) << std::hex << at(80, 16);
    EXPECT_TRUE(near(at(72, 16), hex(MUVColor::buttonColor()))) << std::hex << at(72, 16);
    // Disabled: the same look at half opacity over nothing.
    EXPECT_TRUE(near(at(112, 16), 0xff0000)) << std::hex << at(112, 16);
    // The disabled button is drawn at half opacity over a transparent row, so its alpha is about
    // 128 of 255.
    EXPECT_NEAR(int(alphaAt(image, 112 * 2, 16 * 2)), 128, 3);
    // Between the buttons nothing is drawn.
    EXPECT_EQ(alphaAt(image, 2 * 2, 16 * 2), 0u);
}

// Checks every PanelButton kind for its fixed frame size, plain and alternate images, button type
// and hidden background. It also checks raw-value round trips and the effects of a kind change.
TEST(PanelButton, KindsFixSizeImagesAndType)
{
    using K = PanelButton::Kind;
    using namespace MUVIcon;
    const Size small = UIConstants::smallImageSize, toggleSwitch { 28, 16 }, stepper { 20, 12 };
    const auto toggle = ButtonType::toggle, momentary = ButtonType::momentaryChange;
    const auto off = MUVIcon::switchEnableOff();
    struct Case {
        PanelButton::Kind kind;
        Size size;
        MUVIcon::ImagePtr image;
        MUVIcon::ImagePtr alternateImage; // nullptr: the kind leaves it as it was (none here)
        ButtonType type;
    };
    // Every kind, in declaration order.
    const Case cases[] = {
        { K::close, small, Action::closeButton(), Action::closeButtonDown(), momentary },
        { K::closeActive, small, Action::closeButtonDown(), Action::closeButton(), momentary },
        { K::stopProgress, small, macOS::stopProgressFreestandingTemplate(), nullptr, momentary },
        { K::reset, small, Action::resetActive(), Action::reset(), momentary },
        { K::expandOut, small, Action::expandPanel(), Action::expandPanelDown(), momentary },
        { K::leftSidebar, small, WindowToolbar::leftPanel(), WindowToolbar::leftPanelDown(), toggle },
        { K::rightSidebar, small, WindowToolbar::rightPanel(), WindowToolbar::rightPanelDown(), toggle },
        { K::toggleSwitch, toggleSwitch, off, MUVIcon::switchEnableOn(), toggle },
        { K::toggleSwitchGreen, toggleSwitch, off, MUVIcon::switchEnableOnGreen(), toggle },
        { K::revealRight, small, WindowToolbar::revealPanel(), WindowToolbar::revealPanelDown(), toggle },
        { K::revealLeft, small, WindowToolbar::revealPanelDown(), WindowToolbar::revealPanel(), toggle },
        { K::search, small, LibraryNavigation::search(), LibraryNavigation::searchDown(), toggle },
        { K::replace, small, LibraryNavigation::replace(), LibraryNavigation::replaceDown(), toggle },
        { K::refresh, small, Action::refresh(), Action::refreshActive(), momentary },
        { K::refreshActive, small, Action::refreshActive(), Action::refresh(), momentary },
        { K::audio, small, Action::audio(), Action::audioActive(), toggle },
        { K::stepperUp, stepper, Action::stepperUp(), Action::stepperUpActive(), momentary },
        { K::stepperDown, stepper, Action::stepperDown(), Action::stepperDownActive(), momentary },
        { K::contextualAction, small, Action::contextualActions(), Action::contextualActionsDown(), toggle },
        { K::export_, small, Action::export_(), Action::exportDown(), momentary },
        { K::import, small, Action::importPanel(), Action::importPanelDown(), momentary },
        { K::reveal, small, Action::showInFinder(), Action::showInFinderActive(), momentary },
    };
    // Ties the table to allKinds: a kind added or reordered without a matching row fails here or
    // at the index check below.
    ASSERT_EQ(std::size(cases), PanelButton::allKinds().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(PanelButton::rawValue(c.kind)));
        EXPECT_EQ(PanelButton::allKinds()[i], c.kind);
        auto button = std::make_shared<PanelButton>(c.kind);
        EXPECT_EQ(button->frame(), Rect({ 0, 0 }, c.size));
        EXPECT_EQ(PanelButton::size(c.kind), c.size);
        ASSERT_TRUE(c.image);
        // The same catalogue picture: the same object, or one looked up again under the same name.
        auto same = [](const MUVIcon::ImagePtr& a, const MUVIcon::ImagePtr& b) {
            // Two null pointers match through a == b. Named images match by name only when the
            // name is non-empty, so two unnamed images are never treated as the same picture.
            return a == b || (a && b && !a->name().empty() && a->name() == b->name());
        };
        EXPECT_TRUE(same(button->image(), c.image));
        EXPECT_TRUE(same(button->alternateImage(), c.alternateImage));
        EXPECT_EQ(button->buttonType(), c.type);
        EXPECT_FALSE(button->drawsBackground());
        EXPECT_TRUE(button->backgroundLayer()->isHidden());
    }
    // The fixed count of 22 catches a change to allKinds even if the table is edited to match.
    EXPECT_EQ(PanelButton::allKinds().size(), 22u);
    for (auto kind : PanelButton::allKinds())
        EXPECT_EQ(PanelButton::fromRawValue(PanelButton::rawValue(kind)), kind);
    EXPECT_EQ(PanelButton::fromRawValue("stepperUp"), K::stepperUp);
    // Raw-value lookup is case-sensitive, and an unknown name gives nullopt.
    EXPECT_EQ(PanelButton::fromRawValue("StepperUp"), std::nullopt);
    // The kind export_ has the raw value "export", without the trailing underscore.
    EXPECT_EQ(PanelButton::rawValue(K::export_), "export");

    // The close-active kind shows its active picture at rest and the plain one while pressed.
    auto close = std::make_shared<PanelButton>(K::closeActive);
    EXPECT_EQ(close->image(), MUVIcon::Action::closeButtonDown());
    EXPECT_EQ(close->alternateImage(), MUVIcon::Action::closeButton());
    // closeActive is momentary: pressing shows the alternate picture (the plain close image), and
    // releasing restores the down picture shown at rest.
    close->mouseDown(*mouse(EventType::leftMouseDown));
    EXPECT_EQ(shownImage(*close), MUVIcon::Action::closeButton());
    close->mouseUp(*mouse(EventType::leftMouseUp));
    EXPECT_EQ(shownImage(*close), MUVIcon::Action::closeButtonDown());

    // Changing to stopProgress sets the image and type and keeps the previous alternate image.
    auto button = std::make_shared<PanelButton>(K::close);
    // Switching to stopProgress sets the image and type but leaves the alternate image from the
    // close kind, because stopProgress has no alternate of its own.
    button->setKind(K::stopProgress);
    EXPECT_EQ(button->image(), MUVIcon::macOS::stopProgressFreestandingTemplate());
    EXPECT_EQ(button->alternateImage(), MUVIcon::Action::closeButtonDown());
}

// The view's button is a left-sidebar toggle, so each mouse down flips it, and the view reports
// the new on or off state to its handler.
TEST(SidebarButtonView, ReportsEachStateChange)
{
    auto view = SidebarButtonView::make(Rect(0, 0, 40, 40));
    EXPECT_EQ(view->kind(), PanelButton::Kind::leftSidebar);
    // The view sizes its button to 22×22 with a 20×20 image, regardless of the 40×40 frame.
    EXPECT_EQ(view->button()->frame().size, Size(22, 22));
    EXPECT_EQ(view->button()->imageSize(), Size(20, 20));
    std::vector<SidebarButtonView::Event> events;
    view->setEventHandler([&](const auto& event) { events.push_back(event); });
    view->button()->mouseDown(*mouse(EventType::leftMouseDown));
    view->button()->mouseDown(*mouse(EventType::leftMouseDown));
    // Clearing the handler stops reporting, so the third press, which turns the button on again,
    // adds no event.
    view->setEventHandler(nullptr);
    view->button()->mouseDown(*mouse(EventType::leftMouseDown)); // no handler: nothing to report
    // Two presses yield on and then off, in that order.
    EXPECT_EQ(events, (std::vector<SidebarButtonView::Event> { { true }, { false } }));
}

} // namespace
