// Fills whose pixels are kept and composited again must give exactly the pixels of a fresh fill, and
// fresh fills Qt's pixels (within a level or two where a layer's shape is covered from its geometry).
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "Platform/Qt/Graphics/Painter.hpp"
#include "Platform/Testing/DifferingPixels.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Restores the default (pixels kept) whatever a test leaves behind.
struct ReuseSwitch {
    // Whatever mode a test switched to, even when it stops early, the shared painter setting goes
    // back to keptCoverage for later tests.
    ~ReuseSwitch() { qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage); }
};

// A colour tile with rounded corners; a radius of 0 gives a plain rectangle.
std::shared_ptr<Layer> tile(const Rect& frame, Color color, double radius)
{
    auto layer = Layer::make();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    layer->setCornerRadius(radius);
    return layer;
}

// Layers of every kind the renderer fills: the same rounded shapes at whole-pixel and fractional
// offsets, bordered, border-only, translucent, faded, rotated, scaled, under a rectangular and a
// rotated mask, under a rounded mask, shadowed, with text.
std::shared_ptr<Layer> scene()
{
    auto root = Layer::make();
    root->setFrame({ 0, 0, 240, 160 });
    root->setBackgroundColor(Color::sRGB(0.12, 0.12, 0.13));
    for (int i = 0; i < 8; ++i) {
        // Fractions that repeat and fractions that do not, so kept pixels land on other offsets.
        const double x = 4 + i * 28.0 + (i % 4) * 0.25;
        // The red channel cycles through 0.2, 0.3 and 0.4, so neighbouring tiles differ in colour
        // as well as in offset.
        auto layer = tile({ x, 4, 24, 14 }, Color::sRGB(0.2 + 0.1 * (i % 3), 0.5, 0.8), 4);
        // Odd tiles get a 1-point translucent white border over their fill.
        if (i % 2 == 1) {
            layer->setBorderWidth(1);
            layer->setBorderColor(Color::sRGB(1, 1, 1, 0.6));
        }
        // Tile 6 rounds just two opposite corners.
        if (i == 6)
            layer->setMaskedCorners(minXMinYCorner | maxXMaxYCorner);
        root->addSublayer(layer);
    }
    auto borderOnly = Layer::make();
    // No background colour here, so only the border is filled, at a fractional origin.
    borderOnly->setFrame({ 4.5, 24.3, 30, 18 });
    borderOnly->setCornerRadius(6);
    borderOnly->setBorderWidth(1.5);
    borderOnly->setBorderColor(Color::sRGB(1, 0.8, 0));
    root->addSublayer(borderOnly);
    root->addSublayer(tile({ 40, 24, 30, 18 }, Color::sRGB(1, 0, 0, 0.5), 5));
    auto faded = tile({ 76, 24, 30, 18 }, Color::sRGB(0, 1, 0), 5);
    faded->setOpacity(0.6f);
    root->addSublayer(faded);
    // The same shape and colour faded otherwise: the kept pixels must not stand in for it.
    auto fadedMore = tile({ 112, 24, 30, 18 }, Color::sRGB(0, 1, 0), 5);
    fadedMore->setOpacity(0.3f);
    root->addSublayer(fadedMore);
    auto rotated = tile({ 150, 24, 30, 18 }, Color::sRGB(0.9, 0.4, 0.1), 5);
    rotated->setTransform(AffineTransform::rotationByDegrees(30));
    root->addSublayer(rotated);
    auto scaled = tile({ 190, 24, 30, 18 }, Color::sRGB(0.9, 0.4, 0.1), 5);
    scaled->setTransform(AffineTransform::scale(1.3, 0.85));
    root->addSublayer(scaled);

    // A mask at a fractional origin, with sublayers sticking out on both sides so its edges cut
    // through them.
    auto clipped = tile({ 4.4, 50.6, 60, 40 }, Color::sRGB(0.3, 0.3, 0.35), 0);
    clipped->setMasksToBounds(true);
    clipped->addSublayer(tile({ -6.3, -4, 30, 20 }, Color::sRGB(0.8, 0.2, 0.6), 6));
    clipped->addSublayer(tile({ 40.2, 28, 30, 20 }, Color::sRGB(0.2, 0.8, 0.6), 6));
    root->addSublayer(clipped);
    // Masked while rotated, Qt clips with antialiased edges, which kept pixels cannot follow.
    auto turnedClip = tile({ 80, 52, 50, 34 }, Color::sRGB(0.3, 0.3, 0.35), 0);
    turnedClip->setMasksToBounds(true);
    turnedClip->setTransform(AffineTransform::rotationByDegrees(-20));
    turnedClip->addSublayer(tile({ -8, -6, 30, 20 }, Color::sRGB(0.8, 0.2, 0.6), 6));
    turnedClip->addSublayer(tile({ 30, 20, 30, 20 }, Color::sRGB(0.2, 0.8, 0.6), 6));
    root->addSublayer(turnedClip);
    // A rounded mask whose sublayer crosses its lower edge and corners.
    auto roundedClip = tile({ 140, 50, 44, 40 }, Color::sRGB(0.1, 0.3, 0.9), 10);
    roundedClip->setMasksToBounds(true);
    roundedClip->addSublayer(tile({ -5, 20, 30, 30 }, Color::sRGB(1, 1, 1, 0.7), 6));
    root->addSublayer(roundedClip);
    auto shadowed = tile({ 196, 56, 34, 26 }, Color::sRGB(0.95, 0.95, 0.9), 6);
    shadowed->setShadowOpacity(0.8f);
    shadowed->setShadowRadius(3);
    shadowed->setShadowOffset({ 2, -2 });
    // The shadowed layer has a sublayer of its own, so the shadow is taken from more than a single
    // fill.
    shadowed->addSublayer(tile({ 4, 4, 12, 10 }, Color::sRGB(0.8, 0.2, 0.6), 3));
    root->addSublayer(shadowed);

    auto flipped = tile({ 4, 100, 70, 50 }, Color::sRGB(0.25, 0.25, 0.3), 8);
    // Flipped geometry places the sublayer from the top of its parent.
    flipped->setGeometryFlipped(true);
    flipped->addSublayer(tile({ 6, 6, 30, 16 }, Color::sRGB(0.8, 0.2, 0.6), 6));
    root->addSublayer(flipped);
    // Text drawn over a rounded background, so text and shape fills meet in one layer.
    auto text = TextLayer::make();
    text->setFrame({ 90, 110, 80, 20 });
    text->setString("Kept 12");
    text->setFont(Font::systemFontOfSize(11));
    text->setFontSize(11);
    text->setBackgroundColor(Color::sRGB(0.2, 0.2, 0.25));
    text->setCornerRadius(4);
    root->addSublayer(text);
    return root;
}

} // namespace

