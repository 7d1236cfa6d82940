// A click after Tab has brought the keyboard to a slider, with a window manager and without one: a
// window manager focuses and raises the window on the click in a grab of its own and hands the click on
// after. A control that takes the keyboard on a click takes it from the slider; one that takes none (a
// segmented control, a label, the background) leaves it there, its ring with it.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/WindowManagerRun.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace platform;
namespace real = platform::test::real;

namespace {

// A button that takes the keyboard when clicked, as a focusable control does.
class KeyboardTakingButton : public Button {
public:
    using Button::Button;
    bool acceptsFirstResponder() const override { return true; }
};

class ClickAfterTabRealInputTest : public ::testing::Test {
protected:
    void SetUp() override { MUV_REQUIRE_REAL_DISPLAY(); }
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    // The window, from the top: the slider Tab reaches first, a field and a button that takes the
    // keyboard, another slider, a segmented control and a label; the background below them.
    void makeWindow(bool dark)
    {
        if (window)
            window->close();
        window = Window::make(Rect(160, 240, 420, 260), { StyleMask::titled });
        window->setAppearance(Appearance::named(dark ? Appearance::darkAquaName : Appearance::aquaName));
        auto controller = std::make_shared<ViewController>();
        controller->setView(std::make_shared<View>(Rect(0, 0, 420, 260)));
        window->setContentViewController(controller);
        auto content = controller->view();
        tabbed = std::make_shared<Slider>(Rect(20, 214, 300, 24));
        field = std::make_shared<TextField>(Rect(20, 170, 220, 24));
        focusButton = std::make_shared<KeyboardTakingButton>(Rect(260, 168, 90, 28));
        focusButton->setTitle("Focus");
        other = std::make_shared<Slider>(Rect(20, 126, 300, 24));
        segments = std::make_shared<SegmentedControl>(Rect(20, 84, 240, 24));
        segments->setSegmentCount(3);
        for (int i = 0; i < 3; ++i)
            segments->setLabel("S" + std::to_string(i), i);
        segments->setSelectedSegment(0);
        label = TextField::labelWithString("A label");
        label->setFrame(Rect(20, 50, 120, 20));
        for (const std::shared_ptr<View>& each :
            { std::static_pointer_cast<View>(tabbed), std::static_pointer_cast<View>(field),
                std::static_pointer_cast<View>(focusButton), std::static_pointer_cast<View>(other),
                std::static_pointer_cast<View>(segments), std::static_pointer_cast<View>(label) })
            content->addSubview(each);
        ASSERT_TRUE(real::showAndFocus(*window));
    }

