// The panel's windows on a real X server of 1366 × 768 points, as the host shows them.
#include "PanelFixture.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/Testing/WindowManagerRun.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

using namespace platform;
namespace real = platform::test::real;

namespace {

class PanelWindowRealInputTest : public panelTests::PanelTest {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        PanelTest::SetUp();
    }
};

} // namespace

TEST_F(PanelWindowRealInputTest, EveryWindowLiesOnTheScreenAndThePanelKeepsItsSizeCentredWhenResizedFromOutside)
{
    showPanel();
    auto& panelWindow = *window->panelWindow();
    ASSERT_TRUE(real::waitForWindow(panelWindow));
    ASSERT_TRUE(real::waitForWindow(*window->timelineWindow()));
    const Rect screen(0, 0, 1366, 768);
    const auto shown = real::viewableTopLevelWindows();
    EXPECT_GE(shown.size(), 2u);
    for (const Rect& each : shown)
        EXPECT_EQ(each.intersection(screen), each)
            << "a window at (" << each.minX() << ", " << each.minY() << ") " << each.width() << " × " << each.height();
    // The host's strip hangs under the panel, as wide.
    auto panelOnScreen = real::serverWindow(panelWindow);
    auto stripOnScreen = real::serverWindow(*window->timelineWindow());
    ASSERT_TRUE(panelOnScreen && stripOnScreen);
    EXPECT_EQ(stripOnScreen->geometry.minY(), panelOnScreen->geometry.maxY());
    EXPECT_EQ(stripOnScreen->geometry.width(), panelOnScreen->geometry.width());

    // Not resizable: the window manager is told so, and a resize from outside is taken back, the
    // panel staying at its interface-file size in the middle of its window.
    const Size size = panel->view()->frame().size;
    EXPECT_EQ(panelOnScreen->geometry.size, size);
    EXPECT_EQ(panelOnScreen->minimumSize, size);
    EXPECT_EQ(panelOnScreen->maximumSize, size);
    real::resizeFromOutside(panelWindow, int(size.width) + 300, int(size.height) + 200);
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(test::spinMainLoopUntil([&] {
        auto now = real::serverWindow(panelWindow);
        return now && now->geometry.size == size;
    }));
    ASSERT_TRUE(real::settle());
    panelWindow.layoutIfNeeded();
    EXPECT_EQ(panel->view()->frame().size, size);
    const Rect content = panelWindow.contentView()->bounds();
    EXPECT_EQ(panel->view()->frame().midX(), content.midX());
    EXPECT_EQ(panel->view()->frame().midY(), content.midY());
}

// Under a window manager, a person brings the panel forward while another program's window covers the
// editor's strip and the panel's lower part: by the panel's title bar, or by a click on the part of the
// strip left in sight. Strip and panel come up together either way, though the window manager raises
// only the window clicked.
TEST_F(PanelWindowRealInputTest, UnderAWindowManagerThePanelAndTheStripComeUpTogether)
{
    std::optional<real::RunningWindowManager> manager;
    MUV_START_WINDOW_MANAGER(manager);
    showPanel();
    auto& panelWindow = *window->panelWindow();
    ASSERT_TRUE(real::waitForWindow(panelWindow));
    ASSERT_TRUE(real::waitForWindow(*window->timelineWindow()));
    ASSERT_TRUE(real::settle());
    const auto panelShown = real::serverWindow(panelWindow);
    const auto stripShown = real::serverWindow(*window->timelineWindow());
    ASSERT_TRUE(panelShown && stripShown);
    const Rect strip = stripShown->geometry;
    const Rect panelLowerPart(
        panelShown->geometry.minX() + 10, strip.minY() - 40, panelShown->geometry.width() - 20, 30);

    struct Case {
        const char* name;
        // The other program's window, over the strip's left part (the whole strip when it reaches
        // its right end) and the panel's lower part.
        double coveredStripWidth;
        real::ScreenPoint click;
    };
    const Case cases[] = {
        { "title-bar", strip.width() + 60, { int(panelShown->geometry.midX()), int(panelShown->geometry.minY()) - 6 } },
        { "strip", strip.width() / 2, { int(strip.maxX()) - 20, int(strip.midY()) } },
    };
    // Of a colour no panel draws.
    constexpr unsigned otherColour = 0xff00ff;
    const auto coveredShare = [&](const Rect& area) {
        const auto pixels
            = real::screenPixels(int(area.minX()), int(area.minY()), int(area.width()), int(area.height()));
        if (pixels.empty())
            return -1.0;
        return double(std::count(pixels.begin(), pixels.end(), otherColour)) / double(pixels.size());
    };
    // Left of the strip, where no panel draws and each case's other window lies.
    const Rect leftOfStrip(strip.minX() - 55, strip.minY(), 50, strip.height());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before destroyed its window, but the window manager takes the frame down a moment
        // later: a click meant for the panel would land on it.
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return coveredShare(leftOfStrip) == 0.0; }, 20))
            << "the window of the case before still shows: " << coveredShare(leftOfStrip);
        const Rect over(strip.minX() - 60, strip.minY() - 120, c.coveredStripWidth + 60, strip.height() + 180);
        real::OtherProgramWindow other(over, otherColour);
        ASSERT_TRUE(other.shown()) << other.failure();
        const Rect stripCovered(
            strip.minX(), strip.minY(), std::min(c.coveredStripWidth, strip.width()), strip.height());
        const Rect panelCovered = panelLowerPart.intersection(over).value_or(panelLowerPart);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return coveredShare(stripCovered) == 1.0; }, 20))
            << "the other program's window never covered the strip: " << coveredShare(stripCovered);
        ASSERT_EQ(coveredShare(panelCovered), 1.0);
        const Rect around
            = panelShown->geometry.united(over).insetBy(-30, -30).intersection(Rect(0, 0, 1366, 768)).value_or(over);
        const auto keepAround = [&](const std::string& name) {
            panelTests::keepScreenPixels(
                real::screenPixels(int(around.minX()), int(around.minY()), int(around.width()), int(around.height())),
                int(around.width()), name);
        };
        keepAround(std::string("covered-before-a-click-on-the-") + c.name);

        real::click(c.click);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return coveredShare(panelCovered) == 0.0; }, 20))
            << coveredShare(panelCovered) * 100 << "% of the panel's lower part stays under the other window";
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return coveredShare(stripCovered) == 0.0; }, 20))
            << coveredShare(stripCovered) * 100 << "% of the strip stays under the other program's window";
        keepAround(std::string("raised-together-by-a-click-on-the-") + c.name);
    }
}

