/*
 * Renders small layer trees with LayerRenderer and checks chosen pixels. Several tests also
 * compare the whole bitmap with a reference through matchesGolden. Each tree starts from canvas, a
 * white root of a given size, with children made by box or by the specific layer types. Layer
 * coordinates are y-up unless geometry is flipped, so image row 0 shows the root's maximum y. The
 * cases cover clipping to chosen rounded corners, borders, gradients, filled and stroked shapes,
 * text alignment and truncation, contents gravity, group opacity, scale, rendering into an
 * existing bitmap, flipping, hidden layers, shadows and trimmed paths.
 */
#include "BoxLayer.hpp"
#include "GoldenImage.hpp"

#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/GradientLayer.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "Platform/Qt/Graphics/Painter.hpp"

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::box;
using platform::testing::matchesGolden;

namespace {

// The white background makes untouched pixels read near 1 in red, green and blue, which many
// checks use to mean nothing was drawn there.
std::shared_ptr<Layer> canvas(double width, double height)
{
    auto root = Layer::make();
    root->setFrame({ 0, 0, width, height });
    root->setBackgroundColor(Color::sRGB(1, 1, 1));
    return root;
}

// A 20 × 10 point picture: left half red, right half blue, drawn at whatever size is needed.
std::shared_ptr<Image> twoToneImage()
{
    // Splits r's width in half, so the red and blue boundary stays in the middle at whatever size
    // the image is drawn.
    return Image::withSize({ 20, 10 }, false, [](const Rect& r) {
        auto* context = GraphicsContext::current();
        context->setFillColor(Color::sRGB(1, 0, 0));
        context->fillRect({ 0, 0, r.width() / 2, r.height() });
        context->setFillColor(Color::sRGB(0, 0, 1));
        context->fillRect({ r.width() / 2, 0, r.width() / 2, r.height() });
        return true;
    });
}

// x and y are bitmap pixels, with row 0 at the top of the image.
qt::Rgba at(const qt::Bitmap& bitmap, int x, int y)
{
    return bitmap.colorAt(x, y);
}

// A rounded box whose top corners only are rounded, filled by a sublayer it clips.
std::shared_ptr<Layer> roundedMaskScene()
{
    auto root = canvas(60, 40);
    auto clip = box({ 5, 5, 50, 30 }, Color::sRGB(0, 0, 1));
    clip->setCornerRadius(12);
    clip->setMaskedCorners(minXMaxYCorner | maxXMaxYCorner);
    clip->setMasksToBounds(true);
    // The orange child overflows the clip by 10 points on every side, so what shows depends only
    // on the clip's rounded mask.
    clip->addSublayer(box({ -10, -10, 70, 50 }, Color::sRGB(1, 0.5, 0)));
    root->addSublayer(clip);
    return root;
}

} // namespace

TEST(LayerRenderer, RoundedMaskClipsSublayersOnMaskedCornersOnly)
{
    auto root = roundedMaskScene();
    const auto bitmap = LayerRenderer::render(*root, 1);
    ASSERT_EQ(bitmap.width(), 60);
    ASSERT_EQ(bitmap.height(), 40);
    // y-up: the maximum-y corners are at the top of the image. The top-left corner pixel of the
    // box stays white (rounded away); the bottom-left one is orange (square corner).
    EXPECT_GT(at(bitmap, 5, 5).green, 0.9);
    EXPECT_GT(at(bitmap, 5, 34).red, 0.9);
    EXPECT_LT(at(bitmap, 5, 34).blue, 0.1);
    EXPECT_TRUE(matchesGolden(bitmap, "rounded-mask"));
}