    // Tab (Shift+Tab backwards) until the tabbed slider has the keyboard and its ring; false where the
    // loop ends first.
    bool tabToTheSlider(bool backwards)
    {
        for (std::size_t step = 0; step <= window->keyViewLoop().size(); ++step) {
            if (window->firstResponder() == tabbed && window->focusRingView() == tabbed)
                return true;
            real::key("Tab", backwards ? real::shift : 0);
            if (!real::settle())
                return false;
        }
        return false;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Slider> tabbed;
    std::shared_ptr<TextField> field;
    std::shared_ptr<KeyboardTakingButton> focusButton;
    std::shared_ptr<Slider> other;
    std::shared_ptr<SegmentedControl> segments;
    std::shared_ptr<TextField> label;
};

} // namespace

// Each click in turn, in the light and the dark look, without a window manager and under openbox; the
// keyboard reached the slider by Tab, or by Shift+Tab. Who holds the keyboard then is seen by what keys
// do, and the slider's ring is read from the screen.
TEST_F(ClickAfterTabRealInputTest, AClickTakesTheKeyboardFromATabbedSliderWhereTheControlTakesIt)
{
    enum class Clicked { field, focusButton, otherSlider, sameSlider, segments, label, background };
    struct Case {
        const char* name;
        Clicked clicked;
        bool backwards; // reached by Shift+Tab
    };
    const Case cases[] = {
        { "field", Clicked::field, false },
        { "button that takes the keyboard", Clicked::focusButton, false },
        { "other slider", Clicked::otherSlider, false },
        { "other slider, reached by Shift+Tab", Clicked::otherSlider, true },
        { "same slider", Clicked::sameSlider, false },
        { "segmented control", Clicked::segments, false },
        { "label", Clicked::label, false },
        { "background", Clicked::background, false },
    };
    for (const bool managed : { false, true }) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        std::optional<real::RunningWindowManager> manager;
        if (managed) {
            manager.emplace();
            if (!manager->started()) {
                ADD_FAILURE() << "no window manager to run: " << manager->failure();
                continue;
            }
        }
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(dark ? "dark" : "light");
            ASSERT_NO_FATAL_FAILURE(makeWindow(dark));
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                ASSERT_TRUE(tabToTheSlider(c.backwards));
                ASSERT_EQ(real::focusRingGaps(*tabbed), "") << "Tab left no ring round the slider";
                const double tabbedBefore = tabbed->doubleValue();
                switch (c.clicked) {
                case Clicked::field:
                    ASSERT_TRUE(real::clickAndSettle(*field));
                    EXPECT_EQ(window->firstResponder(), field);
                    real::key("a", real::control);
                    real::type("ab");
                    real::key("Right");
                    ASSERT_TRUE(real::settle());
                    EXPECT_EQ(field->stringValue(), "ab");
                    ASSERT_TRUE(field->currentEditor());
                    EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus());
                    break;
                case Clicked::focusButton:
                    ASSERT_TRUE(real::clickAndSettle(*focusButton));
                    EXPECT_EQ(window->firstResponder(), focusButton);
                    real::key("Right");
                    ASSERT_TRUE(real::settle());
                    break;
                case Clicked::otherSlider:
                case Clicked::sameSlider: {
                    const auto& clicked = c.clicked == Clicked::sameSlider ? tabbed : other;
                    ASSERT_TRUE(real::clickAndSettle(*clicked));
                    EXPECT_EQ(window->firstResponder(), clicked);
                    const double clickedValue = clicked->doubleValue();
                    real::key("Right");
                    ASSERT_TRUE(real::settle());
                    EXPECT_NEAR(clicked->doubleValue(), clickedValue + 0.05, 1e-9) << "the clicked slider";
                    break;
                }
                case Clicked::segments:
                    ASSERT_TRUE(real::clickAndSettle(*segments));
                    EXPECT_EQ(segments->selectedSegment(), 1);
                    break;
                case Clicked::label:
                    ASSERT_TRUE(real::clickAndSettle(*label));
                    break;
                case Clicked::background:
                    real::click(real::screenPoint(*window->contentView(), { 380, 20 }));
                    ASSERT_TRUE(real::settle());
                    break;
                }
                const bool stays = c.clicked == Clicked::segments || c.clicked == Clicked::label
                    || c.clicked == Clicked::background || c.clicked == Clicked::sameSlider;
                if (stays) {
                    EXPECT_EQ(window->firstResponder(), tabbed);
                    if (c.clicked != Clicked::sameSlider) {
                        real::key("Right");
                        ASSERT_TRUE(real::settle());
                        EXPECT_NEAR(tabbed->doubleValue(), tabbedBefore + 0.05, 1e-9) << "the keys left the slider";
                    }
                    // A click that took no keyboard leaves the ring where Tab put it.
                    if (c.clicked != Clicked::sameSlider)
                        EXPECT_EQ(real::focusRingGaps(*tabbed), "");
                } else {
                    EXPECT_EQ(tabbed->doubleValue(), tabbedBefore) << "a key still moved the tabbed slider";
                    EXPECT_NE(real::focusRingGaps(*tabbed), "") << "the tabbed slider kept its ring";
                }
                // The next case starts from a field that holds nothing, with no ring.
                field->setStringValue({});
                window->makeFirstResponder(nullptr);
                ASSERT_TRUE(real::settle());
            }
        }
        window->close();
        window.reset();
        ASSERT_TRUE(real::settle());
    }
}
