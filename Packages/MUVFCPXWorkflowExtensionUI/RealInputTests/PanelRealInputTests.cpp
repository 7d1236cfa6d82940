// The panel on a real X server, read back from the screen as a person sees it.
#include "MainApplicationStandIn/SimulatedTimeline.hpp"
#include "PanelHarness/ConnectedPanel.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "QRVKUtils/Logging/Log.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

using namespace platform;
namespace real = platform::test::real;

namespace {

// The white columns the screen shows in the scrubber's middle rows, and the columns whose colour is not
// the strip's colour at its right end (the bar before the line, the line, the regions' markers).
struct StripReading {
    std::vector<int> white;
    int unlikeTheEnd = 0;
};

StripReading readStrip(const VURIV::TimelineScrubberView& scrubber)
{
    const Rect bounds = scrubber.bounds();
    const Rect band(bounds.minX(), bounds.midY() - 2, bounds.width(), 4);
    const auto pixels = real::screenPixels(scrubber, band);
    const auto a = real::screenPoint(scrubber, { band.minX(), band.minY() });
    const auto b = real::screenPoint(scrubber, { band.maxX(), band.maxY() });
    const int width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
    StripReading reading;
    if (pixels.size() != std::size_t(width * height) || height == 0)
        return reading;
    for (int x = 0; x < width; ++x) {
        bool white = true;
        for (int y = 0; y < height; ++y) {
            const unsigned pixel = pixels[std::size_t(y * width + x)];
            white = white && (pixel >> 16 & 0xff) > 0xd0 && (pixel >> 8 & 0xff) > 0xd0 && (pixel & 0xff) > 0xd0;
        }
        if (white)
            reading.white.push_back(x);
    }
    // Clear of the rounded corners.
    const unsigned end = pixels[std::size_t(height / 2 * width + width - 6)];
    for (int x = 6; x < width - 6; ++x)
        reading.unlikeTheEnd += pixels[std::size_t(height / 2 * width + x)] != end ? 1 : 0;
    return reading;
}

// The scrubber's whole 4-point line on the screen, at the strip's end or at its start.
void expectLineAtAnEdge(const VURIV::TimelineScrubberView& scrubber, const char* step, bool atEnd)
{
    SCOPED_TRACE(step);
    const Rect bounds = scrubber.bounds();
    // The time is kept at once, the line laid out on the main queue after it, then drawn.
    ASSERT_TRUE(test::spinMainLoopUntil([&] {
        const double x = scrubber.scrubberLayer()->playheadLayer()->frame().minX();
        return atEnd ? x >= bounds.width() - 5 : x <= 0;
    }));
    ASSERT_TRUE(real::settle());
    const int width = int(real::screenPixels(scrubber, { bounds.minX(), bounds.midY(), bounds.width(), 1 }).size());
    const StripReading reading = readStrip(scrubber);
    ASSERT_FALSE(reading.white.empty()) << "no playhead on the screen";
    EXPECT_GE(reading.white.size(), 3u);
    if (atEnd)
        EXPECT_GE(reading.white.back(), width - 2) << ::testing::PrintToString(reading.white);
    else
        EXPECT_LE(reading.white.front(), 1) << ::testing::PrintToString(reading.white);
}

// Shows the panel with the keyboard and, once it has readied its play button (a moment after it
// loaded, so that nothing takes the keyboard from under a test's keys later), connects a stand-in; the
// sync's ticks do nothing from then on, however long the test takes (the stand-in's frame rate stays, so
// the timer is not made anew). Done when everything sent so far is recorded: the connection's own
// requests, a tick's before its handler went, and a reload's, sent after them.
::testing::AssertionResult connectWithoutTicks(PanelHarness::ConnectedPanel& session)
{
    if (!session.show() || !real::showAndFocus(*session.window->panelWindow()))
        return ::testing::AssertionFailure() << "the panel's window did not show";
    auto window = session.window->panelWindow();
    if (!test::spinMainLoopUntil([&] { return window->firstResponder() == session.panel->playButton; }, 20))
        return ::testing::AssertionFailure() << "the panel did not ready its play button";
    MainApplicationStandIn::StandInConfiguration configuration;
    configuration.frameDuration = CMTime::make(60, 1);
    if (!session.connectShown(configuration, 20) || !real::settle())
        return ::testing::AssertionFailure() << "the panel did not connect";
    auto& record = session.model->record();
    if (!test::spinMainLoopUntil([&] {
            const auto calls = record.calls();
            return std::count_if(calls.begin(), calls.end(), [](const auto& call) {
                return call.selector == "muvRemoteTimelineFPSWithCompletionHandler:";
            }) >= 2;
        }))
        return ::testing::AssertionFailure() << "the connection's requests did not come";
    session.panel->syncTimer()->setEventHandler([] {});
    session.panel->playheadSync()->queue()->sync([] {});
    const auto reload = record.count();
    session.panel->handleTimelineReloadButton(session.panel->reloadTimelineButton);
    if (!record.waitForCall("muvRemoteTimelineFPSWithCompletionHandler:", 20, reload))
        return ::testing::AssertionFailure() << "the reload's requests did not come";
    return ::testing::AssertionSuccess();
}

// Lets the sync queue take what the scrubber gave it, the editor report its moves and the queue take
// those reports.
void settleSync(PanelHarness::ConnectedPanel& session)
{
    const auto sync = session.panel->playheadSync()->queue();
    sync->sync([] {});
    session.timeline->notificationQueue()->sync([] {});
    sync->sync([] {});
}

// The calls sent to the main application since the record held `mark` calls, each as its selector and
// last argument. Everything sent so far is recorded once a reload's requests, sent after it, are.
std::vector<std::string> sentSince(PanelHarness::ConnectedPanel& session, std::size_t mark)
{
    auto& record = session.model->record();
    const auto reload = record.count();
    session.panel->handleTimelineReloadButton(session.panel->reloadTimelineButton);
    EXPECT_TRUE(record.waitForCall("muvRemoteTimelineFPSWithCompletionHandler:", 20, reload));
    const auto calls = record.calls();
    std::vector<std::string> sent;
    for (auto call = calls.begin() + std::ptrdiff_t(std::min(mark, calls.size())); call != calls.end(); ++call) {
        if (call->selector == "muvRemoteTimelineDurationWithCompletionHandler:")
            break;
        sent.push_back(call->selector + (call->arguments.empty() ? "" : " " + call->arguments.back()));
    }
    return sent;
}

} // namespace

