/*
 * Exercises the text-entry controls inside a real shown window: focus display and Return handling
 * of a bordered field, the tempo field's number-only editing, double-click editing and Escape, the
 * recent-searches menu, combo-box selection by title, text-view placeholders and the keyword
 * view's context menu. Each test adds its control to the fixture's content view and drives it
 * through the window's first responder, the native editor's typeText, or simulated menu choices.
 * Outcomes are read from control state, from event handlers, and from an ActionLog that records
 * the actions and clicks reaching it. Menu popups never block, because the fixture's
 * SimulatedMenus hands each one to a chooser callback that returns the path to pick, or none.
 */
#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Controls/TextFields/DoubleClickTextField.hpp"
#include "VURIV/Controls/TextFields/EditableTextField.hpp"
#include "VURIV/Controls/TextFields/MUVComboBox.hpp"
#include "VURIV/Controls/TextFields/MUVTextField.hpp"
#include "VURIV/Controls/TextFields/RecentMenuSearchField.hpp"
#include "VURIV/Controls/TextFields/TempoTextField.hpp"
#include "VURIV/Controls/TextViews/KeywordTextView.hpp"
#include "VURIV/Menus/DarkMenu.hpp"

#include "ShownWindowTest.hpp"

#include "Snapshot.hpp"

#include "ControlTestSupport.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/MenuItem.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;
using VURIVTests::ColorKey;

namespace {

// Accepts every action and records both actions and clicks in arrival order, so a test can check
// exactly what reached a target or next responder.
class ActionLog : public Responder {
public:
    // Selectors given to performAction, duplicates kept; an empty vector means no action arrived.
    std::vector<std::string> actions;
    // One "mouseDown" or "rightMouseDown" entry per click passed on to this responder.
    std::vector<std::string> mouseDowns;
    // Answering true for every selector lets any action name a test sets be delivered here.
    bool respondsToAction(const std::string&) const override { return true; }
    // Reports the action as handled after logging it, so the sending control sees success.
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>&) override
    {
        actions.push_back(selector);
        return true;
    }
    void mouseDown(const Event&) override { mouseDowns.push_back("mouseDown"); }
    void rightMouseDown(const Event&) override { mouseDowns.push_back("rightMouseDown"); }
};

// A shown window whose content view the tests fill; its native editors are real Qt widgets.
class TextEntryTest : public ShownWindowTest {
protected:
    // Each test gets a freshly shown 400x300 window, and the content view is cached so tests can
    // add subviews directly.
    void SetUp() override
    {
        showWindow(Rect(100, 100, 400, 300));
        content = window->contentView();
    }
    void TearDown() override { ShownWindowTest::TearDown(); }

    // Places the mouse event at (20, 20) in the fixture window, stamped with the current uptime;
    // double-click tests pass a clickCount of 2.
    std::shared_ptr<Event> mouse(EventType type, int clickCount = 1)
    {
        return Event::mouseEvent(type, { 20, 20 }, {}, Event::uptime(), window->windowNumber(), 0, clickCount);
    }

    std::shared_ptr<View> content;
    // Serves as action target or next responder within one test, and is rebuilt with the fixture
    // for each test.
    std::shared_ptr<ActionLog> receiver = std::make_shared<ActionLog>();
    // Stands in for real menu popups; a test installs a chooser with menus.choose before it pops
    // up a menu.
    test::SimulatedMenus menus;
};

} // namespace

