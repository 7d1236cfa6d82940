/*
 * Tests PortableWindowController on its own. A controller named "Markers" loads a styled floating
 * panel, hosts one view at a time and sizes the panel around it. It shows a contextual actions
 * button only while a menu handler is set, and reports its close through the window event handler.
 * A subclass that makes a plain titled window shows what needs the styled panel: without it
 * typedWindow is null and key focus cannot be turned on. The last test renders the panel at scale
 * 2 and probes the hosted view and the margins.
 */
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Windows/PortablePanels/FocusablePanel.hpp"
#include "VURIV/Windows/PortablePanels/PortableWindowController.hpp"

#include "Snapshot.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

using namespace VURIV;
using namespace platform;

namespace {

// A controller whose interface file gives a plain titled window.
class PlainWindowController : public PortableWindowController {
public:
    using PortableWindowController::PortableWindowController;

protected:
    // Returns a plain titled window instead of the styled panel, so typedWindow finds none.
    std::shared_ptr<Window> makeWindow(const Rect& contentRect) override
    {
        return Window::make(contentRect, { StyleMask::titled });
    }
};

class PortableWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared();
        // Each test gets a fresh controller whose window is already loaded.
        controller = PortableWindowController::make("Markers");
        ASSERT_TRUE(controller->isWindowLoaded());
    }
    void TearDown() override
    {
        controller->close();
        // Lets the close finish before the next test.
        test::spinMainLoop(0.01);
    }
    std::shared_ptr<View> hosted(double width, double height)
    {
        // Layer-backed view of the given size with a solid sRGB(0.2, 0.4, 0.8) fill, which the
        // screenshot test reads back as 0x3366CC.
        auto view = std::make_shared<View>(Rect { 0, 0, width, height });
        view->setWantsLayer(true);
        view->layer()->setBackgroundColor(Color::sRGB(0.2, 0.4, 0.8));
        return view;
    }
    std::shared_ptr<PortableWindowController> controller;
};

} // namespace

TEST_F(PortableWindowControllerTest, LoadsAStyledFloatingPanel)
{
    auto panel = controller->typedWindow();
    ASSERT_TRUE(panel);
    EXPECT_EQ(controller->title(), "Markers");
    EXPECT_EQ(panel->title(), "Markers");
    EXPECT_TRUE(controller->needsKeyFocus());
    EXPECT_EQ(controller->floatingMode(), FloatingWindowMode::floating);
    // The styled panel has no titled style; its own toolbar and title field are drawn instead.
    EXPECT_FALSE(panel->styleMask().contains(StyleMask::titled));
    // Hidden while no contextual menu handler is set.
    EXPECT_TRUE(controller->contextualActionsButton()->isHidden());
    EXPECT_EQ(controller->toolbarView()->layer()->backgroundColor(), MUVUtils::MUVColor::buttonDarkHighlightColor());
    EXPECT_EQ(controller->titleField()->textColor(), MUVUtils::MUVColor::textColor());

    controller->setFloatingMode(FloatingWindowMode::normal);
    EXPECT_EQ(panel->level(), WindowLevel::normal);
    // floatingMode is not read back from just any level: after a direct change to the modal-panel
    // level it still reports normal.
    panel->setLevel(WindowLevel::modalPanel);
    EXPECT_EQ(controller->floatingMode(), FloatingWindowMode::normal);
    controller->setFloatingMode(FloatingWindowMode::floating);
    EXPECT_EQ(panel->level(), WindowLevel::floating);
}

TEST_F(PortableWindowControllerTest, HostsOneViewAndSizesThePanelToIt)
{
    auto panel = controller->typedWindow();
    auto first = hosted(300, 200);
    controller->setContent(first);
    // The panel adds 20 points of width and 35 of height to the hosted view, so 300 by 200 gives
    // 320 by 235.
    EXPECT_EQ(panel->contentRectForFrameRect(panel->frame()).size, (Size { 320, 235 }));
    ASSERT_EQ(controller->contentPanel()->subviews().size(), 1u);

    // The same view again changes nothing, not even the size.
    panel->setContentSize({ 400, 400 });
    // The same view causes no resize, so the 400 by 400 set by hand stays.
    controller->setContent(first);
    EXPECT_EQ(panel->contentRectForFrameRect(panel->frame()).size, (Size { 400, 400 }));

    auto second = hosted(120, 80);
    // A different view replaces the first, which leaves the content panel, and the panel is
    // resized to it: 120 by 80 gives 140 by 115.
    controller->setContent(second);
    ASSERT_EQ(controller->contentPanel()->subviews().size(), 1u);
    EXPECT_EQ(controller->contentPanel()->subviews().front(), second);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(panel->contentRectForFrameRect(panel->frame()).size, (Size { 140, 115 }));

    // Forgetting the controller leaves the hosted view in place.
    auto viewController = std::make_shared<ViewController>();
    viewController->setView(hosted(200, 100));
    // Hosting a view controller puts its view in the content panel in place of the second view.
    controller->setContentViewController(viewController);
    EXPECT_EQ(controller->contentPanel()->subviews().front(), viewController->view());
    controller->setContentViewController(nullptr);
    EXPECT_EQ(controller->contentViewController(), nullptr);
    EXPECT_EQ(controller->contentPanel()->subviews().front(), viewController->view());

    controller->removeContent();
    EXPECT_TRUE(controller->contentPanel()->subviews().empty());
}