TEST(FillReuse, KeptFillsGiveTheRenderersPixelsExactly)
{
    ReuseSwitch restore;
    auto root = scene();
    // Three scales with two backgrounds each give six pictures, each traced by name.
    for (const double scale : { 1.0, 1.5, 2.0 }) {
        for (const bool opaque : { true, false }) {
            SCOPED_TRACE("scale " + std::to_string(scale) + (opaque ? ", over white" : ", transparent"));
            // An absent background renders onto a transparent bitmap.
            const std::optional<Color> background = opaque ? std::optional<Color>(Color::sRGB(1, 1, 1)) : std::nullopt;
            // plainFill is Qt's own fill, the reference for coverage worked out from geometry.
            qt::Painter::setFillReuse(qt::Painter::FillReuse::plainFill);
            const qt::Bitmap plain = LayerRenderer::render(*root, scale, background);
            qt::Painter::setFillReuse(qt::Painter::FillReuse::coverageEachTime);
            const qt::Bitmap fresh = LayerRenderer::render(*root, scale, background);
            // Backgrounds and borders covered from their geometry stay within a level or two of Qt's.
            const int difference = test::largestChannelDifference(plain, fresh);
            // largestChannelDifference gives a negative number when the bitmaps differ in size.
            EXPECT_GE(difference, 0) << "the pictures differ in size";
            EXPECT_LE(difference, 2);
            qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage);
            // The first render in keptCoverage fills and keeps pixels; the second render of the
            // unchanged scene can composite what was kept. Both must equal the fresh render
            // exactly, not just come close to Qt's.
            const qt::Bitmap firstDraw = LayerRenderer::render(*root, scale, background);
            const qt::Bitmap fromKept = LayerRenderer::render(*root, scale, background);
            EXPECT_EQ(test::differingPixels(fresh, firstDraw), 0);
            EXPECT_EQ(test::differingPixels(fresh, fromKept), 0);
        }
    }
}

