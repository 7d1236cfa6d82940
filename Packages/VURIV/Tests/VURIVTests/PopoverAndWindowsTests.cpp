/*
 * Tests for the popover controller, the dark popover, the modal window classes and the
 * mouse-blocking views, each run in real windows of the shared application. The fixture shows a
 * window with an anchor view and records every controller event in order. Teardown closes the
 * controller and any window it still reports before releasing it. The popover tests follow a
 * controller from unmade through show, close, reshow, detach and teardown, and check that the
 * popover and close button are made once and then reused. The window tests check which windows
 * take the keyboard, and which views receive clicks posted through the event queue.
 */
#include "VURIV/Buttons/HudWindowCloseButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/MouseBlockViews.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"
#include "VURIV/Views/Popover/PopoverViewController.hpp"
#include "VURIV/Windows/ModalWindow.hpp"

#include "ActionCounter.hpp"
#include "ShownWindowTest.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace platform;
using namespace VURIV;
using VURIVTests::ActionCounter;
using VURIVTests::ShownWindowTest;
using PopoverEvent = PopoverViewController::Event;

namespace {

// A window with a view to point the popover at, and a controller whose events are recorded.
class PopoverControllerTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        showWindow({ 100, 100, 300, 200 });
        // The anchor at (100, 80) sized 40 × 20 lies inside the 300 × 200 content view, so it has
        // a window; a view without one cannot be shown against.
        anchor = std::make_shared<View>(Rect(100, 80, 40, 20));
        window->contentView()->addSubview(anchor);
        controller = std::make_shared<PopoverViewController>();
        // Events are appended in arrival order, so tests can compare the whole sequence against an
        // expected vector.
        controller->setPopoverHandler([this](PopoverEvent event) { events.push_back(event); });
    }
    void TearDown() override
    {
        // Closing happens before the reset so the popover is not left on screen; a detached
        // popover has its own window, which is closed separately.
        controller->close();
        if (auto detached = controller->popoverWindow())
            detached->close();
        controller.reset();
        ShownWindowTest::TearDown();
    }

    std::shared_ptr<View> anchor;
    std::shared_ptr<PopoverViewController> controller;
    std::vector<PopoverEvent> events;
};

} // namespace

