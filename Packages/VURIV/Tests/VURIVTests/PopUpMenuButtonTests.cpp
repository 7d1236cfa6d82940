/*
 * Tests for PopUpMenuButton and its two subclasses, ImageMenuButton and GridSnapMenuButton:
 * placement of the chevron, text and image layers, how the menu is built and wired back to the
 * button, single and multiple selection, showing the menu through the platform's simulated menus,
 * loading from interface files, and a rendered gallery. The menu tests rely on each item being
 * targeted at the button with the menuAction: action and tagged by its index within its own menu.
 * The PopUpChoiceTest fixture installs a hook in SimulatedMenus that decides how each shown menu
 * ends and records what was shown and the button's state while open. Layout numbers follow from
 * the 100 by 20 default frame: the chevron sits 14 points from the right, and the text starts at x
 * 7 and is 23 points narrower than the button.
 */
#include "VURIV/Controls/PopUpButton/GridSnapMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/ImageMenuButton.hpp"
#include "VURIV/Controls/PopUpButton/PopUpMenuButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Menus/DarkMenu.hpp"
#include "VURIV/Menus/RecentMenu.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace VURIV;
using VURIVTests::ColorKey;
using SnapType = MUVTime::RulerSnapType;

namespace {

using VURIVTests::off;
using VURIVTests::on;

std::string shownText(const PopUpMenuButton& button)
{
    // The text layer's string may hold something other than plain text, and anything else reads as
    // an empty string.
    auto* text = std::get_if<std::string>(&button.textLayer()->string());
    return text ? *text : std::string();
}

std::shared_ptr<Image> shownImage(const std::shared_ptr<QRVKUI::ActionCALayer>& layer)
{
    // In the same way, contents that are not an image read as null.
    auto* image = std::get_if<std::shared_ptr<Image>>(&layer->contents());
    return image ? *image : nullptr;
}

std::vector<std::string> onTitles(const Menu& menu)
{
    std::vector<std::string> titles;
    for (auto& item : menu.items())
        if (item->state() == on)
            titles.push_back(item->title());
    return titles;
}

// Counts the actions the button sends and the state it had while sending.
class TitlesReceiver : public Responder {
public:
    std::vector<std::string> titlesSeen;
    // Only the "changed:" action is accepted, so other actions find no receiver here.
    bool respondsToAction(const std::string& selector) const override { return selector == "changed:"; }
    bool performAction(const std::string&, const std::shared_ptr<ActionSender>& sender) override
    {
        // The title is read at the moment the action is sent, which shows whether the button had
        // already taken the chosen title.
        titlesSeen.push_back(senderAs<PopUpMenuButton>(sender)->title());
        return true;
    }
};

std::shared_ptr<PopUpMenuButton> buttonWith(const std::vector<std::string>& titles, const std::string& title = "Mode")
{
    auto button = std::make_shared<PopUpMenuButton>(title);
    // The titles go into a new menu named after the button's title, and "-" becomes a separator.
    button->addItems(titles);
    return button;
}

// Puts the button in a window and clicks it; the hook answers for the person at the menu.
class PopUpChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared();
        // The window gives the button a window number, so clicks on it are real window events.
        window = Window::make(Rect(100, 100, 300, 100), StyleMask { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 100)));
    }
    void TearDown() override { window->close(); }

    // Clicks the button; the hook chooses `path` (nothing: dismissed) and notes what it saw.
    void choose(const std::shared_ptr<PopUpMenuButton>& button, std::optional<qt::MenuPath> path)
    {
        // The button is added only once, so repeated calls on it reuse the same window.
        if (!button->superview())
            window->contentView()->addSubview(button);
        // The hook runs while the menu is open, so the state and visibility it saves are the open
        // values, which the tests compare with those after mouseDown returns; a copy of the path
        // is returned as the choice.
        menus.choose([this, button, path](const std::vector<qt::MenuEntry>& entries, const qt::Bitmap& drawn) {
            shownEntries = entries;
            picture = drawn;
            stateWhileOpen = button->state();
            visibleWhileOpen = button->menuVisible();
            return path;
        });
        auto click
            = Event::mouseEvent(EventType::leftMouseDown, { 10, 10 }, {}, Event::uptime(), window->windowNumber());
        // mouseDown returns only after the hook has chosen, so the tests can check the outcome
        // right afterwards.
        button->mouseDown(*click);
    }

    std::shared_ptr<Window> window;
    test::SimulatedMenus menus;
    std::vector<qt::MenuEntry> shownEntries;
    qt::Bitmap picture;
    std::optional<ControlStateValue> stateWhileOpen;
    bool visibleWhileOpen = false;
};

} // namespace

