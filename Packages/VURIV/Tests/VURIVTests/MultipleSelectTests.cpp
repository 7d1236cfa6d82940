/*
 * Tests the multiple-select pop-up: one StringValueButton row per item inside a scrolling popover
 * controller built from an interface file. It covers how row clicks change the selection,
 * selecting by title or value, sorting, the MultipleSelectButtonGroup layout with its reset
 * button, and decoding all of these from an inline interface file. The fixture registers the VURIV
 * classes, builds a pop-up titled "Tags" and sends its "act:" action to an ActionCounter, so
 * receiver->count tallies every action the pop-up sends. clickRow drives a row through mouseDown
 * then mouseUp, the order a real click arrives in.
 */
#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/PopUpButton/ActionViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectButtonGroup.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/MUVScrollView.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"
#include "VURIV/Views/SeparatorView.hpp"

#include "ActionCounter.hpp"

#include "ControlTestSupport.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;
using VURIVTests::ColorKey;

namespace {

using VURIVTests::off;
using VURIVTests::on;

// Titles of a row list, with ButtonSeparator rows written as "-".
std::vector<std::string> titles(const std::vector<std::shared_ptr<StringValueButton>>& rows)
{
    std::vector<std::string> out;
    for (auto& row : rows)
        out.push_back(dynamic_cast<ButtonSeparator*>(row.get()) ? "-" : row->title());
    return out;
}

// buttons() leaves separators out, so the states line up with the selectable rows only.
std::vector<ControlStateValue> states(const MultipleSelectViewPopUpButton& popUp)
{
    std::vector<ControlStateValue> out;
    for (auto& row : popUp.buttons())
        out.push_back(row->state());
    return out;
}

// A click on a row as the row itself reports it: its state flips, then its action arrives.
void clickRow(const std::shared_ptr<StringValueButton>& row, ModifierFlags flags = {})
{
    // Both events sit at (5, 5) inside the row and carry the given modifier flags; the flip and
    // the action come from this down-then-up pair.
    row->mouseDown(*Event::mouseEvent(EventType::leftMouseDown, { 5, 5 }, flags, Event::uptime(), 0, 0, 1));
    row->mouseUp(*Event::mouseEvent(EventType::leftMouseUp, { 5, 5 }, flags, Event::uptime(), 0, 0, 1));
}

class MultipleSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before the pop-up is made, so the controller's interface file
        // can instantiate the VURIV classes it names.
        Application::shared();
        registerClasses();
        popUp = MultipleSelectViewPopUpButton::make("Tags");
        receiver = std::make_shared<ActionCounter>("act:");
        popUp->setTarget(receiver);
        popUp->setAction("act:");
    }
    std::shared_ptr<MultipleSelectViewPopUpButton> popUp;
    std::shared_ptr<ActionCounter> receiver;
};

} // namespace

TEST_F(MultipleSelectTest, LoadsItsInterfaceFileWithTheOptionsHidden)
{
    // The controller's outlets are all connected after loading; with options hidden the clear
    // button is hidden and the bottom constraint is 2.
    auto& controller = popUp->controller();
    EXPECT_EQ(popUp->viewController(), controller);
    ASSERT_TRUE(controller->scrollView());
    ASSERT_TRUE(controller->titleField());
    ASSERT_TRUE(controller->clearButton() && controller->selectAllButton());
    ASSERT_TRUE(controller->topConstraint() && controller->bottomConstraint());
    EXPECT_EQ(controller->scrollView()->documentView(), popUp->flippedDocumentView());
    EXPECT_FALSE(controller->scrollView()->hasHorizontalScroller());
    EXPECT_EQ(controller->titleField()->stringValue(), "Tags");
    EXPECT_EQ(controller->titleField()->textColor(), MUVUtils::MUVColor::secondaryLabelColor());
    EXPECT_FALSE(controller->showOptions());
    EXPECT_TRUE(controller->clearButton()->isHidden());
    EXPECT_EQ(controller->bottomConstraint()->constant(), 2);
    EXPECT_EQ(controller->behavior(), PopoverBehavior::semitransient);
    EXPECT_EQ(popUp->frame().size, Size(150, 20));
    EXPECT_EQ(popUp->maxHeight(), 500);
    EXPECT_TRUE(popUp->multipleSelection());
    EXPECT_FALSE(popUp->selectionUpdatesButtonTitle());

    // The options report to the owner's handler through the buttons' actions.
    std::vector<MultipleSelectViewPopUpController::Event> events;
    controller->setEventHandler([&](auto event) { events.push_back(event); });
    // Showing the options unhides the clear button and raises the bottom constraint to 30. Clear
    // then select all arrive as selectNone and selectAll, in that order.
    controller->setShowOptions(true);
    EXPECT_FALSE(controller->clearButton()->isHidden());
    EXPECT_EQ(controller->bottomConstraint()->constant(), 30);
    pressButton(*controller->clearButton());
    pressButton(*controller->selectAllButton());
    EXPECT_EQ(events,
        (std::vector { MultipleSelectViewPopUpController::Event::selectNone,
            MultipleSelectViewPopUpController::Event::selectAll }));
}

