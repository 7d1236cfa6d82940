/*
 * Tests the menu classes: dark menus that refuse appearance changes, closure items that target
 * themselves, items built from presets, URLs, windows and XML, the recent-items menu, and the
 * main-menu insertion and lookup helpers. Menus that must actually open go through chooseFrom. It
 * pops the menu up as a context menu over a throwaway window, while a simulated menu hook records
 * the drawn bitmap and picks an item path. The MenubarUtilitiesTest fixture installs a File, Edit,
 * View main menu in SetUp and removes it in TearDown, so every test using it starts from those
 * three entries. Decoding from interface files is driven through coderFor with inline XML.
 */
#include "VURIV/Menus/ClosureMenu.hpp"
#include "VURIV/Menus/ClosureMenuItem.hpp"
#include "VURIV/Menus/DarkMenu.hpp"
#include "VURIV/Menus/MenubarUtilities.hpp"
#include "VURIV/Menus/PresetMenuItem.hpp"
#include "VURIV/Menus/RecentMenu.hpp"
#include "VURIV/Menus/URLMenuItem.hpp"
#include "VURIV/Menus/WindowMenuItem.hpp"
#include "VURIV/Menus/XMLMenuItem.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "MUVIcon/Menu.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace VURIV;
using QRVKKeyboard::KeyModifier;
using QRVKKeyboard::KeyModifiers;
using QRVKKeyboard::KeyShortcut;
using VURIVTests::KeyboardKey;

namespace {

// Flattens a menu into its titles, writing "-" for separators, so expected item orders compare as
// plain string vectors; an item with an empty title stays an empty string, not "-".
std::vector<std::string> titles(const Menu& menu)
{
    std::vector<std::string> result;
    for (auto& item : menu.items())
        result.push_back(item->isSeparatorItem() ? "-" : item->title());
    return result;
}

// Creates the parent folders and a one-byte file, then returns the path as a string; the URL and
// recent-menu tests need a file that really exists, because titles and images differ for missing
// files.
std::string touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path.string();
}

// Parses the XML and builds a Coder over its root element under the file name "Test.nib.xml", so
// decoding constructors can be tested without an interface file on disk.
Coder coderFor(const std::string& xml)
{
    return Coder(*XMLDocumentModel::parse(xml).rootElement(), "Test.nib.xml", {});
}

// Shows a menu as a context menu of a window; the hook picks `path` and keeps the picture.
qt::Bitmap chooseFrom(const std::shared_ptr<Menu>& menu, std::optional<qt::MenuPath> path)
{
    // Makes sure the shared application exists before a window is created.
    Application::shared();
    auto window = Window::make(Rect(100, 100, 200, 100), StyleMask { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 200, 100)));
    qt::Bitmap picture;
    test::SimulatedMenus menus;
    // The hook runs once the menu is drawn: it copies the bitmap and returns path; std::nullopt
    // closes the menu with no choice, while a MenuPath { n } chooses the item at index n, counting
    // separators.
    menus.choose([&](auto&, const qt::Bitmap& drawn) {
        picture = drawn;
        return path;
    });
    // A right-mouse-down at (20, 20) carrying the window's number, so the context menu is tied to
    // that window.
    auto click = Event::mouseEvent(EventType::rightMouseDown, { 20, 20 }, {}, Event::uptime(), window->windowNumber());
    Menu::popUpContextMenu(menu, *click, window->contentView().get());
    // The bitmap stays null if the hook never ran, which is what the callers check with isNull.
    window->close();
    return picture;
}

} // namespace

// Dark menu, state and closure items ---------------------------------------------------------------

TEST(DarkMenu, KeepsTheDarkAppearanceUntilChangesAreAllowed)
{
    auto menu = DarkMenu::make("View");
    auto dark = Appearance::named(Appearance::darkAquaName);
    ASSERT_TRUE(dark);
    // While changes are refused, setting the light appearance is ignored and both the own and the
    // effective appearance stay dark.
    menu->setAppearance(Appearance::named(Appearance::aquaName));
    EXPECT_EQ(menu->appearance(), dark);
    EXPECT_EQ(menu->effectiveAppearance(), dark);
    menu->setAllowAppearanceChanges(true);
    // The light appearance written while changes were refused is not remembered.
    EXPECT_EQ(menu->appearance(), nullptr);
    menu->setAppearance(Appearance::named(Appearance::aquaName));
    // Once changes are allowed, a light appearance takes effect.
    EXPECT_FALSE(menu->effectiveAppearance()->isDark());
}

