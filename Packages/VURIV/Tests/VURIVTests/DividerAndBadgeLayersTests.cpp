/*
 * Tests two small layers: a dotted divider whose path is rebuilt from its frame, and a
 * notification badge that sizes itself to the number it shows. The divider checks are traced at
 * widths 20, 16 and 0, and the badge checks cover its minimum width, how its width follows the
 * count, its corner radius and its colours in each control state.
 */
#include "VURIV/Layers/DottedDividerLayer.hpp"
#include "VURIV/Layers/NotificationNumberLayer.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include "Platform/Graphics/StringDrawing.hpp"

#include <gtest/gtest.h>

using namespace VURIV;
using namespace platform;

TEST(DottedDividerLayer, PlacesOneDotEveryEightPointsCentredVertically)
{
    DottedDividerLayer divider;
    // A height of 6 with 4-point dots puts each dot at y = (6 − 4) / 2 = 1, which is the vertical
    // centring the test name asks for.
    divider.setFrame(Rect { Point {}, Size { 20, 6 } });
    // Exactly three 4 × 4 dots at x = 0, 8 and 16, y = 1: no more, none missing, none misplaced.
    Path expected;
    for (double x : { 0.0, 8.0, 16.0 })
        expected.addPath(Path::ellipse(Rect { Point { x, 1 }, Size { 4, 4 } }));
    EXPECT_EQ(divider.path(), expected);
    // Fill and stroke are the same translucent white, so the dots are drawn in one colour.
    EXPECT_EQ(divider.fillColor(), Color::sRGB(1, 1, 1, 0.2));
    EXPECT_EQ(divider.strokeColor(), Color::sRGB(1, 1, 1, 0.2));
    // A width of 17 still starts a dot at 16; one of 16 does not.
    divider.setFrame(Rect { Point {}, Size { 16, 6 } });
    Path two;
    for (double x : { 0.0, 8.0 })
        two.addPath(Path::ellipse(Rect { Point { x, 1 }, Size { 4, 4 } }));
    EXPECT_EQ(divider.path(), two);

    // A zero width gives an empty path, not a single dot at x = 0.
    divider.setFrame(Rect { Point {}, Size { 0, 6 } });
    EXPECT_TRUE(divider.path().isEmpty());
}

TEST(NotificationNumberLayer, IsAtLeastTwelveWideAndAsWideAsItsNumberPlusTwo)
{
    NotificationNumberLayer badge;
    // An asked width of 8 is under the minimum, so the frame is widened to 12 while the height of
    // 11 is kept.
    badge.setFrame(Rect { Point { 3, 4 }, Size { 8, 11 } });
    EXPECT_DOUBLE_EQ(badge.frame().size.width, 12);
    EXPECT_DOUBLE_EQ(badge.cornerRadius(), 5);
    // A NaN width also falls back to the minimum of 12 rather than spreading NaN through the
    // frame.
    badge.setFrame(Rect { Point { 3, 4 }, Size { std::nan(""), 11 } });
    EXPECT_DOUBLE_EQ(badge.frame().size.width, 12);

    for (long long count : { 7LL, 1234LL, 1234567890LL }) {
        badge.setCount(count);
        TextAttributes attributes;
        attributes.font = badge.numberLayer()->resolvedFont();
        // The expected width is measured with the font the inner number layer resolves. For
        // example, a count whose text measures 30 gives 32, and any text narrower than 10 gives
        // 12.
        double text = sizeWithAttributes(std::to_string(count), attributes).width;
        EXPECT_DOUBLE_EQ(badge.frame().size.width, std::max(12.0, text + 2)) << count;
        EXPECT_DOUBLE_EQ(badge.frame().origin.x, 3) << "the origin is kept";
        // The inner number layer is kept as wide as the badge, so the text is laid out across the
        // whole pill.
        EXPECT_DOUBLE_EQ(badge.numberLayer()->frame().size.width, badge.frame().size.width);
        EXPECT_DOUBLE_EQ(badge.cornerRadius(), 5);
    }
    EXPECT_EQ(badge.backgroundColor(), MUVUtils::MUVColor::buttonColor());
    EXPECT_EQ(badge.numberLayer()->foregroundColor(), MUVUtils::MUVColor::textColor());
    // The on state switches to a lightened, fully opaque secondary background and a fixed dark
    // grey for the text.
    badge.setState(ControlStateValue::on);
    EXPECT_EQ(
        badge.backgroundColor(), QRVKUtils::lighter(MUVUtils::MUVColor::secondaryColor(), 0.2).withAlphaComponent(1));
    EXPECT_EQ(badge.numberLayer()->foregroundColor(), Color::sRGB(0.11294397, 0.11294397, 0.11294397, 1));
    // Mixed is not treated as on; the background goes back to the off colour.
    badge.setState(ControlStateValue::mixed);
    EXPECT_EQ(badge.backgroundColor(), MUVUtils::MUVColor::buttonColor());
}
