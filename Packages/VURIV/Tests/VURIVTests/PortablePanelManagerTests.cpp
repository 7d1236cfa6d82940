/*
 * Drives a PortablePanelManager named "Mixer" through its docked, detached, automatic and floating
 * states, and checks its menu items, detach button, window controller and the events it reports.
 * Each test gets a fresh manager from SetUp. Its handler appends only the event's stateChanged
 * mode to `events`, so tests compare that vector to see which calls report a change and which stay
 * silent. The saved frame under "PortablePanelManager Mixer" is removed before and after each
 * test. Two tests render the docked host and the floating panel to bitmaps and probe their pixels.
 */
#include "VURIV/Menus/DarkMenu.hpp"
#include "VURIV/Menus/StateMenuItem.hpp"
#include "VURIV/Windows/PortablePanels/FocusablePanel.hpp"
#include "VURIV/Windows/PortablePanels/PortablePanelManager.hpp"
#include "VURIV/Windows/PortablePanels/PortableWindowController.hpp"

#include "Snapshot.hpp"

#include "MUVIcon/Menu.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

using namespace VURIV;
using namespace platform;

namespace {

class PortablePanelManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates the shared application before any window or control is made.
        Application::shared();
        // The name matches the autosave name checked in the first test; clearing it keeps a frame
        // saved earlier from changing the panel's size.
        Window::removeFrameUsingName("PortablePanelManager Mixer");
        manager = PortablePanelManager::make("Mixer");
        // Only the mode is kept. `this` is captured, so TearDown clears the handler before
        // anything else.
        manager->setEventHandler(
            [this](const PortablePanelManager::Event& event) { events.push_back(event.stateChanged); });
    }
    void TearDown() override
    {
        // Cleared first so that no event from the closes below reaches the captured fixture.
        manager->setEventHandler(nullptr);
        if (auto window = manager->windowController()->window())
            window->close();
        if (host)
            host->close();
        Window::removeFrameUsingName("PortablePanelManager Mixer");
        // Runs the main loop briefly so the closes finish before the next test.
        test::spinMainLoop(0.01);
    }
    // Makes a 240 by 120 layer-backed view with a solid fill. Later tests expect a panel to return
    // to this size, and their pixel probes look for this fill.
    std::shared_ptr<View> panelView()
    {
        auto view = std::make_shared<View>(Rect { 0, 0, 240, 120 });
        view->setWantsLayer(true);
        view->layer()->setBackgroundColor(Color::sRGB(0.1, 0.6, 0.3));
        return view;
    }
    std::shared_ptr<PortablePanelManager> manager;
    std::shared_ptr<Window> host;
    std::vector<DockableWindowMode> events;
};

} // namespace

TEST_F(PortablePanelManagerTest, StartsDockedWithItsControls)
{
    EXPECT_EQ(manager->windowMode(), DockableWindowMode::docked);
    EXPECT_EQ(manager->dockItem()->title(), "Detach");
    EXPECT_EQ(manager->detachButton()->image(), MUVIcon::Menu::detach());
    EXPECT_EQ(manager->detachButton()->toolTip(), "Detach this panel to its own window");
    EXPECT_EQ(manager->detachButton()->frame(), (Rect { 0, 0, 18, 18 }));
    // The loaded panel floats, so the float item reads "Floating" and starts on.
    EXPECT_EQ(manager->floatWindowItem()->title(), "Floating");
    EXPECT_EQ(manager->floatWindowItem()->state(), ControlStateValue::on);
    auto item = manager->contextualMenuItem();
    EXPECT_EQ(item->title(), "Window");
    ASSERT_EQ(item->submenu(), manager->menu());
    EXPECT_EQ(manager->menu()->title(), "Window");
    EXPECT_EQ(manager->menu()->numberOfItems(), 2);
    EXPECT_EQ(manager->windowController()->autosaveName(), "PortablePanelManager Mixer");
}

TEST_F(PortablePanelManagerTest, DockStateMachine)
{
    // The action string reaches the same toggle as toggleDocked, so one toggle from docked gives
    // undocked and reports it.
    manager->performAction("toggleDocked:", nullptr);
    EXPECT_TRUE(manager->isDetached());
    EXPECT_EQ(manager->dockItem()->title(), "Dock");
    EXPECT_EQ(manager->dockItem()->state(), ControlStateValue::on);
    EXPECT_EQ(manager->detachButton()->image(), MUVIcon::Menu::dock());
    manager->toggleDocked(nullptr);
    EXPECT_FALSE(manager->isDetached());
    EXPECT_EQ(manager->dockItem()->title(), "Detach");
    EXPECT_EQ(manager->detachButton()->image(), MUVIcon::Menu::detach());

    // In automatic mode the controls are mixed: the item title stays "Detach" while its state is
    // on and the button shows the dock icon.
    manager->setWindowMode(DockableWindowMode::automatic);
    EXPECT_EQ(manager->dockItem()->title(), "Detach");
    EXPECT_EQ(manager->dockItem()->state(), ControlStateValue::on);
    EXPECT_EQ(manager->detachButton()->image(), MUVIcon::Menu::dock());
    manager->toggleDocked(nullptr); // automatic stays automatic and says nothing
    // Setting the mode it already has reports nothing, so the log holds three changes: out, back,
    // and the switch to automatic.
    manager->setWindowMode(DockableWindowMode::automatic);
    EXPECT_EQ(events,
        (std::vector<DockableWindowMode> {
            DockableWindowMode::undocked, DockableWindowMode::docked, DockableWindowMode::automatic }));
}