// Look and layout ---------------------------------------------------------------------------------

TEST(PopUpMenuButtonLook, TitledButtonPlacesChevronAtEightySixAndTextSeventySevenWide)
{
    PopUpMenuButton button("Mode");
    EXPECT_EQ(button.frame(), Rect(0, 0, 100, 20));
    // The 8 by 4 chevron sits at x 86 = 100 - 14, and y 8 centres it in the height: 8 + 2 = 10.
    EXPECT_EQ(button.stateDisclosureLayer()->frame(), Rect(86, 8, 8, 4));
    EXPECT_FALSE(button.stateDisclosureLayer()->isHidden());
    EXPECT_DOUBLE_EQ(button.textLayer()->frame().origin.x, 7);
    // The text starts at 7 and is 77 wide, ending at 84, 2 points before the chevron.
    EXPECT_DOUBLE_EQ(button.textLayer()->frame().width(), 77);
    EXPECT_EQ(shownText(button), "Mode");
    EXPECT_EQ(button.toolTip(), "Mode");
    EXPECT_EQ(button.state(), off);
}

TEST(PopUpMenuButtonLook, ChevronPlacementAndTextFollowWidthAndTitle)
{
    struct Case {
        std::string title;
        double width;
        double chevronX;
        bool chevronHidden;
        bool textHidden;
    } cases[] = {
        { "Mode", 100, 86, false, false },
        // A blank title counts as none: the chevron is centred.
        { "   ", 100, 46, false, false },
        // 15 points hide the 8-point chevron, 16 show it.
        { "", 15, 3.5, true, true },
        { "", 16, 4, false, true },
        // Room of 5 points or less hides the text, which then counts as no title.
        { "Mode", 28, 10, false, true },
    };
    for (auto& c : cases) {
        // The trace labels each failure with the case's title and width.
        SCOPED_TRACE(c.title + " " + std::to_string(c.width));
        PopUpMenuButton button(c.title);
        button.setFrameSize({ c.width, 20 });
        // Without a title the chevron is centred: (100 - 8) / 2 = 46, (15 - 8) / 2 = 3.5 and (16 -
        // 8) / 2 = 4; at width 28 the text has 28 - 23 = 5 points of room, so it hides and the
        // chevron centres at (28 - 8) / 2 = 10.
        EXPECT_DOUBLE_EQ(button.stateDisclosureLayer()->frame().origin.x, c.chevronX);
        EXPECT_EQ(button.stateDisclosureLayer()->isHidden(), c.chevronHidden);
        EXPECT_EQ(button.textLayer()->isHidden(), c.textHidden);
    }
}

TEST(PopUpMenuButtonLook, HiddenTextKeepsItsOldString)
{
    PopUpMenuButton button("Mode");
    // At width 24 the text has 24 - 23 = 1 point of room and is hidden.
    button.setFrameSize({ 24, 20 });
    // While the text is hidden a new title does not reach the text layer, which keeps "Mode".
    button.setTitle("Other");
    EXPECT_TRUE(button.textLayer()->isHidden());
    EXPECT_EQ(shownText(button), "Mode");
}

TEST(PopUpMenuButtonLook, EmptyTitleShowsTheMenusTitle)
{
    auto button = std::make_shared<PopUpMenuButton>("");
    button->setup(DarkMenu::make("Snap"), true, true);
    // With an empty button title the text layer shows the menu's title instead.
    button->setTitle("");
    EXPECT_EQ(shownText(*button), "Snap");
}

TEST(PopUpMenuButtonLook, DisabledButtonIsDrawnAtHalfAlpha)
{
    PopUpMenuButton button("Mode");
    button.setEnabled(false);
    EXPECT_DOUBLE_EQ(button.alphaValue(), 0.5);
    button.setEnabled(true);
    EXPECT_DOUBLE_EQ(button.alphaValue(), 1.0);
}

