// Window sizes and sheets on a real X server: what the window manager is told, what a resize from
// outside does, and a sheet answered by a real click.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

namespace {

class WindowSizeRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
    }
    void TearDown() override
    {
        for (auto& window : windows)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    std::shared_ptr<Window> show(const Rect& content, StyleMask style)
    {
        auto window = Window::make(content, style);
        windows.push_back(window);
        window->makeKeyAndOrderFront();
        EXPECT_TRUE(real::waitForWindow(*window));
        return window;
    }

    // Resizes from outside and waits until the toolkit has handled it and what it queued.
    static void resizeFromOutside(const Window& window, int width, int height)
    {
        real::resizeFromOutside(window, width, height);
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(real::settle());
    }

    std::vector<std::shared_ptr<Window>> windows;
};

// Ends the sheet of its window with OK when its button is clicked.
class SheetCloser : public Responder {
public:
    std::weak_ptr<Window> sheet;
    bool respondsToAction(const std::string& s) const override { return s == "ok:"; }
    bool performAction(const std::string& s, const std::shared_ptr<ActionSender>&) override
    {
        auto window = sheet.lock();
        if (s != "ok:" || !window || !window->sheetParent())
            return false;
        window->sheetParent()->endSheet(window, ModalResponse::OK);
        return true;
    }
};

} // namespace

TEST_F(WindowSizeRealInputTest, AWindowThatIsNotResizableTellsTheManagerAndKeepsItsSizeWhenResizedFromOutside)
{
    auto window
        = show(Rect(200, 300, 320, 200), { StyleMask::titled | StyleMask::closable | StyleMask::miniaturizable });
    auto server = real::serverWindow(*window);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->geometry.size, (Size { 320, 200 }));
    EXPECT_EQ(server->minimumSize, (Size { 320, 200 }));
    EXPECT_EQ(server->maximumSize, (Size { 320, 200 }));
    ASSERT_TRUE(server->motifFunctions);
    EXPECT_FALSE(*server->motifFunctions & real::motifMaximize);
    const Rect frame = window->frame();
    int resizes = 0;
    auto observer = NotificationCenter::defaultCenter()->addObserver(
        WindowNotification::didResize, window.get(), nullptr, [&](const Notification&) { ++resizes; });

    resizeFromOutside(*window, 700, 500);
    ASSERT_TRUE(test::spinMainLoopUntil([&] {
        auto now = real::serverWindow(*window);
        return now && now->geometry.size == Size(320, 200);
    }));
    EXPECT_EQ(window->frame(), frame);
    EXPECT_EQ(window->contentView()->frame().size, (Size { 320, 200 }));
    EXPECT_EQ(resizes, 0);
    // Still so once the toolkit has heard of its own size again.
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(window->frame(), frame);
    EXPECT_EQ(real::serverWindow(*window)->geometry.size, (Size { 320, 200 }));
}

TEST_F(WindowSizeRealInputTest, AResizableWindowFollowsAResizeFromOutside)
{
    auto window = show(Rect(200, 300, 320, 200), { StyleMask::titled | StyleMask::resizable });
    auto server = real::serverWindow(*window);
    ASSERT_TRUE(server);
    EXPECT_NE(server->maximumSize, std::optional<Size>(Size { 320, 200 }));
    resizeFromOutside(*window, 500, 260);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->contentView()->frame().size == Size(500, 260); }));
    EXPECT_EQ(real::serverWindow(*window)->geometry.size, (Size { 500, 260 }));
}

// A resizable window drawn without the window manager's frame (no title bar, or a transparent one)
// resizes from a drag at its edges, the opposite edges staying put; a window the manager frames, or
// one that is not resizable, leaves the press to its content.
TEST_F(WindowSizeRealInputTest, AResizableWindowWithoutTheManagersFrameResizesFromItsEdges)
{
    struct Case {
        const char* what;
        std::uint64_t style;
        bool transparentTitleBar;
        // A point just inside the edges pressed, as fractions of the window's width and height from its
        // bottom left, and the drag on the screen (y down).
        Point pressed;
        int dx, dy;
        // The change of width and height expected.
        double grownWidth, grownHeight;
    };
    const Case cases[] = {
        { "no title bar, right edge", StyleMask::resizable, false, { 1, 0.5 }, 50, 0, 50, 0 },
        { "transparent title bar, bottom-left corner", StyleMask::titled | StyleMask::resizable, true, { 0, 0 }, -30,
            20, 30, 20 },
        { "no title bar, top edge", StyleMask::resizable, false, { 0.5, 1 }, 0, -25, 0, 25 },
        { "framed by the manager", StyleMask::titled | StyleMask::resizable, false, { 1, 0.5 }, 50, 0, 0, 0 },
        { "not resizable", StyleMask::borderless, false, { 1, 0.5 }, 50, 0, 0, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        auto window = Window::make(Rect(300, 300, 240, 160), { test.style });
        windows.push_back(window);
        window->setTitlebarAppearsTransparent(test.transparentTitleBar);
        window->setContentView(std::make_shared<View>(Rect(0, 0, 240, 160)));
        ASSERT_TRUE(real::showAndFocus(*window));
        const Rect before = window->frame();
        const Point inside { std::clamp(test.pressed.x * before.width(), 2.0, before.width() - 2),
            std::clamp(test.pressed.y * before.height(), 2.0, before.height() - 2) };
        const auto from = real::screenPoint(*window, inside);
        real::drag(from, { from.x + test.dx, from.y + test.dy });
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(real::settle());
        const Rect after = window->frame();
        EXPECT_NEAR(after.width() - before.width(), test.grownWidth, 2);
        EXPECT_NEAR(after.height() - before.height(), test.grownHeight, 2);
        // The edges not dragged stay where they were.
        if (test.dx >= 0)
            EXPECT_NEAR(after.minX(), before.minX(), 2);
        else
            EXPECT_NEAR(after.maxX(), before.maxX(), 2);
        if (test.dy <= 0)
            EXPECT_NEAR(after.minY(), before.minY(), 2);
        else
            EXPECT_NEAR(after.maxY(), before.maxY(), 2);
        window->close();
    }
}

TEST_F(WindowSizeRealInputTest, ASheetBegunTwiceAnswersBothCallersTheSecondByAClick)
{
    auto parent = show(Rect(200, 200, 500, 400), { StyleMask::titled });
    auto sheet = Window::make(Rect(0, 0, 240, 120), { StyleMask::titled });
    windows.push_back(sheet);
    auto closer = std::make_shared<SheetCloser>();
    closer->sheet = sheet;
    auto button = std::make_shared<Button>(Rect(80, 40, 80, 30));
    button->setTitle("OK");
    button->setTarget(closer);
    button->setAction("ok:");
    sheet->contentView()->addSubview(button);

    std::vector<std::pair<int, long>> answers;
    parent->beginSheet(sheet, [&](ModalResponse r) { answers.push_back({ 1, r.rawValue }); });
    ASSERT_TRUE(real::waitForWindow(*sheet));
    parent->beginSheet(sheet, [&](ModalResponse r) { answers.push_back({ 2, r.rawValue }); });
    EXPECT_EQ(answers, (std::vector<std::pair<int, long>> { { 1, 0 } }));
    ASSERT_TRUE(real::waitForWindow(*sheet));
    EXPECT_EQ(sheet->contentView()->frame().size, (Size { 240, 120 }));

    real::click(real::screenPoint(*button));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.back(), std::make_pair(2, 1L));
    EXPECT_EQ(parent->attachedSheet(), nullptr);
}