// The defaults are: close button on, detaching off, application-defined behaviour and zero size.
// Closing before any show makes no popover, button or window and sends no event.
TEST_F(PopoverControllerTest, StartsUnmadeAndCloseDoesNothingBeforeAShow)
{
    EXPECT_TRUE(controller->showCloseButton());
    EXPECT_FALSE(controller->allowDetach());
    EXPECT_EQ(controller->behavior(), PopoverBehavior::applicationDefined);
    EXPECT_EQ(controller->contentSize(), Size());
    EXPECT_FALSE(controller->isShown());
    EXPECT_FALSE(controller->isDetached());
    controller->close();
    controller->closeIfAttached();
    EXPECT_EQ(controller->popover(), nullptr);
    EXPECT_EQ(controller->closeButton(), nullptr);
    EXPECT_EQ(controller->popoverWindow(), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(PopoverControllerTest, ShowsDarkAgainstItsViewAndClosesThroughTheButton)
{
    controller->setContentSize({ 120, 60 });
    controller->setBehavior(PopoverBehavior::transient);
    // The short show overload passes an all-zero rectangle, which the popover resolves to the
    // anchor's bounds, as checked below.
    controller->show(anchor, RectEdge::maxY);

    ASSERT_TRUE(controller->isShown());
    auto popover = controller->popover();
    ASSERT_TRUE(popover && popover->isShown());
    EXPECT_EQ(popover->behavior(), PopoverBehavior::transient);
    EXPECT_EQ(popover->appearance(), Appearance::named(Appearance::darkAquaName));
    // The all-zero rectangle stands for the view's bounds.
    EXPECT_EQ(popover->positioningRect(), anchor->bounds());
    EXPECT_EQ(controller->positioningView(), anchor);
    auto shownIn = controller->popoverWindow();
    ASSERT_TRUE(shownIn);
    EXPECT_EQ(shownIn, popover->window());
    EXPECT_TRUE(shownIn->appearance() && shownIn->appearance()->isDark());
    EXPECT_EQ(events, std::vector { PopoverEvent::popoverWillShow });

    // The close button sits 6.6 from the left and 5 below the top of the 120 × 60 view.
    auto button = controller->closeButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview(), controller->view());
    // The origin counts up from the bottom, so 60 high minus the 13-point button minus the 5-point
    // gap gives y = 42. The same origin is checked again after the button is re-added.
    EXPECT_EQ(button->frame(), Rect(6.6, 60 - 13 - 5, 13, 13));
    EXPECT_FALSE(button->isHidden());

    // Its click is the controller's close.
    button->handleAction(nullptr);
    EXPECT_FALSE(controller->isShown());
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(controller->positioningView(), nullptr);
    // Events accumulate: willClose follows the earlier willShow, and nothing else is sent in
    // between.
    EXPECT_EQ(events, (std::vector { PopoverEvent::popoverWillShow, PopoverEvent::popoverWillClose }));

    // A second show makes nothing new and shows again.
    controller->show(Rect(0, 0, 10, 10), anchor, RectEdge::minY);
    EXPECT_TRUE(controller->isShown());
    EXPECT_EQ(controller->popover(), popover);
    EXPECT_EQ(controller->closeButton(), button);
    EXPECT_EQ(popover->positioningRect(), Rect(0, 0, 10, 10));
}

TEST_F(PopoverControllerTest, AViewInNoWindowShowsNothingButMakesThePopover)
{
    controller->setContentSize({ 80, 40 });
    auto loose = std::make_shared<View>(Rect(0, 0, 20, 20));
    test::LogCapture log;
    controller->show(loose, RectEdge::maxY);
    // Without a window the show stops after logging this message. The popover and close button are
    // still made, but no willShow is sent, so that event follows only a real show.
    EXPECT_TRUE(log.contains("positioningView's window is nil"));
    EXPECT_FALSE(controller->isShown());
    EXPECT_TRUE(controller->popover());
    EXPECT_TRUE(controller->closeButton());
    EXPECT_FALSE(controller->popover()->isShown());
    EXPECT_TRUE(events.empty());
}

TEST_F(PopoverControllerTest, AZeroSizedViewNeverGetsItsCloseButton)
{
    test::LogCapture log;
    // Each log message containing the phrase adds one, because the bool from the comparison
    // converts to 0 or 1.
    const auto count = [&] {
        int n = 0;
        for (auto& message : log.messages())
            n += message.find("size is zero, not adding button") != std::string::npos;
        return n;
    };
    // No content size was set, so it is zero. The button is built but left out of the view, and
    // this logs once.
    controller->createPopover();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(controller->closeButton()->superview(), nullptr);
    // Logged on every relayout.
    controller->relayout();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(controller->closeButton()->superview(), nullptr);
    // One side of zero is not zero.
    controller->setContentSize({ 0, 30 });
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(controller->closeButton()->superview(), controller->view());
}

TEST_F(PopoverControllerTest, ContentSizeSetBeforeTheFirstShowSizesViewAndPopover)
{
    // Setting a size before any popover exists sizes the controller's view directly and turns on
    // its layer.
    controller->setContentSize({ 150, 90 });
    EXPECT_EQ(controller->view()->frame().size, Size(150, 90));
    EXPECT_TRUE(controller->view()->wantsLayer());
    controller->createPopover();
    // createPopover copies the view's current size into the new popover.
    EXPECT_EQ(controller->popover()->contentSize(), Size(150, 90));
    // Later sizes reach the popover too.
    controller->setContentSize({ 100, 50 });
    EXPECT_EQ(controller->popover()->contentSize(), Size(100, 50));
}

TEST_F(PopoverControllerTest, CloseButtonLeavesAndComesBackWithTheFlag)
{
    controller->setContentSize({ 120, 60 });
    controller->show(anchor, RectEdge::maxY);
    auto button = controller->closeButton();
    // Turning the flag off removes the button from the view but keeps the same object, so it can
    // be added back.
    controller->setShowCloseButton(false);
    EXPECT_EQ(button->superview(), nullptr);
    // A relayout while switched off does not bring it back.
    controller->relayout();
    EXPECT_EQ(button->superview(), nullptr);
    controller->setShowCloseButton(true);
    EXPECT_EQ(button->superview(), controller->view());
    // When re-added, the button returns to its origin of (6.6, 42) for the 120 × 60 view.
    EXPECT_EQ(button->frame().origin, Point(6.6, 42));
}

TEST_F(PopoverControllerTest, DetachesOnlyWhenAllowedAndThenSurvivesCloseIfAttached)
{
    controller->setContentSize({ 120, 60 });
    controller->show(anchor, RectEdge::maxY);
    // With detaching off, detach reports failure and the controller stays attached.
    EXPECT_FALSE(controller->popover()->detach());
    EXPECT_FALSE(controller->isDetached());
    // Attached, closeIfAttached closes.
    controller->closeIfAttached();
    EXPECT_FALSE(controller->isShown());

    controller->setAllowDetach(true);
    controller->show(anchor, RectEdge::maxY);
    // The earlier willShow and willClose events are cleared, so only what detaching sends is
    // compared.
    events.clear();
    ASSERT_TRUE(controller->popover()->detach());
    EXPECT_TRUE(controller->isDetached());
    // A detached popover hides its close button, because it now lives in a titled window of its
    // own.
    EXPECT_TRUE(controller->closeButton()->isHidden());
    EXPECT_EQ(events, std::vector { PopoverEvent::popoverDidDetach });
    auto tool = controller->popoverWindow();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->styleMask().contains(StyleMask::titled));
    EXPECT_TRUE(tool->appearance() && tool->appearance()->isDark());

    // closeIfAttached leaves a detached popover open; only close shuts it.
    controller->closeIfAttached();
    EXPECT_TRUE(controller->isShown());
    EXPECT_TRUE(controller->popover()->isShown());

    // Closing the detached popover brings the button back and clears the flag.
    controller->close();
    EXPECT_FALSE(controller->isDetached());
    EXPECT_FALSE(controller->closeButton()->isHidden());
    EXPECT_EQ(events, (std::vector { PopoverEvent::popoverDidDetach, PopoverEvent::popoverWillClose }));
}

