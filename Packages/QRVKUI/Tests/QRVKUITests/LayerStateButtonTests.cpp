/*
 * Checks the layer-drawn state button: the geometry and order of its background (state) layer and
 * image layer, how the shown state and image follow the button's state for each button type, the
 * image and background setters, and real clicks posted through the application's event queue. The
 * fixture shows a key window before each test, and afterwards closes it and spins the main loop
 * for 0.01 s.
 */
#include "QRVKUI/Buttons/LayerStateButton.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

using namespace QRVKUI;
using namespace platform;

namespace {

std::shared_ptr<Image> image()
{
    return Image::withSize({ 16, 16 });
}

// Records the background's state each time the button's action goes out (on mouse-down).
class PressWatcher : public Responder {
public:
    std::shared_ptr<LayerStateButton> button;
    std::vector<ControlStateValue> backgroundAtAction;

    // Answers only the "pressed:" action; anything else returns false and is not handled.
    bool respondsToAction(const std::string& s) const override { return s == "pressed:"; }
    bool performAction(const std::string& s, const std::shared_ptr<ActionSender>&) override
    {
        if (s != "pressed:")
            return false;
        // Reads the background's state at the moment the action is sent, while the press is still
        // under way.
        backgroundAtAction.push_back(button->stateLayer()->state());
        return true;
    }
};

class LayerStateButtonClicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = Window::make({ 100, 100, 200, 100 }, { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect { 0, 0, 200, 100 }));
        window->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        window->close();
        test::spinMainLoop(0.01);
    }
    void click(Point at)
    {
        auto app = Application::shared();
        // Both events are queued with the current uptime and the window's number; the assertion
        // fails the test if the main loop does not drain the queue.
        for (auto type : { EventType::leftMouseDown, EventType::leftMouseUp })
            app->postEvent(Event::mouseEvent(type, at, {}, Event::uptime(), window->windowNumber()), false);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return app->queuedEventCount() == 0; }));
    }
    std::shared_ptr<Window> window;
};

} // namespace

TEST(LayerStateButton, GeometryOfTheTwoLayers)
{
    // At 24 × 24 the state layer fills the button and the image layer is inset 2 on each side, 20
    // × 20; the state layer comes first among the sublayers, so the image is drawn above it.
    auto button = std::make_shared<LayerStateButton>(ButtonType::toggle, image(), image(), Size { 24, 24 });
    EXPECT_EQ(button->stateLayer()->frame(), Rect(0, 0, 24, 24));
    EXPECT_EQ(button->imageLayer()->frame(), Rect(2, 2, 20, 20));
    EXPECT_EQ(button->stateLayer()->cornerRadius(), 8);
    EXPECT_EQ(button->imageLayer()->contentsGravity(), ContentsGravity::resizeAspectFill);
    EXPECT_EQ(button->layer()->sublayers().at(0), button->stateLayer());
    EXPECT_EQ(button->layer()->sublayers().at(1), button->imageLayer());
    EXPECT_EQ(button->title(), "");
    EXPECT_EQ(button->bezelStyle(), BezelStyle::smallSquare);
    // Right mouse-down is among the events that send the action.
    EXPECT_TRUE(button->sendActionMask().contains(EventType::rightMouseDown));

    // The margin takes effect at the next size change.
    button->setImageMargin(8);
    EXPECT_EQ(button->imageLayer()->frame().size, Size(20, 20));
    button->setFrameSize({ 30, 30 });
    // The margin is split over both sides: at 30 × 30 a margin of 8 insets the image layer by 4,
    // giving 22 × 22, and the first 2-point inset at 24 × 24 matches a margin of 4.
    EXPECT_EQ(button->imageLayer()->frame(), Rect(4, 4, 22, 22));
}

