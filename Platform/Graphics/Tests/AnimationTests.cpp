/*
 * Tests layer animations against a manual clock that each test installs as the shared clock, so
 * time moves only when the test calls advance. They cover a linear from-to run followed by the
 * model value, autoreverse with repeats, replacement of an animation under a key it already uses,
 * implicit animations that start only once a layer has been rendered, and key paths that animate
 * one part of a value.
 */
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { AnimationClock::setShared(m_clock); }
    // Clearing the shared clock keeps a later test from running on this fixture's clock.
    void TearDown() override { AnimationClock::setShared(nullptr); }
    std::shared_ptr<ManualAnimationClock> m_clock = std::make_shared<ManualAnimationClock>();
};

double shownOpacity(const Layer& layer)
{
    // presented gives the animated value while an animation runs and otherwise the model value
    // passed in.
    return layer.presented("opacity", double(layer.opacity()));
}

} // namespace

TEST_F(AnimationTest, BasicAnimationRunsFromToOverItsDurationThenShowsTheModel)
{
    auto layer = Layer::make();
    auto fade = BasicAnimation::make("opacity");
    fade->fromValue = 0.0;
    fade->toValue = 1.0;
    fade->duration = 2;
    layer->addAnimation(fade, "fade");
    m_clock->advance(0.5);
    // Half a second of a two-second run from 0 to 1 is 0.25.
    EXPECT_NEAR(shownOpacity(*layer), 0.25, 1e-9);
    m_clock->advance(1);
    EXPECT_NEAR(shownOpacity(*layer), 0.75, 1e-9);
    // After 2.5 seconds the run is over, so the new model value shows; the looser tolerance allows
    // for the float opacity.
    layer->setOpacity(0.4f);
    m_clock->advance(1);
    EXPECT_NEAR(shownOpacity(*layer), 0.4, 1e-6);
    layer->removeFinishedAnimations(m_clock->now());
    EXPECT_TRUE(layer->animationKeys().empty());
}

TEST_F(AnimationTest, AutoreverseAndRepeatCount)
{
    auto layer = Layer::make();
    auto pulse = BasicAnimation::make("opacity");
    pulse->fromValue = 1.0;
    pulse->toValue = 0.0;
    pulse->duration = 1;
    pulse->autoreverses = true;
    pulse->repeatCount = 2;
    bool finished = false;
    pulse->completion = [&](bool done) { finished = done; };
    layer->addAnimation(pulse, "pulse");
    m_clock->advance(0.5);
    // With duration 1, autoreverse and two repeats the run lasts 4 seconds: at 0.5 it is halfway
    // down, at 1.5 halfway back up, at 2.5 halfway down again, each time 0.5.
    EXPECT_NEAR(shownOpacity(*layer), 0.5, 1e-9);
    m_clock->advance(1.0); // halfway back
    EXPECT_NEAR(shownOpacity(*layer), 0.5, 1e-9);
    m_clock->advance(1.0); // second pass, going down
    EXPECT_NEAR(shownOpacity(*layer), 0.5, 1e-9);
    m_clock->advance(2.0);
    layer->removeFinishedAnimations(m_clock->now());
    EXPECT_TRUE(finished);
}

TEST_F(AnimationTest, AddingUnderTheSameKeyReplacesAndEndsThePreviousAnimation)
{
    auto layer = Layer::make();
    std::vector<bool> ends;
    auto first = BasicAnimation::make("opacity");
    // Repeating forever, the first animation can end only by being replaced, so its completion
    // reports false.
    first->repeatCount = std::numeric_limits<float>::infinity();
    first->completion = [&](bool done) { ends.push_back(done); };
    layer->addAnimation(first, "opacity");
    auto second = BasicAnimation::make();
    second->fromValue = 1.0;
    second->toValue = 0.0;
    layer->addAnimation(second, "opacity");
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "opacity" });
    EXPECT_EQ(ends, std::vector<bool> { false });
    // Without a key path the key names the property.
    m_clock->advance(Transaction::animationDuration() / 2);
    // The second animation keeps the default duration, so half of it is halfway from 1 to 0, which
    // is 0.5.
    EXPECT_NEAR(shownOpacity(*layer), 0.5, 1e-9);
}

TEST_F(AnimationTest, ImplicitAnimationStartsOnlyAfterTheLayerWasShown)
{
    auto layer = Layer::make();
    layer->setFrame({ 0, 0, 10, 10 });
    layer->setOpacity(0.5f);
    EXPECT_TRUE(layer->animationKeys().empty());
    // Rendering marks the layer shown; before it, setting the opacity starts no animation.
    LayerRenderer::render(*layer, 1);
    layer->setOpacity(1.0f);
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "opacity" });
    m_clock->advance(0.125);
    EXPECT_GT(shownOpacity(*layer), 0.5);
    EXPECT_LT(shownOpacity(*layer), 1.0);
    {
        Transaction::Scope transaction;
        // Disabling actions inside the scope stops the position change from adding an implicit
        // animation.
        Transaction::setDisableActions(true);
        layer->setPosition({ 50, 50 });
    }
    EXPECT_EQ(layer->animationForKey("position"), nullptr);
}

TEST_F(AnimationTest, KeyPathAnimatesPartOfAValue)
{
    auto layer = Layer::make();
    layer->setBounds({ 0, 0, 10, 10 });
    auto grow = BasicAnimation::make("bounds.size.width");
    grow->fromValue = 10.0;
    grow->toValue = 30.0;
    grow->duration = 1;
    layer->addAnimation(grow, "grow");
    m_clock->advance(0.5);
    // Halfway from 10 to 30 the width is 20, while the height keeps its model value.
    EXPECT_EQ(layer->presented("bounds", layer->bounds()), (Rect { 0, 0, 20, 10 }));
    EXPECT_EQ(layer->valueForKey("bounds.size.height"), AnimatableValue(10.0));
}