TEST_F(PopoverControllerTest, APopoverClosedByItsBehaviourClearsTheState)
{
    controller->setContentSize({ 120, 60 });
    controller->show(anchor, RectEdge::maxY);
    // The platform closing on its own (a transient popover clicked away) goes through the delegate.
    controller->popover()->close();
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(controller->positioningView(), nullptr);
}

TEST(PopoverController, TeardownLeavesThePopoverAndButtonWithoutAWayBack)
{
    // The application is created before any view is made; no fixture window is needed here.
    Application::shared();
    auto controller = std::make_shared<PopoverViewController>();
    controller->setContentSize({ 40, 40 });
    controller->createPopover();
    // The popover and button are held here so they outlive the controller whose links they lose.
    std::shared_ptr<Popover> popover = controller->popover();
    auto button = controller->closeButton();
    EXPECT_EQ(popover->contentViewController().get(), controller.get());
    EXPECT_EQ(popover->delegate().get(), static_cast<PopoverDelegate*>(controller.get()));
    // Releasing the last controller reference clears the links back to it. The popover's content
    // controller and delegate become null, and the button's target and action are emptied, so
    // nothing points at the freed controller.
    controller.reset();
    EXPECT_EQ(popover->contentViewController(), nullptr);
    EXPECT_EQ(popover->delegate(), nullptr);
    EXPECT_EQ(button->target(), nullptr);
    EXPECT_EQ(button->action(), "");
}

TEST(DarkPopover, IsDarkFromCodeAndFromInterfaceFiles)
{
    // Registration lets the interface file's class names resolve to these types.
    registerClasses();
    EXPECT_TRUE(DarkPopover().appearance()->isDark());
    const std::string text = R"(<interface><objects>
        <object id="popover" class="VURIV.DarkPopover"><integer key="behavior">2</integer></object>
        <object id="controller" class="VURIV.PopoverViewController"><string key="title">Info</string></object>
        </objects></interface>)";
    auto top
        = InterfaceFile::parse(text, "Popover.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_EQ(top.size(), 2u);
    // The test relies on top-level objects coming back in file order: popover first, then
    // controller.
    auto popover = std::dynamic_pointer_cast<DarkPopover>(top[0]);
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->appearance()->isDark());
    // The integer 2 in the file yields the semitransient behaviour.
    EXPECT_EQ(popover->behavior(), PopoverBehavior::semitransient);
    auto controller = std::dynamic_pointer_cast<PopoverViewController>(top[1]);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->title(), "Info");
    // A controller built from a file still defaults to showing its close button.
    EXPECT_TRUE(controller->showCloseButton());
}