TEST_F(MultipleSelectTest, RowsSeparatorsAndTheListHeights)
{
    // A "-" becomes a disabled 10-high separator in allButtons but is not in buttons(), so "B"
    // gets tag 1. A row's value defaults to its title, and rows are toggles targeting the pop-up.
    popUp->addItems({ "A", "-", "B" });
    EXPECT_EQ(titles(popUp->allButtons()), (std::vector<std::string> { "A", "-", "B" }));
    ASSERT_EQ(popUp->buttons().size(), 2u);
    EXPECT_EQ(popUp->buttons()[1]->tag(), 1);
    EXPECT_EQ(popUp->buttons()[0]->value(), "A");
    EXPECT_EQ(popUp->buttons()[0]->buttonType(), ButtonType::toggle);
    EXPECT_EQ(popUp->buttons()[0]->target(), popUp);
    EXPECT_EQ(popUp->allButtons()[1]->frame().height(), 10);
    EXPECT_FALSE(popUp->allButtons()[1]->isEnabled());
    auto value = popUp->addItem("C", nullptr, std::string("c-value"));
    EXPECT_EQ(value->value(), "c-value");

    // Three rows of 22 with the outlets' 2 + 2: 4 + 3 × 26 + 4 = 86, content 90. The interface
    // file's own top constant counts as well.
    auto& controller = popUp->controller();
    popUp->removeAllItems();
    EXPECT_TRUE(popUp->allButtons().empty());
    controller->topConstraint()->setConstant(2);
    popUp->addItems({ "One", "Two", "Three" });
    // The document is the default width 150 plus 12. The third row sits at y = 4 + 2 × 26 = 56.
    EXPECT_EQ(popUp->flippedDocumentView()->frame().size, Size(150 + 12, 86));
    EXPECT_EQ(controller->contentSize(), Size(162, 90));
    EXPECT_EQ(controller->view()->frame().size, Size(162, 90));
    EXPECT_EQ(controller->popover()->contentSize(), Size(162, 90));
    EXPECT_FALSE(controller->scrollView()->scrollingEnabled());
    EXPECT_EQ(popUp->buttons()[2]->frame().origin, Point(4, 56));

    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i)
        many.push_back("Row " + std::to_string(i));
    // 33 rows exceed the 500 maximum, so the content height is clamped and scrolling turns on.
    popUp->addItems(many);
    EXPECT_EQ(controller->contentSize().height, 500);
    EXPECT_TRUE(controller->scrollView()->scrollingEnabled());

    // Bounds are ordered and non-finite sizes refused: a maximum below the row's minimum wins.
    test::LogCapture log;
    // NaN and negative heights and an infinite width are refused and logged, leaving 500 and 150.
    // A smaller finite maximum such as 30 is accepted and applied on relayout.
    popUp->setMaxHeight(std::nan(""));
    popUp->setMaxHeight(-1);
    popUp->setDefaultButtonWidth(INFINITY);
    EXPECT_EQ(popUp->maxHeight(), 500);
    EXPECT_EQ(popUp->defaultButtonWidth(), 150);
    EXPECT_TRUE(log.contains("Refusing the maximum height"));
    popUp->setMaxHeight(30);
    popUp->relayout();
    EXPECT_EQ(controller->contentSize().height, 30);
    EXPECT_TRUE(controller->scrollView()->scrollingEnabled());
}

