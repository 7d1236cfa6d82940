#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using platform::test::ShownWindowTest;

namespace {

// A controller with two actions in its table; it records who sent what.
class RecordingController : public ViewController {
public:
    std::vector<std::string> received;

    void play(const std::shared_ptr<ActionSender>& sender)
    {
        received.push_back("play:" + std::string(senderAs<Button>(sender) ? "button" : "?"));
    }
    void stop(const std::shared_ptr<ActionSender>&) { received.push_back("stop:"); }

    bool respondsToAction(const std::string& selector) const override
    {
        return actions().contains(selector) || ViewController::respondsToAction(selector);
    }
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
    {
        return actions().perform(*this, selector, sender) || ViewController::performAction(selector, sender);
    }
    static const ActionTable<RecordingController>& actions()
    {
        static const ActionTable<RecordingController> table {
            { "play:", &RecordingController::play },
            { "stop:", &RecordingController::stop },
        };
        return table;
    }
};

// A derived class answers its own action and still those of its base.
class DerivedController : public RecordingController {
public:
    void rewind(const std::shared_ptr<ActionSender>&) { received.push_back("rewind:"); }
    bool respondsToAction(const std::string& selector) const override
    {
        return selector == "rewind:" || RecordingController::respondsToAction(selector);
    }
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
    {
        if (selector == "rewind:") {
            rewind(sender);
            return true;
        }
        return RecordingController::performAction(selector, sender);
    }
};

// A view that takes the keyboard, so that the responder chain starts inside the controller's view.
class FocusView : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
};

class ControlTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        app = Application::shared();
        window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
        controller = std::make_shared<DerivedController>();
        controller->setView(std::make_shared<View>(Rect(0, 0, 300, 200)));
        window->setContentViewController(controller);
        window->makeKeyAndOrderFront();
        button = std::make_shared<Button>(Rect(10, 10, 100, 30));
        controller->view()->addSubview(button);
        auto focus = std::make_shared<FocusView>(Rect(200, 150, 20, 20));
        controller->view()->addSubview(focus);
        window->makeFirstResponder(focus);
    }
    std::shared_ptr<Event> mouse(EventType type, Point location)
    {
        return Event::mouseEvent(type, location, {}, Event::uptime(), window->windowNumber());
    }
    // A click at a point of the window, with an optional drag out before the mouse goes up.
    void click(Point down, Point up)
    {
        deliver({ mouse(EventType::leftMouseDown, down), mouse(EventType::leftMouseDragged, up),
            mouse(EventType::leftMouseUp, up) });
    }

    std::shared_ptr<DerivedController> controller;
    std::shared_ptr<Button> button;
};

} // namespace

TEST_F(ControlTest, ActionWithoutTargetGoesAlongTheResponderChain)
{
    button->setAction("play:");
    click({ 20, 20 }, { 20, 20 });
    EXPECT_EQ(controller->received, (std::vector<std::string> { "play:button" }));
    // The derived class's own action and its base's both answer.
    EXPECT_TRUE(sendAction("rewind:", nullptr, button));
    EXPECT_TRUE(sendAction("stop:", nullptr, button));
    EXPECT_FALSE(sendAction("noSuchAction:", nullptr, button));
    EXPECT_EQ(controller->received, (std::vector<std::string> { "play:button", "rewind:", "stop:" }));
}

TEST_F(ControlTest, ActionWithTargetGoesOnlyToTheTarget)
{
    auto other = std::make_shared<RecordingController>();
    button->setTarget(other);
    button->setAction("play:");
    button->performClick();
    EXPECT_EQ(other->received, (std::vector<std::string> { "play:button" }));
    EXPECT_TRUE(controller->received.empty());
    // A target that lacks the action handles nothing, and the chain is not asked instead.
    button->setAction("rewind:");
    EXPECT_FALSE(button->sendAction(button->action(), button->target()));
    EXPECT_TRUE(controller->received.empty());
    // The target is held weakly: once it goes, the action takes the chain.
    other.reset();
    button->performClick();
    EXPECT_EQ(controller->received, (std::vector<std::string> { "rewind:" }));
}