// The 200x24 box insets its inner field by 2 and 4 points, giving a width of 196 (200 - 2*2) and a
// height of 16 (24 - 2*4). Border width and text colour switch between 0/unselected and 1/selected
// as the field's first-responder status changes.
TEST_F(TextEntryTest, ABorderedFieldShowsFocusWhileItsFieldIsFirstResponder)
{
    auto box = MUVTextField::make(Rect(10, 10, 200, 24));
    content->addSubview(box);
    auto field = box->textField();
    EXPECT_EQ(field->superview(), box);
    EXPECT_EQ(field->frame(), Rect(2, 4, 196, 16));
    EXPECT_EQ(box->layer()->borderWidth(), 0);
    EXPECT_EQ(field->textColor(), box->colors()->get(ColorKey::text).unselected);

    std::vector<bool> events;
    box->setEventHandler([&](const MUVTextField::Event& event) { events.push_back(event.focusChanged); });
    // Taking first responder must bring up a native editor that has keyboard focus before the box
    // reports itself focused.
    ASSERT_TRUE(window->makeFirstResponder(field));
    ASSERT_TRUE(field->currentEditor());
    EXPECT_TRUE(field->currentEditor()->isNative());
    EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus());
    EXPECT_TRUE(box->isFocused());
    EXPECT_EQ(box->layer()->borderWidth(), 1);
    EXPECT_EQ(field->textColor(), box->colors()->get(ColorKey::text).selected);
    // Resigning with nullptr clears focus, so the handler has now seen true and then false.
    window->makeFirstResponder(nullptr);
    EXPECT_FALSE(box->isFocused());
    EXPECT_EQ(box->layer()->borderWidth(), 0);
    EXPECT_EQ(events, (std::vector<bool> { true, false }));

    // Set from code, focus shows without an event, also through the bordered background it is.
    std::shared_ptr<BorderedBackgroundView> background = box;
    // Setting focus from code changes the look, but the handler count stays at 2.
    background->setIsFocused(true);
    EXPECT_EQ(box->layer()->borderWidth(), 1);
    EXPECT_EQ(field->textColor(), box->colors()->get(ColorKey::text).selected);
    EXPECT_EQ(events.size(), 2u);
    background->setIsFocused(false);
    EXPECT_EQ(field->textColor(), box->colors()->get(ColorKey::text).unselected);
    // A new colour set applies its text and background colours at once, with no change of focus
    // needed.
    auto colors = std::make_shared<MUVComponentColor>();
    auto text = colors->get(ColorKey::text);
    text.unselected = Color::sRGB(0.2, 0.4, 0.6);
    colors->set(ColorKey::text, text);
    background->setColors(colors);
    EXPECT_EQ(box->colors(), colors);
    EXPECT_EQ(field->textColor(), Color::sRGB(0.2, 0.4, 0.6));
    EXPECT_EQ(box->backgroundColor(), colors->get(ColorKey::background).unselected);
}

TEST_F(TextEntryTest, ReturnInTheBorderedFieldSendsTheBoxsOwnAction)
{
    auto box = MUVTextField::make(Rect(10, 10, 200, 24));
    content->addSubview(box);
    box->setTarget(receiver);
    box->setAction("rename:");
    ASSERT_TRUE(window->makeFirstResponder(box->textField()));
    // The "\r" ends editing, so the text typed before it becomes the box's value and the box's own
    // action fires once.
    box->textField()->currentEditor()->typeText("Kick\r");
    EXPECT_EQ(box->stringValue(), "Kick");
    EXPECT_EQ(receiver->actions, (std::vector<std::string> { "rename:" }));
    // Clicks on the box itself go nowhere.
    box->mouseDown(*mouse(EventType::leftMouseDown));
    EXPECT_TRUE(receiver->mouseDowns.empty());
}

TEST_F(TextEntryTest, TheTempoFieldRefusesEditsThatDoNotReadAsOneNumber)
{
    // The empty string, a leading space, a leading dot and an exponent are accepted. Letters, a
    // lone "-", a second dot and hex are refused.
    TempoTextField::OnlyDoubleValueFormatter formatter;
    struct Case {
        const char* text;
        bool valid;
    } cases[] = { { "", true }, { "120", true }, { "120.5", true }, { " 96", true }, { ".5", true }, { "1e3", true },
        { "12a", false }, { "-", false }, { "1.2.3", false }, { "abc", false }, { "0x10", false } };
    // Each failure prints the text of its case.
    for (auto& c : cases)
        EXPECT_EQ(formatter.isPartialStringValid(c.text), c.valid) << c.text;

    // Typed through the native editor, a refused key leaves the text as it was.
    auto field = std::make_shared<TempoTextField>(Rect(10, 10, 100, 22));
    content->addSubview(field);
    ASSERT_TRUE(window->makeFirstResponder(field));
    auto* editor = field->currentEditor();
    ASSERT_TRUE(editor && editor->isNative());
    editor->typeText("12");
    // The refused "a" leaves "12" unchanged; the later "0.5" then extends it to "120.5".
    editor->typeText("a");
    EXPECT_EQ(editor->string(), "12");
    editor->typeText("0.5");
    EXPECT_EQ(field->stringValue(), "120.5");
    // Ending the edit commits the text, so doubleValue reads the number as 120.5.
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(field->doubleValue(), 120.5);
}

