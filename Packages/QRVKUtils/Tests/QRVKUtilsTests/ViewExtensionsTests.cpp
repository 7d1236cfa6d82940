/*
 * Tests the view layout helpers on a small tree. Tree makes a 300 by 200 superview and adds one
 * subview, 100 by 20 unless a frame is given, so each helper has a parent to centre in, pin to or
 * hold constraints on. Constraint helpers are judged by which view holds each constraint, its
 * first attribute, constant and priority, and by the frame after layout. Animation, event and
 * bitmap helpers are judged through the layer, window points and pixels.
 */
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/Graphics/Animation.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace QRVKUtils;

namespace {

struct Tree {
    std::shared_ptr<View> superview = std::make_shared<View>(Rect(0, 0, 300, 200));
    std::shared_ptr<View> view;

    explicit Tree(Rect frame = Rect(0, 0, 100, 20))
        : view(std::make_shared<View>(frame))
    {
        superview->addSubview(view);
    }
};

// Centring halves the spare room without rounding: (300 − 100) / 2 = 100 and (200 − 20) / 2 = 90,
// while 101 by 21 gives 99.5 and 89.5. A view with no superview keeps its frame.
TEST(ViewExtensions, CentringGivesHalfPointsWithoutRounding)
{
    struct Case {
        Size size;
        Point origin;
    };
    for (auto c : { Case { { 100, 20 }, { 100, 90 } }, Case { { 101, 21 }, { 99.5, 89.5 } } }) {
        Tree tree(Rect({ 3, 4 }, c.size));
        centerInSuperview(*tree.view);
        EXPECT_EQ(tree.view->frame(), Rect(c.origin, c.size));
    }
    Tree tree;
    centerHorizontalInSuperview(*tree.view);
    EXPECT_EQ(tree.view->frame(), Rect(100, 0, 100, 20));
    auto loose = std::make_shared<View>(Rect(1, 2, 3, 4));
    centerVerticalInSuperview(*loose);
    EXPECT_EQ(loose->frame(), Rect(1, 2, 3, 4));
}

// With no width or height given, centring puts centerX and centerY on the superview and width and
// height on the view itself, all at priority 750. It also switches off autoresizing translation.
// After layout the frame matches plain centring.
TEST(ViewExtensions, CenteredConstraintsWithoutValuesAreFourAt750)
{
    Tree tree;
    addCenteredConstraintsToSuperview(*tree.view, 750, std::nullopt, std::nullopt);
    EXPECT_FALSE(tree.view->translatesAutoresizingMaskIntoConstraints());
    auto& held = tree.superview->constraints();
    auto& own = tree.view->constraints();
    ASSERT_EQ(held.size(), 2u);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(held[0]->firstAttribute(), LayoutAttribute::centerX);
    EXPECT_EQ(held[1]->firstAttribute(), LayoutAttribute::centerY);
    EXPECT_EQ(own[0]->firstAttribute(), LayoutAttribute::width);
    EXPECT_EQ(own[1]->firstAttribute(), LayoutAttribute::height);
    for (auto* list : { &held, &own })
        for (auto& constraint : *list)
            EXPECT_EQ(constraint->priority(), 750);
    tree.superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(tree.view->frame(), Rect(100, 90, 100, 20));
}

// The trailing constant is +10 when centring holds it and −10 when it comes from an edge pin.
TEST(ViewExtensions, TrailingValuesAreAddedByCentringAndSubtractedByEdgePins)
{
    Tree centred;
    addCenteredConstraints(*centred.view, *centred.superview, 750, 10, 10);
    Tree top;
    addTopEdgeContraints(*top.view, *top.superview, 10, 10, 5, 750);
    auto trailingConstant = [](View& holder) {
        for (auto& constraint : holder.constraints())
            if (constraint->firstAttribute() == LayoutAttribute::trailing)
                return constraint->constant();
        return 0.0;
    };
    EXPECT_EQ(trailingConstant(*centred.superview), 10);
    EXPECT_EQ(trailingConstant(*top.superview), -10);
    // With both values the width is not fixed.
    EXPECT_TRUE(centred.view->constraints().size() == 1u); // height only
}

// Insets {1, 2, 3, 4} map to leading 2, trailing −4, top 1 and bottom −3, so the trailing and
// bottom values are negated. No priority means 750.
TEST(ViewExtensions, EdgeInsetsDefaultTo750WithSignedConstants)
{
    Tree tree;
    addEdgeInsetConstraints(*tree.view, *tree.superview, std::nullopt, EdgeInsets { 1, 2, 3, 4 });
    auto& held = tree.superview->constraints();
    ASSERT_EQ(held.size(), 4u);
    const LayoutAttribute order[]
        = { LayoutAttribute::leading, LayoutAttribute::trailing, LayoutAttribute::top, LayoutAttribute::bottom };
    const double constants[] = { 2, -4, 1, -3 };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(held[i]->firstAttribute(), order[i]);
        EXPECT_EQ(held[i]->constant(), constants[i]);
        EXPECT_EQ(held[i]->priority(), 750);
    }
}

