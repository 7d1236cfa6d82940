#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/SplitView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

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

} // namespace