TEST(DarkMenu, OpensDarkWithTheProductsCheckMark)
{
    auto menu = ClosureMenu::make("Window");
    // Command-M shortcut and the on state, so the drawn menu shows both a key equivalent and the
    // check mark.
    auto item = ClosureMenuItem::make("Mixer", KeyShortcut(KeyboardKey::m, { KeyModifier::command }), false, [] {});
    item->setState(ControlStateValue::on);
    menu->addItem(item);
    menu->addItem(MenuItem::separatorItem());
    menu->addItem(ClosureMenuItem::make("Browser", std::nullopt, false, [] {}));
    EXPECT_EQ(item->onStateImage(), MUVIcon::Menu::checkmark());
    auto picture = chooseFrom(menu, std::nullopt);
    ASSERT_FALSE(picture.isNull());
    VURIVTests::keepArtefact(picture, "DarkMenuOpen");
    // The dark palette: dark background at the bottom edge, light text somewhere in the first row.
    const unsigned background = VURIVTests::rgbAt(picture, picture.width() / 2, picture.height() - 3);
    EXPECT_LT((background >> 16) & 0xff, 0x60u);
    // Counts pixels in the top third whose green channel is above 0xb0; more than 10 means light
    // text was drawn on the dark background.
    int bright = 0;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height() / 3; ++y)
            if (((VURIVTests::rgbAt(picture, x, y) >> 8) & 0xff) > 0xb0)
                ++bright;
    EXPECT_GT(bright, 10);
}

TEST(ClosureMenuItem, KeyEquivalentFollowsTheShortcutAndShiftPreference)
{
    // Each case passes key, modifiers and preferShift to make. A shift+1 with preferShift shows
    // "!" and drops the shift flag from the mask. Without preferShift it shows "1" with the shift
    // flag. Modifiers with no key give an empty equivalent.
    struct Case {
        std::optional<KeyboardKey> key;
        std::optional<KeyModifiers> modifiers;
        bool preferShift;
        std::string keyEquivalent;
        ModifierFlags mask;
    } cases[] = {
        { KeyboardKey::a, std::nullopt, false, "a", {} },
        { std::nullopt, KeyModifiers { KeyModifier::command }, false, "", {} },
        { KeyboardKey::_1, KeyModifiers { KeyModifier::shift }, true, "!", {} },
        { KeyboardKey::_1, KeyModifiers { KeyModifier::shift }, false, "1", ModifierFlags::shift },
        { KeyboardKey::_1, KeyModifiers { KeyModifier::shift, KeyModifier::command }, true, "!",
            ModifierFlags::command },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.keyEquivalent);
        auto item = ClosureMenuItem::make("Item", c.key, c.modifiers, c.preferShift, [] {});
        EXPECT_EQ(item->keyEquivalent(), c.keyEquivalent);
        EXPECT_EQ(item->keyEquivalentModifierMask(), c.mask);
    }
    // This overload takes no closure, yet the item still reports "action:"; switching the shift
    // preference later recomputes the equivalent from "1" to "!", and clearing the shortcut
    // empties it.
    auto item = ClosureMenuItem::make("Item", "", KeyboardKey::_1, KeyModifiers { KeyModifier::shift }, false);
    EXPECT_EQ(item->action(), "action:");
    item->setPreferShiftAlternate(true);
    EXPECT_EQ(item->keyEquivalent(), "!");
    item->setKeyShortcut(std::nullopt);
    EXPECT_EQ(item->keyEquivalent(), "");
}

