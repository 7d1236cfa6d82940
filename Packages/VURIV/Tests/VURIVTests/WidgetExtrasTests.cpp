/*
 * These tests cover four widgets of the library. They check the gradient button's layers and how
 * its gradient colours follow the state and the selected list, and how the close button lines
 * itself up and re-sends its action. They check that an option-click on the pass-through button,
 * inside a shown window, goes to the view behind it, and that all four widgets can be built from
 * an interface file. A snapshot of the widgets side by side is then probed at chosen points.
 * `Receiver` and `Behind` record what reaches them, so each test can count actions and mouse
 * downs.
 */
#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/HudWindowCloseButton.hpp"
#include "VURIV/Buttons/ImageGradientButton.hpp"
#include "VURIV/Buttons/OptionKeyPassThruButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/DragTarget/DragAndDropView.hpp"

#include "ShownWindowTest.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;
using MUVUtils::MUVColor;
using VURIVTests::hex;

namespace {

// Records the actions it receives and who sent them.
class Receiver : public Responder {
public:
    // One entry per action performed, so the size counts deliveries and the front entry says which
    // object sent the action; tests that deliver more than once clear it first.
    std::vector<std::shared_ptr<ActionSender>> senders;
    // Only the selector "press:" is answered, so a button must have exactly that action set or
    // nothing is recorded.
    bool respondsToAction(const std::string& selector) const override { return selector == "press:"; }
    // Returning true marks the action as handled.
    bool performAction(const std::string&, const std::shared_ptr<ActionSender>& sender) override
    {
        senders.push_back(sender);
        return true;
    }
};

// The view behind a pass-through button.
class Behind : public View {
public:
    using View::View;
    // The modifier flags of each mouse down that reaches this view; the pass-through test counts
    // entries to tell whether a click went past the button.
    std::vector<ModifierFlags> mouseDowns;
    void mouseDown(const platform::Event& event) override { mouseDowns.push_back(event.modifierFlags()); }
};

} // namespace

TEST(ImageGradientButton, GradientFollowsTheStateAndTheListsAsWritten)
{
    auto button = std::make_shared<ImageGradientButton>();
    // With no frame given the button is 20 by 20, and its gradient layer fills it.
    EXPECT_EQ(button->frame(), Rect(0, 0, 20, 20));
    auto gradient = button->gradientLayer();
    EXPECT_EQ(gradient->frame(), Rect(0, 0, 20, 20));
    // The gradient runs from y 1 to y 0, which puts the first colour at the top; the contact
    // sheet's probes of the on state show this.
    EXPECT_EQ(gradient->startPoint(), Point(0, 1));
    EXPECT_EQ(gradient->endPoint(), Point(0, 0));
    EXPECT_DOUBLE_EQ(gradient->cornerRadius(), UIConstants::componentCornerRadiusMini);
    EXPECT_TRUE(gradient->masksToBounds());
    // The image button's state background takes no part.
    EXPECT_FALSE(button->backgroundLayer()->superlayer());

    // Off and mixed both use this faint colour twice, which gives a flat tint; only the on state
    // switches to the dark alpha gradient.
    const auto faint = Color::calibratedRGB(0.83137256, 0.83137256, 0.85490197, 0.16);
    EXPECT_EQ(gradient->colors(), (std::vector { faint, faint }));
    button->setState(ControlStateValue::on);
    EXPECT_EQ(gradient->colors(), MUVColor::buttonDarkAlphaGradientColors());
    button->setState(ControlStateValue::mixed);
    EXPECT_EQ(gradient->colors(), (std::vector { faint, faint }));

    // Writing the selected list shows at once only while on.
    const std::vector red { Color::sRGB(1, 0, 0), Color::sRGB(0.5, 0, 0) };
    // The state is set to off first, so the check below shows that a new selected list waits until
    // the button is on.
    button->setState(ControlStateValue::off);
    button->setSelectedBackgroundColors(red);
    EXPECT_EQ(gradient->colors(), (std::vector { faint, faint }));
    button->setState(ControlStateValue::on);
    EXPECT_EQ(gradient->colors(), red);
    // An empty selected list written while on leaves the gradient with no colours, not the default
    // pair.
    button->setSelectedBackgroundColors({});
    EXPECT_TRUE(gradient->colors().empty());

    // Turning the background off hides the gradient, and the state background layer is still not
    // attached.
    button->setDrawsBackground(false);
    EXPECT_FALSE(button->drawsBackground());
    EXPECT_TRUE(gradient->isHidden());
    EXPECT_FALSE(button->backgroundLayer()->superlayer());
    button->setDrawsBackground(true);
    EXPECT_TRUE(button->drawsBackground());

    // The image comes in front of the gradient; a new size reaches the gradient.
    button->setImage(QRVKUtils::imageWithColor(Color::sRGB(0, 0, 1), { 8, 8 }));
    // Sublayer order is drawing order: the gradient comes first and is drawn behind, the image
    // comes last and is drawn in front. The ASSERT guards the front and back reads.
    const auto& layers = button->layer()->sublayers();
    ASSERT_GE(layers.size(), 2u);
    EXPECT_EQ(layers.front(), gradient);
    EXPECT_EQ(layers.back(), button->imageLayer());
    // A resize reaches the gradient layer at once, with no separate layout call.
    button->setFrameSize({ 30, 24 });
    EXPECT_EQ(gradient->frame(), Rect(0, 0, 30, 24));
}

