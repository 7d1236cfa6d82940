/*
 * Tests a text view backed by a native editor in a shown window: typing, selection and copy,
 * keeping first responder and native keyboard focus in step, context-menu requests, and keeping an
 * overlaid view above the editor. One further test uses a text view with no window. That view is
 * not native, draws its own placeholder, and still edits text typed into it.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/NativeOverlay.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

using namespace platform;
using platform::test::ShownWindowTest;

namespace {

class FocusView : public View {
public:
    using View::View;
    // Accepting first responder lets this view take the role, and the keyboard, from the text
    // view.
    bool acceptsFirstResponder() const override { return true; }
};

class TextViewTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        showWindow({ 100, 100, 300, 200 });
        textView = std::make_shared<TextView>(Rect { 10, 10, 200, 120 });
        window->contentView()->addSubview(textView);
        other = std::make_shared<FocusView>(Rect { 250, 10, 20, 20 });
        window->contentView()->addSubview(other);
    }
    std::shared_ptr<TextView> textView;
    std::shared_ptr<FocusView> other;
};

} // namespace

TEST_F(TextViewTest, TypingSelectAllAndCopyGoThroughTheNativeEditor)
{
    ASSERT_TRUE(textView->isNative());
    int changes = 0;
    textView->setTextDidChangeHandler([&](TextView&) { ++changes; });
    ASSERT_TRUE(window->makeFirstResponder(textView));
    // Native keyboard focus is awaited by running the main loop until it arrives.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return textView->hasKeyboardFocus(); }));

    // The "\r" becomes "\n", leaving nine characters, so at least nine change callbacks are
    // expected.
    textView->typeText("two\rlines");
    EXPECT_EQ(textView->string(), "two\nlines");
    EXPECT_GE(changes, 9);

    textView->selectAll();
    EXPECT_EQ(textView->selectedRange(), (TextRange { 0, 9 }));
    textView->copy();
    EXPECT_EQ(Pasteboard::general()->stringForType(PasteboardType::string), "two\nlines");

    // Setting the text is no edit.
    const int before = changes;
    textView->setString("é");
    EXPECT_EQ(changes, before);
    // Ranges count characters, not bytes: "é" is one character, so the range is clamped to 0 to 1.
    textView->setSelectedRange({ 0, 10 });
    EXPECT_EQ(textView->selectedRange(), (TextRange { 0, 1 }));
}

TEST_F(TextViewTest, FirstResponderAndNativeFocusFollowEachOther)
{
    ASSERT_TRUE(window->makeFirstResponder(textView));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return textView->hasKeyboardFocus(); }));
    // Another view taking the role takes the keyboard from the editor.
    ASSERT_TRUE(window->makeFirstResponder(other));
    EXPECT_FALSE(textView->hasKeyboardFocus());
    EXPECT_EQ(window->firstResponder(), other);
    // Hiding the view hides its editor, which then has no keyboard either.
    textView->setHidden(true);
    EXPECT_FALSE(textView->hasKeyboardFocus());
}

TEST_F(TextViewTest, ContextMenuRequestsGoToTheOwnersHandler)
{
    std::optional<Point> asked;
    textView->setContextMenuHandler([&](TextView&, Point at) { asked = at; });
    textView->requestContextMenu({ 12, 30 });
    EXPECT_EQ(asked, Point(12, 30));
    textView->setContinuousSpellCheckingEnabled(true);
    EXPECT_TRUE(textView->isContinuousSpellCheckingEnabled());
}

TEST_F(TextViewTest, AStatusViewOverTheTextViewStaysAboveItsNativeEditor)
{
    auto status = std::make_shared<View>(Rect { 20, 20, 120, 24 });
    status->setWantsLayer(true);
    status->layer()->setBackgroundColor(Color::sRGB(0.2, 0.2, 0.2));
    window->contentView()->addSubview(status);
    // The overlay tracks the status view over the native editor. After the view is hidden, refresh
    // must run before isShown reports false.
    NativeOverlay overlay(status);
    EXPECT_TRUE(overlay.isShown());
    EXPECT_TRUE(overlay.isTopmost());
    status->setHidden(true);
    overlay.refresh();
    EXPECT_FALSE(overlay.isShown());
}

TEST(TextViewWithoutWindow, KeepsItsTextAndDrawsThePlaceholder)
{
    // With no window, no native editor is made, and the view draws and edits on its own.
    auto made = std::make_shared<TextView>(Rect { 0, 0, 120, 40 });
    auto& view = *made;
    EXPECT_FALSE(view.isNative());
    view.setPlaceholderString("Notes");
    view.setPlaceholderColor(Color::sRGB(1, 0, 0));
    view.setBackgroundColor(Color::sRGB(0, 0, 0));
    auto picture = test::snapshot(view);
    bool red = false;
    // Finds a reddish placeholder pixel: a red byte over 0xA0, with the low 16 bits (green and
    // blue) under 0x4040.
    for (int x = 0; x < picture.width() && !red; ++x)
        for (int y = 0; y < picture.height() && !red; ++y)
            red = (test::rgbAt(picture, x, y) >> 16) > 0xA0 && (test::rgbAt(picture, x, y) & 0xFFFF) < 0x4040;
    EXPECT_TRUE(red);

    // The backspace removes "b", leaving "ac".
    view.typeText("ab\bc");
    EXPECT_EQ(view.string(), "ac");
    view.selectAll();
    view.typeText("z");
    EXPECT_EQ(view.string(), "z");
    // Once the view is not editable, typing leaves the text as it was.
    view.setEditable(false);
    view.typeText("q");
    EXPECT_EQ(view.string(), "z");
}
