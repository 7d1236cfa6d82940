#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/SplitView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace platform;
using platform::test::ShownWindowTest;

namespace {

class Pane : public View {
public:
    explicit Pane(Color color)
        : View(Rect(0, 0, 100, 100))
        , m_color(color)
    {
    }
    void draw(const Rect&) override
    {
        GraphicsContext::current()->setFillColor(m_color);
        GraphicsContext::current()->fillRect(bounds());
    }

private:
    Color m_color;
};

// Keeps the first pane between 40 and 200 points wide.
class Limits : public SplitViewDelegate {
public:
    double constrainMinCoordinate(SplitView&, double proposed, int) override { return std::max(proposed, 40.0); }
    double constrainMaxCoordinate(SplitView&, double proposed, int) override { return std::min(proposed, 200.0); }
};

// Counts the delegate's notifications.
class CountingLimits : public Limits {
public:
    void splitViewDidResizeSubviews(SplitView&) override { ++resizes; }
    int resizes = 0;
};

// The split view's superview: what reaches it is what the split view left to the responder chain.
class KeyRecordingView : public View {
public:
    using View::View;
    void keyDown(const Event& event) override { passedOn.push_back(event.keyCode()); }
    std::vector<std::uint16_t> passedOn;
};

// A pane that takes the keyboard, as a pane's own controls do.
class KeyTakingPane : public Pane {
public:
    using Pane::Pane;
    bool acceptsKeyboardFocus() const override { return true; }
};

class HairlineSplitView : public SplitView {
public:
    using SplitView::SplitView;
    double dividerThickness() const override { return 1; }
    Color dividerColor() const override { return Color::sRGB(1, 0, 0); }
};

class SplitViewTest : public ShownWindowTest {
protected:
    void SetUp() override { showWindow(Rect(100, 100, 300, 100)); }

    std::shared_ptr<SplitView> make(std::shared_ptr<SplitView> split)
    {
        window->contentView()->addSubview(split);
        split->setVertical(true);
        split->addSubview(std::make_shared<Pane>(Color::sRGB(0, 0, 1)));
        split->addArrangedSubview(std::make_shared<Pane>(Color::sRGB(0, 1, 0)));
        return split;
    }
    void drag(SplitView& split, double from, double to)
    {
        auto at = [&](double x) { return split.convertPointToView({ x, 50 }, nullptr); };
        const int number = window->windowNumber();
        app->sendEvent(Event::mouseEvent(EventType::leftMouseDown, at(from), {}, Event::uptime(), number));
        app->sendEvent(Event::mouseEvent(EventType::leftMouseDragged, at(to), {}, Event::uptime(), number));
        app->sendEvent(Event::mouseEvent(EventType::leftMouseUp, at(to), {}, Event::uptime(), number));
    }
    void press(std::uint16_t keyCode, ModifierFlags flags = {})
    {
        const char* characters = keyCode == tabKey ? "\t" : "";
        app->sendEvent(Event::keyEvent(EventType::keyDown, {}, flags, Event::uptime(), window->windowNumber(),
            characters, characters, false, keyCode));
    }
    static constexpr std::uint16_t tabKey = 0x30, homeKey = 0x73, endKey = 0x77, leftKey = 0x7B, rightKey = 0x7C,
                                   downKey = 0x7D, upKey = 0x7E;
};

TEST_F(SplitViewTest, DraggingTheDividerStaysWithinItsLimits)
{
    auto split = make(std::make_shared<SplitView>(Rect(0, 0, 300, 100)));
    auto limits = std::make_shared<Limits>();
    split->setDelegate(limits);
    EXPECT_EQ(split->positionOfDivider(0), 145.5);
    struct Case {
        double to;
        double expected;
    } cases[] = { { 120, 120 }, { 10, 40 }, { 280, 200 }, { 150, 150 } };
    for (auto& c : cases) {
        // Grab the divider at its middle.
        drag(*split, split->positionOfDivider(0) + 4.5, c.to + 4.5);
        EXPECT_EQ(split->positionOfDivider(0), c.expected) << c.to;
        EXPECT_EQ(split->arrangedSubviews()[1]->frame().minX(), c.expected + 9);
        EXPECT_EQ(split->arrangedSubviews()[1]->frame().maxX(), 300);
    }
    // Without the delegate the panes' own extent limits the divider.
    split->setDelegate(nullptr);
    split->setPosition(1000, 0);
    EXPECT_EQ(split->positionOfDivider(0), 291);
    EXPECT_EQ(split->maxPossiblePositionOfDivider(0), 300);
    EXPECT_EQ(split->minPossiblePositionOfDivider(0), 0);
}

TEST_F(SplitViewTest, SubclassDividerThicknessAndColourAreUsed)
{
    auto split = make(std::make_shared<HairlineSplitView>(Rect(0, 0, 300, 100)));
    split->setPosition(100, 0);
    EXPECT_EQ(split->arrangedSubviews()[1]->frame(), Rect(101, 0, 199, 100));
    auto picture = test::snapshot(*split);
    test::keepArtefact(picture, "SplitView");
    EXPECT_EQ(test::rgbAt(picture, 50, 50), 0x0000ffu);
    EXPECT_EQ(test::rgbAt(picture, 100, 50), 0xff0000u);
    EXPECT_EQ(test::rgbAt(picture, 200, 50), 0x00ff00u);
}

TEST_F(SplitViewTest, ResizingKeepsThePanesShares)
{
    auto split = make(std::make_shared<SplitView>(Rect(0, 0, 300, 100)));
    split->setPosition(91 - 9, 0); // first pane 82 wide
    split->setFrameSize({ 600, 100 });
    EXPECT_NEAR(split->arrangedSubviews()[0]->frame().width(), 82.0 / 291 * 591, 1e-9);
    EXPECT_EQ(split->arrangedSubviews()[1]->frame().maxX(), 600);
}

// The keyed divider moves along the split axis only, by its step, through the limits and the delegate
// as a drag does; the keys across the axis and the rest go on along the responder chain.
TEST_F(SplitViewTest, TheArrowKeysMoveTheDividerAlongTheSplitAxis)
{
    struct Case {
        bool vertical;
        std::uint16_t key;
        double from;
        double expected; // -1: the key is not the split view's
    };
    const Case cases[] = {
        { true, rightKey, 100, 110 }, { true, leftKey, 100, 90 }, { true, upKey, 100, -1 }, { true, downKey, 100, -1 },
        { false, downKey, 100, 110 }, { false, upKey, 100, 90 }, { false, leftKey, 100, -1 },
        { false, rightKey, 100, -1 },
        // The delegate keeps the divider between 40 and 200, as for a drag.
        { true, leftKey, 45, 40 }, { true, rightKey, 195, 200 }, { true, rightKey, 200, 200 }, { false, upKey, 40, 40 },
        { true, homeKey, 100, 40 }, { true, endKey, 100, 200 }, { false, endKey, 100, 200 },
        { true, 0x31, 100, -1 }, // Space
    };
    auto holder = std::make_shared<KeyRecordingView>(Rect(0, 0, 300, 300));
    window->setContentView(holder);
    window->setContentSize({ 300, 300 });
    auto split = std::make_shared<SplitView>(Rect(0, 0, 300, 300));
    holder->addSubview(split);
    split->addSubview(std::make_shared<Pane>(Color::sRGB(0, 0, 1)));
    split->addArrangedSubview(std::make_shared<Pane>(Color::sRGB(0, 1, 0)));
    auto delegate = std::make_shared<CountingLimits>();
    split->setDelegate(delegate);
    ASSERT_TRUE(split->canBecomeKeyView());
    ASSERT_TRUE(window->makeFirstResponder(split));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "side by side, key " : "stacked, key ") << c.key);
        split->setVertical(c.vertical);
        split->setPosition(c.from, 0);
        ASSERT_EQ(split->positionOfDivider(0), c.from);
        holder->passedOn.clear();
        delegate->resizes = 0;
        press(c.key);
        EXPECT_EQ(split->positionOfDivider(0), c.expected < 0 ? c.from : c.expected);
        const Rect after = split->arrangedSubviews()[1]->frame();
        EXPECT_EQ(c.vertical ? after.minX() : after.minY(), split->positionOfDivider(0) + 9);
        EXPECT_EQ(c.vertical ? after.maxX() : after.maxY(), 300);
        // The delegate hears of each move the keys make.
        EXPECT_EQ(delegate->resizes, c.expected < 0 ? 0 : 1);
        EXPECT_EQ(
            holder->passedOn, c.expected < 0 ? std::vector<std::uint16_t> { c.key } : std::vector<std::uint16_t> {});
    }
    // A chord is not the divider's.
    holder->passedOn.clear();
    press(rightKey, ModifierFlags::command);
    EXPECT_EQ(holder->passedOn, std::vector<std::uint16_t> { rightKey });
}

