// Controls and the keyboard under real keys and clicks: a held key presses a button once, a control
// that hides itself hands the keyboard on, a click on a slider gives it the keyboard, and a window that
// goes without a window manager leaves the keyboard with the window that had it before.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

namespace {

// A button that counts the key repeats it is sent, so that a test knows the server repeated a held key,
// and notes its key events for a failure's message: D a press, r a repeat, U a release.
class RepeatCountingButton : public Button {
public:
    using Button::Button;
    int repeats = 0;
    std::string seen;
    void keyDown(const Event& event) override
    {
        repeats += event.isARepeat() ? 1 : 0;
        seen += event.isARepeat() ? "r" : "D";
        Button::keyDown(event);
    }
    void keyUp(const Event& event) override
    {
        seen += "U";
        Button::keyUp(event);
    }
};

// Counts each control's actions by its title (a slider's as "slider"), and runs what a test hangs on one.
class Recorder : public ViewController {
public:
    std::map<std::string, int> actions;
    std::map<std::string, std::function<void(Control&)>> then;

    bool respondsToAction(const std::string& s) const override { return s == "act:"; }
    bool performAction(const std::string&, const std::shared_ptr<ActionSender>& sender) override
    {
        auto control = std::dynamic_pointer_cast<Control>(sender);
        if (!control)
            return false;
        auto button = std::dynamic_pointer_cast<Button>(control);
        const std::string name = button ? button->title() : "slider";
        ++actions[name];
        if (auto found = then.find(name); found != then.end())
            found->second(*control);
        return true;
    }
};

class ControlKeyboardRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        ASSERT_FALSE(Window::windowManagerRuns());
        window = makeWindow(Rect(140, 260, 460, 170));
    }
    void TearDown() override
    {
        for (auto& each : windows)
            each->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    std::shared_ptr<Window> makeWindow(const Rect& frame)
    {
        auto made = Window::make(frame, { StyleMask::titled });
        auto controller = std::make_shared<Recorder>();
        controller->setView(std::make_shared<View>(Rect({ 0, 0 }, frame.size)));
        made->setContentViewController(controller);
        windows.push_back(made);
        return made;
    }
    Recorder& recorder(const Window& of) { return static_cast<Recorder&>(*of.contentViewController()); }
    template <typename T>
    std::shared_ptr<T> add(const Window& to, std::shared_ptr<T> control, const std::string& title = {})
    {
        if constexpr (std::is_base_of_v<Button, T>)
            control->setTitle(title);
        control->setTarget(to.contentViewController());
        control->setAction("act:");
        to.contentViewController()->view()->addSubview(control);
        return control;
    }
    std::shared_ptr<RepeatCountingButton> addButton(
        const Window& to, const std::string& title, double x, double y = 120)
    {
        return add(to, std::make_shared<RepeatCountingButton>(Rect(x, y, 90, 28)), title);
    }

    // Tabs from the window's first stop until the view has the keyboard; false where the loop ends first.
    bool tabTo(const Window& in, const View& view)
    {
        for (std::size_t step = 0; step <= in.keyViewLoop().size(); ++step) {
            if (in.firstResponder().get() == &view && in.focusRingView().get() == &view)
                return true;
            real::key("Tab");
            if (!real::settle())
                return false;
        }
        return false;
    }

    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<Window>> windows;
};

} // namespace

// Space held on a button, through the server's repeats, presses it once; on a toggle it flips once.
// An arrow held on a slider steps on at every repeat.
TEST_F(ControlKeyboardRealInputTest, AHeldSpacePressesAButtonOnceAndAHeldArrowStepsASliderOnAndOn)
{
    auto push = addButton(*window, "Push", 20);
    auto toggle = addButton(*window, "Toggle", 130);
    toggle->setButtonType(ButtonType::pushOnPushOff);
    auto slider = add(*window, std::make_shared<Slider>(Rect(20, 60, 300, 24)));
    ASSERT_TRUE(real::showAndFocus(*window));

    for (auto& button : { push, toggle }) {
        SCOPED_TRACE(button->title());
        ASSERT_TRUE(tabTo(*window, *button));
        real::holdKey("space");
        const bool repeated = test::spinMainLoopUntil([&] { return button->repeats >= 4; }, 10);
        real::releaseKey("space");
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(repeated) << "the server repeated the held key " << button->repeats << " times";
        EXPECT_EQ(recorder(*window).actions[button->title()], 1) << button->seen;
    }
    EXPECT_EQ(toggle->state(), ControlStateValue::on);

    ASSERT_TRUE(tabTo(*window, *slider));
    real::holdKey("Right");
    // A twentieth of the range a step: five steps take five presses or repeats.
    const bool steppedOn = test::spinMainLoopUntil([&] { return slider->doubleValue() >= 0.25 - 1e-9; }, 10);
    real::releaseKey("Right");
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(steppedOn) << "the held arrow moved the slider to " << slider->doubleValue();
    EXPECT_GE(recorder(*window).actions["slider"], 5);
}

