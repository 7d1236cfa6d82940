/*
 * Checks view layout: constraint solving in y-up and flipped superviews, views created during a
 * layout pass, views that keep asking for layout, priorities, constraint ownership, frame-size
 * overrides, autoresizing masks and the mirroring of view state onto layers. Each test builds a
 * small view tree and triggers layout through layoutSubtreeIfNeeded, a window's layoutIfNeeded or
 * a frame change. It then compares frames with rectangles worked out by hand. Each helper view
 * subclass overrides one hook, setFrameSize or layout, to count calls or to add or re-request work
 * during a pass.
 */
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/FlippedTestView.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

using namespace platform;
using platform::test::FlippedTestView;

namespace {

// Counts frame-size requests, as the widgets' relayout overrides do.
class CountingView : public View {
public:
    using View::View;
    int requests = 0;
    // Each size request is counted, then forwarded to View::setFrameSize, so the frame still
    // changes as it would for a plain view.
    void setFrameSize(const Size& size) override
    {
        ++requests;
        View::setFrameSize(size);
    }
};

TEST(Layout, EdgePinsAndCentringSolveInYUpAndFlippedSuperviews)
{
    // Both orientations use the same constraints; only the vertical edge pin gives a different
    // frame, because centring is symmetric.
    for (bool flipped : { false, true }) {
        std::shared_ptr<View> root = flipped ? std::make_shared<FlippedTestView>(Rect(0, 0, 300, 200))
                                             : std::make_shared<View>(Rect(0, 0, 300, 200));
        auto pinned = std::make_shared<View>(Rect(0, 0, 1, 1));
        auto centred = std::make_shared<View>(Rect(0, 0, 40, 20));
        root->addSubview(pinned);
        root->addSubview(centred);
        for (auto& view : { pinned, centred })
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
        LayoutConstraint::activate({
            pinned->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10),
            pinned->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -10),
            pinned->topAnchor().constraintEqualToAnchor(root->topAnchor(), 5),
            pinned->heightAnchor().constraintEqualToConstant(30),
            centred->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
            centred->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),
        });
        // The solve runs here; pinned's width comes out as 300 - 10 - 10 = 280 from its leading
        // and trailing constants.
        root->layoutSubtreeIfNeeded();
        // 5 below the top: y 5 in a flipped view, 200 - 5 - 30 in a y-up one.
        EXPECT_EQ(pinned->frame(), Rect(10, flipped ? 5 : 165, 280, 30)) << flipped;
        // Centring gives x = 300/2 - 40/2 = 130 and y = 200/2 - 20/2 = 90, the same in both
        // orientations.
        EXPECT_EQ(centred->frame(), Rect(130, 90, 40, 20)) << flipped;
        // A constant size lives on the view itself, the rest on the common ancestor.
        EXPECT_EQ(root->constraints().size(), 5u);
        EXPECT_EQ(pinned->constraints().size(), 1u);
    }
}

// Makes its content in its first layout, as a table makes the rows a resized scroll view shows:
// a label whose leading constraint moves it from where it was made.
class ContentInLayoutView : public View {
public:
    using View::View;
    std::shared_ptr<View> label;
    // The label is created only in the first layout; the early return keeps later passes from
    // adding another label each time.
    void layout() override
    {
        View::layout();
        if (label)
            return;
        // x 28 and width 600 differ from the constrained result, so a label left unsolved fails
        // the frame check; y 5 and height 14 have no constraint and are kept.
        label = std::make_shared<View>(Rect(28, 5, 600, 14));
        addSubview(label);
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        for (auto& constraint : { label->leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 5),
                 label->trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -5) }) {
            // 750 is below required, but nothing competes with these two constraints, so they
            // still give x 5 and width 200 - 5 - 5 = 190.
            constraint->setPriority(750);
            constraint->setActive(true);
        }
    }
};

TEST(Layout, ViewsAddedByALayoutPassAreLaidOutBeforeDrawing)
{
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
    auto holder = std::make_shared<ContentInLayoutView>(Rect(0, 0, 200, 24));
    window->contentView()->addSubview(holder);
    holder->setNeedsLayout(true);
    // This single call must run holder's layout, which adds the label, and also solve the label's
    // new constraints before it returns.
    window->layoutIfNeeded();
    ASSERT_TRUE(holder->label);
    EXPECT_EQ(holder->label->frame(), Rect(5, 5, 190, 14));
    window->close();
}

// Asks for layout again in each of its own layouts, as a view whose layout moves what it lays out.
class RestlessView : public View {
public:
    using View::View;
    int layouts = 0;
    void layout() override
    {
        View::layout();
        ++layouts;
        // The request is made after the base layout, so needsLayout is still set when each pass
        // ends.
        setNeedsLayout(true);
    }
};