TEST(HudWindowCloseButton, SitsAtTheTopLeftAndSendsItsOwnAction)
{
    auto close = std::make_shared<HudWindowCloseButton>();
    ASSERT_TRUE(close->button());
    // The wrapper and the button it wraps are both 13 by 13.
    EXPECT_EQ(close->frame(), Rect(0, 0, 13, 13));
    EXPECT_EQ(close->button()->frame(), Rect(0, 0, 13, 13));

    // With no superview, align has no frame to measure against and leaves the origin at zero.
    close->align(); // no superview: stays
    EXPECT_EQ(close->frame().origin, Point(0, 0));
    auto content = std::make_shared<View>(Rect(0, 0, 300, 200));
    content->addSubview(close);
    EXPECT_EQ(close->button()->superview(), close);
    close->align();
    // In a 300 by 200 superview the button sits 6.6 from the left and 5 below the top; in
    // bottom-left coordinates that is y = 200 − 13 − 5 = 182.
    EXPECT_EQ(close->frame(), Rect(6.6, 200 - 13 - 5.0, 13, 13));

    auto receiver = std::make_shared<Receiver>();
    close->setTarget(receiver);
    close->setAction("press:");
    // The click goes to the inner button, but the receiver records the wrapper as the sender, so
    // the wrapper re-sends the action as its own.
    close->button()->performClick();
    ASSERT_EQ(receiver->senders.size(), 1u);
    EXPECT_EQ(receiver->senders.front(), std::static_pointer_cast<ActionSender>(close));
}

// Puts a `Behind` view in a shown 200 by 100 window with a pass-through button inside it. The
// button is push-on push-off, so a click it handles toggles its state, and the test reads that
// state as evidence.
class PassThruTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        behind = std::make_shared<Behind>(Rect(0, 0, 200, 100));
        showWindow(Rect(100, 100, 200, 100), behind);
        button = std::make_shared<OptionKeyPassThruButton>(Rect(10, 10, 80, 30));
        button->setButtonType(ButtonType::pushOnPushOff);
        button->setTarget(receiver);
        button->setAction("press:");
        behind->addSubview(button);
    }
    void click(ModifierFlags flags)
    {
        // Both events are at window point (20, 20), inside the button's frame of x 10 to 90 and y
        // 10 to 40. They carry the case's modifier flags and are delivered as one down-up pair.
        const auto at = [&](EventType type) {
            return Event::mouseEvent(type, { 20, 20 }, flags, Event::uptime(), window->windowNumber());
        };
        deliver({ at(EventType::leftMouseDown), at(EventType::leftMouseUp) });
    }

    std::shared_ptr<Behind> behind;
    std::shared_ptr<OptionKeyPassThruButton> button;
    // The receiver is shared by all cases of a test and cleared at the start of each case.
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