TEST_F(MultipleSelectTest, ClicksSelectAloneOrAllWithAltAndAct)
{
    popUp->addItems({ "A", "B", "C" });
    auto rows = popUp->buttons();
    // In multiple selection both rows stay on. Each click sends one action, and the last clicked
    // row becomes actionButton.
    clickRow(rows[0]);
    clickRow(rows[1]);
    EXPECT_EQ(states(*popUp), (std::vector { on, on, off }));
    EXPECT_EQ(popUp->actionButton(), rows[1]);
    EXPECT_EQ(receiver->count, 2);
    EXPECT_EQ(popUp->selectedTitles(), (std::vector<std::string> { "A", "B" }));
    EXPECT_TRUE(popUp->hasSelection());
    EXPECT_TRUE(popUp->showResetButton());
    // The pop-up's own state is not the selection's.
    EXPECT_EQ(popUp->state(), off);

    // Alt-click (the option key): every row takes the clicked row's new state.
    clickRow(rows[2], ModifierFlags::option);
    EXPECT_EQ(states(*popUp), (std::vector { on, on, on }));
    clickRow(rows[2], ModifierFlags::option);
    EXPECT_EQ(states(*popUp), (std::vector { off, off, off }));
    EXPECT_FALSE(popUp->showResetButton());

    // In single selection a click turns the other rows off, and a second click turns the row off.
    // The count stays 4: two plain clicks and two alt-clicks, with none from these three.
    popUp->setMultipleSelection(false);
    popUp->setSendsActionOnItemSelection(false);
    clickRow(rows[0]);
    clickRow(rows[1]);
    EXPECT_EQ(states(*popUp), (std::vector { off, on, off }));
    clickRow(rows[1]);
    EXPECT_EQ(states(*popUp), (std::vector { off, off, off }));
    EXPECT_EQ(receiver->count, 4);

    // The reset button clears the selection and acts.
    popUp->selectAll();
    pressButton(*popUp->resetButton());
    EXPECT_EQ(states(*popUp), (std::vector { off, off, off }));
    EXPECT_EQ(receiver->count, 5);
}

TEST_F(MultipleSelectTest, SelectingByTitleValueAndDeselecting)
{
    popUp->addItems({ "Alpha", "Beta" });
    popUp->buttons()[1]->setValue(std::string("b"));
    // select matches titles regardless of case. selectValues replaces the selection, and "alpha"
    // matches no value, so all end off. selectItem replaces it only on an exact title, so "alpha"
    // leaves nothing on.
    popUp->select(std::vector<std::string> { "alpha" });
    EXPECT_EQ(states(*popUp), (std::vector { on, off }));
    popUp->selectValues({ "alpha" });
    EXPECT_EQ(states(*popUp), (std::vector { off, off }));
    popUp->setSelectedValues({ "b" });
    EXPECT_EQ(popUp->selectedValues(), std::vector<std::string> { "b" });
    popUp->selectItem("Alpha");
    EXPECT_EQ(states(*popUp), (std::vector { on, off }));
    popUp->selectItem("alpha");
    EXPECT_EQ(states(*popUp), (std::vector { off, off }));

    popUp->removeAllItems();
    popUp->addItems({ "A", "A", "B" });
    // With the selection emptied, an empty deselect list leaves every row off and doesn't change
    // the document frame.
    popUp->selectNone(popUp->buttons()[2]);
    const auto frameBefore = popUp->flippedDocumentView()->frame();
    popUp->deselectItems({});
    EXPECT_EQ(states(*popUp), (std::vector { off, off, off }));
    EXPECT_EQ(popUp->flippedDocumentView()->frame(), frameBefore);
    test::LogCapture log;
    // With {"A", "missing"} the expected states are off, on, on: only the first of the two "A"
    // rows ends off, and a line containing "Turning off" is logged.
    popUp->deselectItems({ "A", "missing" });
    EXPECT_EQ(states(*popUp), (std::vector { off, on, on }));
    EXPECT_TRUE(log.contains("Turning off"));
}

