/*
 * Checks LayerDamage, which reports the pixel rectangles dirtied since its previous takeDamage
 * call, against LayerRenderer's full renders. The first test builds a fractional-scale scene and
 * keeps one full render. For each change it takes the damage, repaints only those rectangles into
 * the kept bitmap, and requires the result to equal a new full render while covering less than a
 * bounded share of the picture. The second test separates an empty rectangle list, meaning nothing
 * to draw, from no list at all, meaning draw everything. An ActionsOff object lives through each
 * test so that property changes take effect immediately.
 */
#include "BoxLayer.hpp"

#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/LayerDamage.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"
#include "Platform/Graphics/SublayerBatchDrawing.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "Platform/Testing/DifferingPixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace platform;
using platform::testing::box;

namespace {

// Layer changes apply at once (no implicit animations) while one of these lives.
struct ActionsOff {
    // The destructor restores actions, even when an ASSERT leaves the test early, so later tests
    // get implicit animations again.
    ActionsOff() { Transaction::setDisableActions(true); }
    ~ActionsOff() { Transaction::setDisableActions(false); }
    // Not copyable, so exactly one object owns each disable and enable pair.
    ActionsOff(const ActionsOff&) = delete;
    ActionsOff& operator=(const ActionsOff&) = delete;
};

// Markers drawn by their superlayer as one batch, kept between frames while their key holds.
class MarkersLayer final : public Layer, public SublayerBatchDrawing {
public:
    // Fills each sublayer's frame with its background colour in this layer's context, skipping
    // hidden markers and those without a colour.
    void drawInContext(GraphicsContext& context) override
    {
        for (const auto& marker : sublayers()) {
            if (marker->isHidden() || !marker->backgroundColor())
                continue;
            const Rect r = marker->frame();
            context.painter().fillRect(
                { r.minX(), r.minY(), r.width(), r.height() }, toRgba(*marker->backgroundColor()));
        }
    }
    // Mixes this layer's width with each marker's x origin and hidden flag, multiplying by 31 per
    // marker so that order counts. Changes to a marker's y, size or colour, or to this layer's
    // opacity, leave the key as it is.
    std::optional<std::uint64_t> drawingKey() const override
    {
        std::uint64_t key = std::hash<double> {}(bounds().size.width);
        for (const auto& marker : sublayers())
            key = key * 31 + std::hash<double> {}(marker->frame().origin.x) + (marker->isHidden() ? 7 : 0);
        return key;
    }
};

// Draws a colour it keeps, as a view draws its own state.
class Swatch final : public LayerDelegate {
public:
    // A plain field, so assigning it redraws nothing; the test must mark the layer for display
    // itself.
    Color color = Color::sRGB(0.2, 0.7, 0.3);
    void drawLayer(Layer& layer, GraphicsContext& context) override
    {
        // Insets by 2 points on each side. The layer has no background, so its outer 2 points show
        // what lies beneath.
        context.painter().fillRect({ 2, 2, layer.bounds().width() - 4, layer.bounds().height() - 4 }, toRgba(color));
    }
};

class DrawnLayer final : public Layer {
public:
    // The delegate is held weakly, so drawing happens only while it still exists.
    void drawInContext(GraphicsContext& context) override
    {
        if (auto owner = delegate().lock())
            owner->drawLayer(*this, context);
    }
};

// How much of the picture the rectangles cover, 0...1.
double coveredShare(const std::vector<Rect>& rects, const Size& pixels)
{
    // One flag per pixel, so areas where rectangles overlap are counted once.
    std::vector<bool> covered(std::size_t(pixels.width * pixels.height));
    for (const Rect& r : rects)
        for (int y = std::max(0, int(r.minY())); y < std::min(int(pixels.height), int(r.maxY())); ++y)
            for (int x = std::max(0, int(r.minX())); x < std::min(int(pixels.width), int(r.maxX())); ++x)
                covered[std::size_t(y * int(pixels.width) + x)] = true;
    return double(std::count(covered.begin(), covered.end(), true)) / double(covered.size());
}

// A panel-like scene at a fractional scale: a strip with a rounded mask holding translucent kept
// markers and a playhead, a shadowed card, a shape whose path leaves its bounds, a flipped
// container, text and a layer its delegate draws.
struct Scene {
    std::shared_ptr<Layer> root = box({ 0, 0, 240, 150 }, Color::sRGB(0.95, 0.95, 0.95));
    // Fractional origin, so its edges fall inside pixels at scale 1.5; for example, 10.25 × 1.5 =
    // 15.375.
    std::shared_ptr<Layer> strip = box({ 10.25, 100.5, 200, 30 }, Color::sRGB(0, 0, 0));
    std::shared_ptr<MarkersLayer> markers = std::make_shared<MarkersLayer>();
    std::shared_ptr<Layer> playhead = box({ 20.3, 0, 3, 30 }, Color::sRGB(1, 1, 1));
    std::shared_ptr<Layer> card = box({ 20, 20, 60, 40 }, Color::sRGB(0.9, 0.3, 0.2));
    std::shared_ptr<Layer> neighbour = box({ 95, 30, 20, 20 }, Color::sRGB(0.1, 0.3, 0.9));
    std::shared_ptr<ShapeLayer> shape = ShapeLayer::make();
    std::shared_ptr<Layer> flipped = box({ 130, 10, 100, 80 }, Color::sRGB(0.8, 0.8, 1));
    std::shared_ptr<Layer> flippedChild = box({ 5, 5, 30, 10 }, Color::sRGB(0.5, 0, 0.5));
    std::shared_ptr<TextLayer> text = TextLayer::make();
    std::shared_ptr<Swatch> swatch = std::make_shared<Swatch>();
    std::shared_ptr<DrawnLayer> drawn = std::make_shared<DrawnLayer>();

