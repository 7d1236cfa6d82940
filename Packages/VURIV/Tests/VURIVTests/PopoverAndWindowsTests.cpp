#include "VURIV/Buttons/HudWindowCloseButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"
#include "VURIV/Views/Popover/PopoverViewController.hpp"

#include "Platform/AppKit/Application.hpp"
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
using PopoverEvent = PopoverViewController::Event;

namespace {

// A window with a view to point the popover at, and a controller whose events are recorded.
class PopoverControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared();
        window = Window::make({ 100, 100, 300, 200 }, { StyleMask::titled });
        window->makeKeyAndOrderFront();
        anchor = std::make_shared<View>(Rect(100, 80, 40, 20));
        window->contentView()->addSubview(anchor);
        controller = std::make_shared<PopoverViewController>();
        controller->setPopoverHandler([this](PopoverEvent event) { events.push_back(event); });
    }
    void TearDown() override
    {
        controller->close();
        if (auto detached = controller->popoverWindow())
            detached->close();
        controller.reset();
        window->close();
        test::spinMainLoop(0.01);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> anchor;
    std::shared_ptr<PopoverViewController> controller;
    std::vector<PopoverEvent> events;
};

} // namespace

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
    EXPECT_EQ(button->frame(), Rect(6.6, 60 - 13 - 5, 13, 13));
    EXPECT_FALSE(button->isHidden());

    // Its click is the controller's close.
    button->handleAction(nullptr);
    EXPECT_FALSE(controller->isShown());
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(controller->positioningView(), nullptr);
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
    const auto count = [&] {
        int n = 0;
        for (auto& message : log.messages())
            n += message.find("size is zero, not adding button") != std::string::npos;
        return n;
    };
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
    controller->setContentSize({ 150, 90 });
    EXPECT_EQ(controller->view()->frame().size, Size(150, 90));
    EXPECT_TRUE(controller->view()->wantsLayer());
    controller->createPopover();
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
    controller->setShowCloseButton(false);
    EXPECT_EQ(button->superview(), nullptr);
    // A relayout while switched off does not bring it back.
    controller->relayout();
    EXPECT_EQ(button->superview(), nullptr);
    controller->setShowCloseButton(true);
    EXPECT_EQ(button->superview(), controller->view());
    EXPECT_EQ(button->frame().origin, Point(6.6, 42));
}

TEST_F(PopoverControllerTest, DetachesOnlyWhenAllowedAndThenSurvivesCloseIfAttached)
{
    controller->setContentSize({ 120, 60 });
    controller->show(anchor, RectEdge::maxY);
    EXPECT_FALSE(controller->popover()->detach());
    EXPECT_FALSE(controller->isDetached());
    // Attached, closeIfAttached closes.
    controller->closeIfAttached();
    EXPECT_FALSE(controller->isShown());

    controller->setAllowDetach(true);
    controller->show(anchor, RectEdge::maxY);
    events.clear();
    ASSERT_TRUE(controller->popover()->detach());
    EXPECT_TRUE(controller->isDetached());
    EXPECT_TRUE(controller->closeButton()->isHidden());
    EXPECT_EQ(events, std::vector { PopoverEvent::popoverDidDetach });
    auto tool = controller->popoverWindow();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->styleMask().contains(StyleMask::titled));
    EXPECT_TRUE(tool->appearance() && tool->appearance()->isDark());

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
    Application::shared();
    auto controller = std::make_shared<PopoverViewController>();
    controller->setContentSize({ 40, 40 });
    controller->createPopover();
    std::shared_ptr<Popover> popover = controller->popover();
    auto button = controller->closeButton();
    EXPECT_EQ(popover->contentViewController().get(), controller.get());
    EXPECT_EQ(popover->delegate().get(), static_cast<PopoverDelegate*>(controller.get()));
    controller.reset();
    EXPECT_EQ(popover->contentViewController(), nullptr);
    EXPECT_EQ(popover->delegate(), nullptr);
    EXPECT_EQ(button->target(), nullptr);
    EXPECT_EQ(button->action(), "");
}

TEST(DarkPopover, IsDarkFromCodeAndFromInterfaceFiles)
{
    registerClasses();
    EXPECT_TRUE(DarkPopover().appearance()->isDark());
    const std::string text = R"(<interface><objects>
        <object id="popover" class="VURIV.DarkPopover"><integer key="behavior">2</integer></object>
        <object id="controller" class="VURIV.PopoverViewController"><string key="title">Info</string></object>
        </objects></interface>)";
    auto top
        = InterfaceFile::parse(text, "Popover.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_EQ(top.size(), 2u);
    auto popover = std::dynamic_pointer_cast<DarkPopover>(top[0]);
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->appearance()->isDark());
    EXPECT_EQ(popover->behavior(), PopoverBehavior::semitransient);
    auto controller = std::dynamic_pointer_cast<PopoverViewController>(top[1]);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->title(), "Info");
    EXPECT_TRUE(controller->showCloseButton());
}
