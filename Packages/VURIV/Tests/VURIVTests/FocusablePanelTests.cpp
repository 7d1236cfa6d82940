/*
 * Tests the focusable panel: its construction, the skin that turns it into a borderless, floating,
 * dark rounded box, a border that follows key status, a mode that never takes key focus, and a
 * resizable flag stored apart from the style mask. The fixture makes a titled, resizable 240 × 160
 * panel and applies the skin in SetUp, so every test starts from the skinned look. TearDown closes
 * the panel and spins the main loop briefly, so the close is handled before the next test.
 */
#include "VURIV/Windows/PortablePanels/FocusablePanel.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace VURIV;
using namespace platform;

namespace {

class FocusablePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = FocusablePanel::make({ 200, 200, 240, 160 }, { StyleMask::titled | StyleMask::resizable });
        panel->updateSkin();
    }
    void TearDown() override
    {
        panel->close();
        test::spinMainLoop(0.01);
    }
    // The skin is drawn on the content view's layer, so corner radius, background and border are
    // read from there.
    std::shared_ptr<Layer> layer() const { return panel->contentView()->layer(); }
    std::shared_ptr<FocusablePanel> panel;
};

} // namespace

TEST_F(FocusablePanelTest, MakeGivesAContentViewAndRegistersThePanel)
{
    ASSERT_TRUE(panel->contentView());
    // The content view covers the whole 240 × 160 content area from the origin, whatever the
    // panel's screen position.
    EXPECT_EQ(panel->contentView()->frame(), Rect(0, 0, 240, 160));
    const auto windows = Application::shared()->windows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), panel), windows.end());
}

TEST_F(FocusablePanelTest, SkinMakesABorderlessFloatingDarkBox)
{
    // The skin removes the titled bit that the fixture asked for when it made the panel.
    EXPECT_FALSE(panel->styleMask().contains(StyleMask::titled));
    EXPECT_EQ(panel->level(), WindowLevel::floating);
    EXPECT_TRUE(panel->hidesOnDeactivate());
    EXPECT_EQ(panel->backgroundColor(), Color::clearColor());
    EXPECT_EQ(layer()->cornerRadius(), 12);
    // The background is an even grey of 22 / 255 in each channel.
    EXPECT_EQ(layer()->backgroundColor(), Color::sRGB(22.0 / 255, 22.0 / 255, 22.0 / 255));
    // Until the first focus change the layer keeps no border.
    EXPECT_EQ(layer()->borderWidth(), 0);
}

TEST_F(FocusablePanelTest, BorderFollowsKeyStatus)
{
    panel->makeKeyAndOrderFront();
    // Key status arrives through the main loop, so the test spins it until the panel is key or the
    // wait runs out.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->isKeyWindow(); }, 20));
    EXPECT_TRUE(panel->isFocused());
    // Becoming key gives a 1-point border in the secondary colour.
    EXPECT_EQ(layer()->borderWidth(), 1);
    EXPECT_EQ(layer()->borderColor(), MUVUtils::MUVColor::secondaryColor());

    // The normal colour shows at once; the active one only from the next focus change.
    const auto red = Color::sRGB(1, 0, 0);
    const auto green = Color::sRGB(0, 1, 0);
    panel->setBorderColor(red);
    EXPECT_EQ(layer()->borderColor(), red);
    panel->setBorderActiveColor(green);
    EXPECT_EQ(layer()->borderColor(), red);
    panel->setFocused(true);
    EXPECT_EQ(layer()->borderColor(), green);

    // Resigning key clears focus, and the border goes back to the normal colour set earlier.
    panel->resignKeyWindow();
    EXPECT_FALSE(panel->isFocused());
    EXPECT_EQ(layer()->borderColor(), red);
}

TEST_F(FocusablePanelTest, WithoutKeyFocusThePanelNeverBecomesKey)
{
    // With key focus off, the panel refuses both key-window and first-responder status.
    panel->setNeedsKeyFocus(false);
    EXPECT_FALSE(panel->canBecomeKeyWindow());
    EXPECT_FALSE(panel->acceptsFirstResponder());
    panel->makeKeyAndOrderFront();
    // The short spin gives any pending key change time to arrive before the check.
    test::spinMainLoop(0.05);
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_FALSE(panel->isFocused());
}

TEST_F(FocusablePanelTest, ResizableIsTheStoredFlag)
{
    EXPECT_TRUE(panel->isResizable());
    // setResizable updates both the stored flag and the resizable bit of the style mask.
    panel->setResizable(false);
    EXPECT_FALSE(panel->styleMask().contains(StyleMask::resizable));
    EXPECT_FALSE(panel->isResizable());
    // A direct mask change leaves the flag alone.
    panel->setStyleMask({ panel->styleMask().rawValue | StyleMask::resizable });
    EXPECT_FALSE(panel->isResizable());
    panel->setResizable(true);
    EXPECT_TRUE(panel->isResizable());
}