TEST_F(TextEntryTest, DoubleClickMakesAFieldEditableAndEscapeAbandonsAnEdit)
{
    auto label = std::make_shared<DoubleClickTextField>(Rect(10, 10, 100, 22));
    label->setEditable(false);
    label->setSelectable(false);
    content->addSubview(label);
    // A single click (clickCount 1) changes nothing; only clickCount 2 turns on editing and
    // selection, takes first responder and makes the cell send its action on end editing.
    label->mouseUp(*mouse(EventType::leftMouseUp, 1));
    EXPECT_FALSE(label->isEditable());
    EXPECT_NE(window->firstResponder(), label);
    label->mouseUp(*mouse(EventType::leftMouseUp, 2));
    EXPECT_TRUE(label->isEditable());
    EXPECT_TRUE(label->isSelectable());
    EXPECT_EQ(window->firstResponder(), label);
    EXPECT_TRUE(label->textFieldCell().sendsActionOnEndEditing());

    auto field = std::make_shared<EditableTextField>(Rect(10, 50, 100, 22));
    field->setStringValue("Snare");
    content->addSubview(field);
    ASSERT_TRUE(window->makeFirstResponder(field));
    // The typed text replaces "Snare" in the editor.
    field->currentEditor()->typeText("Clap");
    EXPECT_EQ(field->stringValue(), "Clap");
    // Escape (0x1b) puts back the value from before the edit and ends editing, so no editor
    // remains.
    field->currentEditor()->typeText("\x1b");
    EXPECT_EQ(field->stringValue(), "Snare");
    EXPECT_FALSE(field->currentEditor());

    // The responder field reports before the base answers.
    auto responder = std::make_shared<ResponderTextField>(Rect(10, 90, 100, 22));
    content->addSubview(responder);
    std::vector<ResponderTextField::Event> events;
    // The handler receives one event per responder change, in order.
    responder->setEventHandler([&](ResponderTextField::Event event) { events.push_back(event); });
    window->makeFirstResponder(responder);
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(events,
        (std::vector<ResponderTextField::Event> {
            ResponderTextField::Event::becomeFirstResponder, ResponderTextField::Event::resignFirstResponder }));
    EXPECT_EQ(responder->focusRingType(), FocusRingType::none);
}