// The version text of the extension's bundle shows whole, in a release build and in a debug one
// (whose text is longer): every column of it is drawn, none cut at the field's ends.
TEST(PanelRealInput, TheVersionTextShowsWholeInEveryBuildFlavour)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    static test::TestFolder folder;
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    UserDefaults::setRoot(folder.path() / "preferences");
    // What the extension's Info.plist says of itself.
    const ValueDictionary info { { "CFBundleIdentifier", Value("com.muvola.test.version." + std::to_string(getpid())) },
        { "CFBundleName", Value("MUV Audio Zuvavu") }, { "CFBundleShortVersionString", Value("1.0.0") },
        { "CFBundleVersion", Value("1") } };
    Bundle::setMain(Bundle::make(folder.path() / "Panel.appex", info));
    const auto flavour = QRVKUtils::Log::buildConfig();

    struct Case {
        QRVKUtils::BuildConfig config;
        const char* text;
    };
    for (const auto& c : { Case { QRVKUtils::BuildConfig::release, "MUV Audio Zuvavu 1.0.0  (Build 1)" },
             Case { QRVKUtils::BuildConfig::debug, "MUV Audio Zuvavu 1.0.0 DEBUG (Build 1)" } }) {
        SCOPED_TRACE(c.text);
        QRVKUtils::Log::setBuildConfig(c.config);
        PanelHarness::ConnectedPanel session;
        ASSERT_TRUE(session.show());
        auto& window = *session.window->panelWindow();
        ASSERT_TRUE(real::showAndFocus(window));
        ASSERT_TRUE(real::settle());
        auto& field = *session.panel->versionField;
        ASSERT_EQ(field.stringValue(), c.text);

        // The columns of the field where the light text shows on the dark panel.
        const Rect bounds = field.bounds();
        const auto a = real::screenPoint(field, { bounds.minX(), bounds.minY() });
        const auto b = real::screenPoint(field, { bounds.maxX(), bounds.maxY() });
        const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
        const int width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
        const auto pixels = real::screenPixels(left, top, width, height);
        ASSERT_EQ(pixels.size(), std::size_t(width * height));
        int first = width, last = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixels[std::size_t(y * width + x)] >> 8 & 0xff) > 120) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, first) << "no text on the screen";
        const double needed = sizeWithAttributes(c.text, field.cell()->titleAttributes()).width;
        EXPECT_LT(last, width - 1) << "cut at the right";
        EXPECT_GE(last - first + 1, needed - 3) << "drawn " << last - first + 1 << " of " << needed;
        session.close();
    }
    QRVKUtils::Log::setBuildConfig(flavour);
    test::spinMainLoopUntilQueuedWorkRan();
}