TEST(PopUpMenuButtonLook, BackgroundColourIsPaintedByTheBackgroundLayerInBothStates)
{
    PopUpMenuButton button("Mode");
    const Color red = Color::calibratedRGB(1, 0, 0, 1);
    // The colour is stored in the background layer's colour pair for both the selected and
    // unselected state and painted by that layer, not by the view's own layer.
    button.setBackgroundColor(red);
    EXPECT_EQ(button.backgroundColor(), red);
    EXPECT_FALSE(button.layer()->backgroundColor().has_value());
    auto pair = button.backgroundLayer()->colors()->get(ColorKey::background);
    EXPECT_EQ(pair.selected, red);
    EXPECT_EQ(pair.unselected, red);
    EXPECT_EQ(button.backgroundLayer()->backgroundColor(), red);
}

TEST(PopUpMenuButtonLook, ImageButtonShowsImageThenAlternateWhileOpen)
{
    auto image = MUVIcon::Action::refresh();
    auto alternate = MUVIcon::Action::refreshActive();
    ASSERT_TRUE(image && alternate);
    PopUpMenuButton button(MUVUtils::ButtonImageState(image, alternate));
    EXPECT_EQ(shownImage(button.imageLayer()), image);
    // The image sits at x 6, and the text follows after the 16-point image and a 7-point gap: 6 +
    // 16 + 7 = 29.
    EXPECT_DOUBLE_EQ(button.imageLayer()->frame().origin.x, 6);
    EXPECT_DOUBLE_EQ(button.textLayer()->frame().origin.x, 6 + 16 + 7);
    // menuWillOpen marks the menu visible, shows the alternate image and turns the background
    // layer on; menuDidClose brings back the first image.
    button.menuWillOpen(*DarkMenu::make());
    EXPECT_TRUE(button.menuVisible());
    EXPECT_EQ(shownImage(button.imageLayer()), alternate);
    EXPECT_EQ(button.backgroundLayer()->state(), on);
    button.menuDidClose(*DarkMenu::make());
    EXPECT_EQ(shownImage(button.imageLayer()), image);
}

TEST(PopUpMenuButtonLook, ImageMenuButtonFillsItselfWithItsImageAlone)
{
    auto button = std::make_shared<ImageMenuButton>(MUVUtils::ButtonImageState(MUVIcon::Action::refresh()));
    // The image layer fills the whole 30 by 30 frame, while the text and chevron layers are
    // detached, so the button has no title.
    button->setFrameSize({ 30, 30 });
    EXPECT_EQ(button->imageLayer()->frame(), Rect(0, 0, 30, 30));
    EXPECT_EQ(button->textLayer()->superlayer(), nullptr);
    EXPECT_EQ(button->stateDisclosureLayer()->superlayer(), nullptr);
    EXPECT_FALSE(button->hasTitle());
}

// Menu building -----------------------------------------------------------------------------------

