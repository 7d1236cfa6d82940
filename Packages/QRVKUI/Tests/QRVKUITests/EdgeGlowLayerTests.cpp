/*
 * Checks the edge-glow layer's set-up for each side, and what each of its two copy constructors
 * keeps.
 */
#include "QRVKUI/Layers/EdgeGlowLayer.hpp"

#include "Platform/Graphics/Path.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

using namespace QRVKUI;
using namespace platform;

TEST(EdgeGlowLayer, GlowsAtTheNamedEdge)
{
    struct Case {
        ResizeSide side;
        double firstAlpha, lastAlpha;
        // The masked-corner value expected for the side, compared as a whole.
        unsigned corners;
    } cases[] = {
        { ResizeSide::left, 0.7, 0, 5 },
        { ResizeSide::right, 0, 0.7, 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.side));
        EdgeGlowLayer layer(c.side);
        EXPECT_EQ(layer.side(), c.side);
        // Two white stops along a horizontal gradient from (0, 0) to (1, 0): 0.7 alpha at the
        // named edge, clear at the other; only "colors" may animate.
        ASSERT_EQ(layer.colors().size(), 2u);
        EXPECT_EQ(layer.colors()[0], Color::whiteColor().withAlphaComponent(c.firstAlpha));
        EXPECT_EQ(layer.colors()[1], Color::whiteColor().withAlphaComponent(c.lastAlpha));
        EXPECT_EQ(layer.maskedCorners(), c.corners);
        EXPECT_EQ(layer.cornerRadius(), 8);
        EXPECT_TRUE(layer.masksToBounds());
        EXPECT_EQ(layer.startPoint(), Point(0, 0));
        EXPECT_EQ(layer.endPoint(), Point(1, 0));
        EXPECT_FALSE(layer.allowActions());
        EXPECT_EQ(layer.allowedActionArray(), std::vector<std::string> { "colors" });
    }
}

TEST(EdgeGlowLayer, CopyingFromAnotherLayerLogsAndIsNotSetUp)
{
    test::LogCapture log;
    Layer source;
    source.setCornerRadius(3);
    // Built from a plain layer the glow logs, keeps the source's corner radius of 3, falls back to
    // the left side and gets no colors.
    EdgeGlowLayer layer(source);
    EXPECT_TRUE(log.contains("init(layer:) has not been implemented"));
    EXPECT_EQ(layer.side(), ResizeSide::left);
    EXPECT_TRUE(layer.colors().empty());
    EXPECT_EQ(layer.cornerRadius(), 3);

    // A copy of a glow keeps its side and set-up.
    EdgeGlowLayer right(ResizeSide::right);
    EdgeGlowLayer copy(right);
    EXPECT_EQ(copy.side(), ResizeSide::right);
    EXPECT_EQ(copy.maskedCorners(), 10u);
}