TEST_F(MultipleSelectTest, SortMovesEnabledRowsUpInCodePointOrder)
{
    // Enabled rows sort by code point, so "a" comes before "b". The disabled "A" goes below the
    // separator, and the first row is laid out again at y = 4.
    popUp->addItems({ "b", "A", "-", "a" });
    popUp->buttons()[1]->setEnabled(false);
    popUp->sort();
    EXPECT_EQ(titles(popUp->allButtons()), (std::vector<std::string> { "a", "b", "-", "A" }));
    EXPECT_EQ(popUp->allButtons()[0]->frame().origin.y, 4);

    // With moving to the top turned off, the newly added "0" is expected to stay the last row
    // after sorting.
    popUp->setEnabledButtonsMoveToTop(false);
    popUp->addItems({ "0" });
    popUp->sort();
    EXPECT_EQ(titles(popUp->allButtons()).back(), "0");
}

// MARK: Button group

namespace {

// Three multiple-select pop-ups, returned as their PopoverPopUpButton base as the group takes
// them.
std::vector<std::shared_ptr<PopoverPopUpButton>> threeButtons()
{
    std::vector<std::shared_ptr<PopoverPopUpButton>> buttons;
    for (auto title : { "Kind", "Tags", "Rate" }) {
        auto button = MultipleSelectViewPopUpButton::make(title);
        buttons.push_back(button);
    }
    return buttons;
}

} // namespace

TEST(MultipleSelectButtonGroup, SharesItsWidthAmongTheButtonsAndTheResetButton)
{
    Application::shared();
    auto buttons = threeButtons();
    auto group = MultipleSelectButtonGroup::make(buttons);
    // The default group is 300 × 30, with one divider fewer than buttons and a hidden 16×16 reset
    // button.
    EXPECT_EQ(group->frame(), Rect(0, 0, 300, 30));
    EXPECT_EQ(group->dividerCount(), 2);
    EXPECT_TRUE(group->resetButton()->isHidden());
    EXPECT_EQ(group->resetButton()->frame().size, Size(16, 16));
    // Each button gets (300 − 10) / 3 ≈ 96.67 wide, spaced by the segment plus 5, with an extra 2
    // for the later buttons. The reset button sits at 300 − 5 − 16 = 279. Each button's tag is its
    // index.
    const double segment = (300.0 - 10) / 3;
    const double xs[] = { 0, 2 + segment + 5, 2 + 2 * (segment + 5) };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(buttons[i]->frame().width(), segment, 1e-9);
        EXPECT_EQ(buttons[i]->frame().height(), 26);
        EXPECT_NEAR(buttons[i]->frame().origin.x, xs[i], 1e-9) << i;
        EXPECT_EQ(buttons[i]->tag(), int(i));
        EXPECT_EQ(buttons[i]->colors()->get(ColorKey::background).unselected, Color::clearColor());
    }
    EXPECT_EQ(group->resetButton()->frame().origin.x, 279);

    // Showing the reset button narrows the buttons to 88 each.
    group->setShowResetButton(true);
    EXPECT_FALSE(group->resetButton()->isHidden());
    EXPECT_NEAR(buttons[1]->frame().width(), 88, 1e-9);

    // The reset click is only reported.
    buttons[1]->setState(on);
    std::vector<MultipleSelectButtonGroup::Event> events;
    group->setEventHandler([&](auto event) { events.push_back(event); });
    pressButton(*group->resetButton());
    EXPECT_EQ(events, std::vector { MultipleSelectButtonGroup::Event::reset });
    EXPECT_EQ(buttons[1]->state(), on);

    // Enabling and disabling the group reaches every member button.
    group->setEnabled(false);
    for (auto& button : buttons)
        EXPECT_FALSE(button->isEnabled());
    group->setEnabled(true);
    for (auto& button : buttons)
        EXPECT_TRUE(button->isEnabled());
}