TEST(PopUpMenuButtonMenu, AddingTitlesMakesADarkMenuWiredAndTaggedByIndex)
{
    // "-" becomes a separator item, and the menu takes the button's title "Mode".
    auto button = buttonWith({ "A", "-", "B" });
    auto menu = std::dynamic_pointer_cast<DarkMenu>(button->menu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Mode");
    ASSERT_EQ(menu->numberOfItems(), 3);
    EXPECT_TRUE(menu->itemAtIndex(1)->isSeparatorItem());
    // Every item, the separator included, gets its index as tag, the button as target and
    // menuAction: as action.
    for (int i = 0; i < 3; ++i) {
        auto item = menu->itemAtIndex(i);
        EXPECT_EQ(item->tag(), i);
        EXPECT_EQ(item->target(), button);
        EXPECT_EQ(item->action(), "menuAction:");
    }
    // The separator's title reads as an empty string.
    EXPECT_EQ(button->itemTitles(), (std::vector<std::string> { "A", "", "B" }));
}

TEST(PopUpMenuButtonMenu, WiringKeepsOwnActionsAndTagsSubmenusFromZero)
{
    auto button = std::make_shared<PopUpMenuButton>("Mode");
    auto other = std::make_shared<TitlesReceiver>();
    auto menu = DarkMenu::make("Menu");
    auto own = menu->addItem("Own", "changed:", "");
    own->setTarget(other);
    auto sub = DarkMenu::make("Sub");
    sub->addItem("x", "", "");
    sub->addItem("y", "", "");
    auto holder = menu->addItem("Sub", "", "");
    holder->setSubmenu(sub);
    holder->setTag(42);
    // setup keeps the target and action an item already has, but still sets the tag by index, so
    // "Own" at index 0 gets 0.
    button->setup(menu, true, true);

    EXPECT_EQ(own->target(), other);
    EXPECT_EQ(own->action(), "changed:");
    EXPECT_EQ(own->tag(), 0);
    // The item that holds a submenu keeps its tag 42 and gets no action, while the submenu's own
    // items are tagged from 0 within their menu and targeted at the button.
    EXPECT_EQ(holder->tag(), 42);
    EXPECT_TRUE(holder->action().empty());
    EXPECT_EQ(sub->itemAtIndex(0)->tag(), 0);
    EXPECT_EQ(sub->itemAtIndex(1)->tag(), 1);
    EXPECT_EQ(sub->itemAtIndex(1)->target(), button);
    // After setup the button shows the menu's title.
    EXPECT_EQ(button->title(), "Menu");
}

// Selection ---------------------------------------------------------------------------------------

TEST(PopUpMenuButtonSelection, SingleSelectionKeepsOnlyTheLastChoice)
{
    auto receiver = std::make_shared<TitlesReceiver>();
    auto button = buttonWith({ "A", "B", "C" });
    button->setTarget(receiver);
    button->setAction("changed:");
    // Choosing A and then B turns each chosen item on and the others off.
    button->menuAction(button->menu()->itemAtIndex(0));
    button->menuAction(button->menu()->itemAtIndex(1));
    EXPECT_EQ(onTitles(*button->menu()), std::vector<std::string> { "B" });
    EXPECT_EQ(button->title(), "B");
    EXPECT_EQ(button->toolTip(), "B");
    EXPECT_EQ(button->titleOfSelectedItem(), "B");
    EXPECT_EQ(button->actionMenuItem(), button->menu()->itemAtIndex(1));
    // The receiver saw A and then B, so the title changes before the action is sent.
    EXPECT_EQ(receiver->titlesSeen, (std::vector<std::string> { "A", "B" }));
    // A selection turns the background layer on.
    EXPECT_EQ(button->backgroundLayer()->state(), on);

    // Choosing the item that is on again, with toggling, leaves it on: the clearing runs first.
    button->setTogglesStateOfSelectedItem(true);
    // Clearing sets B off first and the toggle then turns it back on, so B remains the only item
    // on.
    button->menuAction(button->menu()->itemAtIndex(1));
    EXPECT_EQ(onTitles(*button->menu()), std::vector<std::string> { "B" });
}

TEST(PopUpMenuButtonSelection, MultipleToggledSelectionRestoresMenuTitleWhenEmptied)
{
    auto button = buttonWith({ "A", "B" });
    button->setMultipleSelection(true);
    button->setTogglesStateOfSelectedItem(true);
    button->menuAction(button->menu()->itemAtIndex(0));
    button->menuAction(button->menu()->itemAtIndex(1));
    // With multiple selection the title joins the chosen titles with a comma and a space.
    EXPECT_EQ(button->title(), "A, B");
    EXPECT_EQ(button->combinedTitle(), "A, B");
    // Choosing A again toggles it off; choosing B afterwards empties the selection.
    button->menuAction(button->menu()->itemAtIndex(0));
    EXPECT_EQ(button->selectedTitles(), std::vector<std::string> { "B" });
    button->menuAction(button->menu()->itemAtIndex(1));
    EXPECT_TRUE(button->selectedItems().empty());
    // An empty selection brings back the button's own title "Mode".
    EXPECT_EQ(button->title(), "Mode");
    EXPECT_FALSE(button->hasSelection());
}

TEST(PopUpMenuButtonSelection, DefaultValueClearsTheSelectionAndShowsItsImage)
{
    auto button = std::make_shared<PopUpMenuButton>("Filter");
    auto allImage = MUVIcon::Action::reset();
    auto wavImage = MUVIcon::Action::audio();
    button->addItem("All", allImage);
    button->addItem("Wav", wavImage);
    button->setDefaultValue("All");
    // Choosing "Wav" shows its title and its image.
    button->menuAction(button->menu()->itemAtIndex(1));
    EXPECT_EQ(button->title(), "Wav");
    EXPECT_EQ(shownImage(button->imageLayer()), wavImage);
    // Choosing the item whose title is the default value clears the selection instead of turning
    // that item on; the title goes back to "Filter" and the default item's image is shown.
    button->menuAction(button->menu()->itemAtIndex(0));
    EXPECT_TRUE(onTitles(*button->menu()).empty());
    EXPECT_EQ(button->title(), "Filter");
    EXPECT_EQ(button->image(), allImage);
    EXPECT_EQ(shownImage(button->imageLayer()), allImage);
}

TEST(PopUpMenuButtonSelection, SelectingByIndexTagTitlesAndNext)
{
    auto button = buttonWith({ "Foo", "Bar", "Baz" });
    // Index 99 lies past the three items, and the first item ends up selected.
    button->selectItemAt(99);
    EXPECT_EQ(button->selectedTitles(), std::vector<std::string> { "Foo" });
    // selectNextItem wraps around: Bar, Baz and then Foo again.
    button->selectNextItem();
    EXPECT_EQ(button->selectedTitles(), std::vector<std::string> { "Bar" });
    button->selectNextItem();
    button->selectNextItem();
    EXPECT_EQ(button->selectedTitles(), std::vector<std::string> { "Foo" });
    // selectItemWithTag returns whether it found the tag; tag 2 belongs to "Baz".
    EXPECT_TRUE(button->selectItemWithTag(2));
    EXPECT_EQ(button->selectedTitles(), std::vector<std::string> { "Baz" });
    // Titles are selected only with multiple selection.
    button->select(std::vector<std::string> { "Foo", "Bar" });
    EXPECT_EQ(button->selectedTitles(), std::vector<std::string> { "Baz" });
    button->setMultipleSelection(true);
    button->setSelectedTitles({ "Foo", "Bar" });
    EXPECT_EQ(button->selectedTitles(), (std::vector<std::string> { "Foo", "Bar" }));
    // contains ignores case: "bar" finds "Bar", and a title that is not present gives false.
    EXPECT_TRUE(button->contains("bar"));
    EXPECT_FALSE(button->contains("qux"));
}

TEST(PopUpMenuButtonSelection, TagSearchDoesNotEnterSubmenus)
{
    auto button = buttonWith({ "A" });
    auto sub = DarkMenu::make("Sub");
    button->add(sub);
    button->addItems({ "x", "y", "z", "w", "v", "u" }, sub);
    // Tag 5 exists only inside the submenu, which the tag search does not enter, so it returns
    // false.
    ASSERT_EQ(sub->itemAtIndex(5)->tag(), 5);
    EXPECT_FALSE(button->selectItemWithTag(5));
}

TEST(PopUpMenuButtonSelection, TitleFoundInAnEarlierSubmenuStaysSelected)
{
    auto button = buttonWith({ "Top" });
    auto first = DarkMenu::make("First");
    auto second = DarkMenu::make("Second");
    button->add(first);
    button->add(second);
    button->addItems({ "x" }, first);
    button->addItems({ "y" }, second);
    // "x" exists only in the first submenu; selectItem finds it there, returns true, and the item
    // becomes the only selection and the button's title.
    EXPECT_TRUE(button->selectItem("x"));
    EXPECT_EQ(button->selectedTitles(), std::vector<std::string> { "x" });
    EXPECT_EQ(button->title(), "x");
}

TEST(PopUpMenuButtonSelection, ItemsAddedToANamedSubmenu)
{
    auto button = buttonWith({ "A" });
    auto sub = DarkMenu::make("More");
    button->add(sub);
    // Passing a string names the target submenu, so the items go into the submenu titled "More".
    button->addItem("m1", std::string("More"));
    button->addItems({ "m2", "m3" }, std::string("More"));
    // One item plus two gives three, and tags are indexes within the submenu, so the third item
    // gets 2.
    EXPECT_EQ(sub->numberOfItems(), 3);
    EXPECT_EQ(sub->itemAtIndex(2)->tag(), 2);
}

// Choosing through the platform's menu -------------------------------------------------------------

TEST_F(PopUpChoiceTest, ChoosingAnItemSelectsItAndSendsTheAction)
{
    auto receiver = std::make_shared<TitlesReceiver>();
    auto button = buttonWith({ "One", "Two", "Three" });
    button->setTarget(receiver);
    button->setAction("changed:");
    // The path 2 chooses the third entry, "Three".
    choose(button, qt::MenuPath { 2 });

    ASSERT_EQ(shownEntries.size(), 3u);
    EXPECT_EQ(shownEntries[2].title, "Three");
    // While the menu was open the button was on and reported the menu as visible; once it closed,
    // both went back.
    EXPECT_EQ(stateWhileOpen, on);
    EXPECT_TRUE(visibleWhileOpen);
    EXPECT_EQ(button->state(), off);
    EXPECT_FALSE(button->menuVisible());
    EXPECT_EQ(button->selectedTitles(), std::vector<std::string> { "Three" });
    // The action is sent once and already sees the chosen title.
    EXPECT_EQ(receiver->titlesSeen, std::vector<std::string> { "Three" });

    // The chosen item is marked on the next showing.
    choose(button, std::nullopt);
    // An entry state of 1 marks the chosen item, and dismissing the menu sends no action.
    EXPECT_EQ(shownEntries[2].state, 1);
    EXPECT_EQ(receiver->titlesSeen.size(), 1u);
}

TEST_F(PopUpChoiceTest, DisabledRightClickedOrDraggedButtonShowsNoMenu)
{
    auto button = buttonWith({ "One" });
    window->contentView()->addSubview(button);
    int shown = 0;
    // The hook counts how many times a menu is shown and dismisses each one.
    menus.choose([&](auto&, auto&) {
        ++shown;
        return std::optional<qt::MenuPath>();
    });
    auto event = Event::mouseEvent(EventType::leftMouseDown, { 10, 10 }, {}, Event::uptime(), window->windowNumber());
    // A right click and a drag show no menu, and a left click shows none while the button is
    // disabled; only the enabled left click shows it, once.
    button->rightMouseDown(*event);
    button->mouseDragged(*event);
    button->setEnabled(false);
    button->mouseDown(*event);
    EXPECT_EQ(shown, 0);
    button->setEnabled(true);
    button->mouseDown(*event);
    EXPECT_EQ(shown, 1);
}

// Grid snap ---------------------------------------------------------------------------------------

TEST(GridSnapMenuButton, StartsUnsnappedAndTogglesToTheLastSnapType)
{
    auto button = GridSnapMenuButton::make(Rect(0, 0, 120, 20));
    std::vector<SnapType> told;
    button->setEventHandler([&](SnapType type) { told.push_back(type); });
    // The button starts at none, with "Don't Snap" as both its title and its default value.
    EXPECT_EQ(button->snapType(), SnapType::none);
    EXPECT_EQ(button->title(), "Don't Snap");
    EXPECT_EQ(button->defaultValue(), "Don't Snap");
    EXPECT_EQ(button->itemTitles(),
        (std::vector<std::string> { "Don't Snap", "", "Magnetic", "", "Frame", "Subdivision", "Beat", "Bar" }));
    // Tags follow the index, separators included, so "Bar", the eighth item, has tag 7.
    EXPECT_EQ(button->menu()->itemAtIndex(7)->tag(), 7);

    // The first toggle goes from none to beat, the last active type before any choice is made.
    button->toggle();
    EXPECT_EQ(button->snapType(), SnapType::beat);
    EXPECT_EQ(button->title(), "Beat");
    // Toggling back to none clears the menu selection and shows "Snap" rather than "Don't Snap",
    // and beat is kept as the last active type.
    button->toggle();
    EXPECT_EQ(button->snapType(), SnapType::none);
    EXPECT_TRUE(onTitles(*button->menu()).empty());
    EXPECT_EQ(button->title(), "Snap");
    EXPECT_EQ(button->lastActiveSnapType(), SnapType::beat);
    // The handler hears each change in order.
    EXPECT_EQ(told, (std::vector<SnapType> { SnapType::beat, SnapType::none }));

    button->setSnapType(SnapType::bar);
    // Setting bar a second time changes nothing and is not reported, so three calls are made in
    // all.
    button->setSnapType(SnapType::bar);
    EXPECT_EQ(told.size(), 3u);
}

TEST_F(PopUpChoiceTest, GridSnapChoiceFromTheMenuIsRememberedByToggle)
{
    auto button = GridSnapMenuButton::make(Rect(0, 0, 120, 20));
    SnapType last = SnapType::none;
    button->setEventHandler([&](SnapType type) { last = type; });
    // The path 4 chooses "Frame": index 4 in the list, which has separators at 1 and 3.
    choose(button, qt::MenuPath { 4 });
    EXPECT_EQ(last, SnapType::frame);
    // Toggling off and on again returns to frame, the type chosen from the menu.
    button->toggle();
    EXPECT_EQ(last, SnapType::none);
    button->toggle();
    EXPECT_EQ(button->snapType(), SnapType::frame);
    EXPECT_EQ(button->title(), "Frame");
}

// Interface files ---------------------------------------------------------------------------------

TEST(PopUpMenuButtonInterface, ButtonsAndMenusComeFromInterfaceFiles)
{
    // The classes named in the file are registered before parsing so that instantiate can build
    // them.
    registerClasses();
    const std::string text = R"(<interface><objects><object id="root" class="View" frame="0 0 300 60"><subviews>
        <object id="popup" class="VURIV.PopUpMenuButton" frame="0 0 100 20">
          <string key="title">Mode</string><string key="defaultValue">All</string><bool key="multipleSelection">true</bool>
        </object>
        <object id="snap" class="VURIV.GridSnapMenuButton" frame="110 0 100 20"/>
        <object id="image" class="VURIV.ImageMenuButton" frame="220 0 30 30"/>
        </subviews></object></objects></interface>)";
    auto top
        = InterfaceFile::parse(text, "PopUps.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    // instantiate returns the top-level objects, here the root view with its three subviews.
    ASSERT_FALSE(top.empty());
    auto root = std::dynamic_pointer_cast<View>(top.front());
    ASSERT_TRUE(root && root->subviews().size() == 3);
    auto popup = std::dynamic_pointer_cast<PopUpMenuButton>(root->subviews()[0]);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title(), "Mode");
    EXPECT_EQ(popup->defaultValue(), "All");
    EXPECT_TRUE(popup->multipleSelection());
    // A 100-wide frame read from the file gives the same chevron position as a button built in
    // code.
    EXPECT_EQ(popup->stateDisclosureLayer()->frame().origin.x, 86);
    auto snap = std::dynamic_pointer_cast<GridSnapMenuButton>(root->subviews()[1]);
    ASSERT_TRUE(snap && snap->menu());
    // A grid snap button loaded from a file builds its own menu and targets its items at itself.
    EXPECT_EQ(snap->menu()->itemAtIndex(0)->target(), snap);
    EXPECT_EQ(snap->title(), "Don't Snap");
    auto image = std::dynamic_pointer_cast<ImageMenuButton>(root->subviews()[2]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->textLayer()->superlayer(), nullptr);

    // A coder over a single parsed element lets the registry decode a RecentMenu by class name,
    // title included.
    Coder coder(
        *XMLDocumentModel::parse(R"(<object class="VURIV.RecentMenu"><string key="title">Files</string></object>)")
             .rootElement(),
        "Menus.nib.xml", {});
    auto menu = std::dynamic_pointer_cast<RecentMenu>(ClassRegistry::shared().decodeObject("VURIV.RecentMenu", coder));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Files");
    // The registry can also decode the menu item and closure menu classes.
    EXPECT_TRUE(ClassRegistry::shared().canDecode("VURIV.XMLMenuItem"));
    EXPECT_TRUE(ClassRegistry::shared().canDecode("VURIV.ClosureMenu"));
}