// Kept coverage blended in other colours: every fill of the scene recoloured after its coverage was
// kept, the colours translucent as well as opaque.
TEST(FillReuse, KeptCoverageInNewColoursGivesTheRenderersPixels)
{
    ReuseSwitch restore;
    auto root = scene();
    // Recolouring runs in a transaction with actions off, so the colour change starts no animation
    // on layers that have been rendered. Only direct sublayers with a background change; every
    // third one by index gets alpha 0.45. Index 0 in round 0, for example, becomes (0.1, 0.9, 0.3,
    // 0.45).
    auto recolour = [&](int round) {
        Transaction::Scope transaction;
        Transaction::setDisableActions(true);
        int index = 0;
        for (const auto& layer : root->sublayers()) {
            if (layer->backgroundColor()) {
                const double alpha = index % 3 == 0 ? 0.45 : 1;
                layer->setBackgroundColor(Color::sRGB(
                    0.1 + 0.07 * ((index + round) % 12), 0.9 - 0.05 * (index % 7), 0.3 + 0.1 * round, alpha));
            }
            ++index;
        }
    };
    for (const double scale : { 1.0, 1.5, 2.0 }) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", colours " + std::to_string(round));
            recolour(round);
            // The reference is computed fresh in this round's colours.
            qt::Painter::setFillReuse(qt::Painter::FillReuse::coverageEachTime);
            const qt::Bitmap fresh = LayerRenderer::render(*root, scale, Color::sRGB(1, 1, 1));
            qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage);
            // This render keeps coverage for the current colours.
            LayerRenderer::render(*root, scale, Color::sRGB(1, 1, 1));
            recolour(round + 1);
            // The kept coverage is now used in the next round's colours; with round 2 that
            // recolour reaches blue 0.6.
            LayerRenderer::render(*root, scale, Color::sRGB(1, 1, 1));
            recolour(round);
            // Back in this round's colours, the kept coverage must still give the fresh pixels
            // exactly.
            EXPECT_EQ(test::differingPixels(fresh, LayerRenderer::render(*root, scale, Color::sRGB(1, 1, 1))), 0);
        }
    }
}