TEST(MultipleSelectButtonGroup, InsertsRemovesAndRefusesResetsWhenNotAllowed)
{
    Application::shared();
    // With no buttons the divider count is −1 (count minus one) and the reset button is still
    // placed at 279.
    auto group = MultipleSelectButtonGroup::make(std::vector<std::shared_ptr<PopoverPopUpButton>> {});
    // No buttons: only the reset button is placed, nothing fails.
    EXPECT_EQ(group->resetButton()->frame().origin.x, 279);
    EXPECT_EQ(group->dividerCount(), -1);

    auto twice = PopoverPopUpButton::make(Rect(0, 0, 50, 20));
    auto other = PopoverPopUpButton::make(Rect(0, 0, 50, 20));
    // The same button inserted twice is counted twice. remove drops every copy of it, leaving one
    // button at the full 300 width. Removing an absent button changes nothing.
    group->insert(twice);
    group->insert(std::vector { other, twice });
    EXPECT_EQ(group->buttons().size(), 3u);
    group->remove(twice);
    EXPECT_EQ(group->buttons(), std::vector { other });
    EXPECT_EQ(group->dividerCount(), 0);
    EXPECT_NEAR(other->frame().width(), 300, 1e-9);
    group->remove(twice);
    EXPECT_EQ(group->buttons().size(), 1u);

    // Disallowing the reset button detaches it, and later requests to show it are ignored.
    group->setAllowResetButton(false);
    EXPECT_EQ(group->resetButton()->superview(), nullptr);
    group->setShowResetButton(true);
    EXPECT_FALSE(group->showResetButton());
    EXPECT_TRUE(group->resetButton()->isHidden());
}

// MARK: Interface files

TEST(InterfaceClasses, PopUpsGroupsAndSeparatorsComeFromAFileWired)
{
    Application::shared();
    registerClasses();
    // Seven VURIV views in one root view; the temp directory is passed as the base folder for
    // parsing.
    const std::string text = R"(<interface><objects><object id="root" class="View" frame="0 0 400 100"><subviews>
        <object id="v1" class="VURIV.ViewPopUpButton" frame="0 0 24 24"/>
        <object id="v2" class="VURIV.PopoverPopUpButton" frame="30 0 120 22"/>
        <object id="v3" class="VURIV.ActionViewPopUpButton" frame="160 0 100 24"/>
        <object id="v4" class="VURIV.SeparatorView" frame="270 0 20 40"/>
        <object id="v5" class="VURIV.MultipleSelectViewPopUpButton" frame="0 40 150 20"/>
        <object id="v6" class="VURIV.MultipleSelectButtonGroup" frame="160 40 200 30"/>
        <object id="v7" class="VURIV.ButtonSeparator" frame="0 70 80 10"/>
        </subviews></object></objects></interface>)";
    auto top
        = InterfaceFile::parse(text, "PopUps.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_EQ(top.size(), 1u);
    auto root = std::dynamic_pointer_cast<View>(top.front());
    ASSERT_TRUE(root && root->subviews().size() == 7u);
    auto& views = root->subviews();

    auto viewPopUp = std::dynamic_pointer_cast<ViewPopUpButton>(views[0]);
    ASSERT_TRUE(viewPopUp);
    // Each decoded control has its sub-buttons added as subviews and targeting the control. The
    // group's reset button is placed for its 200 width. The ButtonSeparator is widened from 80 to
    // 100 and disabled, while the SeparatorView keeps its 20 × 40.
    EXPECT_TRUE(viewPopUp->sendsActionOnMouseDown());
    auto popover = std::dynamic_pointer_cast<PopoverPopUpButton>(views[1]);
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->resetButton()->superview(), popover);
    EXPECT_EQ(popover->resetButton()->target(), popover);
    auto split = std::dynamic_pointer_cast<ActionViewPopUpButton>(views[2]);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->actionButton()->superview(), split);
    EXPECT_EQ(split->actionButton()->target(), split);
    auto separator = std::dynamic_pointer_cast<SeparatorView>(views[3]);
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->frame().size, Size(20, 40));
    auto multiple = std::dynamic_pointer_cast<MultipleSelectViewPopUpButton>(views[4]);
    ASSERT_TRUE(multiple);
    EXPECT_TRUE(multiple->controller()->scrollView());
    EXPECT_EQ(multiple->resetButton()->target(), multiple);
    auto group = std::dynamic_pointer_cast<MultipleSelectButtonGroup>(views[5]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->resetButton()->superview(), group);
    EXPECT_EQ(group->resetButton()->frame().origin.x, 200 - 5 - 16);
    auto line = std::dynamic_pointer_cast<ButtonSeparator>(views[6]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->frame().size, Size(100, 10));
    EXPECT_FALSE(line->isEnabled());
}
