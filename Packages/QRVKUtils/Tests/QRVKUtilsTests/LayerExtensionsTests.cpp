/*
 * Tests for layer helpers that centre a layer in its superlayer, set frames, fade and pulse
 * opacity, set contentsScale down the tree, and rasterize. CountingLayer counts setFrame calls, so
 * a test can tell whether a setter wrote an unchanged value. childOf gives the child its frame,
 * resets that count, and only then adds the child to its parent.
 */
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

using namespace QRVKUtils;
using namespace platform;

namespace {

// Counts setFrame calls, to see which setters skip unchanged values.
class CountingLayer : public Layer {
public:
    // The base class's setFrame must still run so that the frame really changes.
    void setFrame(const Rect& frame) override
    {
        ++frames;
        Layer::setFrame(frame);
    }
    int frames = 0;
};

std::shared_ptr<CountingLayer> childOf(const std::shared_ptr<Layer>& parent, const Rect& frame)
{
    auto child = std::make_shared<CountingLayer>();
    child->setFrame(frame);
    // The count is reset so that the setup's own setFrame call is not counted.
    child->frames = 0;
    parent->addSublayer(child);
    return child;
}

} // namespace

TEST(LayerExtensions, CenteringInTheSuperlayer)
{
    struct Case {
        Rect superFrame;
        Rect frame;
        std::function<void(Layer&)> center;
        Point expected;
    };
    // The superlayer is 25 wide and the child 10, so x is (25 − 10) / 2 = 7.5. When the flag is
    // false, x and y are both truncated toward zero: 7.5 and 7.6 become 7, and −3.5 becomes −3.
    // When it is true, 7.5 is kept and y is left alone. Only the superlayer's size is used, not
    // its origin: (100 − 10) / 2 = 45 and (50 − 20) / 2 = 15.
    const Case cases[] = {
        { { 0, 0, 25, 40 }, { 3, 7.6, 10, 10 }, [](Layer& l) { centerHorizontalInSuperlayer(l, false); }, { 7, 7 } },
        { { 0, 0, 25, 40 }, { 3, 7.6, 10, 10 }, [](Layer& l) { centerHorizontalInSuperlayer(l, true); }, { 7.5, 7.6 } },
        { { 0, 0, 3, 40 }, { -3.7, 0, 10, 10 }, [](Layer& l) { centerHorizontalInSuperlayer(l, false); }, { -3, 0 } },
        { { 5, 5, 100, 50 }, { 0, 0, 10, 20 }, [](Layer& l) { centerInSuperlayer(l); }, { 45, 15 } },
        { { 0, 0, 100, 51 }, { 4, 0, 10, 20 }, [](Layer& l) { centerVerticalInSuperlayer(l); }, { 4, 15.5 } },
    };
    for (const auto& c : cases) {
        auto parent = Layer::make();
        parent->setFrame(c.superFrame);
        auto child = childOf(parent, c.frame);
        c.center(*child);
        EXPECT_EQ(child->frame().origin, c.expected) << c.superFrame << " " << c.frame;
        EXPECT_EQ(child->frame().size, c.frame.size);
    }
    // A layer with no superlayer keeps its frame unchanged.
    CountingLayer orphan;
    orphan.setFrame({ 1, 2, 3, 4 });
    centerInSuperlayer(orphan);
    EXPECT_EQ(orphan.frame(), (Rect { 1, 2, 3, 4 }));
}

// Setting the size, width or origin to the value already there makes no setFrame call. Changing
// only the height makes exactly one.
TEST(LayerExtensions, FrameSettersSkipUnchangedValues)
{
    auto parent = Layer::make();
    auto layer = childOf(parent, { 1, 2, 10, 20 });
    setFrameSize(*layer, { 10, 20 });
    setFrameWidth(*layer, 10);
    setFrameOrigin(*layer, { 1, 2 });
    EXPECT_EQ(layer->frames, 0);
    setFrameHeight(*layer, 30);
    EXPECT_EQ(layer->frames, 1);
    EXPECT_EQ(layer->frame(), (Rect { 1, 2, 10, 30 }));
    setFrameOrigin(*layer, { 5, 6 });
    EXPECT_EQ(layer->frame(), (Rect { 5, 6, 10, 30 }));
}

// Each fade sets the model opacity to its final value at once and stores its animation under the
// "opacity" key, replacing the one before. This is why only one key remains at the end. The pulse
// leaves the model at 0 and animates, autoreversing, toward 0.3.
TEST(LayerExtensions, FadesSetTheModelAndReplaceEachOther)
{
    auto layer = Layer::make();
    layer->markPresented();
    opacityFadeOut(*layer, 0.25);
    EXPECT_EQ(layer->opacity(), 0.0f);
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "opacity" });
    opacityPulse(*layer, 1);
    EXPECT_EQ(layer->opacity(), 0.0f);
    auto pulse = std::dynamic_pointer_cast<BasicAnimation>(layer->animationForKey("opacity"));
    ASSERT_TRUE(pulse);
    EXPECT_TRUE(pulse->autoreverses);
    EXPECT_EQ(pulse->toValue, AnimatableValue(0.3));
    opacityFadeIn(*layer, 0.25);
    EXPECT_EQ(layer->opacity(), 1.0f);
    EXPECT_EQ(layer->animationKeys().size(), 1u);
}

TEST(LayerExtensions, UpdateRecursiveSetsEveryLayer)
{
    auto root = Layer::make();
    auto middle = Layer::make();
    auto leaf = Layer::make();
    root->addSublayer(middle);
    middle->addSublayer(leaf);
    // The scale reaches the root and both levels below it.
    updateRecursive(*root, 2);
    for (const auto& layer : { root, middle, leaf })
        EXPECT_EQ(layer->contentsScale(), 2);
}

// The frame is 10.7 × 4 and contentsScale is 2, yet the image is 10 × 4. That is one pixel per
// point, with the fractional width truncated.
TEST(LayerExtensions, RasterizeDrawsOnePixelPerPointOrLogs)
{
    auto layer = Layer::make();
    layer->setFrame({ 0, 0, 10.7, 4 });
    layer->setBackgroundColor(Color::sRGB(1, 0, 0));
    layer->setContentsScale(2);
    auto image = rasterize(*layer, std::nullopt, true, ImageInterpolation::high);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 10);
    EXPECT_EQ(image->height(), 4);
    EXPECT_NEAR(image->bitmap().colorAt(5, 2).red, 1, 0.01);

    // A zero or NaN size makes rasterize fail: it returns null and logs the context error that the
    // capture collects.
    test::LogCapture capture;
    EXPECT_FALSE(rasterize(*layer, Size { 0, 5 }, true, ImageInterpolation::high));
    EXPECT_FALSE(rasterize(*layer, Size { std::nan(""), 5 }, true, ImageInterpolation::high));
    EXPECT_TRUE(capture.contains("Failed to make context"));
}
