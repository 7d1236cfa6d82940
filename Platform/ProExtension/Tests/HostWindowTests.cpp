#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/ProExtension/ExtensionMain.hpp"
#include "Platform/ProExtension/HostWindow.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds a key-down event with no modifiers, using the same string for both character arguments.
std::shared_ptr<Event> keyDown(std::uint16_t keyCode, const std::string& characters)
{
    return Event::keyEvent(
        EventType::keyDown, Point {}, ModifierFlags {}, 0, 0, characters, characters, false, keyCode);
}

} // namespace

TEST(HostTimelineView, MapsPointsToSequenceTimeAndFormatsTheText)
{
    auto timeline = FCPXTimeline::make(3600, 100, 600);
    auto view = HostTimelineView::make(Rect { Point {}, Size { 280, 48 } }, timeline); // strip: x 72…272
    struct Case {
        double x;
        double seconds;
    };
    // The strip's 200 points span the 100 s sequence, so x 172 gives (172 − 72) / 200 × 100 = 50
    // s; points left or right of the strip clamp to 0 s and 100 s.
    for (auto test : { Case { 72, 0 }, Case { 172, 50 }, Case { 272, 100 }, Case { 10, 0 }, Case { 500, 100 } })
        EXPECT_DOUBLE_EQ(view->relativeSecondsAt(Point { test.x, 20 }), test.seconds) << test.x;
    // Minutes, then seconds with two decimals: 61.5 s is 1 minute and 1.50 s, and a negative time
    // shows as zero.
    EXPECT_EQ(HostTimelineView::timeText(0), "0:00.00");
    EXPECT_EQ(HostTimelineView::timeText(61.5), "1:01.50");
    EXPECT_EQ(HostTimelineView::timeText(-3), "0:00.00");
}

TEST(HostWindow, ClickingTheStripMovesTheHostPlayheadAndSpacePlaysAndStops)
{
    auto timeline = FCPXTimeline::make(3600, 100, 600);
    auto panel = std::make_shared<View>(Rect { Point {}, Size { 280, 200 } });
    auto host = HostWindow::make(panel, timeline);
    host->show();
    // The strip is a child of the panel's window and matches its width.
    EXPECT_EQ(host->timelineWindow()->parentWindow(), host->panelWindow());
    EXPECT_DOUBLE_EQ(host->timelineWindow()->frame().size.width, host->panelWindow()->frame().size.width);

    auto& view = *host->timelineView();
    // Passing a null view converts the point to window coordinates, which is what `mouseDown`
    // reads from the event.
    auto inWindow = view.convertPointToView(Point { 172, 20 }, nullptr);
    view.mouseDown(*Event::mouseEvent(EventType::leftMouseDown, inWindow, ModifierFlags {}, 0, 0));
    // 50 s into a sequence that starts at 3600 s.
    EXPECT_DOUBLE_EQ(timeline->playheadTime().seconds(), 3650);

    // Key code 49 with a space character toggles playback on the first press and off on the
    // second.
    view.keyDown(*keyDown(49, " "));
    EXPECT_TRUE(timeline->isPlaying());
    view.keyDown(*keyDown(49, " "));
    EXPECT_FALSE(timeline->isPlaying());
    host->panelWindow()->close();
}

// The panel sizes its window once it is in it, growing it downwards from where the host put it.
TEST(HostWindow, ThePanelAndItsStripStayTogetherOnTheScreenWhenThePanelSizesItsWindow)
{
    auto timeline = FCPXTimeline::make(3600, 100, 600);
    auto host = HostWindow::make(std::make_shared<View>(), timeline);
    auto& panel = host->panelWindow();
    auto& strip = host->timelineWindow();
    const Rect visible = panel->screen()->visibleFrame();
    // The strip must sit directly under the panel at the same width, and the pair together must
    // lie wholly within the visible frame.
    auto check = [&](const char* when) {
        const Rect p = panel->frame();
        const Rect s = strip->frame();
        EXPECT_EQ(s, Rect(p.minX(), p.minY() - HostWindow::timelineHeight, p.width(), HostWindow::timelineHeight))
            << when;
        EXPECT_EQ(host->frame().intersection(visible), host->frame()) << when;
    };
    panel->setContentSize({ 400, 260 });
    host->show();
    check("shown");
    EXPECT_NEAR(host->frame().midX(), visible.midX(), 1);
    EXPECT_NEAR(host->frame().midY(), visible.midY(), 1);

    // Grown downwards past the bottom of the screen: moved back up, the top no higher than needed.
    panel->setContentSize({ 420, visible.height() - 100 });
    check("grown");
    // Pushed back up only as far as needed, so its bottom rests on the bottom of the visible area.
    EXPECT_EQ(host->frame().minY(), visible.minY());
    host->close();
}

TEST(ExtensionMainOptions, ReadsTheScreenshotOptionsAndRefusesMalformedOnes)
{
    auto parse = [](std::vector<std::string> arguments) {
        // Supplies a program name as argv[0], as a real command line has.
        arguments.insert(arguments.begin(), "MUVFCPXWorkflowExtension");
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        return ExtensionMainOptions::parse(static_cast<int>(argv.size()), argv.data());
    };
    auto none = parse({});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->screenshotPath);
    // Options it does not know, such as `-platform`, are passed over rather than refused.
    auto shot = parse({ "--screenshot", "/tmp/panel.png", "--screenshot-delay", "0.5", "-platform", "offscreen" });
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->screenshotPath, "/tmp/panel.png");
    EXPECT_DOUBLE_EQ(shot->screenshotDelay, 0.5);
    // A missing value, a non-number, a negative delay and NaN are each refused.
    for (auto bad : std::vector<std::vector<std::string>> { { "--screenshot" }, { "--screenshot-delay", "soon" },
             { "--screenshot-delay", "-1" }, { "--screenshot-delay", "nan" } })
        EXPECT_FALSE(parse(bad)) << bad[0];
}
