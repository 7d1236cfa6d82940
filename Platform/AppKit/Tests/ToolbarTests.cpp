/*
 * Tests a window toolbar. It adds its strip's height to the window frame above a content area that
 * keeps its size, and lays out item views left to right with 8-point gaps, 1-point separators and
 * a flexible space that takes the rest. A click in the strip reaches an item's view, and the strip
 * renders over the content. TapView counts the mouse-downs it gets, and itemWith wraps a view in a
 * toolbar item under an identifier.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Toolbar.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using platform::test::near;

namespace {

// Counts its mouse-downs.
class TapView : public View {
public:
    using View::View;
    int downs = 0;
    void mouseDown(const Event&) override { ++downs; }
};

std::shared_ptr<ToolbarItem> itemWith(const std::string& identifier, std::shared_ptr<View> view)
{
    auto item = std::make_shared<ToolbarItem>(identifier);
    item->setView(std::move(view));
    return item;
}

} // namespace

TEST(Toolbar, TakesItsStripOfTheTitleAreaKeepingTheContentSize)
{
    Application::shared();
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    const auto frame = window->frame();
    auto toolbar = std::make_shared<Toolbar>("main");
    window->setToolbar(toolbar);
    EXPECT_EQ(toolbar->window(), window);
    // The strip is 38 high, so the frame grows by 38 while the content stays 300 by 200. The strip
    // sits at y 200, just past the content.
    EXPECT_EQ(window->toolbarHeight(), 38);
    EXPECT_EQ(window->frame(), Rect(frame.origin.x, frame.origin.y, 300, frame.height() + 38));
    EXPECT_EQ(window->contentView()->frame().size, Size(300, 200));
    EXPECT_EQ(toolbar->view()->frame(), Rect(0, 200, 300, 38));
    EXPECT_EQ(toolbar->view()->window(), window);

    // Hiding the toolbar gives its height back, restoring the frame exactly.
    toolbar->setVisible(false);
    EXPECT_EQ(window->frame(), frame);
    EXPECT_TRUE(toolbar->view()->isHidden());
    toolbar->setVisible(true);
    toolbar->setHeight(50);
    EXPECT_EQ(window->frame().height(), frame.height() + 50);
    EXPECT_EQ(window->contentView()->frame().size, Size(300, 200));

    // A borderless window has no title area to put it in.
    auto bare = Window::make(Rect(0, 0, 100, 100), {});
    bare->setToolbar(std::make_shared<Toolbar>("bare"));
    // A window without the titled style gets no strip, so its toolbar height stays 0.
    EXPECT_EQ(bare->toolbarHeight(), 0);
    window->setToolbar(nullptr);
    EXPECT_EQ(window->frame(), frame);
    window->close();
    bare->close();
}

TEST(Toolbar, LaysItemsOutWithFlexibleSpacesAndSeparators)
{
    Application::shared();
    auto window = Window::make(Rect(0, 0, 300, 100), { StyleMask::titled });
    auto toolbar = std::make_shared<Toolbar>("main");
    auto first = std::make_shared<TapView>(Rect(0, 0, 30, 30));
    auto split = std::make_shared<View>(Rect(0, 0, 60, 24));
    auto last = std::make_shared<View>(Rect(0, 0, 20, 20));
    toolbar->appendItem(itemWith("first", first));
    toolbar->appendItem(std::make_shared<ToolbarItem>(ToolbarItemIdentifier::separator));
    toolbar->appendItem(itemWith("split", split));
    toolbar->appendItem(std::make_shared<ToolbarItem>(ToolbarItemIdentifier::flexibleSpace));
    toolbar->appendItem(itemWith("last", last));
    window->setToolbar(toolbar);

    // 8 + 30 + 8 + 1 + 8 + 60 + 8 + flexible + 8 + 20 + 8 = 300.
    EXPECT_EQ(first->frame(), Rect(8, 4, 30, 30));
    // The separator starts at 8 + 30 + 8 = 46, and is 1 wide and 22 high, centred at (38 - 22) / 2
    // = 8.
    EXPECT_EQ(toolbar->items()[1]->view()->frame(), Rect(46, 8, 1, 22));
    // x is 46 + 1 + 8 = 55, and y is (38 - 24) / 2 = 7.
    EXPECT_EQ(split->frame(), Rect(55, 7, 60, 24));
    // The fixed parts sum to 159, so the flexible space gets 300 - 159 = 141.
    EXPECT_EQ(toolbar->items()[3]->view()->frame().width(), 141);
    EXPECT_EQ(last->frame(), Rect(272, 9, 20, 20));

    // Hidden items give their room to the flexible space; a wider window widens it.
    last->setHidden(true);
    toolbar->layoutItems();
    // The hidden item's 20 points and its 8-point gap move into the space: 141 + 28 = 169.
    // Widening by 100 then gives 269.
    EXPECT_EQ(toolbar->items()[3]->view()->frame().width(), 169);
    window->setContentSize({ 400, 100 });
    EXPECT_EQ(toolbar->items()[3]->view()->frame().width(), 269);
    EXPECT_EQ(toolbar->item("split")->view(), split);
    toolbar->removeItem(2);
    EXPECT_EQ(split->superview(), nullptr);
    EXPECT_EQ(toolbar->item("split"), nullptr);

    // A click in the strip reaches the item's view.
    window->makeKeyAndOrderFront();
    // The strip covers window y 100 to 138 above the 100-high content. The first item spans x 8 to
    // 38 and y 104 to 134, so (20, 119) falls inside it.
    window->sendEvent(Event::mouseEvent(EventType::leftMouseDown, { 20, 119 }, {}, 0, window->windowNumber()));
    EXPECT_EQ(first->downs, 1);
    window->close();
}

TEST(Toolbar, IsDrawnAboveTheContent)
{
    Application::shared();
    auto window = Window::make(Rect(0, 0, 100, 60), { StyleMask::titled });
    // At scale 1, one pixel is one point, so the pixel positions below can be read as points.
    window->setBackingScaleFactor(1);
    window->setBackgroundColor(Color::sRGB(0, 0, 1));
    auto toolbar = std::make_shared<Toolbar>("main");
    toolbar->setBackgroundColor(Color::sRGB(0.2, 0.2, 0.2));
    auto red = std::make_shared<View>(Rect(0, 0, 20, 20));
    red->layer()->setBackgroundColor(Color::sRGB(1, 0, 0));
    toolbar->appendItem(itemWith("red", red));
    window->setToolbar(toolbar);
    auto image = window->renderContent();
    ASSERT_TRUE(image);
    // 60 points of content plus the 38-point strip make 98 rows.
    ASSERT_EQ(image->pixelsHigh(), 98);
    // Rows count from the top: the red item, centred at (38 - 20) / 2 = 9, covers rows 9 to 28,
    // and x 8 to 27.
    EXPECT_TRUE(near(image->colorAtX(18, 19), 1, 0, 0)); // the item, centred in the strip
    EXPECT_TRUE(near(image->colorAtX(60, 10), 0.2, 0.2, 0.2)); // the strip
    // The strip's last row is its background darkened to 0.55.
    EXPECT_TRUE(near(image->colorAtX(60, 37), 0.2 * 0.55, 0.2 * 0.55, 0.2 * 0.55)); // its baseline
    EXPECT_TRUE(near(image->colorAtX(60, 70), 0, 0, 1)); // the content beneath
    window->close();
}