    // Markers and playhead join the strip before it joins root. Text is added to flipped after
    // flippedChild, so it sits above it.
    Scene()
    {
        strip->setCornerRadius(6);
        strip->setMasksToBounds(true);
        markers->setFrame({ 0, 0, 200, 30 });
        markers->setOpacity(0.6f);
        // Marker i starts at x = 3 + 4.9 i, so the last one, i = 39, runs from 194.1 to 196.6,
        // inside the 200-point markers layer.
        for (int i = 0; i < 40; ++i)
            markers->addSublayer(box({ 3.0 + i * 4.9, 4, 2.5, 22 }, Color::sRGB(0.1 * (i % 10), 0.8, 0.4)));
        strip->addSublayer(markers);
        strip->addSublayer(playhead);
        card->setShadowOpacity(0.8f);
        card->setShadowRadius(4);
        // A radius of 4 plus an offset of (3, −3) spreads the shadow beyond the card's frame, so
        // moving the card or its neighbour changes pixels outside either frame.
        card->setShadowOffset({ 3, -3 });
        card->setCornerRadius(5);
        shape->setFrame({ 10, 70, 10, 10 });
        // The ellipse spans x −5 to 35 and y −5 to 15 inside a 10 × 10 layer, so its fill and
        // stroke spill past the bounds.
        shape->setPath(Path::ellipse({ -5, -5, 40, 20 }));
        shape->setFillColor(Color::sRGB(0.2, 0.6, 0.9, 0.7));
        shape->setStrokeColor(Color::sRGB(0, 0, 0));
        shape->setLineWidth(2);
        flipped->setGeometryFlipped(true);
        flipped->addSublayer(flippedChild);
        text->setFrame({ 135, 60, 90, 20 });
        text->setString(std::string("00:00:01"));
        text->setFontSize(12);
        text->setForegroundColor(Color::sRGB(0, 0, 0));
        drawn->setFrame({ 60, 70, 40, 20 });
        drawn->setDelegate(swatch);
        for (const auto& layer : std::vector<std::shared_ptr<Layer>> { strip, card, neighbour, shape, flipped, drawn })
            root->addSublayer(layer);
        flipped->addSublayer(text);
    }
};

// A scale of 1.5 puts many layer edges partway across pixels, so damage must include antialiased
// edge pixels.
constexpr double scale = 1.5;

} // namespace