TEST_F(ControlTest, ButtonTypesThatToggleAndThoseThatDoNot)
{
    button->setAction("play:");
    struct Case {
        ButtonType type;
        long afterOne;
        long afterTwo;
    };
    const Case cases[] = {
        { ButtonType::momentaryPushIn, 0, 0 },
        { ButtonType::pushOnPushOff, 1, 0 },
        { ButtonType::toggle, 1, 0 },
        { ButtonType::switch_, 1, 0 },
        { ButtonType::radio, 1, 1 },
        { ButtonType::momentaryChange, 0, 0 },
        { ButtonType::onOff, 1, 0 },
        { ButtonType::momentaryLight, 0, 0 },
        { ButtonType::accelerator, 0, 0 },
        { ButtonType::multiLevelAccelerator, 0, 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(rawValue(c.type));
        EXPECT_EQ(buttonTypeFromRawValue(rawValue(c.type)), c.type);
        button->setButtonType(c.type);
        button->setState(ControlStateValue::off);
        controller->received.clear();
        click({ 20, 20 }, { 25, 20 });
        EXPECT_EQ(button->state().rawValue, c.afterOne);
        click({ 20, 20 }, { 25, 20 });
        EXPECT_EQ(button->state().rawValue, c.afterTwo);
        EXPECT_EQ(controller->received.size(), 2u);
        EXPECT_FALSE(button->isHighlighted());
    }
    EXPECT_EQ(buttonTypeFromRawValue(10), std::nullopt);
}

TEST_F(ControlTest, MouseUpOutsideIsNoClickAndDisabledButtonsIgnoreTheMouse)
{
    button->setButtonType(ButtonType::toggle);
    button->setAction("play:");
    click({ 20, 20 }, { 200, 150 });
    EXPECT_EQ(button->state(), ControlStateValue::off);
    EXPECT_TRUE(controller->received.empty());

    button->setEnabled(false);
    click({ 20, 20 }, { 20, 20 });
    button->performClick();
    EXPECT_EQ(button->state(), ControlStateValue::off);
    EXPECT_TRUE(controller->received.empty());
}

// A person who worked in another program (dragged from it, say) and clicks a button of ours: the
// click activates the window and presses the button, whether or not the window system has told the
// window it is active by the time the press is handled.
TEST_F(ControlTest, TheClickThatActivatesTheWindowPressesTheButton)
{
    button->setAction("play:");
    app->setKeyWindow(nullptr);
    ASSERT_FALSE(window->isKeyWindow());
    click({ 20, 20 }, { 20, 20 });
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(controller->received, (std::vector<std::string> { "play:button" }));
}

TEST_F(ControlTest, SendActionOnMouseDownSendsBeforeTracking)
{
    button->setButtonType(ButtonType::pushOnPushOff);
    button->setAction("play:");
    button->sendActionOn(EventMask::of(EventType::leftMouseDown));
    // The action goes out at the mouse-down even though the mouse goes up outside.
    click({ 20, 20 }, { 200, 150 });
    EXPECT_EQ(controller->received, (std::vector<std::string> { "play:button" }));
    EXPECT_EQ(button->state(), ControlStateValue::off);
}

TEST_F(ControlTest, MixedStateCyclesOnOffMixed)
{
    button->setButtonType(ButtonType::switch_);
    button->setAllowsMixedState(true);
    button->setState(ControlStateValue::on);
    std::vector<long> seen;
    for (int i = 0; i < 3; ++i) {
        button->performClick();
        seen.push_back(button->state().rawValue);
    }
    EXPECT_EQ(seen, (std::vector<long> { 0, -1, 1 }));
    // Without mixed allowed, mixed reads as on.
    button->setAllowsMixedState(false);
    button->setState(ControlStateValue::mixed);
    EXPECT_EQ(button->state(), ControlStateValue::on);
}

TEST_F(ControlTest, KeyEquivalentClicksOnlyOnItsKeyAndModifiers)
{
    button->setAction("play:");
    auto key = [&](const std::string& characters, ModifierFlags flags) {
        return Event::keyEvent(
            EventType::keyDown, {}, flags, Event::uptime(), window->windowNumber(), characters, characters, false, 36);
    };
    // Without a key equivalent no key clicks the button.
    deliver({ key("\r", {}), key("", {}) });
    EXPECT_TRUE(controller->received.empty());

    button->setKeyEquivalent("p");
    button->setKeyEquivalentModifierMask(ModifierFlags::command);
    deliver(
        { key("p", {}), key("p", ModifierFlags::command | ModifierFlags::shift), key("P", ModifierFlags::command) });
    EXPECT_EQ(controller->received, (std::vector<std::string> { "play:button" }));
}

TEST(ControlValues, TypedValuesReadTheStoredValue)
{
    auto control = std::make_shared<Control>(Rect(0, 0, 10, 10));
    control->setStringValue("  12.75 apples");
    EXPECT_EQ(control->doubleValue(), 12.75);
    EXPECT_EQ(control->integerValue(), 12);
    control->setDoubleValue(2.5);
    EXPECT_EQ(control->stringValue(), "2.5");
    control->setIntegerValue(-7);
    EXPECT_EQ(control->stringValue(), "-7");
    EXPECT_EQ(control->floatValue(), -7.0f);
    control->setStringValue("1e999");
    EXPECT_EQ(control->doubleValue(), 0);
    control->setDoubleValue(1e30);
    EXPECT_EQ(control->integerValue(), std::numeric_limits<std::int64_t>::max());
}

// A slider's keys: the arrows step it, Home and End take it to its ends, Page Up and Page Down move it
// a tenth of its range (a tick where it keeps to its ticks); each move sends the action, a key at the
// end sends none.
TEST_F(ControlTest, ASlidersKeysStepPageAndReachItsEnds)
{
    struct Case {
        const char* name;
        int ticks;
        bool ticksOnly;
        double from;
        std::uint16_t key;
        double to;
    };
    const Case cases[] = {
        { "Right", 0, false, 0.5, keyCode::rightArrow, 0.55 },
        { "Home", 0, false, 0.62, keyCode::home, 0 },
        { "End", 0, false, 0.62, keyCode::end, 1 },
        { "Page Up", 0, false, 0.62, keyCode::pageUp, 0.72 },
        { "Page Down", 0, false, 0.62, keyCode::pageDown, 0.52 },
        { "Page Up near the end", 0, false, 0.95, keyCode::pageUp, 1 },
        { "End at the end", 0, false, 1, keyCode::end, 1 },
        { "Page Up on five ticks: a tick", 5, true, 0.25, keyCode::pageUp, 0.5 },
        { "Page Down on eleven ticks", 11, true, 0.5, keyCode::pageDown, 0.4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = std::make_shared<Slider>(Rect(10, 60, 200, 24));
        controller->view()->addSubview(slider);
        slider->setMinValue(0);
        slider->setMaxValue(1);
        slider->setNumberOfTickMarks(c.ticks);
        slider->setAllowsTickMarkValuesOnly(c.ticksOnly);
        slider->setDoubleValue(c.from);
        auto counter = std::make_shared<RecordingController>();
        slider->setTarget(counter);
        slider->setAction("play:");
        window->makeFirstResponder(slider);
        deliver({ Event::keyEvent(
            EventType::keyDown, {}, {}, Event::uptime(), window->windowNumber(), "", "", false, c.key) });
        EXPECT_NEAR(slider->doubleValue(), c.to, 1e-9);
        EXPECT_EQ(counter->received.size(), c.from == c.to ? 0u : 1u);
        slider->removeFromSuperview();
    }
}