// Gallery -----------------------------------------------------------------------------------------

TEST(PopUpMenuButtonGallery, ContactSheetOfTheButtonsInTheirStates)
{
    using MUVUtils::MUVColor;
    using VURIVTests::near;
    // The skin is set before any button is built, so every colour read below comes from it.
    MUVColor::set(MUVColor::MUVSkin::muv2);
    auto sheet = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, 440, 80));
    sheet->setBackgroundColor(Color::sRGB(0.12, 0.12, 0.12));
    const auto blue = QRVKUtils::imageWithColor(Color::sRGB(0.2, 0.6, 1), { 16, 16 });
    const auto orange = QRVKUtils::imageWithColor(Color::sRGB(1, 0.6, 0.1), { 16, 16 });

    // Top row: plain, selected, open, disabled.
    auto plain = buttonWith({ "One", "Two" });
    auto selected = buttonWith({ "One", "Two" });
    // The selected button has its second item chosen, and the open one is marked open without
    // showing a menu.
    selected->menuAction(selected->menu()->itemAtIndex(1));
    auto open = buttonWith({ "One", "Two" });
    open->menuWillOpen(*open->menu());
    auto disabled = buttonWith({ "One", "Two" });
    disabled->setEnabled(false);
    const std::shared_ptr<PopUpMenuButton> top[] = { plain, selected, open, disabled };
    for (int i = 0; i < 4; ++i) {
        // The top row starts at x 8, 116, 224 and 332, 108 apart, which leaves 8 points between
        // the 100-wide buttons.
        top[i]->setFrameOrigin({ 8 + i * 108.0, 50 });
        sheet->addSubview(top[i]);
    }
    // Bottom row: image with title, image only (open shows its alternate), grid snap on "Beat",
    // and a button too narrow for its title.
    auto withImage = std::make_shared<PopUpMenuButton>(MUVUtils::ButtonImageState(blue, orange));
    withImage->setTitle("Image");
    withImage->setFrameOrigin({ 8, 10 });
    auto imageOnly = std::make_shared<ImageMenuButton>(MUVUtils::ButtonImageState(blue, orange));
    imageOnly->setFrame(Rect(116, 5, 30, 30));
    imageOnly->menuWillOpen(*DarkMenu::make());
    auto snap = GridSnapMenuButton::make(Rect(160, 10, 110, 20));
    snap->setSnapType(SnapType::beat);
    auto narrow = std::make_shared<PopUpMenuButton>("Mode");
    // At 24 wide the text has 24 - 23 = 1 point of room, so it is hidden.
    narrow->setFrame(Rect(284, 10, 24, 20));
    for (std::shared_ptr<View> view :
        std::initializer_list<std::shared_ptr<View>> { withImage, imageOnly, snap, narrow })
        sheet->addSubview(view);

    // The snapshot renders two pixels for each point.
    const auto bitmap = VURIVTests::snapshot(*sheet, 2);
    VURIVTests::keepArtefact(bitmap, "PopUpMenuButtons");
    // at turns points into pixels: it doubles x and flips y, because the sheet's y grows upward
    // from its bottom while bitmap rows grow downward; at(12, 53) reads pixel 24, 54.
    auto at = [&](double x, double y) { return VURIVTests::rgbAt(bitmap, int(x * 2), int((80 - y) * 2)); };
    // Each 0 to 1 component is rounded to a byte and packed as 0xRRGGBB: sRGB(0.2, 0.6, 1) gives
    // 51, 153, 255, which is 0x3399ff.
    auto hex = [](const Color& c) {
        return unsigned(std::lround(c.redComponent() * 255)) << 16
            | unsigned(std::lround(c.greenComponent() * 255)) << 8 | unsigned(std::lround(c.blueComponent() * 255));
    };
    // Unselected and selected backgrounds take their colour set's two colours.
    auto background = plain->backgroundLayer()->colors()->get(ColorKey::background);
    // 4 points in and 3 up from the plain (x 8) and selected (x 116) buttons, the pixel shows only
    // the background.
    EXPECT_TRUE(near(at(8 + 4, 50 + 3), hex(background.unselected), 10)) << std::hex << at(12, 53);
    EXPECT_TRUE(near(at(116 + 4, 50 + 3), hex(background.selected), 10)) << std::hex << at(120, 53);
    // The chevron is drawn at x 86…94 of each titled button, centred in height.
    bool chevron = false;
    // Steps of 0.5 points visit every pixel column from x 94 to 101.5 at the button's middle, y
    // 60, and a single pixel that differs from the background is enough.
    for (double x = 8 + 86; x < 8 + 94; x += 0.5)
        chevron = chevron || !near(at(x, 50 + 10), hex(background.unselected), 20);
    EXPECT_TRUE(chevron);
    // The open image-only button shows its alternate (orange) image in its middle.
    EXPECT_TRUE(near(at(116 + 15, 5 + 15), 0xff9919, 40)) << std::hex << at(131, 20);
    // The image of the titled image button sits at x 6 (blue).
    EXPECT_TRUE(near(at(8 + 6 + 8, 10 + 10), 0x3399ff, 40)) << std::hex << at(22, 20);
    // The disabled button is drawn at half alpha over the sheet: darker than the plain one.
    EXPECT_LT(at(332 + 4, 53) & 0xff, at(8 + 4, 53) & 0xff);
    // The snap button set to beat shows "Beat".
    EXPECT_EQ(snap->title(), "Beat");
    EXPECT_TRUE(narrow->textLayer()->isHidden());
}