// The painter on its own: each fill drawn fresh and from kept pixels, twice in one picture (the second
// time a fraction of a pixel or whole pixels away), under the states that decide its pixels.
TEST(FillReuse, PainterFillsMatchUnderEveryState)
{
    ReuseSwitch restore;
    // One painter state to test: a transform applied after each fill's shift, a layer opacity, a
    // clip kind, a composition mode and the fill rule.
    struct Case {
        const char* name;
        qt::Transform transform;
        double opacity;
        // limited restricts drawing to a few rectangles of the bitmap, as a partial redraw does.
        enum { none, rect, turnedRect, path, limited } clip;
        qt::CompositionMode mode;
        bool evenOdd;
    };
    const Case cases[] = {
        { "unscaled", { 1, 0, 0, 1, 0, 0 }, 1, Case::none, qt::CompositionMode::sourceOver, false },
        { "scaled, y up", { 2, 0, 0, -2, 0, 40 }, 1, Case::none, qt::CompositionMode::sourceOver, false },
        { "fractional offset", { 1.5, 0, 0, 1.5, 0.37, 0.61 }, 1, Case::none, qt::CompositionMode::sourceOver, false },
        { "rotated", { 0.94, 0.34, -0.34, 0.94, 20.2, 3.7 }, 1, Case::none, qt::CompositionMode::sourceOver, false },
        { "faded", { 2, 0, 0, 2, 0.5, 0 }, 0.45, Case::none, qt::CompositionMode::sourceOver, false },
        { "ring", { 2, 0, 0, 2, 0.25, 0.25 }, 1, Case::none, qt::CompositionMode::sourceOver, true },
        { "rect clip", { 2, 0, 0, 2, 0.3, 0.3 }, 1, Case::rect, qt::CompositionMode::sourceOver, false },
        { "rotated clip", { 2, 0, 0, 2, 0.3, 0.3 }, 1, Case::turnedRect, qt::CompositionMode::sourceOver, false },
        { "path clip", { 2, 0, 0, 2, 0, 0 }, 1, Case::path, qt::CompositionMode::sourceOver, false },
        { "rotated, faded", { 1.41, 0.51, -0.51, 1.41, 3.3, 0.8 }, 0.7, Case::none, qt::CompositionMode::sourceOver,
            false },
        { "partial redraw", { 1.5, 0, 0, 1.5, 0.2, 0.7 }, 0.8, Case::limited, qt::CompositionMode::sourceOver, false },
        { "copy", { 2, 0, 0, 2, 0, 0 }, 1, Case::none, qt::CompositionMode::copy, false },
    };
    Path shape = Path::roundedRect({ 3.3, 2.1, 30, 17 }, 5);
    // A rounded rectangle with a smaller one inside; under the even-odd rule of the ring case the
    // inner one cuts a hole.
    shape.addPath(Path::roundedRect({ 5.3, 4.1, 26, 13 }, 3));
    const qt::PathData path = shape.toPathData();
    const qt::PathData clipShape = Path::ellipse({ 0, 0, 60, 40 }).toPathData();
    // One opaque and one translucent colour; the second is drawn 50 pixels to the right.
    const qt::Rgba colors[] = { { 0.2, 0.6, 0.9, 1 }, { 1, 0.3, 0.1, 0.55 } };

    auto draw = [&](const Case& c, bool reuse) {
        // Each draw starts from a new blank bitmap, so the two pictures being compared start
        // alike.
        qt::Bitmap bitmap(120, 120);
        qt::Painter painter(bitmap);
        if (c.clip == Case::limited)
            painter.limitTo({ { 10, 5, 70, 30 }, { 0, 50, 120, 13 }, { 30, 70, 90, 50 } });
        // The backdrop covers only the left half, so fills land on both opaque and transparent
        // pixels.
        painter.fillRect({ 0, 0, 60, 120 }, { 0.9, 0.9, 0.85, 1 });
        // Each fill twice: a whole number of pixels apart, then a fraction apart.
        for (const qt::PointF shift : { qt::PointF { 0, 0 }, { 0, 40 }, { 0.4, 70.25 } }) {
            for (const qt::Rgba& color : colors) {
                painter.save();
                // Comparing addresses singles out the first colour: it is drawn at x 0, the other
                // at 50.
                painter.setTransform({ 1, 0, 0, 1, shift.x + (&color == colors ? 0 : 50), shift.y });
                painter.concat(c.transform);
                painter.setOpacity(c.opacity);
                painter.setCompositionMode(c.mode);
                if (c.clip == Case::rect)
                    painter.clipToRect({ 4.2, 3.6, 20.3, 12.5 });
                else if (c.clip == Case::turnedRect) {
                    // The clip is turned, set, then turned back by roughly the opposite angle, so
                    // the clip is rotated while the fill keeps the case's transform.
                    painter.concat({ 0.9, 0.44, -0.44, 0.9, 0, 0 });
                    painter.clipToRect({ 4.2, 3.6, 20.3, 12.5 });
                    painter.concat({ 0.9, -0.44, 0.44, 0.9, 0, 0 });
                } else if (c.clip == Case::path)
                    painter.clipToPath(clipShape);
                // Only the fill call changes between reference and test; every other painter state
                // is the same in both.
                if (reuse)
                    painter.fillPathReusingPixels(path, color, c.evenOdd);
                else
                    painter.fillPath(path, color, c.evenOdd);
                painter.restore();
            }
        }
        return bitmap;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qt::Painter::setFillReuse(qt::Painter::FillReuse::plainFill);
        // The reference uses Qt's plain fill with the ordinary fill call.
        const qt::Bitmap fresh = draw(c, false);
        qt::Painter::setFillReuse(qt::Painter::FillReuse::coverageEachTime);
        EXPECT_EQ(test::differingPixels(fresh, draw(c, true)), 0);
        qt::Painter::setFillReuse(qt::Painter::FillReuse::keptCoverage);
        EXPECT_EQ(test::differingPixels(fresh, draw(c, true)), 0);
        // The second keptCoverage draw follows a draw of exactly the same fills, so it tests
        // pixels that were kept as well as newly filled ones.
        EXPECT_EQ(test::differingPixels(fresh, draw(c, true)), 0);
    }
}
