/*
 * Drives a text field that is edited through a native line editor. Each test's field sits in a
 * view controller that takes the field's "search:" action, and has a delegate that logs each
 * begin, change and end notification. A test opens a session with makeFirstResponder or selectText
 * and types through currentEditor(). It then ends the session by resigning first responder, by
 * Return or by Tab, and checks the log, the field's value and the searches the controller
 * received. TearDown closes the window and runs the main loop for a moment before the next test.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Qt/AppKit/LineEditor.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Records the editing session as the delegate sees it; in "pad" mode it empties the field on
// every change, as a keyboard pad does.
class RecordingDelegate : public TextFieldDelegate {
public:
    // Entries read "begin <text>", "change <text>" or "end <text> <movement>", each holding the
    // field's text at the moment the notification came.
    std::vector<std::string> log;
    // When set, each change empties the field, so each later change shows only the character just
    // typed: "kj" logs "change k" and then "change j".
    bool pad = false;

    void controlTextDidBeginEditing(const Notification& n) override { log.push_back("begin " + text(n)); }
    void controlTextDidChange(const Notification& n) override
    {
        log.push_back("change " + text(n));
        if (pad)
            std::static_pointer_cast<TextField>(notificationControl(n))->setStringValue("");
    }
    void controlTextDidEndEditing(const Notification& n) override
    {
        // The number is the text movement taken from the notification's userInfo. The tests expect
        // 0 after resigning first responder, 16 after Return and 17 after Tab.
        log.push_back("end " + text(n) + " "
            + std::to_string(*n.userInfo.at(ControlTextNotification::textMovementKey).integerValue()));
    }

private:
    // Reads the posting control's stringValue at notification time, not a copy carried in the
    // notification.
    static std::string text(const Notification& n) { return notificationControl(n)->stringValue(); }
};

// Records the field's value each time the "search:" action reaches it, so a test can count how
// many actions an edit sent.
class SearchController : public ViewController {
public:
    std::vector<std::string> searches;
    std::shared_ptr<TextField> field;
    void search(const std::shared_ptr<ActionSender>&) { searches.push_back(field->stringValue()); }
    bool respondsToAction(const std::string& s) const override { return s == "search:"; }
    // Any other action returns false and is left unhandled here.
    bool performAction(const std::string& s, const std::shared_ptr<ActionSender>& sender) override
    {
        if (s != "search:")
            return false;
        search(sender);
        return true;
    }
};

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared();
        window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
        controller = std::make_shared<SearchController>();
        controller->setView(std::make_shared<View>(Rect(0, 0, 300, 200)));
        window->setContentViewController(controller);
        window->makeKeyAndOrderFront();
        field = std::make_shared<TextField>(Rect(20, 150, 200, 24));
        controller->field = field;
        controller->view()->addSubview(field);
        // Target and action send "search:" to the controller, whose searches list records the text
        // the field held at that moment.
        field->setTarget(controller);
        field->setAction("search:");
        delegate = std::make_shared<RecordingDelegate>();
        field->setDelegate(delegate);
    }
    void TearDown() override
    {
        window->close();
        // Runs the main loop for a hundredth of a second after the close.
        test::spinMainLoop(0.01);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<SearchController> controller;
    std::shared_ptr<TextField> field;
    std::shared_ptr<RecordingDelegate> delegate;
};

} // namespace

TEST_F(TextFieldTest, EditingThroughTheNativeEditorReportsBeginChangeAndEnd)
{
    field->setStringValue("old");
    ASSERT_TRUE(window->makeFirstResponder(field));
    auto* editor = field->currentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isNative());
    EXPECT_TRUE(editor->hasKeyboardFocus());
    // Taking the keyboard is not yet an edit.
    EXPECT_TRUE(delegate->log.empty());

    // The whole text starts selected, so typing replaces it.
    editor->typeText("ab");
    EXPECT_EQ(field->stringValue(), "ab");
    // Backspace removes the "b", and the committed input-method text then gives "aé".
    editor->typeText("\b");
    editor->commitInputMethodText("é");
    EXPECT_EQ(field->stringValue(), "aé");
    editor->undo();
    // Only agreement between field and editor is required after undo, not any particular text.
    EXPECT_EQ(field->stringValue(), editor->string());

    window->makeFirstResponder(nullptr);
    EXPECT_EQ(field->currentEditor(), nullptr);
    // At least begin, three changes and end are expected. Input-method text and undo may add more
    // entries in between, so only the first four and the last are checked.
    ASSERT_GE(delegate->log.size(), 5u);
    EXPECT_EQ(delegate->log[0], "begin a");
    EXPECT_EQ(delegate->log[1], "change a");
    EXPECT_EQ(delegate->log[2], "change ab");
    EXPECT_EQ(delegate->log[3], "change a");
    // Resigning first responder ends the session with movement 0.
    EXPECT_EQ(delegate->log.back(), "end " + field->stringValue() + " 0");
    // Leaving the field without Return sends no action.
    EXPECT_TRUE(controller->searches.empty());
}

TEST_F(TextFieldTest, TheNativeEditorTakesTheLookOfTheFieldItEdits)
{
    // The panel is dark while the application is not: the editor follows the field's appearance.
    controller->view()->setAppearance(Appearance::named(Appearance::darkAquaName));
    field->setFont(Font::systemFontOfSize(11));
    ASSERT_TRUE(window->makeFirstResponder(field));
    auto* editor = field->currentEditor();
    ASSERT_TRUE(editor && editor->isNative());
    // The expected colours are read while this dark scope is held, to match the dark appearance
    // the field inherits from its panel.
    Appearance::Scope dark(Appearance::named(Appearance::darkAquaName));
    struct Case {
        qt::LineEditorColor role;
        Color expected;
    };
    // Only red, blue and alpha are compared, each to within 0.01. Green is not checked.
    auto check = [&](const std::vector<Case>& cases, const char* state) {
        for (const auto& c : cases) {
            auto color = editor->nativeColor(c.role);
            ASSERT_TRUE(color);
            EXPECT_NEAR(color->redComponent(), c.expected.redComponent(), 0.01) << state << int(c.role);
            EXPECT_NEAR(color->blueComponent(), c.expected.blueComponent(), 0.01) << state << int(c.role);
            EXPECT_NEAR(color->alphaComponent(), c.expected.alphaComponent(), 0.01) << state << int(c.role);
        }
    };
    check({ { qt::LineEditorColor::text, Color::controlTextColor() },
              { qt::LineEditorColor::background, Color::controlBackgroundColor() },
              { qt::LineEditorColor::selection, Color::selectedControlColor() },
              { qt::LineEditorColor::selectedText, Color::controlTextColor() },
              { qt::LineEditorColor::placeholder, field->textFieldCell().placeholderColor() } },
        "enabled ");
    // The text is as large as the cell draws it: a point of the view is one unit of the surface.
    ASSERT_TRUE(editor->nativeFontPixelSize());
    // An 11-point font must come out at 11 pixels, within half a pixel, so a point maps to one
    // surface unit.
    EXPECT_NEAR(*editor->nativeFontPixelSize(), 11, 0.5);

    // Disabled while edited, the editor shows the cell's disabled text; enabled again, its own.
    field->setEnabled(false);
    // Disabling the field does not end the session: the same editor keeps editing.
    ASSERT_EQ(field->currentEditor(), editor);
    check({ { qt::LineEditorColor::text, Color::disabledControlTextColor() } }, "disabled ");
    field->setEnabled(true);
    check({ { qt::LineEditorColor::text, Color::controlTextColor() } }, "enabled again ");
}

TEST_F(TextFieldTest, ReturnSendsTheActionAndKeepsEditingWithTheTextSelected)
{
    field->selectText();
    // The "\r" sends the action once with "rain" and ends the session with movement 16.
    field->currentEditor()->typeText("rain\r");
    EXPECT_EQ(controller->searches, (std::vector<std::string> { "rain" }));
    EXPECT_EQ(delegate->log.back(), "end rain 16");
    // Still first responder with a fresh session; more typing replaces the selected text.
    ASSERT_NE(field->currentEditor(), nullptr);
    EXPECT_EQ(window->firstResponder(), field);
    // The main loop runs briefly before typing into the fresh session.
    test::spinMainLoop(0.01);
    field->currentEditor()->typeText("x");
    EXPECT_EQ(field->stringValue(), "x");
    // The last entry is "change x", so the new session's "begin x" is second to last.
    EXPECT_EQ(delegate->log[delegate->log.size() - 2], "begin x");
}

TEST_F(TextFieldTest, DelegateMayEmptyTheFieldOnEveryChange)
{
    delegate->pad = true;
    field->selectText();
    field->currentEditor()->typeText("kj");
    // "begin k" still shows the "k" because the begin entry is logged before the change entry
    // empties the field.
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "begin k", "change k", "change j" }));
    EXPECT_EQ(field->stringValue(), "");
    // The editor is emptied along with the field, so the next character does not land after old
    // text.
    EXPECT_EQ(field->currentEditor()->string(), "");
}

TEST_F(TextFieldTest, TabAndShiftTabEndTheSessionAndMoveAlongTheKeyViewLoop)
{
    auto below = std::make_shared<TextField>(Rect(20, 100, 200, 24));
    controller->view()->addSubview(below);
    field->selectText();
    // Tab ends this session with movement 17 and moves first responder to the next field in the
    // key view loop.
    field->currentEditor()->typeText("a\t");
    EXPECT_EQ(field->currentEditor(), nullptr);
    EXPECT_EQ(field->stringValue(), "a");
    EXPECT_EQ(delegate->log.back(), "end a 17");
    ASSERT_EQ(window->firstResponder(), below);
    ASSERT_NE(below->currentEditor(), nullptr);
    below->currentEditor()->typeText("b");
    EXPECT_EQ(below->stringValue(), "b");

    // Backtab is sent through editorDidEnd directly, standing in for Shift-Tab, and returns to the
    // first field with its text "a".
    below->editorDidEnd(TextMovement::backtab);
    ASSERT_EQ(window->firstResponder(), field);
    ASSERT_NE(field->currentEditor(), nullptr);
    EXPECT_EQ(field->currentEditor()->string(), "a");

    // Alone in the loop, the field goes on editing, its text selected.
    below->setHidden(true);
    // With the other field hidden, Tab finds no other stop, so the same field keeps first
    // responder and selects all of "a", range 0 to 1.
    field->currentEditor()->typeText("\t");
    EXPECT_EQ(delegate->log.back(), "end a 17");
    EXPECT_EQ(window->firstResponder(), field);
    ASSERT_NE(field->currentEditor(), nullptr);
    EXPECT_EQ(field->currentEditor()->selectedRange(), (std::pair<int, int> { 0, 1 }));

    // A label takes no keyboard at all.
    auto label = TextField::labelWithString("Title");
    controller->view()->addSubview(label);
    // A label refuses first responder, so no editor is ever made for it.
    EXPECT_FALSE(window->makeFirstResponder(label));
    EXPECT_EQ(label->currentEditor(), nullptr);
}

// A field that sends its action when an edit ends sends none for an edit that left its value as it
// was, whatever the value holds (a number that is not one included).
TEST_F(TextFieldTest, AnEditThatChangesNothingSendsNoActionAtItsEnd)
{
    field->textFieldCell().setSendsActionOnEndEditing(true);
    // NaN is unequal to itself under plain floating-point comparison, yet must still count as
    // unchanged.
    for (const auto& value : { Value("rain"), Value(42), Value(std::nan("")) }) {
        field->setObjectValue(value);
        field->selectText();
        // The session is opened and closed without typing, so the value never changed.
        window->makeFirstResponder(nullptr);
        EXPECT_EQ(controller->searches, std::vector<std::string> {}) << value.description();
        // The list is cleared so that a failure in one value does not carry over into the next
        // value's check.
        controller->searches.clear();
    }
    field->selectText();
    field->currentEditor()->typeText("snow");
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(controller->searches, (std::vector<std::string> { "snow" }));
}

TEST_F(TextFieldTest, FormatterRefusalKeepsTheValueFromBeforeTheSession)
{
    struct Digits : Formatter {
        std::optional<std::string> stringForObjectValue(const Value& v) const override
        {
            // Only integer values are formatted; anything else has no string.
            return v.isInteger() ? std::optional(std::to_string(*v.integerValue())) : std::nullopt;
        }
        std::optional<Value> objectValueForString(const std::string& text) const override
        {
            // Accepts only non-empty strings made wholly of digits. "4x" is refused, so the field
            // keeps 42 from before the session, while "17" is taken.
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            return Value(std::stoll(text));
        }
    };
    field->setFormatter(std::make_shared<Digits>());
    field->setIntegerValue(42);
    field->selectText();
    field->currentEditor()->typeText("4x");
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(field->integerValue(), 42);
    field->selectText();
    field->currentEditor()->typeText("17");
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(field->integerValue(), 17);
}
