// The gallery's text views as a person sees them on a real display, read back from the screen: dark
// in the dark gallery with their text readable, typing included, and a dialog's message drawn once.
#include "GalleryWindowTest.hpp"

#include "WidgetGallery/Gallery.hpp"

#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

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

namespace {

// An item's title as a person reads it: without its mnemonic mark and its shortcut.
std::string readTitle(const std::string& title)
{
    std::string read;
    for (char c : title.substr(0, title.find('\t')))
        if (c != '&')
            read += c;
    return read;
}

// The brightest of an item's pixels on the screen (the mean of its three channels, 0 to 255): its text.
int brightest(const real::OpenMenuItem& item)
{
    int level = 0;
    for (unsigned rgb : real::screenPixels(item.origin.x, item.origin.y, item.width, item.height))
        level = std::max(level, int(((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff)) / 3);
    return level;
}

} // namespace

// A right click on either text view, whether it had the keyboard or a field had it, opens at once
// the menu the fields have (Undo … Select All) in the window's look, and the view then has the
// keyboard. In the dark menu the commands that cannot act (Undo and Redo, with nothing to undo) are
// dimmed, as the desktop's menus dim them: far darker than Select All.
TEST_F(GalleryWindowTest, ARightClickOnATextViewOpensTheEditingMenuWithTheKeyboard)
{
    const std::vector<std::string> editingMenu { "Undo", "Redo", "", "Cut", "Copy", "Paste", "Delete", "",
        "Select All" };
    struct Case {
        const char* view;
        bool dark;
        bool hadKeyboard;
    };
    for (const auto& c :
        { Case { "textView", true, false }, Case { "textView", true, true }, Case { "keywordView", true, false },
            Case { "keywordView", true, true }, Case { "textView", false, false } }) {
        SCOPED_TRACE(std::string(c.view) + (c.dark ? ", dark" : ", light")
            + (c.hadKeyboard ? ", with the keyboard" : ", the keyboard in a field"));
        show("text", c.dark);
        auto view = gallery->widgetAs<TextView>(c.view);
        auto field = gallery->widgetAs<TextField>("field");
        ASSERT_TRUE(view && field);
        // With text, Select All can act: the lit item the dimmed ones are read against.
        if (view->string().empty())
            view->setString("Hat");
        const std::string text = view->string();
        ASSERT_TRUE(real::clickAndSettle(c.hadKeyboard ? static_cast<const View&>(*view) : *field));
        ASSERT_EQ(view->hasKeyboardFocus(), c.hadKeyboard);

        std::vector<std::string> titles;
        std::map<std::string, int> levels;
        double meanLevel = 0;
        bool closed = false;
        real::WhenAMenuOpens look([&](const std::vector<real::OpenMenuItem>& items) {
            for (const auto& item : items) {
                titles.push_back(readTitle(item.title));
                if (item.width > 0)
                    levels[titles.back()] = brightest(item);
            }
            if (!items.empty()) {
                const auto pixels = real::screenPixels(items.front().origin.x, items.front().origin.y,
                    items.front().width, items.back().origin.y + items.back().height - items.front().origin.y);
                for (unsigned rgb : pixels)
                    meanLevel += (((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff)) / 3.0;
                meanLevel /= double(std::max<std::size_t>(pixels.size(), 1));
            }
            real::key("Escape");
            closed = true;
        });
        real::click(real::screenPoint(*view), 3);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return closed; })) << "no menu opened";
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(titles, editingMenu);
        if (c.dark) {
            EXPECT_LT(meanLevel, 100) << "a light menu in a dark window";
            EXPECT_LT(levels["Undo"], levels["Select All"] * 0.7) << "Undo, which cannot act, is not dimmed";
            EXPECT_LT(levels["Redo"], levels["Select All"] * 0.7) << "Redo, which cannot act, is not dimmed";
        } else {
            EXPECT_GT(meanLevel, 150) << "a dark menu in a light window";
        }
        EXPECT_EQ(gallery->window()->firstResponder(), view);
        EXPECT_TRUE(view->hasKeyboardFocus());
        real::type("z");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return view->string().size() == text.size() + 1; }, 5))
            << "what was typed did not reach the text view: " << view->string();
        EXPECT_EQ(field->stringValue(), "Kick drum");
        gallery.reset();
        test::spinMainLoopUntilQueuedWorkRan();
    }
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
