/*
 * Checks that Rect::contains is half-open: a rect at (10, 20) sized 30 × 40 holds points from x 10
 * and y 20 up to, but not including, x 40 and y 60.
 */
#include "Platform/Graphics/Geometry.hpp"

#include <gtest/gtest.h>

using namespace platform;

TEST(Geometry, RectContainsMinimumEdgesButNotMaximumEdges)
{
    const Rect r { 10, 20, 30, 40 };
    EXPECT_TRUE(r.contains(Point { 10, 20 }));
    EXPECT_TRUE(r.contains(Point { 39.999, 59.999 }));
    EXPECT_FALSE(r.contains(Point { 40, 30 }));
    EXPECT_FALSE(r.contains(Point { 20, 60 }));
}
