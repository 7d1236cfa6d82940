// The knob turned with a real pointer on a real X server.
#include "VURIV/Controls/Knob/Knob.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;
using namespace VURIV;
namespace real = platform::test::real;

namespace {

class KnobRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        window = Window::make(Rect(100, 300, 200, 200), { StyleMask::titled });
        knob = std::make_shared<Knob>(Rect(60, 60, 80, 80));
        window->contentView()->addSubview(knob);
        ASSERT_TRUE(real::showAndFocus(*window));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    // Drags straight up from the knob's centre, on its centre line.
    void dragUp(int pixels)
    {
        const auto centre = real::screenPoint(*knob);
        real::drag(centre, { centre.x, centre.y - pixels }, 8);
        ASSERT_TRUE(real::settle());
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Knob> knob;
};

} // namespace

// An 80-point knob sweeps its range over 80 points of travel: 40 up is half of it.
TEST_F(KnobRealInputTest, ADragUpTurnsTheKnobAndADisabledKnobIgnoresIt)
{
    dragUp(40);
    EXPECT_NEAR(knob->value(), 0.5, 0.05);
    EXPECT_FALSE(knob->manipulating());

    knob->setValue(0);
    knob->setEnabled(false);
    dragUp(40);
    EXPECT_EQ(knob->value(), 0);
}

// Bounds refused from code leave a knob that still turns; a huge range turns without trouble.
TEST_F(KnobRealInputTest, AKnobWithHugeOrRefusedBoundsStillTurns)
{
    knob->setMinimumValue(std::numeric_limits<float>::infinity());
    knob->setMaximumValue(std::numeric_limits<float>::quiet_NaN());
    dragUp(40);
    EXPECT_NEAR(knob->value(), 0.5, 0.05);

    knob->setMinimumValue(1e8f);
    EXPECT_LT(knob->minimumValue(), knob->maximumValue());
    dragUp(80);
    EXPECT_TRUE(std::isfinite(knob->value()));
    EXPECT_EQ(knob->value(), knob->maximumValue());
}