TEST(ClosureMenuItem, ChoosingRunsTheCallbackThroughItsOwnTarget)
{
    int runs = 0;
    auto menu = ClosureMenu::make();
    auto item = ClosureMenuItem::make("Run", std::nullopt, false, [&] { ++runs; });
    menu->addItem(item);
    // The item is its own target, so choosing index 0 in the opened menu runs the closure exactly
    // once.
    EXPECT_EQ(item->target(), item);
    chooseFrom(menu, qt::MenuPath { 0 });
    EXPECT_EQ(runs, 1);
    // After dispose the closure, target and action are all gone, and performAction reports false
    // without running anything, so runs stays 1.
    item->dispose();
    EXPECT_FALSE(item->actionClosure());
    EXPECT_EQ(item->target(), nullptr);
    EXPECT_TRUE(item->action().empty());
    EXPECT_FALSE(item->performAction());
    EXPECT_EQ(runs, 1);
}

TEST(ClosureMenuItem, CopyIsAPlainClosureItemRunningTheSameCallback)
{
    int runs = 0;
    auto url = URLMenuItem::make(Url::fromString("https://example.com/a").value(), "Site", [&] { ++runs; });
    url->setKeyShortcut(KeyShortcut(KeyboardKey::s, { KeyModifier::command }));
    url->setTag(7);
    // Copying a URLMenuItem yields a plain ClosureMenuItem. It keeps the title, key equivalent and
    // mask, targets itself, and resets the tag from 7 to 0. It still runs the original callback.
    auto copy = std::dynamic_pointer_cast<ClosureMenuItem>(url->copy());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(std::dynamic_pointer_cast<URLMenuItem>(copy));
    EXPECT_EQ(copy->title(), "Site");
    EXPECT_EQ(copy->keyEquivalent(), url->keyEquivalent());
    EXPECT_EQ(copy->keyEquivalentModifierMask(), url->keyEquivalentModifierMask());
    EXPECT_EQ(copy->action(), "action:");
    EXPECT_EQ(copy->target(), copy);
    EXPECT_EQ(copy->tag(), 0);
    EXPECT_TRUE(copy->performAction());
    EXPECT_EQ(runs, 1);

    // Made without a closure, the copy still holds a callable closure, and calling it must simply
    // return.
    auto silent = ClosureMenuItem::make("Silent", "", std::nullopt, false);
    auto silentCopy = std::dynamic_pointer_cast<ClosureMenuItem>(silent->copy());
    ASSERT_TRUE(silentCopy && silentCopy->actionClosure());
    silentCopy->actionClosure()();
}

TEST(ClosureMenu, DisposeEmptiesNestedClosureMenusAndSparesPlainItemsSubmenus)
{
    int runs = 0;
    auto top = ClosureMenu::make("Top");
    auto nested = ClosureMenu::make("Nested");
    auto inner = ClosureMenuItem::make("Inner", std::nullopt, false, [&] { ++runs; });
    nested->addItem(inner);
    auto holder = ClosureMenuItem::make("Holder", std::nullopt, false, [&] { ++runs; });
    holder->setSubmenu(nested);
    top->addItem(holder);
    auto kept = ClosureMenu::make("Kept");
    auto keptItem = ClosureMenuItem::make("Kept item", std::nullopt, false, [&] { ++runs; });
    kept->addItem(keptItem);
    auto plain = MenuItem::make("Plain", "", "");
    plain->setSubmenu(kept);
    top->addItem(plain);

    // dispose walks submenus: holder's ClosureMenu submenu is emptied and every closure item in it
    // is cleared, while the submenu of the plain MenuItem is left whole, so only keptItem can
    // still run (runs becomes 1).
    top->dispose();
    EXPECT_EQ(top->numberOfItems(), 0);
    EXPECT_EQ(nested->numberOfItems(), 0);
    for (auto& item : { holder, inner }) {
        EXPECT_FALSE(item->actionClosure());
        EXPECT_EQ(item->target(), nullptr);
        EXPECT_TRUE(item->action().empty());
    }
    EXPECT_EQ(kept->numberOfItems(), 1);
    EXPECT_TRUE(keptItem->performAction());
    EXPECT_EQ(runs, 1);
}

TEST(StateMenuItem, ConvenienceFormRunsTheSubclassConstructor)
{
    auto target = DarkMenu::make();
    // The templated convenience form takes title, action, target, key and mask. The class name
    // proves ClosureMenuItem's own constructor ran. The check mark proves the state-item setup
    // also happened.
    auto item = StateMenuItem::make<ClosureMenuItem>("Open", "open:", target, "o", ModifierFlags::command);
    EXPECT_EQ(item->className(), "VURIV.ClosureMenuItem");
    EXPECT_EQ(item->target(), target);
    EXPECT_EQ(item->keyEquivalentModifierMask(), ModifierFlags::command);
    EXPECT_EQ(item->onStateImage(), MUVIcon::Menu::checkmark());
}

