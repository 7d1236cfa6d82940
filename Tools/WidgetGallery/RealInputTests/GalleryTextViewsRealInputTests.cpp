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

using namespace platform;
namespace real = platform::test::real;

namespace {

using GalleryTextViewsRealInputTest = GalleryWindowTest;

} // namespace

// Both text views are dark like their window; the keywords' white text shows without selecting it,
// and what is typed into it shows too.
TEST_F(GalleryTextViewsRealInputTest, TheTextViewsAreDarkAndTheKeywordsReadable)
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

// The error dialog's message, in its scrolling text view, has on the screen as many text pixels as
// in the sheet's picture, where the view draws it alone: one copy, not two a pixel or two apart.
TEST_F(GalleryTextViewsRealInputTest, TheErrorDialogsMessageIsDrawnOnce)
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
