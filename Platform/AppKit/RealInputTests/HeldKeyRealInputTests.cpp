// A key pressed again is a new press once its release went where the program does not see it: to
// another program that had the keyboard meanwhile.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;
namespace real = platform::test::real;

namespace {

class SpaceButton : public Button {
public:
    using Button::Button;
    bool acceptsFirstResponder() const override { return true; }
};

class ClickCounter : public ViewController {
public:
    int clicks = 0;
    bool respondsToAction(const std::string& s) const override { return s == "act:"; }
    bool performAction(const std::string&, const std::shared_ptr<ActionSender>&) override
    {
        ++clicks;
        return true;
    }
};

} // namespace

// Space presses a focused button; the person moves to another program before letting Space go, and
// comes back and presses Space again within the second in which a held key's press counts as its
// repeat: the button is pressed again.
TEST(HeldKeyRealInput, APressWhoseReleaseWentToAnotherProgramIsNoLongerHeld)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto window = Window::make(Rect(140, 260, 300, 120), { StyleMask::titled });
    auto counter = std::make_shared<ClickCounter>();
    counter->setView(std::make_shared<View>(Rect(0, 0, 300, 120)));
    window->setContentViewController(counter);
    auto button = std::make_shared<SpaceButton>(Rect(20, 40, 90, 28));
    button->setTitle("Push");
    button->setTarget(counter);
    button->setAction("act:");
    counter->view()->addSubview(button);

    // The steps take well under the second on a quiet machine; one that took longer could not tell a
    // swallowed press from a new one, and is taken again.
    using Clock = std::chrono::steady_clock;
    bool timely = false;
    for (int attempt = 0; attempt < 3 && !timely; ++attempt) {
        ASSERT_TRUE(real::showAndFocus(*window));
        window->makeFirstResponder(button);
        counter->clicks = 0;
        const auto pressed = Clock::now();
        real::holdKey("space");
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return counter->clicks == 1; }, 10)) << "Space pressed nothing";
        real::focusElsewhere();
        // The window knows the keyboard went.
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return !window->isKeyWindow(); }, 10));
        real::releaseKey("space");
        real::focusWindow(*window);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->isKeyWindow(); }, 10));
        real::key("space");
        timely = Clock::now() - pressed < std::chrono::milliseconds(900);
        ASSERT_TRUE(real::settle());
        if (timely)
            EXPECT_EQ(counter->clicks, 2) << "the second Space was taken for the first one's repeat";
    }
    EXPECT_TRUE(timely) << "each attempt took longer than the second a held key's press lasts";
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