TEST_F(PortablePanelManagerTest, ClosingTheDetachedWindowDocksOnce)
{
    auto view = panelView();
    // Reports undocked, the first of the two expected events.
    manager->setDetached(true);
    manager->show(view);
    manager->show(view); // again: shown, not re-added
    auto controller = manager->windowController();
    ASSERT_TRUE(controller->isVisible());
    // Still one subview after two shows, so the second show does not add the view again.
    EXPECT_EQ(controller->contentPanel()->subviews().size(), 1u);

    // Docks the panel and reports docked once.
    controller->closeButton()->performClick();
    EXPECT_EQ(events, (std::vector<DockableWindowMode> { DockableWindowMode::undocked, DockableWindowMode::docked }));
    // The close button keeps the view in the panel until the owner takes it back.
    EXPECT_EQ(view->superview(), controller->contentPanel());
    // Not visible: close() leaves the view where it is.
    manager->close();
    EXPECT_EQ(view->superview(), controller->contentPanel());

    // Shown again while docked and closed: no event.
    manager->show(view);
    // The show above made the window visible again, so this close takes the view out of the panel.
    manager->close();
    EXPECT_EQ(view->superview(), nullptr);
    // Neither the second show nor either close added an event.
    EXPECT_EQ(events.size(), 2u);
}

// In its window the panel follows the window's size; back from it, by the manager or by the window's
// close button, it has its own size again, not the window's.
TEST_F(PortablePanelManagerTest, APanelLeavesItsWindowAtItsOwnSize)
{
    // Both passes use the same manager; each makes a new view and ends with the window closed.
    for (const bool byCloseButton : { false, true }) {
        SCOPED_TRACE(byCloseButton ? "close button" : "manager");
        auto view = panelView();
        manager->show(view);
        auto window = manager->windowController()->window();
        ASSERT_TRUE(window);
        // At 400 by 300 the hosted view is stretched past its own 240 width.
        window->setContentSize({ 400, 300 });
        window->layoutIfNeeded();
        EXPECT_GT(view->frame().width(), 240);
        if (byCloseButton)
            manager->windowController()->closeButton()->performClick();
        // This runs in both passes, and the size check below holds whether the close button ran
        // first or not.
        manager->close();
        EXPECT_EQ(view->frame().size, (Size { 240, 120 }));
    }
}

TEST_F(PortablePanelManagerTest, FloatingToggleFollowsTheWindowLevel)
{
    auto item = manager->floatWindowItem();
    // The manager starts floating, so one toggle drops the window to the normal level. The item's
    // title stays "Floating" and only its state follows.
    manager->performAction("toggleFloating:", nullptr);
    EXPECT_EQ(manager->windowController()->window()->level(), WindowLevel::normal);
    EXPECT_EQ(item->state(), ControlStateValue::off);
    EXPECT_EQ(item->title(), "Floating");
    EXPECT_EQ(manager->floatingMode(), FloatingWindowMode::normal);
    manager->setFloatingMode(FloatingWindowMode::floating);
    EXPECT_EQ(manager->windowController()->window()->level(), WindowLevel::floating);
    EXPECT_EQ(item->state(), ControlStateValue::on);
}

TEST_F(PortablePanelManagerTest, ScreenshotsDockedAndFloating)
{
    // Docked: the owner keeps the panel in its host window beside the detach button.
    host = Window::make({ 100, 100, 300, 160 }, { StyleMask::titled });
    // Same size as the host's content rect, so the panel view placed at (30, 20) spans x 30 to 270
    // and y 20 to 140.
    auto content = std::make_shared<View>(Rect { 0, 0, 300, 160 });
    host->setContentView(content);
    auto view = panelView();
    view->setFrameOrigin({ 30, 20 });
    content->addSubview(view);
    auto button = manager->detachButton();
    // With its 18 by 18 frame the button spans 274 to 292 and 134 to 152, in the host's top right
    // corner.
    button->setFrameOrigin({ 274, 134 });
    content->addSubview(button);
    // At scale 2 the bitmap is 600 by 320 pixels, so pixel (300, 160) is the host's centre, inside
    // the panel view. 0x1A994D is its sRGB(0.1, 0.6, 0.3) fill in 8-bit channels.
    host->setBackingScaleFactor(2);
    const auto docked = host->renderContent();
    ASSERT_TRUE(docked);
    VURIVTests::keepArtefact(docked->bitmap(), "PortablePanel-docked");
    EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(docked->bitmap(), 300, 160), 0x1A994D));

    // Detached: the owner moves the view into the manager's floating panel.
    manager->toggleDocked(nullptr);
    // The manager does not move the view itself, so the view must leave the host before show puts
    // it in the panel.
    view->removeFromSuperview();
    manager->show(view);
    auto panel = manager->windowController()->typedWindow();
    ASSERT_TRUE(panel);
    panel->setBackingScaleFactor(2);
    // Lays out now so the snapshot shows the hosted view at its final frame.
    Window::layoutTree(*panel->contentView());
    const auto floating = VURIVTests::snapshot(*panel->contentView(), 2);
    VURIVTests::keepArtefact(floating, "PortablePanel-floating");
    // The panel adds 20 points of width and 35 of height around the 240 by 120 view.
    EXPECT_EQ(panel->contentRectForFrameRect(panel->frame()).size, (Size { 260, 155 }));
    // Pixel (260, 120) is point (130, 60) from the top left, inside the hosted view. Pixel (8,
    // 200) is point (4, 100), in the panel's left margin.
    EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(floating, 260, 120), 0x1A994D));
    EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(floating, 8, 200), 0x161616));
    EXPECT_GT(VURIVTests::rgbAt(floating, 260, 20) >> 16, 0x40u); // the toolbar strip, along the top
}