// Payload items -----------------------------------------------------------------------------------

TEST(PresetMenuItem, TitleDropsOnlyTheLastExtension)
{
    // Only the final extension is dropped: "a.b.preset" becomes "a.b", and a name with no
    // extension is kept whole.
    struct Case {
        const char* path;
        const char* title;
    } cases[] = { { "/p/Warm Pad.preset", "Warm Pad" }, { "/p/noext", "noext" }, { "/p/a.b.preset", "a.b" } };
    for (auto& c : cases) {
        auto item = PresetMenuItem::make(Url::fileURLWithPath(c.path));
        EXPECT_EQ(item->title(), c.title);
        EXPECT_EQ(item->url()->path(), c.path);
        EXPECT_EQ(item->onStateImage(), MUVIcon::Menu::checkmark());
    }
}

TEST(URLMenuItem, TitleAndImageFollowWhatTheURLNames)
{
    test::TestFolder folder;
    const auto existing = touch(folder.path() / "Take 1.wav");
    const auto missing = (folder.path() / "gone.wav").string();

    // An existing file is titled by its file name with no image, and an explicit title is
    // honoured.
    auto file = URLMenuItem::make(Url::fileURLWithPath(existing));
    EXPECT_EQ(file->title(), "Take 1.wav");
    EXPECT_EQ(file->image(), nullptr);
    EXPECT_EQ(URLMenuItem::make(Url::fileURLWithPath(existing), "Mine")->title(), "Mine");

    // For a missing file the explicit title is ignored: the title is the full path and a 16×16
    // image is attached.
    auto gone = URLMenuItem::make(Url::fileURLWithPath(missing), "Mine");
    EXPECT_EQ(gone->title(), missing);
    ASSERT_TRUE(gone->image());
    EXPECT_EQ(gone->image()->size(), Size(16, 16));

    // A web URL is titled by its full string and, made without a callback, has no action or
    // target.
    auto web = URLMenuItem::make(Url::fromString("https://example.com/x?y=1").value());
    EXPECT_EQ(web->title(), "https://example.com/x?y=1");
    EXPECT_EQ(web->image(), nullptr);
    EXPECT_TRUE(web->action().empty());
    EXPECT_EQ(web->target(), nullptr);
}

TEST(WindowMenuItem, StateFollowsTheKeyWindowWhileItLives)
{
    Application::shared();
    auto item = WindowMenuItem::make("Mixer", "", std::nullopt, false);
    EXPECT_EQ(item->action(), "action:");
    EXPECT_EQ(item->target(), item);
    {
        auto window = Window::make(Rect(0, 0, 100, 100), StyleMask { StyleMask::titled });
        item->setWindow(window);
        item->updateState();
        // The expected state follows isKeyWindow, because a fresh window need not become key in a
        // test run.
        EXPECT_EQ(item->state(), window->isKeyWindow() ? ControlStateValue::on : ControlStateValue::off);
        item->setState(ControlStateValue::mixed);
        window->close();
    }
    // Once the window is closed and its last reference has gone, updateState leaves the state it
    // last had, here mixed.
    item->updateState();
    EXPECT_EQ(item->state(), ControlStateValue::mixed);
}

TEST(XMLMenuItem, ElementTextIsParsedWithoutEntitiesAndWithASizeCap)
{
    auto element = XMLMenuItem::parseElement("<preset name=\"a\"><p>1</p></preset>");
    EXPECT_EQ(element.name(), "preset");
    // Either outcome is accepted: the parse throws Error, or it succeeds without expanding the
    // entity's text into the element.
    try {
        auto expanded = XMLMenuItem::parseElement("<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>");
        EXPECT_EQ(expanded.stringValue().find("boom"), std::string::npos);
    } catch (const Error&) {
    }
    // One byte over maximumXMLSize is refused before parsing.
    EXPECT_THROW(XMLMenuItem::parseElement(std::string(XMLMenuItem::maximumXMLSize + 1, ' ')), Error);
    // The element travels escaped inside a string key; an unclosed "<a>" makes decoding throw,
    // while "<a/>" decodes together with the title.
    EXPECT_THROW(XMLMenuItem(coderFor(
                     "<object class=\"VURIV.XMLMenuItem\"><string key=\"element\">&lt;a&gt;</string></object>")),
        Error);
    XMLMenuItem decoded(coderFor("<object class=\"VURIV.XMLMenuItem\"><string key=\"title\">T</string><string "
                                 "key=\"element\">&lt;a/&gt;</string></object>"));
    ASSERT_TRUE(decoded.element());
    EXPECT_EQ(decoded.element()->name(), "a");
    EXPECT_EQ(decoded.title(), "T");
}

