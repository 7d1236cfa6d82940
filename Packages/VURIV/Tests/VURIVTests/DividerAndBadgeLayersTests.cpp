#include "VURIV/Layers/DottedDividerLayer.hpp"
#include "VURIV/Layers/NotificationNumberLayer.hpp"

#include "Platform/Graphics/StringDrawing.hpp"

#include <gtest/gtest.h>

using namespace VURIV;
using namespace platform;

TEST(DottedDividerLayer, PlacesOneDotEveryEightPointsCentredVertically)
{
    DottedDividerLayer divider;
    divider.setFrame(Rect { Point {}, Size { 20, 6 } });
    auto bounds = divider.path().boundingBox();
    EXPECT_DOUBLE_EQ(bounds.origin.x, 0);
    EXPECT_DOUBLE_EQ(bounds.origin.y, 1);
    EXPECT_DOUBLE_EQ(bounds.maxX(), 20) << "the last of the dots at 0, 8 and 16 ends at 20";
    EXPECT_DOUBLE_EQ(bounds.size.height, 4);

    divider.setFrame(Rect { Point {}, Size { 0, 6 } });
    EXPECT_TRUE(divider.path().isEmpty());
}

TEST(NotificationNumberLayer, IsAtLeastTwelveWideAndAsWideAsItsNumberPlusTwo)
{
    NotificationNumberLayer badge;
    badge.setFrame(Rect { Point { 3, 4 }, Size { 8, 11 } });
    EXPECT_DOUBLE_EQ(badge.frame().size.width, 12);
    EXPECT_DOUBLE_EQ(badge.cornerRadius(), 5);
    badge.setFrame(Rect { Point { 3, 4 }, Size { std::nan(""), 11 } });
    EXPECT_DOUBLE_EQ(badge.frame().size.width, 12);

    for (long long count : { 7LL, 1234LL, 1234567890LL }) {
        badge.setCount(count);
        TextAttributes attributes;
        attributes.font = badge.numberLayer()->resolvedFont();
        double text = sizeWithAttributes(std::to_string(count), attributes).width;
        EXPECT_DOUBLE_EQ(badge.frame().size.width, std::max(12.0, text + 2)) << count;
        EXPECT_DOUBLE_EQ(badge.frame().origin.x, 3) << "the origin is kept";
        EXPECT_DOUBLE_EQ(badge.numberLayer()->frame().size.width, badge.frame().size.width);
        EXPECT_DOUBLE_EQ(badge.cornerRadius(), 5);
    }
    auto off = badge.backgroundColor();
    badge.setState(ControlStateValue::on);
    EXPECT_NE(badge.backgroundColor(), off);
}
