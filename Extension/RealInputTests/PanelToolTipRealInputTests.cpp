// The panel's tooltips under a real pointer: every transport button says what it does, as the
// panel's other buttons do, in the panel's dark look.
#include "ConnectedPanelTest.hpp"
#include "PanelFixture.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"
#include "Platform/Testing/WindowManagerRun.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

namespace {

// The connected panel under a window manager (openbox), which takes each click in a grab of its own
// before the panel has it.
class PanelToolTipUnderWindowManagerTest : public panelTests::ConnectedPanelTest {
protected:
    void SetUp() override
    {
        MUV_START_WINDOW_MANAGER(manager);
        ConnectedPanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(real::clickAndSettle(*search->searchModeButton));
    }

    // Waits until a tooltip wait begun before the call would have run out: the main queue runs the
    // waits in the order of their ends.
    static bool pastToolTipDelay()
    {
        auto passed = std::make_shared<bool>(false);
        DispatchQueue::main()->asyncAfter(DispatchTime::now() + Window::toolTipDelay, [passed] { *passed = true; });
        return test::spinMainLoopUntil([&] { return *passed; }, 10);
    }

    std::optional<real::RunningWindowManager> manager;
};

} // namespace

// As a person meets it: resting on the trigger-mode button until its tooltip shows, then clicking it
// and typing triggers, the tooltip goes and stays away while the pointer rests there; so does the
// search button's, the pointer resting on it while the person types a search into the field.
TEST_F(PanelToolTipUnderWindowManagerTest, ATooltipPutAwayStaysAwayWhileThePersonTypes)
{
    auto& modeButton = *search->triggerModeButton;
    real::moveTo(real::screenPoint(modeButton, { 1, 1 }));
    real::moveTo(real::screenPoint(modeButton));
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip() == modeButton.toolTip(); }, 10))
        << "the tooltip shown: \"" << real::shownToolTip() << "\"";
    real::click(real::screenPoint(modeButton));
    real::type("abc");
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(search->triggerMode());
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::shownToolTip().empty(); }, 10));
    ASSERT_TRUE(pastToolTipDelay());
    EXPECT_EQ(real::shownToolTip(), "") << "the trigger-mode button's tooltip came back";

    ASSERT_TRUE(real::clickAndSettle(*search->searchModeButton));
    ASSERT_TRUE(real::clickAndSettle(*search->searchField));
    const auto& searchButton = *search->searchButton;
    ASSERT_FALSE(searchButton.toolTip().empty());
    real::moveTo(real::screenPoint(searchButton));
    real::type("thunder");
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(pastToolTipDelay());
    EXPECT_EQ(real::shownToolTip(), "") << "the search button's tooltip showed over the typing";
    auto* editor = search->searchField->currentEditor();
    EXPECT_TRUE(editor && editor->string().ends_with("thunder")) << (editor ? editor->string() : "no editor");
}