TEST_F(TextEntryTest, TheSearchMenuListsRecentSearchesFromItsTemplate)
{
    auto field = std::make_shared<RecentMenuSearchField>(Rect(10, 10, 200, 22));
    content->addSubview(field);
    // The template is a DarkMenu titled "Recents" whose items carry tags 1000 to 1003, with a
    // separator (recorded as "-", 0) between them.
    auto menuTemplate = field->searchesMenu();
    EXPECT_EQ(field->searchMenuTemplate(), menuTemplate);
    EXPECT_EQ(menuTemplate->title(), "Recents");
    EXPECT_TRUE(std::dynamic_pointer_cast<DarkMenu>(menuTemplate));
    std::vector<std::pair<std::string, int>> items;
    for (auto& item : menuTemplate->items())
        items.emplace_back(item->isSeparatorItem() ? "-" : item->title(), item->isSeparatorItem() ? 0 : item->tag());
    EXPECT_EQ(items,
        (std::vector<std::pair<std::string, int>> { { "Recent Searches", 1000 }, { "Item", 1001 }, { "-", 0 },
            { "Clear Menu", 1002 }, { "No Recent Searches", 1003 } }));

    // Flattens a menu to its titles, writing "-" for separators.
    const auto titles = [](const std::shared_ptr<Menu>& menu) {
        std::vector<std::string> shown;
        for (auto& item : menu->items())
            shown.push_back(item->isSeparatorItem() ? "-" : item->title());
        return shown;
    };
    // With no searches recorded, only the separator and "No Recent Searches" are shown.
    EXPECT_EQ(titles(field->searchMenu()), (std::vector<std::string> { "-", "No Recent Searches" }));
    field->setTarget(receiver);
    field->setAction("search:");
    // Sending the action records the current text. "kick" sent twice is listed once, and the menu
    // shows "kick" before "snare".
    for (auto text : { "kick", "snare", "kick" }) {
        field->setStringValue(text);
        field->sendAction(field->action(), field->target());
    }
    EXPECT_EQ(titles(field->searchMenu()),
        (std::vector<std::string> { "Recent Searches", "kick", "snare", "-", "Clear Menu" }));

    // Chosen through the shown menu: a recent search, then the clear command.
    std::vector<std::vector<int>> answers { { 2 }, { 4 } };
    // Counts popups; each one takes the next path from answers. Path {2} picks "snare" (after the
    // header and "kick"), and path {4} picks "Clear Menu".
    std::size_t shown = 0;
    menus.choose([&](const std::vector<qt::MenuEntry>&, const qt::Bitmap&) {
        return std::optional<qt::MenuPath>(answers[shown++]);
    });
    // Choosing "snare" fills the field and moves it ahead of "kick" in recentSearches.
    EXPECT_TRUE(field->popUpSearchMenu());
    EXPECT_EQ(field->stringValue(), "snare");
    EXPECT_EQ(field->recentSearches(), (std::vector<std::string> { "snare", "kick" }));
    EXPECT_TRUE(field->popUpSearchMenu());
    EXPECT_TRUE(field->recentSearches().empty());
    // Exactly two popups ran, so answers was never read past its end.
    EXPECT_EQ(shown, 2u);
}

TEST_F(TextEntryTest, AComboBoxSelectsByTitleWithOrWithoutCase)
{
    auto combo = std::make_shared<MUVComboBox>(Rect(10, 10, 150, 24));
    // With no items, selectItem leaves the selection at -1.
    combo->selectItem("Drums", false); // empty: nothing happens
    EXPECT_EQ(combo->indexOfSelectedItem(), -1);
    combo->addItemsWithObjectValues({ Value(std::string("Drums")), Value(std::string("Bass")) });
    // When case is not ignored, "bass" does not match "Bass", so nothing is selected. Ignoring
    // case selects index 1 and copies its title into stringValue.
    combo->selectItem("bass", false);
    EXPECT_EQ(combo->indexOfSelectedItem(), -1);
    combo->selectItem("bass", true);
    EXPECT_EQ(combo->indexOfSelectedItem(), 1);
    EXPECT_EQ(combo->stringValue(), "Bass");
    // A title with no match keeps the earlier selection at 1.
    combo->selectItem("Guitar", true);
    EXPECT_EQ(combo->indexOfSelectedItem(), 1);
}

