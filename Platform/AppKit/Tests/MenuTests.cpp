/*
 * Checks menus: pop-up and context menus shown through a simulated presenter, main-menu key
 * equivalents, automatic item validation, and copying and moving items. The fixture shows a window
 * and builds a File menu of Open, a separator and Save As…. Every item targets a Receiver that
 * records the actions it gets and refuses save: while canSave is false. Each test gives
 * SimulatedMenus a callback that sees the menu entries and the drawn picture and answers with an
 * index path or nothing. A pop-up then sends the chosen item's action, with the item as sender.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using platform::test::ShownWindowTest;

namespace {

// A responder with actions "open:" and "save:"; it refuses "save:" while `canSave` is false.
class Receiver : public Responder, public MenuItemValidation {
public:
    std::vector<std::string> received;
    std::shared_ptr<ActionSender> lastSender;
    bool canSave = true;

    bool respondsToAction(const std::string& selector) const override
    {
        return selector == "open:" || selector == "save:";
    }
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
    {
        // The result is true only when the action was recorded, so false means the selector is not
        // handled.
        if (!respondsToAction(selector))
            return false;
        received.push_back(selector);
        lastSender = sender;
        return true;
    }
    // Only save: can be refused; every other item is valid.
    bool validateMenuItem(const MenuItem& item) override { return item.action() != "save:" || canSave; }
};

class MenuTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        app = Application::shared();
        receiver = std::make_shared<Receiver>();
        menu = Menu::make("File");
        open = menu->addItem("Open", "open:", "o");
        menu->addItem(MenuItem::separatorItem());
        // The items sit at indices 0, 1 and 2, so path {2} below means Save As… because the
        // separator counts.
        save = menu->addItem("Save As…", "save:", "S");
        for (auto& item : menu->items())
            item->setTarget(receiver);
        showWindow(Rect(100, 100, 300, 200));
    }
    void TearDown() override
    {
        // The main menu is cleared before the base teardown, so a menu bar set by one test cannot
        // handle keys in the next.
        app->setMainMenu(nullptr);
        ShownWindowTest::TearDown();
    }

    std::shared_ptr<Event> key(const std::string& characters, ModifierFlags flags)
    {
        // The same string fills both character arguments of the key event.
        return Event::keyEvent(
            EventType::keyDown, {}, flags, Event::uptime(), window->windowNumber(), characters, characters, false, 0);
    }

    std::shared_ptr<Receiver> receiver;
    test::SimulatedMenus menus;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<MenuItem> open;
    std::shared_ptr<MenuItem> save;
};

TEST_F(MenuTest, ContextMenuChoiceSendsTheItemsActionWithTheItemAsSender)
{
    std::vector<std::string> shownTitles;
    qt::Bitmap picture;
    menus.choose([&](const std::vector<qt::MenuEntry>& entries, const qt::Bitmap& drawn) {
        for (auto& entry : entries)
            shownTitles.push_back(entry.separator ? "-" : entry.title);
        picture = drawn;
        // Answering {2} picks Save As…, since the separator takes index 1.
        return std::optional<qt::MenuPath>(qt::MenuPath { 2 });
    });
    menu->setAppearance(Appearance::named(Appearance::darkAquaName));
    auto click = Event::mouseEvent(EventType::rightMouseDown, { 50, 50 }, {}, Event::uptime(), window->windowNumber());

    Menu::popUpContextMenu(menu, *click, window->contentView().get());

    EXPECT_EQ(shownTitles, (std::vector<std::string> { "Open", "-", "Save As…" }));
    EXPECT_EQ(receiver->received, std::vector<std::string> { "save:" });
    EXPECT_EQ(senderAs<MenuItem>(receiver->lastSender), save);
    ASSERT_FALSE(picture.isNull());
    // The picture is kept as an artefact before the pixel check, so it can be inspected if that
    // check fails.
    test::keepArtefact(picture, "ContextMenuDark");
    // The dark palette: the menu's background is dark, not the light default.
    auto background = test::rgbAt(picture, picture.width() / 2, picture.height() - 3);
    EXPECT_LT((background >> 16) & 0xff, 0x60u);
}

TEST_F(MenuTest, DismissedOrDisabledChoiceSendsNothing)
{
    receiver->canSave = false;
    // These are three ways to get no action: dismissal, the refused Save As… at index 2, and an
    // index past the last item.
    std::vector<std::optional<qt::MenuPath>> answers { std::nullopt, qt::MenuPath { 2 }, qt::MenuPath { 9 } };
    for (auto& answer : answers) {
        menus.choose([&](auto&, auto&) { return answer; });
        EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, { 10, 10 }, window->contentView().get()));
    }
    EXPECT_TRUE(receiver->received.empty());
    // The pop-ups ran validation, so Save As… is disabled without an explicit update.
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(MenuTest, SubmenuItemIsChosenByItsPath)
{
    auto recent = Menu::make("Recent");
    auto first = recent->addItem("a.wav", "open:", "");
    first->setTarget(receiver);
    auto holder = menu->addItem("Open Recent", "", "");
    holder->setSubmenu(recent);
    menus.choose([](auto& entries, auto&) {
        // entries.back() is the Open Recent holder, and its submenu supplies one child entry.
        EXPECT_EQ(entries.back().children.size(), 1u);
        return std::optional<qt::MenuPath>(qt::MenuPath { 3, 0 });
    });
    // The pop-up also works with no positioning view.
    EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, { 0, 0 }, nullptr));
    EXPECT_EQ(senderAs<MenuItem>(receiver->lastSender), first);
    EXPECT_EQ(recent->supermenu(), menu);
}

TEST_F(MenuTest, MainMenuKeyEquivalentsMatchKeyAndModifiersExactly)
{
    auto bar = Menu::make();
    bar->addItem("File", "", "")->setSubmenu(menu);
    app->setMainMenu(bar);
    struct Case {
        const char* characters;
        ModifierFlags flags;
        std::vector<std::string> expected;
    } cases[] = {
        { "o", ModifierFlags::command, { "open:" } },
        { "o", ModifierFlags::command | ModifierFlags::option, {} },
        { "o", {}, {} },
        // An upper-case key equivalent means Shift with its mask.
        { "s", ModifierFlags::command | ModifierFlags::shift, { "save:" } },
        { "s", ModifierFlags::command, {} },
    };
    // Each key is sent as a keyDown event. An action fires only when both the character and the
    // modifier set match exactly, so an extra Option or a missing Command sends nothing.
    for (auto& c : cases) {
        receiver->received.clear();
        app->sendEvent(key(c.characters, c.flags));
        EXPECT_EQ(receiver->received, c.expected) << c.characters << " " << c.flags.rawValue;
    }
}

TEST_F(MenuTest, ValidationDisablesItemsNobodyHandles)
{
    auto orphan = menu->addItem("Orphan", "noSuchAction:", "");
    auto noAction = menu->addItem("Label", "", "");
    receiver->canSave = false;
    // update runs validation. open: is handled and valid, and save: is refused. noSuchAction: has
    // no responder, and the empty action leaves the label disabled.
    menu->update();
    EXPECT_TRUE(open->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(orphan->isEnabled());
    EXPECT_FALSE(noAction->isEnabled());

    // Without automatic enabling, the caller's states stay.
    menu->setAutoenablesItems(false);
    orphan->setEnabled(true);
    menu->update();
    EXPECT_TRUE(orphan->isEnabled());
}

TEST_F(MenuTest, CopyHasItsOwnItemsAndAnItemMovesBetweenMenus)
{
    // The copy holds new item objects with the same titles and separators, and each item points
    // back to the copy.
    auto copy = menu->copy();
    ASSERT_EQ(copy->numberOfItems(), 3);
    EXPECT_NE(copy->itemAtIndex(0), open);
    EXPECT_EQ(copy->itemAtIndex(0)->title(), "Open");
    EXPECT_TRUE(copy->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(copy->itemAtIndex(0)->menu(), copy);

    auto other = Menu::make();
    // An item belongs to one menu at a time, so adding it to other removes it from menu.
    other->addItem(open);
    EXPECT_EQ(menu->indexOfItem(*open), -1);
    EXPECT_EQ(open->menu(), other);
}

} // namespace