TEST(LayerRenderer, BorderIsDrawnInsideTheBoundsAboveSublayers)
{
    auto root = canvas(40, 40);
    auto framed = box({ 5, 5, 30, 30 }, Color::sRGB(1, 1, 1));
    // The 3-point border lies inside the box's edge at x 5, covering x 5 to 8, so column 6 is
    // under it. The red child spans y 15 to 25 on the canvas, which is image rows 15 to 25.
    framed->setBorderWidth(3);
    framed->setBorderColor(Color::sRGB(0, 0.6, 0));
    framed->setCornerRadius(8);
    framed->addSublayer(box({ 0, 10, 30, 10 }, Color::sRGB(1, 0, 0)));
    root->addSublayer(framed);
    const auto bitmap = LayerRenderer::render(*root, 1);
    EXPECT_GT(at(bitmap, 6, 20).green, 0.5); // the border covers the sublayer's left end
    EXPECT_LT(at(bitmap, 6, 20).red, 0.1);
    EXPECT_GT(at(bitmap, 20, 20).red, 0.9);
    EXPECT_TRUE(matchesGolden(bitmap, "border"));
}

// Drawn from the border's geometry and, with plain fills, as a path: either way no hole is left.
TEST(LayerRenderer, ABorderWiderThanHalfTheLayerCoversAllOfIt)
{
    // The same scene runs under both fill-reuse modes. The mode is set on qt::Painter itself, so
    // it is restored to keptCoverage after the loop.
    for (const auto reuse : { qt::Painter::FillReuse::keptCoverage, qt::Painter::FillReuse::plainFill }) {
        qt::Painter::setFillReuse(reuse);
        auto root = canvas(40, 30);
        auto framed = box({ 5, 5, 30, 18 }, Color::sRGB(1, 0, 0));
        // Two 10-point borders add up to more than the 18-point height, so the border's inner
        // edges cross. The middle pixel (20, 15) must still be green.
        framed->setBorderWidth(10);
        framed->setBorderColor(Color::sRGB(0, 0.6, 0));
        framed->setCornerRadius(4);
        root->addSublayer(framed);
        const auto bitmap = LayerRenderer::render(*root, 1);
        EXPECT_LT(at(bitmap, 20, 15).red, 0.1); // the middle of the layer
        EXPECT_GT(at(bitmap, 20, 15).green, 0.5);
    }
    qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage);
}

TEST(LayerRenderer, GradientRunsFromStartToEndPoint)
{
    auto root = canvas(40, 20);
    auto gradient = GradientLayer::make();
    gradient->setFrame({ 0, 0, 40, 20 });
    gradient->setColors({ Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1) });
    // Unit coordinates from (0, 0.5) to (1, 0.5) run left to right, so column 20 of 40 is about
    // half red.
    gradient->setStartPoint({ 0, 0.5 });
    gradient->setEndPoint({ 1, 0.5 });
    root->addSublayer(gradient);
    const auto bitmap = LayerRenderer::render(*root, 1);
    EXPECT_GT(at(bitmap, 0, 10).red, 0.9);
    EXPECT_GT(at(bitmap, 39, 10).blue, 0.9);
    EXPECT_NEAR(at(bitmap, 20, 10).red, 0.5, 0.1);
    EXPECT_TRUE(matchesGolden(bitmap, "gradient"));
}

TEST(LayerRenderer, ShapeIsFilledThenStroked)
{
    auto root = canvas(40, 40);
    auto shape = ShapeLayer::make();
    shape->setFrame({ 0, 0, 40, 40 });
    shape->setPath(Path::ellipse({ 5, 5, 30, 30 }));
    shape->setFillColor(Color::sRGB(1, 0.8, 0));
    shape->setStrokeColor(Color::sRGB(0, 0, 0));
    // Line width 4 covers 2 points on each side of the outline. Pixel (20, 5) sits on the
    // ellipse's top, at y 35 in y-up terms.
    shape->setLineWidth(4);
    root->addSublayer(shape);
    const auto bitmap = LayerRenderer::render(*root, 1);
    EXPECT_GT(at(bitmap, 20, 20).green, 0.7);
    EXPECT_LT(at(bitmap, 20, 5).red, 0.2); // the stroke on the outline
    EXPECT_GT(at(bitmap, 1, 1).red, 0.9); // outside: the white canvas
    EXPECT_TRUE(matchesGolden(bitmap, "shape"));
}