TEST_F(PassThruTest, OptionClickReachesTheViewBehindUnlessTurnedOff)
{
    struct Case {
        const char* name;
        bool passes;
        ModifierFlags flags;
        bool reachesBehind;
    };
    const Case cases[] = {
        { "option-click", true, ModifierFlags::option, true },
        { "plain click", true, {}, false },
        { "option-click, passing off", false, ModifierFlags::option, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        behind->mouseDowns.clear();
        receiver->senders.clear();
        // Each case starts from off, so "on" afterwards can only come from this click.
        button->setState(ControlStateValue::off);
        button->setOptionKeyWillPassthru(c.passes);
        click(c.flags);
        EXPECT_EQ(behind->mouseDowns.size(), c.reachesBehind ? 1u : 0u);
        EXPECT_EQ(receiver->senders.size(), c.reachesBehind ? 0u : 1u);
        // A click that passes through leaves the button off and sends no action; a handled click
        // toggles it on and sends exactly one.
        EXPECT_EQ(button->state(), c.reachesBehind ? ControlStateValue::off : ControlStateValue::on);
    }
    // A newly made button passes option-clicks through unless this is turned off.
    EXPECT_TRUE(OptionKeyPassThruButton(Rect()).optionKeyWillPassthru());
}

TEST(WidgetExtras, TheNewWidgetsComeFromInterfaceFiles)
{
    // The library's classes are registered before the file is parsed, because the objects below
    // name them by class.
    registerClasses();
    test::TestFolder resources;
    // The folder's path is given to the parser as the resource location, so the image named "dot"
    // in the file is found as dot.svg.
    resources.write("dot.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="red"/></svg>)");
    const std::string text = R"(<interface><objects><object id="root" class="View" frame="0 0 200 100"><subviews>
        <object id="gradient" class="VURIV.ImageGradientButton" frame="0 0 30 30"><image key="image" name="dot"/></object>
        <object id="close" class="VURIV.HudWindowCloseButton" frame="0 0 40 40"/>
        <object id="pass" class="VURIV.OptionKeyPassThruButton" frame="0 0 60 20"><bool key="optionKeyWillPassthru">false</bool></object>
        <object id="drop" class="VURIV.DragAndDropView" frame="0 40 200 60"/>
        </subviews></object></objects></interface>)";
    auto top = InterfaceFile::parse(text, "Extras.nib.xml", resources.path()).instantiate(nullptr);
    ASSERT_FALSE(top.empty());
    auto root = std::dynamic_pointer_cast<View>(top.front());
    ASSERT_TRUE(root);
    // The four subviews keep their order in the file, and the checks below index them by that
    // order.
    ASSERT_EQ(root->subviews().size(), 4u);

    // An image from the file stays in front of the gradient.
    auto gradient = std::dynamic_pointer_cast<ImageGradientButton>(root->subviews()[0]);
    ASSERT_TRUE(gradient && gradient->imageLayer());
    EXPECT_EQ(gradient->layer()->sublayers().front(), gradient->gradientLayer());
    EXPECT_EQ(gradient->layer()->sublayers().back(), gradient->imageLayer());
    EXPECT_EQ(gradient->gradientLayer()->frame(), Rect(0, 0, 30, 30));

    // The close button takes the wrapped button's size.
    auto close = std::dynamic_pointer_cast<HudWindowCloseButton>(root->subviews()[1]);
    ASSERT_TRUE(close);
    // The file asks for 40 by 40, but the close button ends up 13 by 13.
    EXPECT_EQ(close->frame().size, Size(13, 13));
    EXPECT_EQ(close->button()->superview(), close);

    auto pass = std::dynamic_pointer_cast<OptionKeyPassThruButton>(root->subviews()[2]);
    ASSERT_TRUE(pass);
    // The bool in the file overrides the default of true.
    EXPECT_FALSE(pass->optionKeyWillPassthru());

    auto drop = std::dynamic_pointer_cast<DragAndDropView>(root->subviews()[3]);
    ASSERT_TRUE(drop);
    // A drop view loaded from a file registers four dragged types and does not post notifications.
    EXPECT_EQ(drop->registeredDraggedTypes().size(), 4u);
    EXPECT_FALSE(drop->postNotifications());
}