TEST(ModalWindows, ABorderlessModalWindowBecomesKeyAndANonKeyOneNever)
{
    auto app = Application::shared();
    auto owner = Window::make({ 100, 100, 200, 100 }, { StyleMask::titled });
    owner->makeKeyAndOrderFront();
    // A plain borderless window cannot take the keyboard; the modal one can.
    auto plain = Window::make({ 120, 120, 80, 40 }, { StyleMask::borderless });
    // A plain borderless window refuses key status, so the titled owner stays key.
    plain->makeKeyAndOrderFront();
    EXPECT_EQ(app->keyWindow(), owner);
    auto modal = ModalWindow::make({ 120, 120, 80, 40 }, { StyleMask::borderless });
    modal->makeKeyAndOrderFront();
    EXPECT_TRUE(modal->isKeyWindow());

    owner->makeKeyAndOrderFront();
    // The last argument is passed as true.
    auto nonKey = NonKeyModalWindow::make(
        { 140, 140, 80, 40 }, { StyleMask::titled | StyleMask::closable }, BackingStoreType::buffered, true);
    nonKey->makeKeyAndOrderFront();
    EXPECT_TRUE(nonKey->isVisible());
    EXPECT_EQ(app->keyWindow(), owner);
    // Nor does a click in it take the keyboard from the window behind.
    nonKey->sendEvent(Event::mouseEvent(EventType::leftMouseDown, { 10, 10 }, {}, 0, nonKey->windowNumber()));
    nonKey->sendEvent(Event::mouseEvent(EventType::leftMouseUp, { 10, 10 }, {}, 0, nonKey->windowNumber()));
    EXPECT_EQ(app->keyWindow(), owner);
    // NonKeyModalWindow is not a ModalWindow subclass, so the cast yields null.
    EXPECT_FALSE(std::dynamic_pointer_cast<ModalWindow>(std::static_pointer_cast<Window>(nonKey)));
    // Every window is closed, and the loop is spun briefly so pending close work runs before the
    // next test.
    for (auto& window : std::vector<std::shared_ptr<Window>> { nonKey, modal, plain, owner })
        window->close();
    test::spinMainLoop(0.01);
}

namespace {

// Counts the drags that mouse-downs start.
class DragCountingWindow : public Window {
public:
    using Window::Window;
    int drags = 0;
    // The override counts drags without moving the window, so the test can tell a drag started.
    void performWindowDrag(const platform::Event&) override { ++drags; }
};

// A backdrop that lets the window be dragged by it and counts the mouse-downs it receives.
class Backdrop : public View {
public:
    using View::View;
    int mouseDowns = 0;
    // Returning true here, together with setMovableByWindowBackground, makes a mouse-down on the
    // backdrop start a window drag instead of calling mouseDown. That is why mouseDowns stays at
    // 0.
    bool mouseDownCanMoveWindow() const override { return true; }
    void mouseDown(const platform::Event&) override { ++mouseDowns; }
};

} // namespace

TEST(MouseBlockViews, SwallowMouseDownsBeforeButtonsBehindAndWindowDrags)
{
    auto app = Application::shared();
    auto window = std::make_shared<DragCountingWindow>(Rect(100, 100, 300, 100), StyleMask { StyleMask::titled });
    auto backdrop = std::make_shared<Backdrop>(Rect(0, 0, 300, 100));
    window->setContentView(backdrop);
    app->registerWindow(window);
    window->setMovableByWindowBackground(true);
    window->makeKeyAndOrderFront();

    auto presses = std::make_shared<ActionCounter>("press:");
    // The buttons span x 10–70 and 110–170, both at y 20–50. The box (100–180, 10–60) is added
    // later, so it sits above the second button. The view (200–280) covers only backdrop.
    auto makeButton = [&](double x) {
        auto button = std::make_shared<Button>(Rect(x, 20, 60, 30));
        button->setTarget(presses);
        button->setAction("press:");
        backdrop->addSubview(button);
    };
    makeButton(10);
    makeButton(110);
    auto box = std::make_shared<MouseBlockBox>(Rect(100, 10, 80, 50));
    backdrop->addSubview(box);
    auto view = std::make_shared<MouseBlockView>(Rect(200, 10, 80, 50));
    backdrop->addSubview(view);
    EXPECT_FALSE(box->mouseDownCanMoveWindow());
    EXPECT_FALSE(view->mouseDownCanMoveWindow());
    EXPECT_TRUE(view->wantsLayer());

    // The down and up events go through the application's queue, as real clicks do. The wait
    // asserts that the queue drains before results are read.
    auto click = [&](Point at) {
        app->postEvent(
            Event::mouseEvent(EventType::leftMouseDown, at, {}, Event::uptime(), window->windowNumber()), false);
        app->postEvent(
            Event::mouseEvent(EventType::leftMouseUp, at, {}, Event::uptime(), window->windowNumber()), false);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return app->queuedEventCount() == 0; }, 20));
    };
    // The uncovered button is pressed; the backdrop drags the window.
    click({ 30, 35 });
    EXPECT_EQ(presses->count, 1);
    click({ 50, 80 });
    EXPECT_EQ(window->drags, 1);
    EXPECT_EQ(backdrop->mouseDowns, 0);
    // The box over the second button takes its click, and neither block passes one on or drags.
    click({ 130, 35 });
    click({ 240, 35 });
    EXPECT_EQ(presses->count, 1);
    EXPECT_EQ(window->drags, 1);
    EXPECT_EQ(backdrop->mouseDowns, 0);

    window->close();
    test::spinMainLoop(0.01);
}