// Space on a focused button that hides itself hands the keyboard, and its ring, to the stop after it,
// so that Tab goes on from there instead of from the window's first control.
TEST_F(ControlKeyboardRealInputTest, AFocusedButtonThatHidesItselfHandsTheKeyboardToTheNextStop)
{
    auto first = addButton(*window, "First", 20);
    auto hider = addButton(*window, "Hide", 120);
    auto third = addButton(*window, "Third", 220);
    auto fourth = addButton(*window, "Fourth", 320);
    recorder(*window).then["Hide"] = [](Control& control) { control.setHidden(true); };
    ASSERT_TRUE(real::showAndFocus(*window));

    ASSERT_TRUE(tabTo(*window, *hider));
    real::key("space");
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(hider->isHidden());
    EXPECT_EQ(window->firstResponder(), third);
    EXPECT_EQ(real::focusRingGaps(*third), "");
    real::key("Tab");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(window->firstResponder(), fourth);
    EXPECT_EQ(real::focusRingGaps(*fourth), "");
    real::key("space");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(recorder(*window).actions["Fourth"], 1);
    EXPECT_EQ(recorder(*window).actions["First"], 0);
}

// A click on a slider gives it the keyboard: the arrows then move it, not the slider Tab had reached,
// whose ring goes; Tab goes on from the slider clicked.
TEST_F(ControlKeyboardRealInputTest, AClickOnASliderGivesItTheKeyboard)
{
    auto tabbed = add(*window, std::make_shared<Slider>(Rect(20, 120, 300, 24)));
    auto clicked = add(*window, std::make_shared<Slider>(Rect(20, 70, 300, 24)));
    auto after = addButton(*window, "After", 20, 20);
    ASSERT_TRUE(real::showAndFocus(*window));

    ASSERT_TRUE(tabTo(*window, *tabbed));
    EXPECT_EQ(real::focusRingGaps(*tabbed), "");
    ASSERT_TRUE(real::clickAndSettle(*clicked));
    const double tabbedValue = tabbed->doubleValue();
    const double clickedValue = clicked->doubleValue();
    EXPECT_EQ(window->firstResponder(), clicked);
    // No ring round the slider Tab had reached; none round the clicked one, which the mouse chose.
    EXPECT_NE(real::focusRingGaps(*tabbed), "");
    EXPECT_NE(real::focusRingGaps(*clicked), "");
    real::key("Right");
    real::key("Right");
    ASSERT_TRUE(real::settle());
    EXPECT_NEAR(clicked->doubleValue(), clickedValue + 0.1, 1e-9);
    EXPECT_EQ(tabbed->doubleValue(), tabbedValue);
    real::key("Tab");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(window->firstResponder(), after);
    EXPECT_EQ(real::focusRingGaps(*after), "");
}

// Without a window manager a window closed from the keyboard hands the keyboard to the window that had
// it before: Tab and Space work there at once, with no click first.
TEST_F(ControlKeyboardRealInputTest, AWindowClosedFromTheKeyboardLeavesTheKeyboardWithTheWindowBefore)
{
    auto stays = addButton(*window, "Stays", 20);
    ASSERT_TRUE(real::showAndFocus(*window));
    auto second = makeWindow(Rect(260, 330, 300, 120));
    auto close = addButton(*second, "Close", 20, 60);
    recorder(*second).then["Close"] = [weak = std::weak_ptr<Window>(second)](Control&) {
        if (auto closing = weak.lock())
            closing->close();
    };
    ASSERT_TRUE(real::showAndFocus(*second));

    ASSERT_TRUE(tabTo(*second, *close));
    real::key("space");
    ASSERT_TRUE(real::settle());
    ASSERT_FALSE(second->isVisible());
    EXPECT_TRUE(real::hasInputFocus(*window));
    EXPECT_TRUE(window->isKeyWindow());
    ASSERT_TRUE(tabTo(*window, *stays));
    EXPECT_EQ(real::focusRingGaps(*stays), "");
    real::key("space");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(recorder(*window).actions["Stays"], 1);
}