TEST_F(PortableWindowControllerTest, ContextualMenuButtonFollowsTheHandler)
{
    auto button = controller->contextualActionsButton();
    int asked = 0;
    // Any handler shows the button, even one that gives no menu; the counter records each time the
    // handler is asked.
    controller->setContextualMenuHandler([&]() -> std::shared_ptr<Menu> {
        ++asked;
        return nullptr;
    });
    EXPECT_FALSE(button->isHidden());

    // A click whose handler gives no menu shows none and leaves the state as the click left it.
    controller->typedWindow()->makeKeyAndOrderFront();
    // The button's centre in window coordinates, which is what mouse events posted to the window
    // use.
    const auto center
        = button->convertPointToView({ button->bounds().size.width / 2, button->bounds().size.height / 2 }, nullptr);
    auto app = Application::shared();
    // Down and up go through the application queue, so the click takes the normal dispatch path
    // rather than a direct call on the button.
    for (auto type : { EventType::leftMouseDown, EventType::leftMouseUp })
        app->postEvent(
            Event::mouseEvent(type, center, {}, Event::uptime(), controller->window()->windowNumber()), false);
    // Waits until both events have been handled, giving up after the limit.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return app->queuedEventCount() == 0; }, 20));
    EXPECT_EQ(asked, 1);

    controller->setContextualMenuHandler(nullptr);
    EXPECT_TRUE(button->isHidden());
}

TEST_F(PortableWindowControllerTest, CloseButtonClosesAndReportsTheClose)
{
    std::vector<QRVKUI::ModuleWindowController::Event> events;
    controller->setWindowEventHandler([&](auto event) { events.push_back(event); });
    controller->show();
    ASSERT_TRUE(controller->isVisible());
    // Hides the window and sends a close event. Other events may come with it, so the check only
    // looks for a close.
    controller->closeButton()->performClick();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_NE(std::find(events.begin(), events.end(), QRVKUI::ModuleWindowController::Event::close), events.end());
    controller->setWindowEventHandler(nullptr); // `events` ends with this test
}

TEST(PortableWindowControllerPlainWindow, OtherWindowClassesStayUnstyled)
{
    // This test has no fixture, so it sets up the application and classes itself before making the
    // controller.
    Application::shared();
    registerClasses();
    auto controller = QRVKUI::ModuleWindowController::make<PlainWindowController>(std::string("Plain"));
    ASSERT_TRUE(controller->isWindowLoaded());
    EXPECT_EQ(controller->typedWindow(), nullptr);
    // Key focus follows the styled panel: with typedWindow null it starts off, and the setter
    // below cannot turn it on.
    EXPECT_FALSE(controller->needsKeyFocus());
    controller->setNeedsKeyFocus(true);
    EXPECT_FALSE(controller->needsKeyFocus());
    EXPECT_TRUE(controller->window()->styleMask().contains(StyleMask::titled));
    controller->close();
}

TEST_F(PortableWindowControllerTest, ScreenshotOfAFloatingPanel)
{
    controller->setContent(hosted(300, 200));
    auto panel = controller->typedWindow();
    // Draws the panel in its focused look.
    panel->setFocused(true);
    Window::layoutTree(*panel->contentView());
    const auto bitmap = VURIVTests::snapshot(*panel->contentView(), 2);
    VURIVTests::keepArtefact(bitmap, "PortableWindowController-floating");
    // Toolbar strip at the top, the hosted blue view below it, the dark panel in the margin.
    EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(bitmap, 320, 100), 0x3366CC));
    // Pixel (320, 460) is 5 points above the bottom edge and pixel (10, 200) is 5 points in from
    // the left edge, both outside the hosted view.
    EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(bitmap, 320, 460), 0x161616));
    EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(bitmap, 10, 200), 0x161616));
}