TEST(LayerRenderer, TextIsAlignedAndTruncated)
{
    auto root = canvas(120, 80);
    const auto font = Font::systemFontOfSize(12);
    const TextLayerAlignmentMode modes[]
        = { TextLayerAlignmentMode::left, TextLayerAlignmentMode::center, TextLayerAlignmentMode::right };
    // Frames start at y 60, 40 and 20, so in the 80-point-high picture the lines' top rows are 2,
    // 22 and 42. The truncated line, at y 0, starts at row 62.
    double y = 60;
    for (auto mode : modes) {
        auto text = TextLayer::make();
        text->setFrame({ 0, y, 120, 18 });
        text->setString(std::string("Hi"));
        text->setFont(font);
        text->setFontSize(12);
        text->setForegroundColor(Color::sRGB(0, 0, 0));
        text->setAlignmentMode(mode);
        root->addSublayer(text);
        y -= 20;
    }
    auto truncated = TextLayer::make();
    truncated->setFrame({ 0, 0, 70, 18 });
    truncated->setString(std::string("A long text that is cut"));
    truncated->setFont(font);
    truncated->setFontSize(12);
    truncated->setForegroundColor(Color::sRGB(0, 0, 0));
    truncated->setTruncationMode(TextLayerTruncationMode::end);
    root->addSublayer(truncated);

    const auto bitmap = LayerRenderer::render(*root, 1);
    // True when any pixel in the 18 rows from top, within columns x0 up to x1, has red below 0.5,
    // meaning ink on the white canvas.
    auto inkInColumns = [&](int top, int x0, int x1) {
        for (int row = top; row < top + 18; ++row)
            for (int x = x0; x < x1; ++x)
                if (at(bitmap, x, row).red < 0.5)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkInColumns(2, 0, 20)); // left-aligned "Hi" at the top
    EXPECT_FALSE(inkInColumns(2, 50, 120));
    EXPECT_TRUE(inkInColumns(22, 50, 70)); // centred
    EXPECT_FALSE(inkInColumns(22, 0, 40));
    EXPECT_TRUE(inkInColumns(42, 100, 120)); // right-aligned
    EXPECT_FALSE(inkInColumns(42, 0, 80));
    EXPECT_FALSE(inkInColumns(62, 70, 120)); // the truncated line stays inside its 70 points
    EXPECT_TRUE(matchesGolden(bitmap, "text"));
}

TEST(LayerRenderer, ContentsGravityAspectFillAndCenter)
{
    auto root = canvas(70, 30);
    auto fill = Layer::make();
    fill->setFrame({ 0, 0, 30, 30 });
    fill->setContents(twoToneImage());
    // Aspect fill scales 20 × 10 by 3 to 60 × 30 and centres it, so 15 points hang over each side.
    // masksToBounds cuts that overhang, leaving red at x 0 to 15 and blue at x 15 to 30.
    fill->setContentsGravity(ContentsGravity::resizeAspectFill);
    fill->setMasksToBounds(true);
    auto center = Layer::make();
    center->setFrame({ 40, 0, 30, 30 });
    center->setContents(twoToneImage());
    // Centre gravity keeps 20 × 10 in the middle of the square, spanning x 45 to 65 and image rows
    // 10 to 20.
    center->setContentsGravity(ContentsGravity::center);
    root->addSublayer(fill);
    root->addSublayer(center);
    const auto bitmap = LayerRenderer::render(*root, 1);
    // Aspect fill covers the whole square: red on the left, blue on the right, top to bottom.
    EXPECT_GT(at(bitmap, 2, 1).red, 0.9);
    EXPECT_GT(at(bitmap, 27, 28).blue, 0.9);
    // Centre keeps 20 × 10 points in the middle of the square: white above and below.
    EXPECT_GT(at(bitmap, 45, 15).red, 0.9);
    EXPECT_GT(at(bitmap, 64, 15).blue, 0.9);
    EXPECT_GT(at(bitmap, 55, 5).green, 0.9);
    EXPECT_TRUE(matchesGolden(bitmap, "contents-gravity"));
}