// The scrubber dragged with the pointer: the editor's playhead follows it, and each position goes to
// the main application as a move, with nothing else sent (the editor's reports of those moves are the
// panel's own).
TEST(PanelRealInput, DraggingTheScrubberMovesTheEditorsPlayheadAndSendsEachPosition)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    static test::TestFolder folder;
    PanelHarness::prepareProcess(folder.path(), "com.muvola.test.scrub");
    PanelHarness::ConnectedPanel session;
    ASSERT_TRUE(connectWithoutTicks(session));
    auto& scrubber = *session.panel->timelineScrubberView;
    const auto mark = session.model->record().count();

    const Rect bounds = scrubber.bounds();
    real::drag(real::screenPoint(scrubber, { bounds.width() * 0.25, bounds.midY() }),
        real::screenPoint(scrubber, { bounds.width() * 0.5, bounds.midY() }));
    ASSERT_TRUE(real::settle());
    settleSync(session);
    const double at = scrubber.time();
    EXPECT_GT(at, 0);
    EXPECT_EQ(session.timeline->playheadTime(),
        CMTime::makeWithSeconds(PanelHarness::ConnectedPanel::sequenceStart + at, 2400));
    const auto sent = sentSince(session, mark);
    ASSERT_GE(sent.size(), 2u) << ::testing::PrintToString(sent);
    for (const auto& call : sent)
        EXPECT_EQ(call.rfind("muvRemoteMovePlayheadTo: ", 0), 0u) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent.back(), "muvRemoteMovePlayheadTo: " + MainApplicationStandIn::decimalText(at));
    session.close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// The scrubber by keyboard alone: Tab reaches it and rings it, and Right and End each move the editor's playhead
// and send the position to the main application once, with nothing else sent; the strip shows the line
// where the keys left it, and Home brings it back to the start.
TEST(PanelRealInput, TabReachesTheScrubberAndItsKeysMoveTheEditorsPlayheadAndSendEachPosition)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    static test::TestFolder folder;
    PanelHarness::prepareProcess(folder.path(), "com.muvola.test.scrub-keys");
    PanelHarness::ConnectedPanel session;
    ASSERT_TRUE(connectWithoutTicks(session));
    auto& window = *session.window->panelWindow();
    const auto scrubber = session.panel->timelineScrubberView;
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return scrubber->duration() == 300; }, 10));
    // Tab as a person presses it, until the strip has the keyboard: at most once round the loop.
    const std::size_t stops = window.keyViewLoop().size();
    for (std::size_t i = 0; i <= stops && window.firstResponder() != scrubber; ++i) {
        real::key("Tab");
        ASSERT_TRUE(real::settle());
    }
    ASSERT_EQ(window.firstResponder(), scrubber) << "Tab never reached the scrubber in " << stops << " stops";
    EXPECT_EQ(window.focusRingView(), scrubber);
    // Its ring shows whole round it, in the panel's dark look, once the window has drawn again.
    EXPECT_EQ(real::focusRingGaps(*scrubber), "");
    const auto mark = session.model->record().count();

    struct Press {
        const char* key;
        double to;
    };
    std::vector<std::string> expected;
    for (const auto& press : { Press { "Right", scrubber->time() + 1 }, Press { "End", 300 } }) {
        SCOPED_TRACE(press.key);
        real::key(press.key);
        ASSERT_TRUE(real::settle());
        EXPECT_DOUBLE_EQ(scrubber->time(), press.to);
        settleSync(session);
        EXPECT_EQ(session.timeline->playheadTime(),
            CMTime::makeWithSeconds(PanelHarness::ConnectedPanel::sequenceStart + press.to, 2400));
        expected.push_back("muvRemoteMovePlayheadTo: " + MainApplicationStandIn::decimalText(press.to));
    }
    expectLineAtAnEdge(*scrubber, "after End", true);
    EXPECT_EQ(sentSince(session, mark), expected);

    real::key("Home");
    ASSERT_TRUE(real::settle());
    expectLineAtAnEdge(*scrubber, "after Home", false);
    settleSync(session);
    EXPECT_EQ(
        session.timeline->playheadTime(), CMTime::makeWithSeconds(PanelHarness::ConnectedPanel::sequenceStart, 2400));
    session.close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// The scrubber's playhead as the screen shows it, at the timeline's end (⏭, and a drag past the right
