#include "VURIV/Views/ThreadSafeViewController.hpp"
#include "VURIV/Views/TimelineSelectionView.hpp"
#include "VURIV/Views/UtilityWindowViewController.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Windows/ModuleWindowController.hpp"

#include <gtest/gtest.h>

#include <future>

using namespace platform;
using namespace VURIV;

TEST(ThreadSafeViewController, PublishesTheLoadedViewToOtherThreads)
{
    auto controller = std::make_shared<ThreadSafeViewController>();
    EXPECT_FALSE(std::async(std::launch::async, [&] { return controller->contentView(); }).get());
    auto view = controller->view();
    ASSERT_TRUE(view);
    auto seen = std::async(std::launch::async, [&] { return controller->contentView(); }).get();
    EXPECT_EQ(seen, view);
}

TEST(TimelineSelectionView, AnchorMovesTheFrameAndNoneKeepsIt)
{
    auto selection = std::make_shared<TimelineSelectionView>();
    EXPECT_TRUE(std::dynamic_pointer_cast<QRVKUI::ActionCAShapeLayer>(selection->layer()));
    EXPECT_EQ(selection->layer()->borderWidth(), 1.0);
    EXPECT_TRUE(selection->registeredDraggedTypes().empty());
    EXPECT_FALSE(selection->onScreen());
    selection->setOriginRef(Point { 40, 5 });
    selection->setFrameSize({ 120, 30 });
    selection->setOriginRef(std::nullopt);
    EXPECT_EQ(selection->frame(), (Rect { 40, 5, 120, 30 }));
    auto timeline = std::make_shared<View>(Rect(0, 0, 400, 40));
    timeline->addSubview(selection);
    EXPECT_TRUE(selection->onScreen());
}

// Screen coordinates grow upwards; the panel's origin is its bottom-left corner.
TEST(UtilityWindowViewController, PanelIsPlacedBesideTheViewByEdge)
{
    auto host = Window::make(Rect(450, 250, 400, 200), { StyleMask::borderless });
    auto anchor = std::make_shared<View>(Rect(50, 50, 100, 30));
    host->contentView()->addSubview(anchor);
    ASSERT_EQ(host->convertRectToScreen(anchor->frame()).origin, (Point { 500, 300 }));

    auto controller = std::make_shared<UtilityWindowViewController>();
    controller->view()->setFrameSize({ 200, 120 });
    auto panel = controller->windowController()->window();
    ASSERT_TRUE(panel);
    EXPECT_EQ(controller->windowController(), controller->windowController());
    const Size size = panel->frame().size;

    struct Case {
        int edge;
        Point origin;
    };
    const Case cases[] = {
        { 0, { 500 - size.width, 300 - size.height / 2 } },
        { 1, { 500 - (size.width / 2 - 50), 300 - size.height } },
        { 2, { 600, 300 } },
        { 3, { 500 - (size.width / 2 - 50), 300 - size.height } },
        { 7, { 500, 300 } },
    };
    for (const auto& c : cases) {
        controller->show({}, anchor, RectEdge(c.edge));
        EXPECT_EQ(panel->frame().origin, c.origin) << c.edge;
        EXPECT_TRUE(panel->isVisible());
    }
    // Without a view the panel stays where it is.
    controller->show({}, nullptr, RectEdge::maxX);
    EXPECT_EQ(panel->frame().origin, (Point { 500, 300 }));

    EXPECT_TRUE(controller->allowDetach());
    controller->setAllowDetach(false);
    EXPECT_TRUE(controller->allowDetach());
    controller->setWindowResizable(true);
    EXPECT_TRUE(controller->isWindowResizable());
    controller->setWindowResizable(false);
    EXPECT_FALSE(controller->isWindowResizable());
    controller->removeExtraButtons();
    EXPECT_TRUE(panel->styleMask().contains(StyleMask::fullSizeContentView));
    EXPECT_FALSE(panel->styleMask().contains(StyleMask::miniaturizable));
    controller->setWindowTitle("Mixer");
    EXPECT_EQ(panel->title(), "Mixer");
    controller->close();
    EXPECT_FALSE(panel->isVisible());
    host->close();
}
