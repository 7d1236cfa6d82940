// Rounded rectangles and their rings covered from their geometry must look like Qt's fill of the
// same outline: each pixel's coverage within a level or two.
#include "Platform/Graphics/Path.hpp"
#include "Platform/Qt/Graphics/Painter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace platform;

namespace {

// The fill-reuse mode is set through a static call, so this puts keptCoverage back however the
// test ends, for the tests that follow.
struct ReuseSwitch {
    ~ReuseSwitch() { qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage); }
};

// The outline a layer fills for its background (ring 0) or border.
qt::PathData outline(const qt::RoundedRectShape& shape)
{
    // Rebuilds the outline a layer fills: the outer rounded rectangle and, for a ring, an inner
    // one. The inner one is inset by the ring width, and its radius shrinks by the same amount,
    // floored at zero.
    const Rect bounds { shape.rect.x, shape.rect.y, shape.rect.width, shape.rect.height };
    auto rounded = [&](const Rect& r, double radius) {
        return radius > 0 ? Path::roundedRect(r, radius, shape.corners) : Path::rect(r);
    };
    Path path = rounded(bounds, shape.radius);
    if (shape.ringWidth > 0) {
        // standardized turns the negative-size case into a positive rectangle before the inset.
        const Rect inner = bounds.standardized().insetBy(shape.ringWidth, shape.ringWidth);
        // An inset with no area adds no inner outline, so a border wider than half the rectangle
        // fills solid.
        if (inner.size.width > 0 && inner.size.height > 0)
            path.addPath(rounded(inner, shape.radius > 0 ? std::max(0.0, shape.radius - shape.ringWidth) : 0));
    }
    return path.toPathData();
}

// Draws white on a fresh 120 × 120 bitmap. The geometry path must report success; the outline path
// passes true as the third argument only for rings.
qt::Bitmap draw(const qt::RoundedRectShape& shape, const qt::Transform& transform, bool fromGeometry)
{
    qt::Bitmap bitmap(120, 120);
    qt::Painter painter(bitmap);
    painter.setTransform(transform);
    const qt::Rgba white { 1, 1, 1, 1 };
    if (fromGeometry)
        EXPECT_TRUE(painter.fillShapeReusingPixels(shape, white));
    else
        painter.fillPath(outline(shape), white, shape.ringWidth > 0);
    return bitmap;
}

// The largest difference in coverage (alpha of a white fill) between two pictures.
int largestDifference(const qt::Bitmap& a, const qt::Bitmap& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, std::abs(int(a.pixel(x, y) >> 24) - int(b.pixel(x, y) >> 24)));
    return largest;
}

int coveredPixels(const qt::Bitmap& bitmap)
{
    int count = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            count += (bitmap.pixel(x, y) >> 24) != 0;
    return count;
}

} // namespace

TEST(ShapeCoverage, MatchesQtsFillOfTheSameOutline)
{
    ReuseSwitch restore;
    struct Case {
        const char* name;
        qt::RectF rect;
        double radius;
        unsigned corners;
        double ring;
    };
    // corners is a bit mask with 15 for all four. A radius of 40 exceeds half the height of 20, so
    // it must clamp. The negative-size case spans the same x 2 to 38 and y 3 to 23 as the first
    // case, with its origin at the opposite corner.
    const Case cases[] = {
        { "rectangle", { 2, 3, 36, 20 }, 0, 15, 0 },
        { "small radius", { 2, 3, 36, 20 }, 4, 15, 0 },
        { "fractional size", { 2.3, 3.7, 12.6, 9.35 }, 3.3, 15, 0 },
        { "half the height", { 2, 3, 36, 20 }, 10, 15, 0 },
        { "radius past half, clamped", { 2, 3, 36, 20 }, 40, 15, 0 },
        { "circle", { 2, 3, 25, 25 }, 12.5, 15, 0 },
        { "two corners", { 2, 3, 30, 18 }, 6, 1 | 8, 0 },
        { "one pixel wide", { 2, 3, 1, 20 }, 0.5, 15, 0 },
        { "border", { 2, 3, 36, 20 }, 4, 15, 1 },
        { "border, square", { 2, 3, 36, 20 }, 0, 15, 1.5 },
        { "thin border", { 2, 3, 30, 18 }, 6, 15, 0.5 },
        { "border past the radius", { 2, 3, 30, 18 }, 2, 15, 3 },
        { "border of a pill", { 2, 3, 36, 16 }, 8, 15, 1 },
        { "border, two corners", { 2, 3, 30, 18 }, 6, 2 | 4, 1.25 },
        { "border wider than half", { 2, 3, 30, 18 }, 6, 15, 10 },
        { "negative size", { 38, 23, -36, -20 }, 4, 15, 1 },
    };
    // Scales and offsets only. Fractional offsets put edges between pixel centres, negative scales
    // mirror the bitmap, and unequal scales make round corners elliptical.
    const qt::Transform transforms[] = {
        { 1, 0, 0, 1, 0, 0 }, { 1, 0, 0, 1, 0.25, 0.5 }, { 1, 0, 0, 1, 0.37, 0.61 }, { 2, 0, 0, 2, 0, 0 },
        { 2, 0, 0, 2, 0.5, 0.25 }, { 2, 0, 0, -2, 0.3, 100.7 }, // y up
        { 1.5, 0, 0, 1.5, 0.1, 0.9 }, { 2, 0, 0, 1.25, 0.2, 0.45 }, // elliptical corners
        { -1.5, 0, 0, 1.5, 110.3, 0.2 }, // x mirrored
    };
    for (const Case& c : cases) {
        for (const qt::Transform& t : transforms) {
            SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(t.m11) + " " + std::to_string(t.m22)
                + ", offset " + std::to_string(t.dx) + " " + std::to_string(t.dy));
            const qt::RoundedRectShape shape { c.rect, c.radius, c.corners, c.ring };
            // Qt's plain fill of the outline is the reference.
            qt::Painter::setFillReuse(qt::Painter::FillReuse::plainFill);
            const qt::Bitmap qt = draw(shape, t, false);
            qt::Painter::setFillReuse(qt::Painter::FillReuse::coverageEachTime);
            const qt::Bitmap own = draw(shape, t, true);
            // No pixel may differ by more than 2 of 255 alpha levels.
            EXPECT_LE(largestDifference(qt, own), 2);
            // This guards against both pictures being blank, where the match would prove nothing.
            EXPECT_GT(coveredPixels(own), 0);
            // With keptCoverage, two more drawings of the same shape and transform must each equal
            // the freshly computed one exactly.
            qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage);
            EXPECT_EQ(largestDifference(own, draw(shape, t, true)), 0);
            EXPECT_EQ(largestDifference(own, draw(shape, t, true)), 0);
        }
    }
}

// Zero width, zero height or both cover no pixel, with or without a ring, even at scale 2 and a
// half-pixel offset.
TEST(ShapeCoverage, EmptyShapesCoverNothing)
{
    ReuseSwitch restore;
    qt::Painter::setFillReuse(qt::Painter::FillReuse::coverageEachTime);
    for (const qt::RectF rect : { qt::RectF { 5, 5, 0, 20 }, qt::RectF { 5, 5, 20, 0 }, qt::RectF { 5, 5, 0, 0 } }) {
        for (const double ring : { 0.0, 1.0 }) {
            const qt::RoundedRectShape shape { rect, 4, 15, ring };
            EXPECT_EQ(coveredPixels(draw(shape, { 2, 0, 0, 2, 0.5, 0.5 }, true)), 0);
        }
    }
}