// Recent-items menu -------------------------------------------------------------------------------

TEST(RecentMenu, ListsNewestFirstAndMovesARepeatToTheTop)
{
    auto menu = RecentMenu::make();
    EXPECT_EQ(menu->title(), "Recent");
    // A fresh menu holds only the fixed separator and "Clear Menu", with no URLs.
    EXPECT_EQ(titles(*menu), (std::vector<std::string> { "-", "Clear Menu" }));
    EXPECT_TRUE(menu->urls().empty());
    EXPECT_TRUE(menu->paths().empty());

    auto a = Url::fromString("https://example.com/a").value();
    auto b = Url::fromString("https://example.com/b").value();
    // Entries are inserted one by one at the top, so {a, b} lists b first. Inserting a again moves
    // it to the top without duplicating it.
    menu->insert(std::vector<Url> { a, b });
    EXPECT_EQ(titles(*menu), (std::vector<std::string> { b.absoluteString(), a.absoluteString(), "-", "Clear Menu" }));
    menu->insert(a);
    EXPECT_EQ(menu->paths(), (std::vector<std::string> { a.absoluteString(), b.absoluteString() }));
    // Entry items target the menu itself with "handleAction:".
    EXPECT_EQ(menu->itemAtIndex(0)->target(), menu);
    EXPECT_EQ(menu->itemAtIndex(0)->action(), "handleAction:");

    // No limit: every distinct entry stays until the menu is cleared.
    for (int i = 0; i < 40; ++i)
        menu->insert(Url::fromString("https://example.com/" + std::to_string(i)).value());
    // 2 earlier entries plus 40 new ones give 42, the newest first, and the clear item stays last.
    EXPECT_EQ(menu->urls().size(), 42u);
    EXPECT_EQ(menu->urls().front().absoluteString(), "https://example.com/39");
    EXPECT_EQ(menu->itemAtIndex(menu->numberOfItems() - 1), menu->clearItem());
}

TEST(RecentMenu, FilesOfOneNameStayAndFixedItemsAreNeverRemoved)
{
    test::TestFolder folder;
    const auto first = touch(folder.path() / "one" / "Mix.wav");
    const auto second = touch(folder.path() / "two" / "Mix.wav");
    const auto missing = (folder.path() / "gone.wav").string();
    auto menu = RecentMenu::make();
    // Two existing files named "Mix.wav" in different folders both stay, titled by file name. The
    // missing file is titled by its full path. paths() gives plain paths for the existing files
    // but the URL string for the missing one. With separator and clear item that makes 5 items.
    menu->insert(
        std::vector<Url> { Url::fileURLWithPath(first), Url::fileURLWithPath(second), Url::fileURLWithPath(missing) });
    EXPECT_EQ(menu->numberOfItems(), 5);
    EXPECT_EQ(
        menu->paths(), (std::vector<std::string> { Url::fileURLWithPath(missing).absoluteString(), second, first }));

    // Plain items are inserted at the top too, even one titled "Clear Menu"; the fixed separator
    // and the real clear item at the end are untouched.
    menu->insert(MenuItem::make("", "", ""));
    menu->insert(MenuItem::make("Clear Menu", "", ""));
    EXPECT_EQ(titles(*menu),
        (std::vector<std::string> { "Clear Menu", "", missing, "Mix.wav", "Mix.wav", "-", "Clear Menu" }));
}

