// Keyboard focus under real input: the window's first responder decides, and the native editor of a
// text field or a text view holds the toolkit's keyboard exactly while its view is first responder,
// also while the window is inactive.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

namespace {

// A button that takes the keyboard when clicked, as a focusable control does.
class FocusButton : public Button {
public:
    using Button::Button;
    bool acceptsFirstResponder() const override { return true; }
};

// The search field, a button that takes no focus, the mode button (it changes the placeholder and
// makes the field first responder, as the panel's search-mode button does) and a focusable button.
class Controller : public ViewController {
public:
    std::vector<std::string> searches;
    int reloads = 0;
    std::shared_ptr<TextField> field;

    bool respondsToAction(const std::string& s) const override
    {
        return s == "search:" || s == "reload:" || s == "switchMode:";
    }
    bool performAction(const std::string& s, const std::shared_ptr<ActionSender>&) override
    {
        if (s == "search:")
            searches.push_back(field->stringValue());
        else if (s == "reload:")
            ++reloads;
        else if (s == "switchMode:") {
            field->setStringValue({});
            field->setPlaceholderString("Search the library");
            view()->window()->makeFirstResponder(field);
        } else
            return false;
        return true;
    }
};

class FocusRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        window = Window::make(Rect(120, 280, 420, 200), { StyleMask::titled });
        controller = std::make_shared<Controller>();
        controller->setView(std::make_shared<View>(Rect(0, 0, 420, 200)));
        window->setContentViewController(controller);
        field = std::make_shared<TextField>(Rect(20, 150, 220, 24));
        field->setPlaceholderString("Trigger");
        controller->field = field;
        field->setTarget(controller);
        field->setAction("search:");
        reload = addButton("Reload", Rect(20, 100, 90, 28), "reload:");
        mode = addButton("Mode", Rect(120, 100, 90, 28), "switchMode:");
        focusButton = std::make_shared<FocusButton>(Rect(220, 100, 90, 28));
        focusButton->setTitle("Focus");
        controller->view()->addSubview(field);
        controller->view()->addSubview(focusButton);
        // Placed before the window is first shown, as an interface file places it; below the buttons,
        // so that the field's row is the field alone and Tab goes from it to the buttons' row.
        textView = std::make_shared<TextView>(Rect(20, 20, 150, 60));
        controller->view()->addSubview(textView);
        ASSERT_TRUE(real::showAndFocus(*window));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    std::shared_ptr<Button> addButton(const std::string& title, const Rect& frame, const std::string& action)
    {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(title);
        button->setTarget(controller);
        button->setAction(action);
        controller->view()->addSubview(button);
        return button;
    }

    // Types the text and Return, and waits for the field's action.
    void typeAndSend(const std::string& text)
    {
        const auto before = controller->searches.size();
        real::type(text);
        real::key("Return");
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return controller->searches.size() > before; }))
            << "Return after \"" << text
            << "\" sent nothing; first responder is the field: " << (window->firstResponder() == field)
            << ", its editor has the keyboard: "
            << (field->currentEditor() && field->currentEditor()->hasKeyboardFocus());
    }

    // The field is first responder and its editor holds the keyboard: one model of focus.
    void expectFieldHasTheKeyboard(const char* when)
    {
        EXPECT_EQ(window->firstResponder(), field) << when;
        ASSERT_NE(field->currentEditor(), nullptr) << when;
        EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus()) << when;
    }

    // The field, holding "ab", has lost the keyboard: a key goes elsewhere, and a click on the field
    // brings the keyboard back, so that typing and Return reach the search.
    void expectTheFieldLostTheKeyboardUntilClicked()
    {
        EXPECT_EQ(field->currentEditor(), nullptr);
        real::type("x");
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(field->stringValue(), "ab");

        ASSERT_TRUE(real::clickAndSettle(*field));
        expectFieldHasTheKeyboard("after clicking the field again");
        ASSERT_NO_FATAL_FAILURE(typeAndSend("c"));
        EXPECT_EQ(controller->searches.back(), "c");
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Controller> controller;
    std::shared_ptr<TextField> field;
    std::shared_ptr<Button> reload;
    std::shared_ptr<Button> mode;
    std::shared_ptr<FocusButton> focusButton;
    std::shared_ptr<TextView> textView;
};

} // namespace

TEST_F(FocusRealInputTest, AClickOnAButtonThatTakesNoFocusLeavesTheFieldTyping)
{
    ASSERT_TRUE(real::clickAndSettle(*field));
    ASSERT_TRUE(real::clickAndSettle(*reload));
    EXPECT_EQ(controller->reloads, 1);
    expectFieldHasTheKeyboard("after the button's click");
    ASSERT_NO_FATAL_FAILURE(typeAndSend("rain"));
    EXPECT_EQ(controller->searches.back(), "rain");
}