TEST(LayerRenderer, OpacityAppliesToTheSubtreeAsOne)
{
    auto root = canvas(40, 20);
    auto group = Layer::make();
    group->setFrame({ 0, 0, 40, 20 });
    group->setOpacity(0.5);
    group->addSublayer(box({ 0, 0, 25, 20 }, Color::sRGB(0, 0, 0)));
    // The two boxes overlap at x 15 to 25, where column 20 is compared with column 5.
    group->addSublayer(box({ 15, 0, 25, 20 }, Color::sRGB(0, 0, 0)));
    root->addSublayer(group);
    const auto bitmap = LayerRenderer::render(*root, 1);
    // Where the children overlap the grey is the same as elsewhere: no double blending.
    EXPECT_NEAR(at(bitmap, 5, 10).red, 0.5, 0.02);
    EXPECT_NEAR(at(bitmap, 20, 10).red, at(bitmap, 5, 10).red, 0.01);
    EXPECT_TRUE(matchesGolden(bitmap, "opacity-subtree"));
}

TEST(LayerRenderer, TranslucentPlainLayersLookAsIfDrawnThroughAGroup)
{
    struct Case {
        const char* name;
        bool background;
        bool border;
        double cornerRadius;
    };
    // Each case varies what paints the layer: background, border or both, with square or rounded
    // corners.
    const Case cases[] = { { "background", true, false, 0 }, { "rounded background", true, false, 5 },
        { "border", false, true, 5 }, { "background and border", true, true, 5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto make = [&] {
            auto layer = Layer::make();
            layer->setFrame({ 3.5, 2.25, 30, 14 });
            layer->setCornerRadius(c.cornerRadius);
            if (c.background)
                layer->setBackgroundColor(Color::sRGB(0.1, 0.4, 0.9));
            if (c.border) {
                layer->setBorderWidth(3);
                layer->setBorderColor(Color::sRGB(0.9, 0.2, 0.1));
            }
            return layer;
        };
        // The translucent layer alone, and the same layer held whole by a translucent parent.
        auto alone = canvas(40, 20);
        auto layer = make();
        layer->setOpacity(0.4f);
        alone->addSublayer(layer);
        auto held = canvas(40, 20);
        auto parent = Layer::make();
        parent->setFrame({ 0, 0, 40, 20 });
        parent->setOpacity(0.4f);
        parent->addSublayer(make());
        held->addSublayer(parent);

        // At scale 2 the origin (3.5, 2.25) lands at pixels 7 and 4.5, so one edge runs partway
        // across a pixel.
        const auto drawn = LayerRenderer::render(*alone, 2);
        const auto expected = LayerRenderer::render(*held, 2);
        int worst = 0;
        // The largest difference of any byte over all pixels of the two renders.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst,
                        std::abs(
                            int((drawn.pixel(x, y) >> shift) & 0xff) - int((expected.pixel(x, y) >> shift) & 0xff)));
        // Premultiplied values round once more through a group.
        EXPECT_LE(worst, 2);
    }
}

TEST(LayerRenderer, ScaleTwoDoublesThePixels)
{
    auto root = roundedMaskScene();
    // Each point is now 2 × 2 pixels, so (11, 11) and (11, 68) fall where (5, 5) and (5, 34) were
    // at scale 1.
    const auto bitmap = LayerRenderer::render(*root, 2);
    ASSERT_EQ(bitmap.width(), 120);
    ASSERT_EQ(bitmap.height(), 80);
    EXPECT_GT(at(bitmap, 11, 11).green, 0.9);
    EXPECT_LT(at(bitmap, 11, 68).blue, 0.1);
    EXPECT_TRUE(matchesGolden(bitmap, "rounded-mask@2x"));
}

// Into a reused bitmap: what was there before is gone, and the pixels are render's; a bitmap of
// another size is left as it is.
TEST(LayerRenderer, RenderIntoABitmapOfItsSizeGivesRendersPixels)
{
    auto root = roundedMaskScene();
    const auto expected = LayerRenderer::render(*root, 2);
    qt::Bitmap reused(expected.width(), expected.height());
    // This fill differs from the render's pixels, so any pixel left over from it fails the
    // comparison.
    reused.fill({ 1, 0, 1, 1 });
    ASSERT_TRUE(LayerRenderer::renderInto(reused, *root, 2));
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(reused.pixel(x, y), expected.pixel(x, y)) << x << "," << y;

    // One pixel narrower than a render at scale 2, so renderInto refuses it and leaves the fill as
    // it was.
    qt::Bitmap other(expected.width() - 1, expected.height());
    other.fill({ 1, 0, 1, 1 });
    EXPECT_FALSE(LayerRenderer::renderInto(other, *root, 2));
    EXPECT_EQ(other.pixel(0, 0), 0xFFFF00FFu);
}