TEST(RecentMenu, ClearItemEmptiesTheMenuWithoutTellingTheOwner)
{
    auto menu = RecentMenu::make();
    std::vector<std::string> told;
    menu->setEventHandler([&](const std::shared_ptr<MenuItem>& item) { told.push_back(item->title()); });
    menu->insert(std::vector<Url> {
        Url::fromString("https://a.example").value(), Url::fromString("https://b.example").value() });
    chooseFrom(menu, qt::MenuPath { 1 });
    EXPECT_EQ(told, std::vector<std::string> { "https://a.example" });
    chooseFrom(menu, qt::MenuPath { 3 });
    // Choosing the clear item empties the entries without a call to the handler, so told keeps one
    // title.
    EXPECT_EQ(titles(*menu), (std::vector<std::string> { "-", "Clear Menu" }));
    EXPECT_TRUE(menu->urls().empty());
    EXPECT_EQ(told.size(), 1u);
}

TEST(RecentMenu, DecodedMenuGetsItsClearItemFromClear)
{
    // A decoded menu starts with no items. clear() builds the separator and clear item, and the
    // clear item targets the menu. That is why the second menu is held by a shared_ptr.
    RecentMenu decoded(coderFor("<object class=\"VURIV.RecentMenu\"><string key=\"title\">Files</string></object>"));
    EXPECT_EQ(decoded.numberOfItems(), 0);
    auto shared = std::make_shared<RecentMenu>(
        coderFor("<object class=\"VURIV.RecentMenu\"><string key=\"title\">Files</string></object>"));
    shared->clear();
    EXPECT_EQ(titles(*shared), (std::vector<std::string> { "-", "Clear Menu" }));
    EXPECT_EQ(shared->clearItem()->target(), shared);
}

// Main-menu utilities -----------------------------------------------------------------------------

class MenubarUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each top item gets the identifier "id." plus its title and a ClosureMenu submenu;
        // TearDown removes the main menu so later tests start without one.
        app = Application::shared();
        main = Menu::make("Main");
        for (auto* title : { "File", "Edit", "View" }) {
            auto item = main->addItem(title, "", "");
            item->setIdentifier(std::string("id.") + title);
            auto submenu = ClosureMenu::make(title);
            item->setSubmenu(submenu);
        }
        app->setMainMenu(main);
    }
    void TearDown() override { app->setMainMenu(nullptr); }

    std::shared_ptr<Application> app;
    std::shared_ptr<Menu> main;
};

TEST_F(MenubarUtilitiesTest, TitleAnchoredInsertionsLandNextToTheAnchor)
{
    // A null menu argument means the application's main menu. A menu is inserted as an item with
    // its title next to the named anchor. Index 1 after "C" is inserted gives "C", "E", "File". A
    // plain item like "D" can be inserted too.
    MenubarUtilities::insertAfter(nullptr, DarkMenu::make("A"), "Edit");
    EXPECT_EQ(titles(*main), (std::vector<std::string> { "File", "Edit", "A", "View" }));
    MenubarUtilities::insertBefore(nullptr, DarkMenu::make("B"), "View");
    EXPECT_EQ(titles(*main), (std::vector<std::string> { "File", "Edit", "A", "B", "View" }));
    MenubarUtilities::insertBefore(nullptr, DarkMenu::make("C"), "File");
    MenubarUtilities::insertAfter(nullptr, MenuItem::make("D", "", ""), "View");
    MenubarUtilities::insert(nullptr, DarkMenu::make("E"), 1);
    EXPECT_EQ(titles(*main), (std::vector<std::string> { "C", "E", "File", "Edit", "A", "B", "View", "D" }));
    EXPECT_EQ(main->itemAtIndex(0)->submenu()->title(), "C");

    // An unknown anchor throws Error with this message and leaves the main menu at 8 items.
    try {
        MenubarUtilities::insertAfter(nullptr, DarkMenu::make("X"), "Missing");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.localizedDescription(), "Failed to find a menu item named Missing");
    }
    EXPECT_EQ(main->numberOfItems(), 8);

    // A given menu is used instead of the main menu; once the main menu is removed, a null
    // argument makes the insert throw.
    auto other = Menu::make("Other");
    other->addItem("Edit", "", "");
    MenubarUtilities::insertBefore(other, DarkMenu::make("F"), "Edit");
    EXPECT_EQ(titles(*other), (std::vector<std::string> { "F", "Edit" }));
    app->setMainMenu(nullptr);
    EXPECT_THROW(MenubarUtilities::insertBefore(nullptr, DarkMenu::make("G"), "Edit"), Error);
}

