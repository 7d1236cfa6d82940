// An application-modal alert on a real X server: where it opens, and a real click answering it.
#include "Platform/AppKit/Alert.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace platform;
namespace real = platform::test::real;

// It belongs to no window, so it opens in the middle of the screen, not in a corner; a window manager
// titles it with its question, not the program's name.
TEST(AlertRealInput, AnApplicationModalAlertOpensCentredOnTheScreenTitledWithItsQuestion)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto screen = Screen::main();
    ASSERT_TRUE(screen);
    const Rect visible = Screen::rectToGlobalTopLeft(screen->visibleFrame());

    auto alert = Alert::make();
    alert->setMessageText("Replace the take?");
    alert->setInformativeText("The recording on this lane is replaced.");
    alert->addButtonWithTitle("Replace");
    alert->addButtonWithTitle("Cancel");
    std::optional<Rect> shownAt;
    std::string title;
    // Runs inside the alert's modal loop: looks where the X server shows it, then answers it.
    DispatchQueue::main()->async([&] {
        auto window = alert->window();
        if (!real::waitForWindow(*window))
            return;
        if (auto server = real::serverWindow(*window)) {
            shownAt = server->geometry;
            title = server->title;
        }
        real::click(real::screenPoint(*alert->buttons()[1]));
    });
    EXPECT_EQ(alert->runModal().rawValue, 1001);
    ASSERT_TRUE(shownAt);
    EXPECT_EQ(title, "Replace the take?");
    SCOPED_TRACE(::testing::Message() << "shown at " << shownAt->minX() << "," << shownAt->minY() << " "
                                      << shownAt->width() << "x" << shownAt->height());
    // Across, in the middle; upright, wholly on the screen with its middle in the middle third.
    EXPECT_NEAR(shownAt->midX(), visible.midX(), 1.0);
    EXPECT_GE(shownAt->minY(), visible.minY());
    EXPECT_LE(shownAt->maxY(), visible.maxY());
    EXPECT_GT(shownAt->midY(), visible.minY() + visible.height() / 3);
    EXPECT_LT(shownAt->midY(), visible.minY() + visible.height() * 2 / 3);
    test::spinMainLoopUntilQueuedWorkRan();
}

// Return presses the button that has the keyboard, its ring round it, as Space does; with no button
// holding the keyboard the default button answers it. Escape is Cancel's either way. Answered, the
// alert leaves the keyboard with the window that had it, though no window manager runs to give it.
TEST(AlertRealInput, ReturnPressesTheButtonTheKeyboardIsOnElseTheDefaultButton)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    ASSERT_FALSE(Window::windowManagerRuns());
    auto document = Window::make(Rect(100, 200, 300, 120), { StyleMask::titled });
    ASSERT_TRUE(real::showAndFocus(*document));
    const struct {
        const char* name;
        bool tabToCancel;
        const char* key;
        long answer;
    } cases[] = {
        { "Return on Cancel", true, "Return", 1001 },
        { "Return with no button chosen", false, "Return", 1000 },
        { "Escape on Cancel", true, "Escape", 1001 },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto alert = Alert::make();
        alert->setMessageText("Replace the take?");
        alert->addButtonWithTitle("Replace");
        alert->addButtonWithTitle("Cancel");
        std::string ringGaps = "not read";
        // Runs inside the alert's modal loop.
        DispatchQueue::main()->async([&] {
            auto window = alert->window();
            if (!real::waitForWindow(*window))
                return;
            real::focusWindow(*window);
            real::settle();
            auto cancel = alert->buttons()[1];
            for (std::size_t tabs = 0; each.tabToCancel && window->firstResponder() != cancel && tabs < 4; ++tabs) {
                real::key("Tab");
                real::settle();
            }
            if (each.tabToCancel)
                ringGaps = real::focusRingGaps(*cancel);
            real::key(each.key);
        });
        EXPECT_EQ(alert->runModal().rawValue, each.answer);
        if (each.tabToCancel)
            EXPECT_EQ(ringGaps, "");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(real::hasInputFocus(*document));
        EXPECT_TRUE(document->isKeyWindow());
    }
    document->close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// Run while a window of the program has the keyboard, it belongs to that window, as the desktop's
// dialogs do: the window system has it as a dialog (not a utility window) kept above that window, and
// it opens over that window, not in the middle of the screen.
TEST(AlertRealInput, AnApplicationModalAlertOpensOverTheKeyWindowAsItsDialog)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto screen = Screen::main();
    ASSERT_TRUE(screen);
    const Rect visible = screen->visibleFrame();
    // In the top left quarter of the screen, far from its middle.
    auto owner = Window::make(
        Rect(visible.minX() + 40, visible.maxY() - 360, 520, 300), { StyleMask::titled | StyleMask::closable });
    ASSERT_TRUE(real::showAndFocus(*owner));
    const auto ownerOnServer = real::serverWindow(*owner);
    ASSERT_TRUE(ownerOnServer);

    auto alert = Alert::make();
    alert->setMessageText("Replace the take?");
    alert->addButtonWithTitle("Replace");
    alert->addButtonWithTitle("Cancel");
    std::optional<real::ServerWindow> shown;
    DispatchQueue::main()->async([&] {
        auto window = alert->window();
        if (!real::waitForWindow(*window))
            return;
        shown = real::serverWindow(*window);
        real::click(real::screenPoint(*alert->buttons()[1]));
    });
    EXPECT_EQ(alert->runModal().rawValue, 1001);
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->types.empty());
    EXPECT_EQ(shown->types.front(), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(shown->transientFor, real::xWindowOf(*owner));
    const Rect over = ownerOnServer->geometry;
    SCOPED_TRACE(::testing::Message() << "shown at " << shown->geometry.minX() << "," << shown->geometry.minY()
                                      << " over the window at " << over.minX() << "," << over.minY() << " "
                                      << over.width() << "x" << over.height());
    EXPECT_NEAR(shown->geometry.midX(), over.midX(), 2.0);
    EXPECT_NEAR(shown->geometry.midY(), over.midY(), 2.0);
    owner->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
