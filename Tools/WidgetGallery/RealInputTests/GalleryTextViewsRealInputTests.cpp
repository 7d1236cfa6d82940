// The gallery's text views as a person sees them on a real display, read back from the screen: dark
// in the dark gallery with their text readable, typing included, and a dialog's message drawn once.
#include "GalleryWindowTest.hpp"

#include "WidgetGallery/Gallery.hpp"

#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
namespace real = platform::test::real;

// Both text views are dark like their window; the keywords' white text shows without selecting it,
// and what is typed into it shows too.
TEST_F(GalleryWindowTest, TheTextViewsAreDarkAndTheKeywordsReadable)
{
    show("text");
    auto textView = gallery->widgetAs<TextView>("textView");
    auto keywords = gallery->widgetAs<TextView>("keywordView");
    ASSERT_TRUE(textView && keywords);
    real::InkReading before;
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] {
            before = real::inkInside(*keywords);
            return before.ground < 0.3 && before.ink >= 30 && real::inkInside(*textView).ground < 0.3;
        },
        10))
        << "keywords: " << before << "; text view: " << real::inkInside(*textView);

    ASSERT_TRUE(real::clickAndSettle(*keywords));
    real::key("End", real::control);
    real::type(", snare, hat");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(keywords->string(), "drums, kick, 808, snare, hat");
    real::InkReading after;
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] {
            after = real::inkInside(*keywords);
            return after.ground < 0.3 && after.ink > before.ink * 3 / 2;
        },
        10))
        << "after typing: " << after << "; before: " << before;
}

// Tab is a character of a text view, and Ctrl+Tab the way out of it, to the next stop (and
// Ctrl+Shift+Tab to the one before), as in the desktop's toolkits: the stop after it shows its ring
// and takes what is typed next.
TEST_F(GalleryWindowTest, CtrlTabLeavesATextView)
{
    show("text");
    auto window = gallery->window();
    auto textView = gallery->widgetAs<TextView>("textView");
    ASSERT_TRUE(textView);
    const auto loop = window->keyViewLoop();
    const auto at = std::find(loop.begin(), loop.end(), textView);
    ASSERT_NE(at, loop.end());
    ASSERT_NE(at + 1, loop.end());
    const auto next = *(at + 1);

    ASSERT_TRUE(real::clickAndSettle(*textView));
    const auto tabs = [&] {
        const std::string text = textView->string();
        return std::count(text.begin(), text.end(), '\t');
    };
    const auto tabsBefore = tabs();
    real::key("Tab");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(tabs(), tabsBefore + 1) << "Tab is the text view's";
    ASSERT_EQ(window->firstResponder(), textView);

    real::key("Tab", real::control);
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(window->firstResponder(), next) << "Ctrl+Tab did not leave the text view";
    EXPECT_EQ(real::focusRingGaps(*next), "");
    EXPECT_EQ(tabs(), tabsBefore + 1) << "Ctrl+Tab went into the text";

    real::key("Tab", real::control | real::shift);
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(window->firstResponder(), textView);
    EXPECT_EQ(real::focusRingGaps(*textView), "");
    const auto text = textView->string();
    real::type("z");
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return textView->string().size() == text.size() + 1; }, 5))
        << "what was typed did not reach the text view: " << textView->string();
}

// The error dialog's message, in its scrolling text view, has on the screen as many text pixels as
// in the sheet's picture, where the view draws it alone: one copy, not two a pixel or two apart.
TEST_F(GalleryWindowTest, TheErrorDialogsMessageIsDrawnOnce)
{
    show("dialogs");
    auto opener = gallery->widget("showError");
    ASSERT_TRUE(opener);
    ASSERT_TRUE(openTheSheetOf(*opener));
    auto message = VURIV::ErrorDialog::shared()->textView();
    ASSERT_TRUE(message);
    ASSERT_TRUE(message->isNative());
    ASSERT_EQ(message->string(), "The disk is full: 0 bytes left on the volume.");
    const Rect line(2, 0, 300, 22);
    EXPECT_TRUE(real::textDrawnOnce(*message, line));
    EXPECT_TRUE(answerTheSheet("Escape"));
}