// A second panel, shown by a second copy of the program in a process of its own, opens cascaded from the
// first rather than exactly over it, so that a person sees both; both on the screen. Both copies are the
// program itself, so that their windows are marked as one program's.
TEST_F(PanelWindowRealInputTest, ASecondPanelOfAnotherProcessOpensCascadedFromTheFirst)
{
    test::TestFolder folder;
    test::ScopedEnvironment preferences("MUV_DEFAULTS_ROOT", (folder.path() / "preferences").string());
    // A panel of this process tells the panels' size, and goes before the copies start.
    showPanel();
    ASSERT_TRUE(real::waitForWindow(*window->panelWindow()));
    const auto shown = real::serverWindow(*window->panelWindow());
    ASSERT_TRUE(shown);
    const Size panelSize = shown->geometry.size;
    window->close();
    ASSERT_TRUE(test::spinMainLoopUntil([&] {
        const auto all = real::viewableTopLevelWindows();
        return std::none_of(all.begin(), all.end(), [&](const Rect& each) { return each.size == panelSize; });
    }));
    const auto before = real::viewableTopLevelWindows();
    auto added = [&] {
        std::vector<Rect> found;
        for (const Rect& each : real::viewableTopLevelWindows())
            if (each.size == panelSize && std::find(before.begin(), before.end(), each) == before.end())
                found.push_back(each);
        return found;
    };
    auto start = [&](const char* name) {
        const auto outputPath = folder.path() / name;
        return std::pair(test::ChildProcess(
                             std::string(MUV_EXTENSION_BUNDLE) + "/MUVFCPXWorkflowExtension", {}, outputPath.string()),
            outputPath);
    };
    auto output = [](const std::filesystem::path& path) {
        std::ifstream stream(path);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    };
    auto [first, firstOutput] = start("first.txt");
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return added().size() == 1 || first.hasExited(); }, 60))
        << output(firstOutput);
    ASSERT_EQ(added().size(), 1u) << output(firstOutput);
    const Rect shownFirst = added()[0];

    auto [second, secondOutput] = start("second.txt");
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return added().size() == 2 || second.hasExited(); }, 60))
        << output(secondOutput);
    const auto both = added();
    ASSERT_EQ(both.size(), 2u) << output(secondOutput);
    const Rect& other = both[0] == shownFirst ? both[1] : both[0];
    EXPECT_EQ(other.size, shownFirst.size);
    EXPECT_EQ(other.minX() - shownFirst.minX(), Window::cascadeOffset)
        << "the second panel at (" << other.minX() << ", " << other.minY() << ")";
    EXPECT_EQ(other.minY() - shownFirst.minY(), Window::cascadeOffset)
        << "the second panel at (" << other.minX() << ", " << other.minY() << ")";
    const Rect screen(0, 0, 1366, 768);
    for (const Rect& each : real::viewableTopLevelWindows())
        EXPECT_EQ(each.intersection(screen), each)
            << "a window at (" << each.minX() << ", " << each.minY() << ") " << each.width() << " × " << each.height();

    for (auto* child : { &second, &first }) {
        child->sendSignal(SIGTERM);
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return child->hasExited(); }, 60));
    }
}

// A click on the lock reaches the preferences file while the panel stays open: what a crash then
// would leave.
TEST_F(PanelWindowRealInputTest, AClickOnTheLockReachesThePreferencesFileWhileThePanelIsOpen)
{
    showPanel();
    auto client = panelTests::connect(std::make_shared<panelTests::RecordingModel>());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    ASSERT_TRUE(real::showAndFocus(*window->panelWindow()));
    ASSERT_TRUE(panel->timelineSync());
    ASSERT_TRUE(real::clickAndSettle(*panel->timelineSyncButton));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !panel->timelineSync(); }, 5))
        << "the click did not reach the lock";
    const auto path = UserDefaults::standard()->filePath();
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] {
            try {
                auto stored = PropertyList::readFile(path);
                auto found = stored.find("timelineSync");
                return found && *found == Value(false);
            } catch (const Error&) {
                return false;
            }
        },
        10));
}
