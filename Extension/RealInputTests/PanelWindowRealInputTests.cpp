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

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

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

// A second panel, shown by a second copy of the program in a process of its own, opens cascaded from the
// first rather than exactly over it, so that a person sees both; both on the screen.
TEST_F(PanelWindowRealInputTest, ASecondPanelOfAnotherProcessOpensCascadedFromTheFirst)
{
    showPanel();
    auto& panelWindow = *window->panelWindow();
    ASSERT_TRUE(real::waitForWindow(panelWindow));
    const auto first = real::serverWindow(panelWindow);
    ASSERT_TRUE(first);
    auto panels = [&] {
        std::vector<Rect> found;
        for (const Rect& each : real::viewableTopLevelWindows())
            if (each.size == first->geometry.size)
                found.push_back(each);
        return found;
    };
    ASSERT_EQ(panels().size(), 1u);

    test::TestFolder folder;
    test::ScopedEnvironment preferences("MUV_DEFAULTS_ROOT", (folder.path() / "preferences").string());
    const auto outputPath = folder.path() / "output.txt";
    test::ChildProcess second(std::string(MUV_EXTENSION_BUNDLE) + "/MUVFCPXWorkflowExtension", {}, outputPath.string());
    ASSERT_TRUE(second.started());
    auto output = [&] {
        std::ifstream stream(outputPath);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    };
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panels().size() == 2 || second.hasExited(); }, 60)) << output();
    const auto both = panels();
    ASSERT_EQ(both.size(), 2u) << output();
    const Rect& other = both[0] == first->geometry ? both[1] : both[0];
    EXPECT_EQ(other.minX() - first->geometry.minX(), Window::cascadeOffset)
        << "the second panel at (" << other.minX() << ", " << other.minY() << ")";
    EXPECT_EQ(other.minY() - first->geometry.minY(), Window::cascadeOffset)
        << "the second panel at (" << other.minX() << ", " << other.minY() << ")";
    const Rect screen(0, 0, 1366, 768);
    for (const Rect& each : real::viewableTopLevelWindows())
        EXPECT_EQ(each.intersection(screen), each)
            << "a window at (" << each.minX() << ", " << each.minY() << ") " << each.width() << " × " << each.height();

    second.sendSignal(SIGTERM);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return second.hasExited(); }, 60)) << output();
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