// Pinned at 750 with inset 10, the frame is 10, 10, 280, 180. A required width of 50 then wins,
// while the height stays pinned.
TEST(ViewExtensions, HelperConstraintsAt750YieldToRequiredOnes)
{
    Tree tree;
    addEqualEdgesConstraintsToSuperview(*tree.view, 750, 10);
    tree.superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(tree.view->frame(), Rect(10, 10, 280, 180));
    tree.view->widthAnchor().constraintEqualToConstant(50)->setActive(true);
    tree.superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(tree.view->frame().size.width, 50);
    EXPECT_EQ(tree.view->frame().size.height, 180);
}

TEST(ViewExtensions, RemoveSuperviewConstraintsTakesOnlyThoseWhoseFirstItemIsTheView)
{
    Tree tree;
    auto mine = tree.view->leadingAnchor().constraintEqualToAnchor(tree.superview->leadingAnchor());
    auto theirs = tree.superview->trailingAnchor().constraintEqualToAnchor(tree.view->trailingAnchor());
    LayoutConstraint::activate({ mine, theirs });
    // theirs has the superview as its first item, so it stays active.
    removeSuperviewConstraints(*tree.view);
    EXPECT_FALSE(mine->isActive());
    EXPECT_TRUE(theirs->isActive());
}

TEST(ViewExtensions, FrameSettersIgnoreNegativeSizes)
{
    Tree tree;
    // Negative and NaN sizes leave the frame alone; zero is taken.
    setFrameWidth(*tree.view, -1);
    EXPECT_EQ(tree.view->frame().size.width, 100);
    setFrameWidth(*tree.view, 0);
    EXPECT_EQ(tree.view->frame().size.width, 0);
    setFrameHeight(*tree.view, std::nan(""));
    EXPECT_EQ(tree.view->frame().size.height, 20);
}

TEST(ViewExtensions, AnimatedMoveAnimatesPositionsSoTheViewDoesNotJump)
{
    Tree tree(Rect(10, 10, 40, 20));
    // A zero duration sets the frame directly, with no animation on the layer.
    moveTo(*tree.view, Point { 50, 60 }, 0);
    EXPECT_TRUE(tree.view->layer()->animationKeys().empty());
    EXPECT_EQ(tree.view->frame().origin, (Point { 50, 60 }));

    // With a centred anchor the position is the frame's centre: the animation runs between centres.
    tree.view->layer()->setAnchorPoint({ 0.5, 0.5 });
    moveTo(*tree.view, Point { 100, 60 }, 0.1);
    auto animation = std::dynamic_pointer_cast<BasicAnimation>(tree.view->layer()->animationForKey("position"));
    ASSERT_TRUE(animation);
    EXPECT_EQ(tree.view->frame().origin, (Point { 100, 60 }));
    // Half of 40 by 20 is added to each origin: (50 + 20, 60 + 10) = (70, 70) and (100 + 20, 60 +
    // 10) = (120, 70). The frame already holds its end value.
    EXPECT_EQ(std::get<Point>(animation->fromValue), (Point { 70, 70 }));
    EXPECT_EQ(std::get<Point>(animation->toValue), (Point { 120, 70 }));
    EXPECT_DOUBLE_EQ(animation->duration, 0.1);
}

TEST(ViewExtensions, MouseInFrameCountsTheMinimumEdgesOnly)
{
    Tree tree(Rect(10, 10, 40, 20));
    // Turns a point local to the view into window coordinates and makes a mouse-down event there.
    auto at = [&](Point local) {
        auto window = tree.view->convertPointToView(local, nullptr);
        return Event::mouseEvent(EventType::leftMouseDown, window, {}, 0, 0);
    };
    // The minimum edges are inside and the maximum edges outside. Local point (1, 2) is (11, 12)
    // in the superview, offset by the frame origin.
    EXPECT_TRUE(isMouseInFrame(*tree.view, *at({ 0, 0 })));
    EXPECT_FALSE(isMouseInFrame(*tree.view, *at({ 40, 20 })));
    EXPECT_EQ(convertEventToSuperview(*tree.view, *at({ 1, 2 })), (Point { 11, 12 }));
}

TEST(ViewExtensions, RasterizeDrawsTheBounds)
{
    Tree tree(Rect(0, 0, 20, 10));
    tree.view->layer()->setBackgroundColor(Color::sRGB(1, 0, 0));
    auto bitmap = rasterize(*tree.view, std::nullopt);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixelsWide(), 20);
    EXPECT_EQ(bitmap->pixelsHigh(), 10);
    EXPECT_NEAR(bitmap->colorAtX(5, 5).redComponent(), 1, 0.01);
    auto png = rasterize(*tree.view, BitmapImageFileType::png);
    ASSERT_TRUE(png);
    // The data is longer than the 8-byte PNG signature, so some image data was written.
    EXPECT_GT(png->size(), 8u);
}

} // namespace