TEST(Layout, AViewStillAskingAfterThePassesIsLaidOutAgainInTheNextCycleWithAWarning)
{
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    auto restless = std::make_shared<RestlessView>(Rect(0, 0, 200, 24));
    // The warning names the view by this identifier, and the debug check matches messages that
    // start with it.
    restless->setIdentifier("restless");
    window->contentView()->addSubview(restless);
    restless->setNeedsLayout(true);
    // Capture starts after the first request, so only messages from the layout cycles are counted.
    test::LogCapture log;
    for (int cycle = 1; cycle <= 2; ++cycle) {
        window->layoutIfNeeded();
        // A few passes a cycle, never an endless loop, and none dropped.
        EXPECT_EQ(restless->layouts, 3 * cycle);
#ifndef NDEBUG
        auto messages = log.messages();
        // The messages accumulate across cycles, so the expected count is 1 after the first cycle
        // and 2 after the second: one warning per cycle.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                      [](const std::string& message) { return message.find("View \"restless\"") == 0; }),
            cycle)
            << ::testing::PrintToString(messages);
#endif
    }
    window->close();
}

TEST(Layout, LowerPriorityYieldsToRequired)
{
    auto root = std::make_shared<View>(Rect(0, 0, 300, 200));
    auto view = std::make_shared<View>(Rect(0, 0, 50, 50));
    root->addSubview(view);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto soft = view->widthAnchor().constraintEqualToConstant(100);
    soft->setPriority(750);
    auto hard = view->widthAnchor().constraintEqualToConstant(60);
    LayoutConstraint::activate({ soft, hard, view->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()) });
    root->layoutSubtreeIfNeeded();
    // The required width of 60 wins over the 100 set at priority 750.
    EXPECT_EQ(view->frame().size.width, 60);
    hard->setActive(false);
    root->layoutSubtreeIfNeeded();
    // With the required constraint inactive, the 100 is the only width constraint left, so it is
    // met.
    EXPECT_EQ(view->frame().size.width, 100);
    // Unconstrained values keep what they were.
    EXPECT_EQ(view->frame().size.height, 50);
}

TEST(Layout, ConstraintsLiveOnTheNearestCommonAncestorAndLeaveWithTheView)
{
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(b);
    // This constraint links two siblings, so its owner is their nearest common ancestor, root.
    auto between = a->leadingAnchor().constraintEqualToAnchor(b->trailingAnchor());
    auto own = a->widthAnchor().constraintEqualToConstant(10);
    LayoutConstraint::activate({ between, own });
    EXPECT_EQ(between->owner(), root);
    EXPECT_EQ(own->owner(), a);
    EXPECT_TRUE(between->firstAnchor() == a->leadingAnchor());
    // Anchor equality compares the view as well as the attribute, so the same attribute on b is
    // not equal.
    EXPECT_FALSE(between->firstAnchor() == b->leadingAnchor());
    // Removing b deactivates the constraint that mentions b; a's own width constraint stays
    // active.
    b->removeFromSuperview();
    EXPECT_FALSE(between->isActive());
    EXPECT_TRUE(own->isActive());
}

TEST(Layout, FrameSizeOverridesRunOnEverySetFrame)
{
    auto view = std::make_shared<CountingView>(Rect(0, 0, 10, 10));
    // The first call keeps the 10 × 10 size, so a request is counted even when the size does not
    // change.
    view->setFrame(Rect(5, 5, 10, 10));
    view->setFrame(Rect(5, 5, 20, 10));
    EXPECT_EQ(view->requests, 2);
}

TEST(Layout, AutoresizingFollowsTheSuperview)
{
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto filler = std::make_shared<View>(Rect(10, 10, 80, 80));
    filler->setAutoresizingMask({ AutoresizingMask::width | AutoresizingMask::height });
    auto corner = std::make_shared<View>(Rect(90, 90, 10, 10));
    corner->setAutoresizingMask({ AutoresizingMask::minXMargin | AutoresizingMask::minYMargin });
    root->addSubview(filler);
    root->addSubview(corner);
    // Root grows by 100 in width and 50 in height. Filler's flexible size absorbs this: 80 + 100 =
    // 180 and 80 + 50 = 130. Corner's flexible min margins move it instead, to 90 + 100 = 190 and
    // 90 + 50 = 140, at the same size.
    root->setFrameSize({ 200, 150 });
    EXPECT_EQ(filler->frame(), Rect(10, 10, 180, 130));
    EXPECT_EQ(corner->frame(), Rect(190, 140, 10, 10));
}

TEST(Layout, AlphaAndHiddenReachTheLayer)
{
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    view->setAlphaValue(0.5);
    view->setHidden(true);
    // Alpha and hidden show on the layer straight after being set, with no layout or display pass
    // in between.
    EXPECT_FLOAT_EQ(view->layer()->opacity(), 0.5f);
    EXPECT_TRUE(view->layer()->isHidden());
    auto child = std::make_shared<View>(Rect(1, 2, 3, 4));
    view->addSubview(child);
    // Adding a subview also puts its layer under the superview's layer and gives that layer the
    // view's frame.
    EXPECT_EQ(child->layer()->superlayer(), view->layer());
    EXPECT_EQ(child->layer()->frame(), Rect(1, 2, 3, 4));
    // The child is not hidden itself; it counts as hidden only through its ancestor.
    EXPECT_TRUE(child->isHiddenOrHasHiddenAncestor());
}

} // namespace
