/*
 * Tests three pop-up buttons that present a ViewPopUpViewController in a popover: ViewPopUpButton,
 * PopoverPopUpButton and the split ActionViewPopUpButton. The PopUpWindowTest fixture shows a
 * window and sends synthesized mouse events through the application, as a real click would go, so
 * popovers can react to clicks outside them. It wires each control's target and action to an
 * ActionCounter so tests can count the actions sent. Tests check the popover behaviour each button
 * gives its controller, the positioning rect and edge, the button and indicator state while the
 * popover shows and after it closes, and the colours and state the split button has while a
 * context menu is open.
 */
#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/PopUpButton/ActionViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/PopoverPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"

#include "ActionCounter.hpp"
#include "ShownWindowTest.hpp"

#include "ControlTestSupport.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"
#include "QRVKUtils/Extensions/AppKit/MenuExtensions.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;

namespace {

using VURIVTests::off;
using VURIVTests::on;

// A controller whose content holds a selection when told.
class SelectingController : public ViewPopUpViewController {
public:
    // Tests set this flag by hand to decide what hasSelection reports.
    bool selected = false;
    bool hasSelection() const override { return selected; }
};

std::shared_ptr<ViewPopUpViewController> controllerSized(Size size)
{
    // Calling view() loads the view before it is sized, and the popover takes that size.
    auto controller = std::make_shared<ViewPopUpViewController>();
    controller->view()->setFrameSize(size);
    return controller;
}

// A window whose clicks go through the application, as a person's would, so that popovers see them.
class PopUpWindowTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        showWindow({ 100, 100, 400, 300 });
        // Classes are registered after the window is shown and before any control is built.
        registerClasses();
        // The counter counts messages with the "act:" selector that each added control is wired to
        // send.
        receiver = std::make_shared<ActionCounter>("act:");
    }
    void TearDown() override { ShownWindowTest::TearDown(); }
    void press(EventType type, Point location, ModifierFlags flags = {})
    {
        // The window number lets the application route the event to this window; locations are in
        // window coordinates.
        Application::shared()->sendEvent(
            Event::mouseEvent(type, location, flags, Event::uptime(), window->windowNumber(), 0, 1));
    }
    void click(Point location, ModifierFlags flags = {})
    {
        press(EventType::leftMouseDown, location, flags);
        press(EventType::leftMouseUp, location, flags);
    }
    void add(const std::shared_ptr<Control>& control)
    {
        window->contentView()->addSubview(control);
        // Target and action are set after adding, so receiver->count counts every action the
        // control sends.
        control->setTarget(receiver);
        control->setAction("act:");
    }

    std::shared_ptr<ActionCounter> receiver;
    // Menus popped up during a test get their answers from the callback given to menus.choose.
    test::SimulatedMenus menus;
};

} // namespace

// MARK: View pop-up button

TEST_F(PopUpWindowTest, ViewPopUpTogglesItsTransientPopoverAgainstTheDefaultSquare)
{
    auto button = std::make_shared<ViewPopUpButton>(Rect(20, 20, 24, 24));
    add(button);
    auto controller = controllerSized({ 120, 80 });
    button->setViewController(controller);
    EXPECT_TRUE(button->sendsActionOnMouseDown());
    EXPECT_EQ(controller->behavior(), PopoverBehavior::transient);
    EXPECT_FALSE(button->hasSelection());

    // The button spans 20..44, so 30,30 is inside it. The button acts on mouse-down, so this
    // single click gives one action.
    click({ 30, 30 });
    ASSERT_TRUE(controller->isShown());
    // The default positioning rect is a 15-point square at 7,4 inside the 24-point button, and the
    // preferred edge is minY.
    EXPECT_EQ(controller->popover()->positioningRect(), Rect(7, 4, 15, 15));
    EXPECT_EQ(controller->popover()->preferredEdge(), RectEdge::minY);
    EXPECT_EQ(controller->positioningView(), button);
    EXPECT_EQ(button->state(), on);
    EXPECT_EQ(receiver->count, 1);

    // The second click closes it; the state follows the popover's closing.
    click({ 30, 30 });
    // Closing goes through the popover, so the test spins until it reports closed before reading
    // the state.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }));
    EXPECT_EQ(button->state(), off);
    EXPECT_EQ(receiver->count, 2);

    // A transient popover closes by itself on a click elsewhere.
    button->setPositioningRect(Rect(0, 0, 24, 24));
    button->setPreferredEdge(RectEdge::maxY);
    click({ 30, 30 });
    ASSERT_TRUE(controller->isShown());
    EXPECT_EQ(controller->popover()->positioningRect(), Rect(0, 0, 24, 24));
    EXPECT_EQ(controller->popover()->preferredEdge(), RectEdge::maxY);
    // 300,200 lies outside the button and the popover, so the transient popover closes by itself.
    click({ 300, 200 });
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }));
    EXPECT_EQ(button->state(), off);
}