TEST(LayerRenderer, GeometryFlippedPlacesSublayersFromTheTop)
{
    auto root = canvas(20, 20);
    // In y-up coordinates y 0 to 5 is the canvas bottom, image rows 15 to 20. Flipping the root
    // moves the box to rows 0 to 5.
    root->addSublayer(box({ 0, 0, 20, 5 }, Color::sRGB(1, 0, 0)));
    auto bitmap = LayerRenderer::render(*root, 1);
    EXPECT_GT(at(bitmap, 10, 18).red, 0.9);
    EXPECT_GT(at(bitmap, 10, 2).green, 0.9);
    root->setGeometryFlipped(true);
    bitmap = LayerRenderer::render(*root, 1);
    EXPECT_GT(at(bitmap, 10, 2).red, 0.9);
    EXPECT_GT(at(bitmap, 10, 18).green, 0.9);
}

TEST(LayerRenderer, HiddenAndTransparentLayersDrawNothing)
{
    auto root = canvas(10, 10);
    auto hidden = box({ 0, 0, 10, 10 }, Color::sRGB(1, 0, 0));
    hidden->setHidden(true);
    auto clear = box({ 0, 0, 10, 10 }, Color::sRGB(0, 0, 1));
    // Hidden and zero opacity must each leave the white canvas showing, so green stays near 1.
    clear->setOpacity(0);
    root->addSublayer(hidden);
    root->addSublayer(clear);
    const auto bitmap = LayerRenderer::render(*root, 1);
    EXPECT_GT(at(bitmap, 5, 5).green, 0.99);
}

TEST(LayerRenderer, ShadowFallsBelowAndOffset)
{
    auto root = canvas(40, 40);
    auto casting = box({ 10, 15, 20, 20 }, Color::sRGB(1, 1, 1));
    casting->setShadowOpacity(1);
    casting->setShadowRadius(2);
    // The box spans y 15 to 35, which is image rows 5 to 25. The offset moves the shadow to y 9 to
    // 29, rows 11 to 31, so row 27 is shadow below the box and row 2 stays white.
    casting->setShadowOffset({ 0, -6 });
    root->addSublayer(casting);
    const auto bitmap = LayerRenderer::render(*root, 1);
    // y-up offset −6 moves the shadow down in the image, under the box's lower edge.
    EXPECT_LT(at(bitmap, 20, 27).red, 0.6);
    EXPECT_GT(at(bitmap, 20, 2).red, 0.95);
}

TEST(ShapeLayer, StrokeIsTrimmedByLengthToItsStartAndEnd)
{
    Path bend;
    bend.moveTo({ 0, 0 });
    bend.lineTo({ 100, 0 });
    bend.lineTo({ 100, 100 });
    // 200 points long: 0.25 to 0.75 runs from (50, 0) round the corner to (100, 50).
    const Path middle = trimmedPath(bend, 0.25, 0.75);
    ASSERT_EQ(middle.elements().size(), 3u);
    EXPECT_EQ(middle.elements()[0].points[0], Point(50, 0));
    EXPECT_EQ(middle.elements()[1].points[0], Point(100, 0));
    EXPECT_EQ(middle.elements()[2].points[0], Point(100, 50));
    // Equal fractions, or a start past the end, both give an empty path.
    EXPECT_TRUE(trimmedPath(bend, 0.5, 0.5).isEmpty());
    EXPECT_TRUE(trimmedPath(bend, 0.8, 0.2).isEmpty());
    EXPECT_EQ(trimmedPath(bend, -1, 2).elements().size(), 3u) << "fractions are clamped to the path";

    auto shape = ShapeLayer::make();
    shape->setStrokeStart(0.25);
    shape->setStrokeEnd(0.75);
    // strokeEnd, set above, reads back by key as an AnimatableValue equal to 0.75.
    EXPECT_EQ(shape->valueForKey("strokeEnd"), AnimatableValue(0.75));
}