TEST_F(MenubarUtilitiesTest, AddMenuAppendsADarkMenuOfThatName)
{
    // The new menu is appended after View, at index 3, as an item carrying its title.
    auto added = MenubarUtilities::addMenu(nullptr, "Tools");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->title(), "Tools");
    EXPECT_EQ(main->itemAtIndex(3)->submenu(), added);
    EXPECT_EQ(main->itemAtIndex(3)->title(), "Tools");
}

TEST_F(MenubarUtilitiesTest, DuplicatedMenuRunsTheSameCallbacksAndLeavesTheOriginal)
{
    int runs = 0;
    auto edit = main->itemAtIndex(1)->submenu();
    edit->addItem(
        ClosureMenuItem::make("Undo", KeyShortcut(KeyboardKey::z, { KeyModifier::command }), false, [&] { ++runs; }));
    // The duplicate has a DarkMenu submenu whose items are new copies with the same key
    // equivalents and callbacks. The original Edit menu and the main menu keep their item counts.
    // An unknown title returns null.
    auto copy = MenubarUtilities::duplicateMainMenuItem("Edit");
    ASSERT_TRUE(copy && copy->submenu());
    EXPECT_TRUE(std::dynamic_pointer_cast<DarkMenu>(copy->submenu()));
    EXPECT_EQ(copy->title(), "Edit");
    ASSERT_EQ(copy->submenu()->numberOfItems(), 1);
    auto undo = copy->submenu()->itemAtIndex(0);
    EXPECT_NE(undo, edit->itemAtIndex(0));
    EXPECT_EQ(undo->keyEquivalent(), "z");
    EXPECT_TRUE(undo->performAction());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(edit->numberOfItems(), 1);
    EXPECT_EQ(main->numberOfItems(), 3);
    EXPECT_EQ(MenubarUtilities::duplicateMainMenuItem("Nope"), nullptr);
}

TEST_F(MenubarUtilitiesTest, LookupsFindByTitleAndIdentifierAndLogMisses)
{
    auto view = main->itemAtIndex(2)->submenu();
    auto zoom = view->addItem("Zoom", "", "");
    zoom->setIdentifier("id.zoom");
    auto more = Menu::make("More");
    more->addItem("Deep", "", "");
    view->addItem("More", "", "")->setSubmenu(more);

    // Lookups by title take one, two or three titles and descend through submenus. The ID forms
    // match identifiers. getSubMenu returns the submenu rather than its item.
    EXPECT_EQ(MenubarUtilities::getMenu("View"), main->itemAtIndex(2));
    EXPECT_EQ(MenubarUtilities::getMenuItem("View", "Zoom"), zoom);
    EXPECT_EQ(MenubarUtilities::getMenuByID("id.View"), main->itemAtIndex(2));
    EXPECT_EQ(MenubarUtilities::getMenuItemByID("id.View", "id.zoom"), zoom);
    EXPECT_EQ(MenubarUtilities::getSubMenu("View", "More"), more);
    EXPECT_EQ(MenubarUtilities::getMenuItem("View", "More", "Deep"), more->itemAtIndex(0));

    test::LogCapture log;
    // A failed three-level lookup logs two messages: first the missing top item, then the whole
    // title path.
    EXPECT_EQ(MenubarUtilities::getMenuItem("Wrong", "More", "Deep"), nullptr);
    auto messages = log.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("Didn't find menu item Wrong"), std::string::npos);
    EXPECT_NE(messages[1].find("Missing menu: Wrong More Deep"), std::string::npos);
    log.clear();
    EXPECT_EQ(MenubarUtilities::getSubMenu("View", "Nope"), nullptr);
    EXPECT_TRUE(log.contains("Didn't find submenu Nope in menu View"));
    EXPECT_EQ(MenubarUtilities::getMenuByID("id.none"), nullptr);
    EXPECT_TRUE(log.contains("Didn't find id.none"));
    EXPECT_EQ(MenubarUtilities::font(), main->font());
}