TEST_F(PopUpWindowTest, ViewPopUpWithoutControllerOnlyActsAndWhileDisabledDoesNothing)
{
    auto button = std::make_shared<ViewPopUpButton>(Rect(20, 20, 24, 24));
    add(button);
    // With no controller the click still sends the action, but the state stays off.
    click({ 30, 30 });
    EXPECT_EQ(receiver->count, 1);
    EXPECT_EQ(button->state(), off);
    // Written without a controller: lost.
    button->setAllowDetach(true);
    EXPECT_FALSE(button->allowDetach());

    auto controller = controllerSized({ 80, 40 });
    button->setViewController(controller);
    button->setAllowDetach(true);
    EXPECT_TRUE(controller->allowDetach());
    // A disabled button must neither act on a click nor open the popover through showPopover.
    button->setEnabled(false);
    click({ 30, 30 });
    EXPECT_EQ(receiver->count, 1);
    EXPECT_FALSE(controller->isShown());
    button->showPopover();
    EXPECT_FALSE(controller->isShown());

    // The owner's option flag lasts until the mouse-up.
    button->setEnabled(true);
    // The flag is set by its owner before the mouse-down; the test checks it survives the down and
    // is cleared by the up.
    button->setOptionDown(true);
    press(EventType::leftMouseDown, { 30, 30 });
    EXPECT_TRUE(button->optionDown());
    press(EventType::leftMouseUp, { 30, 30 });
    EXPECT_FALSE(button->optionDown());
    button->closePopover();
    EXPECT_FALSE(controller->isShown());
}

TEST(ViewPopUpViewController, IsSemiTransientAndHoldsNoSelection)
{
    // Creates the shared application before a view is loaded.
    Application::shared();
    auto controller = std::make_shared<ViewPopUpViewController>();
    controller->view();
    EXPECT_EQ(controller->behavior(), PopoverBehavior::semitransient);
    EXPECT_FALSE(controller->hasSelection());
}

// MARK: Popover pop-up button

TEST_F(PopUpWindowTest, PopoverPopUpStartsWithItsChevronAndTogglesWithoutActing)
{
    auto button = PopoverPopUpButton::make(Rect(20, 20, 120, 22));
    add(button);
    EXPECT_FALSE(button->hasSelection());
    // At start the reset button is hidden, the chevron layer is visible, and the reset button
    // targets its own pop-up button.
    EXPECT_TRUE(button->resetButton()->isHidden());
    ASSERT_TRUE(button->stateDisclosureLayer());
    EXPECT_FALSE(button->stateDisclosureLayer()->isHidden());
    EXPECT_EQ(button->resetButton()->target(), button);

    // Without a controller a click does nothing at all.
    click({ 40, 30 });
    EXPECT_EQ(receiver->count, 0);
    EXPECT_EQ(button->state(), off);

    auto controller = controllerSized({ 140, 90 });
    button->setViewController(controller);
    // Setting the controller gives it semitransient behaviour, creates its popover and turns on
    // its close button.
    EXPECT_EQ(controller->behavior(), PopoverBehavior::semitransient);
    EXPECT_TRUE(controller->popover());
    EXPECT_TRUE(controller->showCloseButton());
    click({ 40, 30 });
    ASSERT_TRUE(controller->isShown());
    // For this 120-point button the positioning rect sits at x 99, near the right end where the
    // chevron is.
    EXPECT_EQ(controller->popover()->positioningRect(), Rect(99, 4, 15, 15));
    // This button does not act on a normal click, and showing the popover leaves its state off.
    EXPECT_EQ(receiver->count, 0);
    EXPECT_EQ(button->state(), off);

    // A resize closes it.
    button->setFrameSize({ 130, 22 });
    EXPECT_FALSE(controller->isShown());

    // Acting on mouse-down. The show's update sets the state back to the selection.
    button->setSendsActionOnMouseDown(true);
    click({ 40, 30 });
    // With action on mouse-down the click acts once, and the show's update resets the state to off
    // because the controller holds no selection.
    EXPECT_EQ(receiver->count, 1);
    EXPECT_TRUE(controller->isShown());
    EXPECT_EQ(button->state(), off);
    // Closing runs no update: the state is the popover's only when it follows the popover.
    button->setState(on);
    button->close();
    EXPECT_EQ(button->state(), on);
    // Once the state follows popover visibility, close sets it off even though it was just set on.
    button->setAlterStateOnPopoverVisibility(true);
    button->show();
    button->setState(on);
    button->close();
    EXPECT_EQ(button->state(), off);
}