// edge) and at its start (⏮): a white line inside the strip each time. Once MUV has gone, the strip
// shows no line and no bar.
TEST(PanelRealInput, TheScrubbersPlayheadShowsAtBothEndsAndGoesWithMUV)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    static test::TestFolder folder;
    PanelHarness::prepareProcess(folder.path(), "com.muvola.test.scrubber-ends");
    PanelHarness::ConnectedPanel session;
    MainApplicationStandIn::StandInConfiguration configuration;
    configuration.duration = 300;
    ASSERT_TRUE(session.connect(configuration, 20));
    auto& window = *session.window->panelWindow();
    ASSERT_TRUE(real::showAndFocus(window));
    ASSERT_TRUE(real::settle());
    auto& scrubber = *session.panel->timelineScrubberView;
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return scrubber.duration() == configuration.duration; }, 10));
    const Rect bounds = scrubber.bounds();

    ASSERT_TRUE(real::clickAndSettle(*session.panel->seekToEndButton));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return scrubber.time() == configuration.duration; }, 10));
    expectLineAtAnEdge(scrubber, "after ⏭", true);

    ASSERT_TRUE(real::clickAndSettle(*session.panel->seekToStartButton));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return scrubber.time() == 0; }, 10));
    expectLineAtAnEdge(scrubber, "after ⏮", false);

    real::drag(real::screenPoint(scrubber, { bounds.width() * 0.5, bounds.midY() }),
        real::screenPoint(scrubber, { bounds.maxX() + 40, bounds.midY() }));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return scrubber.time() == configuration.duration; }, 10));
    expectLineAtAnEdge(scrubber, "after a drag past the end", true);

    // Half way, where the bar covers half the strip, MUV goes.
    real::drag(real::screenPoint(scrubber, { bounds.width() * 0.4, bounds.midY() }),
        real::screenPoint(scrubber, { bounds.width() * 0.5, bounds.midY() }));
    ASSERT_TRUE(test::spinMainLoopUntil([&] {
        const double x = scrubber.scrubberLayer()->playheadLayer()->frame().minX();
        return !scrubber.isDragging() && x > bounds.width() * 0.3 && x < bounds.width() * 0.7;
    }));
    ASSERT_TRUE(real::settle());
    ASSERT_FALSE(readStrip(scrubber).white.empty()) << "no playhead before MUV goes";
    session.client->invalidate();
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !session.panel->clientConnected(); }, 20));
    ASSERT_TRUE(real::settle());
    const auto gone = readStrip(scrubber);
    EXPECT_TRUE(gone.white.empty()) << "a playhead without MUV: " << ::testing::PrintToString(gone.white);
    EXPECT_EQ(gone.unlikeTheEnd, 0) << "a bar without MUV";
    session.close();
    test::spinMainLoopUntilQueuedWorkRan();
}