// Tab keys each divider in turn, its ring round it, before going on to the panes' own key views;
// Shift-Tab comes back to the last divider. A split view without a divider is no Tab stop.
TEST_F(SplitViewTest, TabKeysEachDividerInTurnAndThenThePanes)
{
    auto split = std::make_shared<SplitView>(Rect(0, 0, 300, 100));
    split->setVertical(true);
    window->contentView()->addSubview(split);
    split->addSubview(std::make_shared<Pane>(Color::sRGB(0, 0, 1)));
    EXPECT_FALSE(split->canBecomeKeyView());
    EXPECT_EQ(split->keyedDivider(), -1);
    split->addArrangedSubview(std::make_shared<Pane>(Color::sRGB(0, 1, 0)));
    auto last = std::make_shared<KeyTakingPane>(Color::sRGB(1, 0, 0));
    split->addArrangedSubview(last);
    split->setPosition(100, 0);
    split->setPosition(200, 1);

    window->makeFirstResponder(nullptr);
    struct Step {
        bool shift;
        std::shared_ptr<View> responder;
        int divider;
    };
    const Step steps[] = {
        { false, split, 0 }, { false, split, 1 }, { false, last, -1 }, { true, split, 1 }, { true, split, 0 },
        { true, last, -1 }, // the loop goes round
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.shift ? "Shift-Tab to " : "Tab to ") << step.divider);
        press(tabKey, step.shift ? ModifierFlags::shift : ModifierFlags {});
        ASSERT_EQ(window->firstResponder(), step.responder);
        EXPECT_EQ(window->focusRingView(), step.responder);
        if (step.divider < 0)
            continue;
        EXPECT_EQ(split->keyedDivider(), step.divider);
        EXPECT_EQ(split->focusRingMaskBounds(), split->rectOfDivider(step.divider));
    }
    // The keys move the keyed divider only.
    press(tabKey, ModifierFlags::shift);
    ASSERT_EQ(split->keyedDivider(), 1);
    press(leftKey);
    EXPECT_EQ(split->positionOfDivider(0), 100);
    EXPECT_EQ(split->positionOfDivider(1), 190);
    // A key a pane leaves on the chain moves no divider.
    ASSERT_TRUE(window->makeFirstResponder(last));
    press(rightKey);
    EXPECT_EQ(split->positionOfDivider(1), 190);
}

} // namespace