// Each change is drawn into the kept picture only where it damaged it, and the picture must equal a
// full redraw of the tree, pixel for pixel, while less than the whole picture is drawn again.
TEST(LayerDamage, LimitedRedrawsMatchAFullRedrawAfterEachChange)
{
    ActionsOff actionsOff;
    Scene scene;
    const std::vector<std::pair<Layer*, Point>> roots { { scene.root.get(), { 0, 0 } } };
    const Size size = scene.root->bounds().size;
    LayerDamage damage;
    // takeDamage compares this transform with the one it saw last. The second test shows that a
    // different transform yields no list.
    const std::vector<LayerDamage::Root> drawn { { scene.root.get(),
        LayerRenderer::stackedTransform(*scene.root, { 0, 0 }, size, scale) } };
    const Color background = Color::sRGB(1, 1, 1);
    qt::Bitmap kept = LayerRenderer::renderStacked(roots, size, scale, background);
    const Size pixels { double(kept.width()), double(kept.height()) };
    // This first call also sets the starting point, so later calls report only what changed after
    // it.
    ASSERT_FALSE(damage.takeDamage(drawn, pixels)) << "the first frame is drawn whole";

    // The steps run in order on one scene, so each sees earlier changes. For example,
    // flippedChild, moved in step 10, is reparented in step 11.
    const std::vector<std::pair<std::string, std::function<void()>>> steps {
        { "playhead moved",
            [&] {
                scene.playhead->setPosition({ 61.7, 15 });
            } },
        { "playhead moved again",
            [&] {
                scene.playhead->setPosition({ 62.95, 15 });
            } },
        { "marker moved",
            [&] {
                scene.markers->sublayers()[5]->setPosition({ 150.4, 15 });
            } },
        { "marker hidden", [&] { scene.markers->sublayers()[9]->setHidden(true); } },
        { "markers' opacity", [&] { scene.markers->setOpacity(0.35f); } },
        { "box beside the shadow",
            [&] {
                scene.neighbour->setPosition({ 92, 28 });
            } },
        { "shadowed card moved",
            [&] {
                scene.card->setPosition({ 55, 42.5 });
            } },
        { "sublayer added",
            [&] {
                scene.flipped->addSublayer(box({ 50, 40, 20, 20 }, Color::sRGB(0, 0.6, 0)));
            } },
        { "sublayer removed", [&] { scene.neighbour->removeFromSuperlayer(); } },
        { "flipped child moved",
            [&] {
                scene.flippedChild->setPosition({ 60, 30 });
            } },
        { "layer moved to another parent", [&] { scene.strip->addSublayer(scene.flippedChild); } },
        { "shape's path",
            [&] {
                scene.shape->setPath(Path::ellipse({ -8, -12, 30, 30 }));
            } },
        { "text", [&] { scene.text->setString(std::string("00:00:02")); } },
        { "view redrawn",
            [&] {
                scene.swatch->color = Color::sRGB(0.9, 0.9, 0.1);
                // The swatch colour is not a layer property, so the layer has to be marked for
                // display for the damage to include it.
                layerNeedsDisplay(*scene.drawn, 0);
            } },
        { "hidden and shown",
            [&] {
                scene.card->setHidden(true);
                scene.shape->setHidden(true);
            } },
    };
    // Holds the address of the markers' kept image from the previous step. It stays null until the
    // first step has run.
    const std::uint8_t* keptMarkers = nullptr;
    for (const auto& [name, change] : steps) {
        change();
        const auto rects = damage.takeDamage(drawn, pixels);
        ASSERT_TRUE(rects) << name;
        const double share = coveredShare(*rects, pixels);
        // Playhead steps must stay under 2% of the picture, since only a thin strip at the old and
        // new places changes. The other steps need only stay under 90%.
        EXPECT_LT(share, name.starts_with("playhead") ? 0.02 : 0.9) << name;
        // Repaints just the damaged rectangles over the previous frame; the full render next is
        // what it must equal.
        LayerRenderer::redrawStacked(kept, roots, size, scale, background, *rects);
        const qt::Bitmap full = LayerRenderer::renderStacked(roots, size, scale, background);
        EXPECT_EQ(test::differingPixels(kept, full), 0) << name;
        // A playhead passing over the markers leaves their kept pixels as they are.
        ASSERT_TRUE(scene.markers->keptGroup());
        if (name == "playhead moved again") {
            // An unchanged address means the batch was not drawn again. The markers' key ignores
            // the playhead, which is their sibling.
            EXPECT_EQ(scene.markers->keptGroup()->image.bits(), keptMarkers);
        }
        keptMarkers = scene.markers->keptGroup()->image.bits();
    }
}

TEST(LayerDamage, ChangesOutsideTheTreesOrUnknownOnesAskForTheWholePicture)
{
    ActionsOff actionsOff;
    auto root = box({ 0, 0, 50, 50 }, Color::sRGB(1, 1, 1));
    auto inside = box({ 5, 5, 10, 10 }, Color::sRGB(1, 0, 0));
    root->addSublayer(inside);
    // Never added to root, so its changes fall outside every drawn tree.
    auto elsewhere = box({ 0, 0, 10, 10 }, Color::sRGB(0, 0, 1));
    LayerDamage damage;
    const std::vector<LayerDamage::Root> drawn { { root.get(),
        LayerRenderer::stackedTransform(*root, { 0, 0 }, root->bounds().size, 1) } };
    // Sets the starting point; the result for this first frame is not needed.
    damage.takeDamage(drawn, { 50, 50 });

    elsewhere->setPosition({ 20, 20 });
    auto rects = damage.takeDamage(drawn, { 50, 50 });
    ASSERT_TRUE(rects);
    // An empty list, unlike no list, means nothing needs drawing.
    EXPECT_TRUE(rects->empty());

    inside->setPosition({ 30, 30 });
    rects = damage.takeDamage(drawn, { 50, 50 });
    ASSERT_TRUE(rects);
    ASSERT_FALSE(rects->empty());
    // Both the old place (5...15) and the new one (25...35), in y-down pixels.
    Rect all;
    for (const Rect& r : *rects)
        all = all.united(r);
    EXPECT_LE(all.minX(), 5);
    EXPECT_GE(all.maxX(), 35);

    // A change whose layer is not known, and a new transform (a resize), draw everything.
    layerWillChange(nullptr);
    EXPECT_FALSE(damage.takeDamage(drawn, { 50, 50 }));
    const std::vector<LayerDamage::Root> scaled { { root.get(),
        LayerRenderer::stackedTransform(*root, { 0, 0 }, root->bounds().size, 2) } };
    // Scale 2 gives a new transform and a 100 × 100 picture, so everything is drawn even though no
    // layer change is pending.
    EXPECT_FALSE(damage.takeDamage(scaled, { 100, 100 }));
}
