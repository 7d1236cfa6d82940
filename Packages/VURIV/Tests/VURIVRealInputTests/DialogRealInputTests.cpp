// The library's dialogs on a real X server, answered by real clicks.
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace platform;
using namespace VURIV;
namespace real = platform::test::real;

// Shows the shared error dialog five times over one parent. The first showing records the content
// size and the X server's window size as the reference that every later showing must match. Each
// round is ended by a real click on OK.
TEST(DialogRealInput, TheErrorDialogShownFiveTimesKeepsItsSize)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto parent = Window::make(Rect(200, 100, 760, 600), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    ASSERT_TRUE(real::waitForWindow(*parent));
    // These stay empty until the first round fills both.
    std::optional<Size> content;
    std::optional<Size> onScreen;
    for (int shown = 1; shown <= 5; ++shown) {
        std::vector<long> answers;
        // The completion records the raw response, and the loop spinning below waits until that
        // answer arrives.
        ErrorDialog::show("Report " + std::to_string(shown), "The mixer stopped.", ConfirmDialog::Style::ok, nullptr,
            parent, std::nullopt, false, [&](ModalResponse r) { answers.push_back(r.rawValue); });
        // Read after show, so the checks look at the dialog that was just put up.
        const auto& dialog = ErrorDialog::shared();
        auto window = dialog->window();
        ASSERT_TRUE(real::waitForWindow(*window)) << "shown " << shown;
        const Size size = window->contentView()->frame().size;
        // The window as the X server holds it, which gives the on-screen size independent of the
        // toolkit's own frame.
        auto server = real::serverWindow(*window);
        ASSERT_TRUE(server);
        if (!content) {
            content = size;
            onScreen = server->geometry.size;
        }
        EXPECT_EQ(size, *content) << "shown " << shown;
        EXPECT_EQ(server->geometry.size, *onScreen) << "shown " << shown;

        real::click(real::screenPoint(*dialog->okButton()));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return !answers.empty(); })) << "shown " << shown;
        // One answer per round, with raw value 1 for OK.
        EXPECT_EQ(answers, std::vector<long> { 1 });
        // Lets the display settle after the click before the next showing.
        ASSERT_TRUE(real::settle());
    }
    parent->close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// Under a short window low on a small screen the dialog, taller than its parent, would hang past the
// screen's bottom edge: it is kept on the screen, every button within reach, and a click answers.
TEST(DialogRealInput, TheErrorDialogAsASheetOnAShortParentKeepsEveryButtonOnTheScreen)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    constexpr int screenWidth = 1366, screenHeight = 768;
    // The harness's screen; the parent's content 220 high, its top 470 pixels down.
    auto parent = Window::make(Rect(420, screenHeight - 470 - 220, 520, 220), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    ASSERT_TRUE(real::waitForWindow(*parent));
    std::vector<long> answers;
    ErrorDialog::show("Export failed", "The mixer stopped.", ConfirmDialog::Style::okCancel, nullptr, parent,
        std::nullopt, false, [&](ModalResponse r) { answers.push_back(r.rawValue); });
    const auto& dialog = ErrorDialog::shared();
    auto window = dialog->window();
    ASSERT_TRUE(real::waitForWindow(*window));
    auto server = real::serverWindow(*window);
    ASSERT_TRUE(server);
    // A dialog taller than the 220-high parent is what pushes it toward the screen's bottom edge.
    const double contentHeight = window->contentView()->frame().height();
    ASSERT_GT(contentHeight, 220) << "the dialog is to be taller than its parent";
    struct Case {
        const char* what;
        std::shared_ptr<View> button;
    };
    for (const auto& c : { Case { "OK", dialog->okButton() }, Case { "Cancel", dialog->cancelButton() },
             Case { "Save", dialog->saveButton() } }) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.button);
        ASSERT_FALSE(c.button->isHiddenOrHasHiddenAncestor());
        // Where the X server shows it: the window's place there, the button's place in the window.
        const Rect inWindow = c.button->convertRectToView(c.button->bounds(), nullptr);
        const double left = server->geometry.minX() + inWindow.minX();
        // Window y counts upward and X server y counts downward, so the button's top lies
        // contentHeight − maxY below the window's top. For example, content 300 high and a button
        // maxY of 40 put the button 260 below the window's top.
        const double top = server->geometry.minY() + (contentHeight - inWindow.maxY());
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + inWindow.width(), screenWidth);
        EXPECT_LE(top + inWindow.height(), screenHeight) << "its bottom at " << top + inWindow.height();
    }
    real::click(real::screenPoint(*dialog->cancelButton()));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !answers.empty(); }));
    // Cancel answers with raw value 0.
    EXPECT_EQ(answers, std::vector<long> { 0 });
    ASSERT_TRUE(real::settle());
    parent->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