TEST_F(TextEntryTest, APlaceholderIsKeptStyledAndShownByTheNativeEditor)
{
    auto view = std::make_shared<MUVTextView>(Rect(10, 10, 200, 100));
    EXPECT_FALSE(view->placeholderString());
    EXPECT_FALSE(view->placeholderAttributedString());
    auto font = Font::systemFontOfSize(15);
    // The font is set before the placeholder, and the styled placeholder is expected to carry that
    // same font at 50% gray.
    view->setFont(font);
    view->setPlaceholderString(std::string("Describe the cue"));
    ASSERT_TRUE(view->placeholderAttributedString());
    EXPECT_EQ(view->placeholderAttributedString()->string, "Describe the cue");
    EXPECT_EQ(
        view->placeholderAttributedString()->attributes.foregroundColor, Color::grayColor().withAlphaComponent(0.5));
    EXPECT_EQ(view->placeholderAttributedString()->attributes.font, font);
    // The base TextView getter sees the same plain string.
    EXPECT_EQ(view->TextView::placeholderString(), "Describe the cue");
    content->addSubview(view);
    EXPECT_TRUE(view->isNative());

    // Clearing the placeholder leaves an empty styled string rather than none.
    view->setPlaceholderString(std::nullopt);
    ASSERT_TRUE(view->placeholderAttributedString()); // empty, not missing
    EXPECT_EQ(view->placeholderAttributedString()->string, "");
}

TEST_F(TextEntryTest, TheKeywordViewPopsUpItsDarkMenuAndPassesClicksOn)
{
    auto view = std::make_shared<KeywordTextView>(Rect(10, 10, 200, 100));
    // The view starts with an empty DarkMenu in the small system font and has continuous spell
    // checking on.
    ASSERT_TRUE(view->menu());
    EXPECT_TRUE(view->menu()->items().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<DarkMenu>(view->menu()));
    EXPECT_EQ(view->menu()->font(), QRVKUtils::smallSystemFont());
    EXPECT_EQ(view->font(), QRVKUtils::smallSystemFont());
    EXPECT_EQ(view->textColor(), Color::textColor()); // white on the dark ground, dark on the light
    EXPECT_TRUE(view->isContinuousSpellCheckingEnabled());
    const auto firstMenu = view->menu();
    // awakeFromNib replaces the menu with a new, equally empty one.
    view->awakeFromNib();
    EXPECT_NE(view->menu(), firstMenu);
    EXPECT_TRUE(view->menu()->items().empty());
    // Both calls return the same address, so the notification name is one stored string, not
    // rebuilt per call.
    EXPECT_EQ(&textDidEndEditingNotification(), &textDidEndEditingNotification());
    EXPECT_EQ(textDidEndEditingNotification(), "KeywordTextView.TextDidEndEditing");

    content->addSubview(view);
    // Clicks the view passes on land in receiver, where they can be counted.
    view->setNextResponder(receiver);
    view->menu()->addItem("Add Keyword", "addKeyword:", "");
    std::vector<std::string> shown;
    qt::Bitmap picture;
    // The chooser records every title shown and the drawn bitmap, then returns no path, so nothing
    // is chosen.
    menus.choose([&](const std::vector<qt::MenuEntry>& entries, const qt::Bitmap& drawn) {
        for (auto& entry : entries)
            shown.push_back(entry.title);
        picture = drawn;
        return std::optional<qt::MenuPath>();
    });
    // A right click shows the single added item and is not passed on as rightMouseDown.
    view->rightMouseDown(*mouse(EventType::rightMouseDown));
    EXPECT_EQ(shown, (std::vector<std::string> { "Add Keyword" }));
    EXPECT_TRUE(receiver->mouseDowns.empty()); // the platform's right click does not run
    // A right click in the native editor asks for the same menu.
    view->requestContextMenu({ 5, 5 });
    EXPECT_EQ(shown.size(), 2u);
    // The brightness check runs only when a bitmap was drawn.
    if (!picture.isNull()) {
        keepArtefact(picture, "KeywordContextMenu");
        // Dark: on average far from white.
        unsigned long sum = 0;
        // Sums the lowest byte of each pixel's rgb value; the average over width*height must stay
        // below 0x80, half the byte's range.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                sum += rgbAt(picture, x, y) & 0xff;
        EXPECT_LT(sum / (unsigned long)(picture.width() * picture.height()), 0x80u);
    }

    // A left click is passed on to receiver and also makes the view first responder.
    view->mouseDown(*mouse(EventType::leftMouseDown));
    EXPECT_EQ(receiver->mouseDowns, (std::vector<std::string> { "mouseDown" }));
    EXPECT_EQ(window->firstResponder(), view);
}