TEST(LayerStateButton, LookFollowsTheStateOnlyForToggleKindsAndNotWhileDisabled)
{
    auto off = image();
    auto on = image();
    struct Case {
        ButtonType type;
        ControlStateValue shown;
    };
    // Every type takes state on, but only toggle and on-off show it; momentary push-in and radio
    // keep showing off, and the image layer holds the image that matches the shown state.
    const Case cases[] = {
        { ButtonType::toggle, ControlStateValue::on },
        { ButtonType::onOff, ControlStateValue::on },
        { ButtonType::momentaryPushIn, ControlStateValue::off },
        { ButtonType::radio, ControlStateValue::off },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.type));
        auto button = std::make_shared<LayerStateButton>(c.type, off, on, Size { 24, 24 });
        button->setState(ControlStateValue::on);
        EXPECT_EQ(button->state(), ControlStateValue::on);
        EXPECT_EQ(button->stateLayer()->state(), c.shown);
        const auto& shownImage = std::get<std::shared_ptr<Image>>(button->imageLayer()->contents());
        EXPECT_EQ(shownImage, c.shown == ControlStateValue::on ? on : off);
    }

    // While the button is disabled setState is ignored, so both the state and its look stay off.
    auto disabled = std::make_shared<LayerStateButton>(ButtonType::toggle, off, on, Size { 24, 24 });
    disabled->setEnabled(false);
    disabled->setState(ControlStateValue::on);
    EXPECT_EQ(disabled->state(), ControlStateValue::off);
    EXPECT_EQ(disabled->stateLayer()->state(), ControlStateValue::off);
}

TEST(LayerStateButton, ImagesBackgroundAndStateImageReadBack)
{
    auto a = image();
    auto b = image();
    // Made with no images; the setters fill them in, and a state-image pair sets the image and
    // then the alternate image.
    auto button = std::make_shared<LayerStateButton>(ButtonType::toggle, nullptr, nullptr, Size { 24, 24 });
    button->setImage(a);
    button->setAlternateImage(b);
    EXPECT_EQ(button->image(), a);
    EXPECT_EQ(button->alternateImage(), b);
    // The base button draws no image of its own.
    EXPECT_EQ(button->buttonCell().image(), nullptr);
    button->setStateImage({ b, a });
    EXPECT_EQ(button->image(), b);
    EXPECT_EQ(button->alternateImage(), a);
    button->setDrawsBackground(false);
    // Not drawing the background hides the state layer rather than removing it.
    EXPECT_TRUE(button->stateLayer()->isHidden());
    button->setDrawsBackground(true);
    EXPECT_FALSE(button->stateLayer()->isHidden());
}

TEST_F(LayerStateButtonClicks, ToggleMadeInCodeTogglesAndMomentaryLightsOnlyWhilePressed)
{
    auto toggle = std::make_shared<LayerStateButton>(ButtonType::toggle, image(), image(), Size { 24, 24 });
    toggle->setFrameOrigin({ 10, 10 });
    auto momentary = std::make_shared<LayerStateButton>(ButtonType::momentaryPushIn, image(), image(), Size { 24, 24 });
    momentary->setFrameOrigin({ 50, 10 });
    window->contentView()->addSubview(toggle);
    window->contentView()->addSubview(momentary);
    auto watcher = std::make_shared<PressWatcher>();
    watcher->button = momentary;
    momentary->setTarget(watcher);
    momentary->setAction("pressed:");

    // The toggle spans (10, 10) to (34, 34), so (20, 20) hits it; one click turns it on and the
    // next turns it off.
    click({ 20, 20 });
    EXPECT_EQ(toggle->state(), ControlStateValue::on);
    EXPECT_EQ(toggle->stateLayer()->state(), ControlStateValue::on);
    click({ 20, 20 });
    EXPECT_EQ(toggle->state(), ControlStateValue::off);

    // The momentary button lights its background only during the press: on when the action goes
    // out, off afterwards, and its state never stays on.
    click({ 60, 20 });
    EXPECT_EQ(watcher->backgroundAtAction, std::vector<ControlStateValue> { ControlStateValue::on });
    EXPECT_EQ(momentary->stateLayer()->state(), ControlStateValue::off);
    EXPECT_EQ(momentary->state(), ControlStateValue::off);
}
