/*
 * Drives the window and screen helpers with real windows from the shared application, a hand-made
 * screen, a manual animation clock and a recording file viewer. Each window test calls
 * Application::shared() first so that windows can be made. The animation test installs a
 * ManualAnimationClock and restores the saved clock at the end. Windows are closed so that none
 * outlive their test.
 */
#include "QRVKUtils/Extensions/AppKit/ScreenExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/WindowExtensions.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FileViewer.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RecordingFileViewer.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

TEST(WindowExtensionsTest, TitleBarAndModalState)
{
    Application::shared();
    auto titled = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    // The content is 200 high, so the title bar is whatever the frame adds; borderless adds
    // nothing.
    EXPECT_EQ(QRVKUtils::titlebarHeight(*titled), titled->frame().height() - 200);
    auto borderless = Window::make(Rect(100, 100, 300, 200), { StyleMask::borderless });
    EXPECT_EQ(QRVKUtils::titlebarHeight(*borderless), 0);

    auto panel = Window::make(Rect(0, 0, 100, 100), { StyleMask::titled });
    // A modal panel counts as modal only once shown. An ordinary key window does not count, and an
    // attached sheet does.
    panel->setModalPanel(true);
    EXPECT_FALSE(QRVKUtils::isModal(*panel)); // not shown
    panel->orderFront();
    EXPECT_TRUE(QRVKUtils::isModal(*panel));
    titled->makeKeyAndOrderFront();
    EXPECT_FALSE(QRVKUtils::isModal(*titled));
    auto sheet = Window::make(Rect(0, 0, 100, 50), { StyleMask::titled });
    titled->beginSheet(sheet);
    EXPECT_TRUE(QRVKUtils::isModal(*sheet));
    titled->endSheet(sheet);
    for (auto& window : { titled, borderless, panel, sheet })
        window->close();
}

TEST(WindowExtensionsTest, ClampToScreenUsesTheBestScreenAndTheFrame)
{
    Application::shared();
    auto window = Window::make(Rect(0, 0, 300, 200), { StyleMask::titled });
    auto screen = QRVKUtils::bestScreen();
    ASSERT_TRUE(screen);
    const Rect visible = screen->visibleFrame();
    window->setFrame(Rect(visible.minX() - 500, visible.minY(), 300, 200), false);
    // With no frame given, the window's own frame and the best screen are used, and the window
    // moves right until its left edge meets the visible area.
    QRVKUtils::clampToScreen(*window, std::nullopt, nullptr, false);
    EXPECT_EQ(window->frame(), QRVKUtils::clamp(*screen, Rect(visible.minX() - 500, visible.minY(), 300, 200)));
    EXPECT_EQ(window->frame().minX(), visible.minX());

    Screen small("small", { 0, 0, 400, 300 }, { 0, 0, 400, 300 }, 1);
    // The origin is kept and the size is cut to fit the screen: 400 − 10 = 390 and 300 − 10 = 290.
    QRVKUtils::clampToScreen(*window, Rect(10, 10, 1000, 1000), std::make_shared<Screen>(small), false);
    EXPECT_EQ(window->frame(), Rect(10, 10, 390, 290));
}

TEST(WindowExtensionsTest, ClampToScreenWithAnimationMovesOverTime)
{
    Application::shared();
    const auto saved = AnimationClock::shared();
    auto clock = std::make_shared<ManualAnimationClock>();
    clock->setNow(2);
    AnimationClock::setShared(clock);
    auto window = Window::make(Rect(-200, 10, 300, 200), { StyleMask::titled });
    window->orderFront();
    const Rect start = window->frame();
    auto screen = std::make_shared<Screen>("small", Rect(0, 0, 400, 300), Rect(0, 0, 400, 300), 1);
    // Animated clamping leaves the frame unchanged at first. At 2.1 it is partway, still left of
    // 0, and by 4 it ends at the same frame as an unanimated clamp.
    QRVKUtils::clampToScreen(*window, std::nullopt, screen, true);
    EXPECT_EQ(window->frame(), start) << "no jump";
    clock->setNow(2.1);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->frame() != start; }));
    EXPECT_LT(window->frame().minX(), 0);
    clock->setNow(4);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !window->isAnimatingFrame(); }));
    EXPECT_EQ(window->frame(), QRVKUtils::clamp(*screen, start));
    window->close();
    AnimationClock::setShared(saved);
}

TEST(WindowExtensionsTest, ShowInFinderOpensFoldersAndRevealsTheRest)
{
    test::TestFolder folder;
    const auto file = folder.write("notes.txt");
    const auto app = folder.write("Tool.app/Contents/Info.plist");
    std::filesystem::create_directories(folder / "Sub");
    test::RecordingFileViewer viewer;
    auto& requests = viewer.requests();

    // Folders are opened, and files and packages are selected, in one request each. The missing
    // item is dropped, and with nothing left no request is made.
    QRVKUtils::showInFinder({ Url::fileURLWithPath(folder / "Sub"), Url::fileURLWithPath(file),
        Url::fileURLWithPath(folder / "Tool.app"), Url::fileURLWithPath(folder / "missing") });
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, test::RecordingFileViewer::Request::Kind::openFolders);
    EXPECT_EQ(requests[0].urls, std::vector<Url> { Url::fileURLWithPath(folder / "Sub") });
    EXPECT_EQ(requests[1].kind, test::RecordingFileViewer::Request::Kind::selectItems);
    EXPECT_EQ(
        requests[1].urls, (std::vector<Url> { Url::fileURLWithPath(file), Url::fileURLWithPath(folder / "Tool.app") }));

    requests.clear();
    QRVKUtils::showInFinder({ Url::fileURLWithPath(folder / "missing") });
    EXPECT_TRUE(requests.empty());

    // A web URL and a missing file both give no icon.
    EXPECT_FALSE(QRVKUtils::finderIcon(*Url::fromString("https://example.com/a.png")));
    EXPECT_FALSE(QRVKUtils::finderIcon(Url::fileURLWithPath(folder / "missing")));
}