TEST_F(PopUpWindowTest, PopoverPopUpShowsItsSelectionAndItsResetButtonClears)
{
    auto button = PopoverPopUpButton::make(Rect(20, 20, 120, 22));
    add(button);
    auto controller = std::make_shared<SelectingController>();
    controller->view()->setFrameSize({ 100, 60 });
    button->setViewController(controller);
    // update reads hasSelection: with none, the state is off and the reset button stays hidden.
    button->update();
    EXPECT_EQ(button->state(), off);
    EXPECT_TRUE(button->resetButton()->isHidden());

    controller->selected = true;
    button->update();
    // With a selection, the state is on, the reset button shows, and the chevron is hidden in its
    // place.
    EXPECT_EQ(button->state(), on);
    EXPECT_FALSE(button->resetButton()->isHidden());
    EXPECT_TRUE(button->stateDisclosureLayer()->isHidden());

    // The reset button's click: selectNone (which refreshes the look), then the action.
    controller->selected = false;
    pressButton(*button->resetButton());
    EXPECT_EQ(receiver->count, 1);
    EXPECT_EQ(button->state(), off);
    EXPECT_TRUE(button->resetButton()->isHidden());

    // With resets not allowed update leaves the reset button alone.
    button->setAllowResetButton(false);
    controller->selected = true;
    button->update();
    EXPECT_EQ(button->state(), on);
    EXPECT_FALSE(button->showResetButton());
}

// MARK: Action view pop-up button

TEST(ActionViewPopUpButton, WidensToItsPartsAndPlacesChevronDividerAndActionPart)
{
    Application::shared();
    auto control = ActionViewPopUpButton::make(Rect(0, 0, 100, 30));
    EXPECT_EQ(control->layer()->cornerRadius(), 6);
    EXPECT_EQ(control->lineLayer()->opacity(), 0.24f);
    // In the 100x30 control the chevron sits 6 points from the right edge, the divider at x 80
    // runs from y 5 to y 25, and the action part fills x 0..78.
    EXPECT_EQ(control->stateDisclosureLayer()->frame(), Rect(86, 13, 8, 4));
    EXPECT_EQ(control->lineLayer()->frame(), Rect(80, 5, 1, 20));
    EXPECT_EQ(control->actionButton()->frame(), Rect(0, 0, 78, 30));
    EXPECT_EQ(control->actionButton()->superview(), control);
    EXPECT_TRUE(control->actionButton()->backgroundLayer()->isHidden());

    // The split-button widths: at least action part + 4 + chevron + 6 + 2.
    struct Case {
        double actionWidth, asked, expected;
    };
    // The minimum is the action width plus 20 (4 + 8 for the chevron + 6 + 2). Action 80 turns an
    // asked 50 into 100, an asked 140 is already above the minimum and is kept, and action 40
    // turns 10 into 60.
    for (auto c : { Case { 80, 50, 100 }, Case { 80, 140, 140 }, Case { 40, 10, 60 } }) {
        control->actionButton()->setFrameSize({ c.actionWidth, 30 });
        control->setFrameSize({ c.asked, 30 });
        EXPECT_EQ(control->frame().width(), c.expected) << c.actionWidth << " " << c.asked;
    }
}