TEST_F(FocusRealInputTest, TheModeButtonMakingTheFieldFirstResponderLeavesItTyping)
{
    // Once after the field was clicked, once with the field made first responder by code only.
    for (bool clickedFirst : { true, false }) {
        SCOPED_TRACE(clickedFirst ? "field clicked first" : "field made first responder by code");
        window->makeFirstResponder(nullptr);
        field->setPlaceholderString("Trigger");
        if (clickedFirst) {
            ASSERT_TRUE(real::clickAndSettle(*field));
        }
        ASSERT_TRUE(real::clickAndSettle(*mode));
        expectFieldHasTheKeyboard("after the mode switch");
        // The editor shows the new mode's placeholder, not the old one.
        ASSERT_NE(field->currentEditor(), nullptr);
        EXPECT_EQ(field->currentEditor()->nativePlaceholder(), "Search the library");
        ASSERT_NO_FATAL_FAILURE(typeAndSend("drums"));
        EXPECT_EQ(controller->searches.back(), "drums");
    }
}

TEST_F(FocusRealInputTest, AButtonThatTakesFocusTakesTheKeyboardFromTheField)
{
    ASSERT_TRUE(real::clickAndSettle(*field));
    real::type("ab");
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(real::clickAndSettle(*focusButton));
    EXPECT_EQ(window->firstResponder(), focusButton);
    // Keys now go to the button, not into the field.
    expectTheFieldLostTheKeyboardUntilClicked();
}

// The next key view is the first button of the row below, a plain one: Tab reaches every button.
TEST_F(FocusRealInputTest, TabGivesTheKeyboardToTheNextKeyViewAndAClickBringsItBack)
{
    ASSERT_TRUE(real::clickAndSettle(*field));
    real::type("ab");
    real::key("Tab");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(window->firstResponder(), reload);
    expectTheFieldLostTheKeyboardUntilClicked();
}

TEST_F(FocusRealInputTest, TheFieldKeepsTheKeyboardWhenItsWindowIsDeactivatedAndActivatedAgain)
{
    ASSERT_TRUE(real::clickAndSettle(*field));
    real::type("ab");
    ASSERT_TRUE(real::settle());

    // Activated again by the window system.
    real::focusElsewhere();
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !window->isKeyWindow(); }));
    EXPECT_EQ(window->firstResponder(), field);
    real::focusWindow(*window);
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->isKeyWindow(); }));
    expectFieldHasTheKeyboard("after activation by the window system");
    real::key("End");
    ASSERT_NO_FATAL_FAILURE(typeAndSend("c"));
    EXPECT_EQ(controller->searches.back(), "abc");

    // Activated again by a click on a button that takes no focus.
    real::focusElsewhere();
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !window->isKeyWindow(); }));
    ASSERT_TRUE(real::clickAndSettle(*reload));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->isKeyWindow(); }));
    expectFieldHasTheKeyboard("after activation by a click on a button");
    ASSERT_NO_FATAL_FAILURE(typeAndSend("d"));
    EXPECT_EQ(controller->searches.back(), "d");

    // Brought to the front and made key again by the program, as when it shows its window again.
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(real::settle());
    expectFieldHasTheKeyboard("after the program made the window key again");
    ASSERT_NO_FATAL_FAILURE(typeAndSend("e"));
    EXPECT_EQ(controller->searches.back(), "e");
}

TEST_F(FocusRealInputTest, ATextViewPlacedBeforeOrAfterItsWindowWasShownTakesAClickAndTyping)
{
    auto later = std::make_shared<TextView>(Rect(250, 20, 150, 60));
    controller->view()->addSubview(later);
    ASSERT_TRUE(real::settle());
    for (auto& each : { textView, later }) {
        SCOPED_TRACE(each == textView ? "placed before the window was shown" : "placed after");
        ASSERT_TRUE(real::clickAndSettle(*each));
        EXPECT_EQ(window->firstResponder(), each);
        EXPECT_TRUE(each->hasKeyboardFocus());
        real::type("one two");
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(each->string(), "one two");
    }
}

// Checked once the deactivation has arrived: the window is no longer key.
TEST_F(FocusRealInputTest, AFieldAndATextViewStayFirstResponderWhileTheirWindowIsInactive)
{
    for (auto& each : std::vector<std::shared_ptr<View>> { field, textView }) {
        auto text = [&] { return each == field ? field->stringValue() : textView->string(); };
        auto hasKeyboard = [&] {
            return each == field ? field->currentEditor() && field->currentEditor()->hasKeyboardFocus()
                                 : textView->hasKeyboardFocus();
        };
        SCOPED_TRACE(each == field ? "text field" : "text view");
        ASSERT_TRUE(real::clickAndSettle(*each));
        real::type("ab");
        ASSERT_TRUE(real::settle());

        real::focusElsewhere();
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return !window->isKeyWindow(); }));
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(window->firstResponder(), each) << "while the window is inactive";

        real::focusWindow(*window);
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->isKeyWindow(); }));
        EXPECT_EQ(window->firstResponder(), each) << "once the window is active again";
        EXPECT_TRUE(hasKeyboard());
        real::key("End");
        real::type("c");
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(text(), "abc");
    }
}
