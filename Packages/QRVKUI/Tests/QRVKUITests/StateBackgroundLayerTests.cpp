/*
 * Tests ComponentColor, the per-key pairs of selected and unselected colours, and
 * StateBackgroundLayer, which paints its background and border from those pairs according to a
 * control state. They cover the defaults and the fallback for a missing entry, the colour chosen
 * for each state, when changes to a shared set take effect, and the corner radius as the width
 * changes. One test checks that a default set and an existing layer follow an appearance change
 * made after they were created. Colours are compared through the layer's own getters, except in
 * the appearance test, which rasterises the layer and samples a pixel.
 */
#include "QRVKUI/Layers/StateBackgroundLayer.hpp"

#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/CGImage.hpp"

#include <gtest/gtest.h>

using namespace QRVKUI;
using platform::Color;
using platform::ControlStateValue;
using Key = ComponentColor::Key;

TEST(ComponentColor, DefaultsAndMissingEntries)
{
    // A default set gives each named key the accent as its selected colour and its own system
    // colour as the unselected one.
    ComponentColor colors;
    EXPECT_EQ(colors[Key::background], SelectedColor(Color::controlAccentColor(), Color::controlBackgroundColor()));
    EXPECT_EQ(colors[Key::text], SelectedColor(Color::controlAccentColor(), Color::controlTextColor()));
    EXPECT_EQ(colors[Key::stroke], SelectedColor(Color::controlAccentColor(), Color::controlColor()));
    // An empty collection removes every entry, so every key falls back to the accent over the
    // plain control colour.
    colors.setCollection({});
    for (auto key : ComponentColor::allCases)
        EXPECT_EQ(colors[key], SelectedColor(Color::controlAccentColor(), Color::controlColor()));
}

TEST(StateBackgroundLayer, SelectedColourOnlyWhileOn)
{
    StateBackgroundLayer layer;
    EXPECT_TRUE(layer.masksToBounds());
    EXPECT_EQ(layer.borderWidth(), 0);
    EXPECT_EQ(layer.backgroundColor(), Color::controlBackgroundColor());
    EXPECT_EQ(layer.borderColor(), Color::controlColor());

    struct Case {
        ControlStateValue state;
        Color background;
        Color border;
    };
    // Only the on state uses the selected colours; mixed and off both use the unselected ones.
    const Case cases[] = {
        { ControlStateValue::on, Color::controlAccentColor(), Color::controlAccentColor() },
        { ControlStateValue::mixed, Color::controlBackgroundColor(), Color::controlColor() },
        { ControlStateValue::off, Color::controlBackgroundColor(), Color::controlColor() },
    };
    for (auto& c : cases) {
        layer.setState(c.state);
        EXPECT_EQ(layer.backgroundColor(), c.background) << c.state.rawValue;
        EXPECT_EQ(layer.borderColor(), c.border) << c.state.rawValue;
    }
}

TEST(StateBackgroundLayer, HeldSetChangesShowOnlyAfterAssignment)
{
    StateBackgroundLayer layer;
    // The layer holds this same shared set, so changes made through the pointer reach it without
    // another setColors call.
    auto colors = std::make_shared<ComponentColor>();
    layer.setColors(colors);
    auto red = Color::sRGB(1, 0, 0);
    // Changing the set does not repaint the layer: its background stays at the old colour until
    // the state is set again.
    colors->set(Key::background, { red, red });
    EXPECT_EQ(layer.backgroundColor(), Color::controlBackgroundColor());
    // Setting the state, even to the same off value, makes the layer read the set again and take
    // up the red.
    layer.setState(ControlStateValue::off);
    EXPECT_EQ(layer.backgroundColor(), red);
}

TEST(StateBackgroundLayer, CornerRadiusReadsZeroWhileTwiceItExceedsTheWidth)
{
    StateBackgroundLayer layer;
    struct Case {
        double width;
        double expected;
    };
    // The stored radius stays 8 throughout; only the reading changes.
    for (auto c : { Case { 0, 0 }, Case { 15, 0 }, Case { 16, 8 }, Case { 100, 8 }, Case { 15.9, 0 } }) {
        // The radius reads 0 while twice the stored 8 exceeds the width. At 15 or 15.9, 16 is
        // larger, so it reads 0; at 16 the two are equal, so 8 is shown.
        layer.setBounds(platform::Rect(0, 0, c.width, 40));
        EXPECT_EQ(layer.cornerRadius(), c.expected) << c.width;
    }
    // A copy starts from the initial values, whatever its source held.
    layer.setState(ControlStateValue::on);
    // Copy construction does not carry over the on state or its colours: the copy reads off with
    // the default background.
    StateBackgroundLayer copy(layer);
    EXPECT_EQ(copy.state(), ControlStateValue::off);
    EXPECT_EQ(copy.backgroundColor(), Color::controlBackgroundColor());
}

TEST(ComponentColor, ADefaultSetFollowsAnAppearanceChangeMadeAfterIt)
{
    using platform::Appearance;
    // The current appearance is saved so it can be put back at the end and later tests are not
    // affected.
    const auto before = Appearance::applicationAppearance();
    Appearance::setApplicationAppearance(Appearance::named(Appearance::aquaName));
    ComponentColor colors;
    StateBackgroundLayer layer;
    layer.setFrame({ 0, 0, 4, 4 });
    // Rasterises the 4 by 4 layer and returns the red of its middle pixel (2, 2), or −1 if no
    // image was made, so that case fails the near-checks.
    auto drawnRed = [&] {
        auto image = QRVKUtils::rasterize(layer, std::nullopt, false, platform::ImageInterpolation::none);
        return image ? image->bitmap().colorAt(2, 2).red : -1.0;
    };
    // Light: a white control background; dark: a near-black one, with no new set or layer made.
    EXPECT_DOUBLE_EQ(colors[Key::background].unselected.redComponent(), 1);
    // Under the light appearance, the set's unselected background has red 1 and the rasterised
    // layer draws within 0.01 of it.
    EXPECT_NEAR(drawnRed(), 1, 0.01);
    Appearance::setApplicationAppearance(Appearance::named(Appearance::darkAquaName));
    // After the switch to dark, the same set and the same layer, with nothing rebuilt, resolve red
    // to 0.118.
    EXPECT_DOUBLE_EQ(colors[Key::background].unselected.redComponent(), 0.118);
    EXPECT_NEAR(drawnRed(), 0.118, 0.01);
    // A colour drawn under a view's own look resolves against that look.
    {
        Appearance::Scope light(Appearance::named(Appearance::aquaName));
        EXPECT_NEAR(drawnRed(), 1, 0.01);
    }
    // Puts back the appearance saved at the start.
    Appearance::setApplicationAppearance(before);
}