TEST(WidgetExtras, ContactSheetOfTheNewWidgets)
{
    // The skin is global, and the expected colours below depend on it.
    MUVColor::set(MUVColor::MUVSkin::muv2);
    // A mid-grey ground, so that translucent pieces show.
    auto sheet = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, 260, 48));
    sheet->setBackgroundColor(Color::sRGB(0.5, 0.5, 0.5));

    auto off = std::make_shared<ImageGradientButton>(Rect(4, 4, 40, 40));
    auto on = std::make_shared<ImageGradientButton>(Rect(48, 4, 40, 40));
    on->setState(ControlStateValue::on);
    auto close = std::make_shared<HudWindowCloseButton>();
    auto closeGround = std::make_shared<View>(Rect(92, 4, 40, 40));
    closeGround->addSubview(close);
    // Aligning after the button is added puts it in the top-left corner of its 40-point ground.
    close->align();
    auto idle = std::make_shared<DragAndDropView>(Rect(136, 4, 28, 40));
    auto lit = std::make_shared<DragAndDropView>(Rect(168, 4, 28, 40));
    lit->setState(ControlStateValue::on);
    auto passThru = std::make_shared<OptionKeyPassThruButton>(Rect(200, 12, 56, 24));
    passThru->setTitle("Alt");
    for (const auto& view : std::vector<std::shared_ptr<View>> { off, on, closeGround, idle, lit, passThru })
        sheet->addSubview(view);

    const auto image = snapshot(*sheet, 2);
    keepArtefact(image, "WidgetExtras");
    // Points from the bottom-left, as the views are laid out.
    auto at = [&](double x, double y) { return rgbAt(image, int(x * 2), int((48 - y) * 2)); };

    const unsigned ground = 0x808080;
    // On: opaque dark at the top, half-transparent at the bottom.
    EXPECT_TRUE(near(at(68, 42), 0x161616, 8)) << std::hex << at(68, 42);
    EXPECT_TRUE(near(at(68, 6), 0x4b4b4b, 8)) << std::hex << at(68, 6);
    // Off: a faint lightening of the ground, the same at top and bottom.
    EXPECT_TRUE(near(at(24, 42), 0x929293, 6)) << std::hex << at(24, 42);
    // The off tint is flat: top and bottom are within 2 per channel of each other.
    EXPECT_TRUE(near(at(24, 6), at(24, 42), 2));
    // Outside the rounded corner the ground shows.
    EXPECT_EQ(at(4.2, 43.8), ground);
    // The close button is drawn in the top-left corner of its ground, and nothing beside it.
    EXPECT_NE(at(92 + 6.6 + 6.5, 48 - 4 - 5 - 6.5), ground);
    // This point is right of the close button and near the ground's bottom, where nothing is
    // drawn.
    EXPECT_EQ(at(92 + 30, 10), ground);
    // The lit drop view: a white 2-point border round a faint tint; the idle one draws nothing.
    EXPECT_TRUE(near(at(168.5, 24), 0xffffff, 4)) << std::hex << at(168.5, 24);
    const auto tint = MUVColor::secondaryColor();
    // The tint is the secondary colour at 10 percent over the 0.5 grey: each channel c becomes 0.5
    // + (c − 0.5) × 0.1, so c = 1 gives 0.55.
    const unsigned expectedTint = hex(Color::sRGB(0.5 + (tint.redComponent() - 0.5) * 0.1,
        0.5 + (tint.greenComponent() - 0.5) * 0.1, 0.5 + (tint.blueComponent() - 0.5) * 0.1));
    EXPECT_TRUE(near(at(182, 24), expectedTint, 4)) << std::hex << at(182, 24) << " " << expectedTint;
    // Both the idle view's centre and its left edge show the ground, so it draws neither fill nor
    // border.
    EXPECT_EQ(at(150, 24), ground);
    EXPECT_EQ(at(136.5, 24), ground);
}