TEST_F(PopUpWindowTest, ActionViewPopUpReportsBothPartsAndOpensItsOptions)
{
    auto control = ActionViewPopUpButton::make(Rect(20, 20, 100, 30));
    add(control);
    std::vector<ActionViewPopUpButton::Event::Kind> events;
    control->setEventHandler([&](const ActionViewPopUpButton::Event& event) { events.push_back(event.kind); });

    // Options part without a controller: only the handler hears of it.
    click({ 110, 35 });
    EXPECT_EQ(events, std::vector { ActionViewPopUpButton::Event::Kind::optionsSelected });
    // The action part: the handler, never the control's own action, and no popover.
    click({ 40, 35 });
    EXPECT_EQ(events.back(), ActionViewPopUpButton::Event::Kind::action);
    EXPECT_EQ(receiver->count, 0);

    auto controller = controllerSized({ 90, 50 });
    control->setViewController(controller);
    // Setting the controller gives it applicationDefined behaviour, so only the control closes it.
    EXPECT_EQ(controller->behavior(), PopoverBehavior::applicationDefined);
    click({ 110, 35 });
    ASSERT_TRUE(controller->isShown());
    EXPECT_EQ(controller->popover()->positioningRect(), Rect(83, 4, 15, 15));
    // The indicator state and the chevron layer's state both show on while the popover is open.
    EXPECT_EQ(control->indicatorState(), on);
    EXPECT_EQ(control->stateDisclosureLayer()->state(), on);
    // Application-defined: a click elsewhere leaves it open; the options part closes it.
    click({ 300, 200 });
    // A short spin gives any automatic closing a chance to run before the test checks that the
    // popover is still open.
    test::spinMainLoop(0.01);
    EXPECT_TRUE(controller->isShown());
    click({ 110, 35 });
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(control->indicatorState(), off);

    // Disabled: options clicks are ignored.
    events.clear();
    control->setEnabled(false);
    // Disabling dims the whole control to 0.7 alpha and also disables the inner action button.
    EXPECT_EQ(control->alphaValue(), 0.7);
    EXPECT_FALSE(control->actionButton()->isEnabled());
    click({ 110, 35 });
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(controller->isShown());
}

TEST_F(PopUpWindowTest, ActionViewPopUpShowsTheMenuItsOwnerPopsUpUnlessItsActionToggles)
{
    auto control = ActionViewPopUpButton::make(Rect(20, 20, 100, 30));
    add(control);
    // It starts with the library's colours: the product's button grey, not the platform's white.
    EXPECT_TRUE(std::dynamic_pointer_cast<MUVComponentColor>(control->colors()));
    // The default colours are the library's MUVComponentColor, and the background starts as its
    // button colour.
    EXPECT_EQ(control->layer()->backgroundColor(), MUVUtils::MUVColor::buttonColor());
    auto red = std::make_shared<QRVKUI::ComponentColor>();
    // The background entry holds a pair; below, the control shows the second colour while its
    // action state is off and the first colour once it is on.
    red->set(QRVKUI::ComponentColor::Key::background, { Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1) });
    control->setColors(red);
    EXPECT_EQ(control->layer()->backgroundColor(), Color::sRGB(0, 0, 1));

    auto menu = std::make_shared<Menu>("Options");
    menu->addItem(std::make_shared<MenuItem>("One", "", ""));
    // The control is the menu's delegate, which is how it learns that the menu opened and closed.
    menu->setDelegate(control);
    auto popUp = [&] {
        std::optional<ControlStateValue> whileOpen;
        // The choose callback runs while the menu is open, records the action state at that
        // moment, and returns no path, so no item is chosen.
        menus.choose([&](auto&, auto&) {
            whileOpen = control->actionState();
            return std::optional<qt::MenuPath>();
        });
        auto event
            = Event::mouseEvent(EventType::leftMouseDown, { 110, 35 }, {}, Event::uptime(), window->windowNumber());
        QRVKUtils::popUpContextMenuBeneath(menu, *event, *control);
        return whileOpen;
    };
    // As a momentary button, the control shows on while its menu is open and drops back to off
    // afterwards, keeping the off colour.
    EXPECT_EQ(popUp(), on);
    EXPECT_EQ(control->actionState(), off);
    EXPECT_EQ(control->layer()->backgroundColor(), Color::sRGB(0, 0, 1));

    control->setButtonType(ButtonType::toggle);
    // As a toggle, the menu leaves the state alone: off stays off while open, and after
    // setActionState(on) it stays on through the menu and shows the first colour.
    EXPECT_EQ(popUp(), off);
    control->setActionState(on);
    EXPECT_EQ(control->layer()->backgroundColor(), Color::sRGB(1, 0, 0));
    EXPECT_EQ(popUp(), on);
    EXPECT_EQ(control->actionState(), on);
}
