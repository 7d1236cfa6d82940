// The panel's tooltips under a real pointer: every transport button says what it does, as the
// panel's other buttons do, in the panel's dark look.
#include "PanelFixture.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace platform;
namespace real = platform::test::real;

namespace {

class PanelToolTipRealInputTest : public panelTests::PanelTest {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        PanelTest::SetUp();
    }
    test::LogCapture quiet;
};

} // namespace

TEST_F(PanelToolTipRealInputTest, EveryTransportButtonShowsWhatItDoesInADarkTooltip)
{
    showPanel();
    auto panelWindow = window->panelWindow();
    ASSERT_TRUE(real::showAndFocus(*panelWindow));
    const std::pair<std::shared_ptr<Button>, std::string> buttons[] = {
        { panel->seekToStartButton, "Go to the start in MUV" },
        { panel->previousMarkerButton, "Go to the previous marker in MUV" },
        { panel->stepBackButton, "Step back in MUV" },
        { panel->playButton, "Play or stop MUV" },
        { panel->stepForwardButton, "Step forward in MUV" },
        { panel->nextMarkerButton, "Go to the next marker in MUV" },
        { panel->seekToEndButton, "Go to the end in MUV" },
    };
    for (const auto& [button, text] : buttons) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(button);
        // Onto the button from its side, and resting there.
        real::moveTo(real::screenPoint(*button, { 1, 1 }));
        real::moveTo(real::screenPoint(*button));
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == text; }, 10))
            << "the tooltip shown: \"" << real::shownToolTip() << "\"";
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::readInk(real::shownToolTipPixels()).ink > 20; }, 10))
            << "the tooltip shows no text";
        const auto reading = real::readInk(real::shownToolTipPixels());
        EXPECT_LT(reading.ground, 0.35) << "a pale tooltip over the dark panel: " << reading;
    }
}
