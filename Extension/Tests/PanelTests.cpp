// The panel as the host runs it, against a main application on the real link (a ServiceClient in this
// process over the named host's socket).
#include "PanelFixture.hpp"

#include "MUVFCPBridge/MUVFCPBridgeBackgroundView.hpp"
#include "MUVFCPBridge/MUVFCPBridgeContainerViewController.hpp"

#include "MUVFCPXWorkflowExtension/ViewController/FCPExtensionViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutActionViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/InterfaceClasses.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"
#include "MUVIcon/Action.hpp"
#include "MUVIcon/Logo.hpp"
#include "MUVIcon/MUVIcon.hpp"
#include "MUVIcon/Zuvavu.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "MUVXPC/ServiceClient.hpp"
#include "MUVXPC/ServiceHost.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberLayer.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace panelTests;
using namespace platform;
using MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController;
using platform::test::spinMainLoopUntil;

TEST_F(PanelTest, StartsDisconnectedInTheHostWindowAndReadiesThePlayButton)
{
    // The start time is taken before showPanel, so the wait measured later covers the whole way
    // from showing the panel to the play button taking focus.
    const auto started = std::chrono::steady_clock::now();
    showPanel();
    ASSERT_TRUE(panel->isViewLoaded());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->clientConnected());
    expectControlsEnabled(*panel, false);
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is disconnected");
    EXPECT_EQ(panel->muvRemoteStatusButton->toolTip(), "Disconnected");
    EXPECT_EQ(panel->muvRemoteStatusButton->image(), MUVIcon::Logo::muvAppDisabled());
    EXPECT_EQ(panel->connectionStatusImageView->image(), MUVIcon::statusNone());
    EXPECT_TRUE(panel->timelineSync());
    EXPECT_EQ(panel->timelineSyncButton->state(), ControlStateValue::on);
    EXPECT_TRUE(panel->uiView && !panel->uiView->isHidden());
    EXPECT_TRUE(panel->dragInView && panel->dragInView->isHidden());
    EXPECT_EQ(panel->dragInSendOnlySettingsView->title(), "Send session data");
    EXPECT_EQ(panel->importProjectView->controller()->title(), "Import Project");
    // The panel runs its own link host, and it is already resumed while no main application is
    // connected.
    EXPECT_TRUE(panel->xpcHost() && panel->xpcHost()->isResumed());
    // The window fits the panel.
    EXPECT_EQ(window->panelWindow()->contentView()->frame().size, panel->view()->frame().size);

    auto& panelWindow = *window->panelWindow();
    // Right after showing, the play button must not yet be first responder, so the wait below
    // proves a deferred move of the focus rather than one made at once.
    EXPECT_NE(panelWindow.firstResponder(), panel->playButton);
    ASSERT_TRUE(spinMainLoopUntil([&] { return panelWindow.firstResponder() == panel->playButton; }, 20));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // At least 0.29 seconds must pass between the start and the play button getting focus, so the
    // focus is given late on purpose rather than in the same turn of the loop.
    EXPECT_GE(waited, 0.29);

    // keepScreenshot returns where the picture was kept; an empty path would mean nothing was
    // written. The timeline strip's picture is kept without checking its path.
    const auto path = keepScreenshot(panelWindow, "PanelDisconnected");
    EXPECT_FALSE(path.empty());
    keepScreenshot(*window->timelineWindow(), "HostTimelineStrip");
}

// Whatever size the container grows to, the panel's view keeps its own size and sits at the
// centre. For a growth of 300 by 120 the expected origin is (150, 60).
TEST_F(PanelTest, TheBridgeViewKeepsItsSizeCentredWhenItsContainerGrows)
{
    showPanel();
    auto& container = *this->container->view();
    const Size size = panel->view()->frame().size;
    // The second growth is odd in both directions, so the halves of 41 and 7 are compared exactly
    // as the expected rectangle computes them.
    for (Size grown : { Size { size.width + 300, size.height + 120 }, Size { size.width + 41, size.height + 7 } }) {
        container.setFrameSize(grown);
        // The tree is laid out after each resize so the panel's frame reflects the new container
        // size before it is read.
        Window::layoutTree(container);
        EXPECT_EQ(panel->view()->frame(),
            Rect((grown.width - size.width) / 2, (grown.height - size.height) / 2, size.width, size.height))
            << grown.width << " × " << grown.height;
    }
}

// Without the main application every control of the panel that needs it looks disabled, not only
// takes no input: the transport buttons, reload, the search field and the search button are drawn
// dimmed against the same panel connected.
TEST_F(PanelTest, DisconnectedControlsLookDisabled)
{
    showPanel();
    ASSERT_FALSE(panel->clientConnected());
    auto& search = *panel->searchActionView->controller();
    // Search mode: the field shows its placeholder and the search button its image.
    search.setTriggerMode(false);
    // Each probe pairs a view with a name that SCOPED_TRACE prints when that view fails.
    struct Probe {
        const char* what;
        std::shared_ptr<View> view;
    };
    const Probe probes[] = {
        { "seek to start", panel->seekToStartButton },
        { "previous marker", panel->previousMarkerButton },
        { "step back", panel->stepBackButton },
        { "play", panel->playButton },
        { "step forward", panel->stepForwardButton },
        { "next marker", panel->nextMarkerButton },
        { "seek to end", panel->seekToEndButton },
        { "reload", panel->reloadTimelineButton },
        { "search field", search.searchField },
        { "search button", search.searchButton },
    };
    auto& panelWindow = *window->panelWindow();
    // How far the brightest pixel inside the view stands out from the view's own corner, inside its
    // border.
    auto ink = [&](const qt::Bitmap& picture, const View& view) {
        // The view's bounds are turned into window coordinates and shrunk by 3 points on each
        // side, so the control's border does not count as ink.
        const Rect r = view.convertRectToView(view.bounds(), nullptr).insetBy(3, 3);
        // Bitmap rows count down from the top, while window coordinates count up from the bottom,
        // so the content height is used to flip y.
        const double height = panelWindow.contentView()->frame().height();
        // Brightness here is the plain sum of the three channels of one pixel.
        auto lum = [&](int x, int y) {
            const auto c = picture.colorAt(x, y);
            return c.red + c.green + c.blue;
        };
        // The first row inside the rectangle. With a content height of 200 and a top edge at y =
        // 150, scanning starts at row 50.
        const int top = int(height - r.maxY());
        // The pixel at the rectangle's top-left corner is taken as the background that every other
        // pixel is measured against.
        const double ground = lum(int(r.minX()), top);
        // best starts at 0, so pixels darker than the corner never raise the result.
        double best = 0;
        for (int y = top; y < int(height - r.minY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x)
                best = std::max(best, lum(x, y) - ground);
        return best;
    };
    // At a scale of 1, one bitmap pixel is one point, which the ink lambda assumes because it
    // applies no scale.
    panelWindow.setBackingScaleFactor(1);
    keepScreenshot(panelWindow, "PanelDisconnectedSearchMode");
    const auto disconnected = panelWindow.renderContent();
    // Enabling the panel by hand gives it the connected look without a link, so both renderings
    // differ only in the enabled state.
    panel->setEnabled(true);
    const auto connected = panelWindow.renderContent();
    ASSERT_TRUE(disconnected && connected);
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.what);
        ASSERT_TRUE(probe.view);
        const double live = ink(connected->bitmap(), *probe.view), dimmed = ink(disconnected->bitmap(), *probe.view);
        // A live control must stand out by more than 0.6, so an empty or blank probe cannot pass
        // the dimming check trivially.
        EXPECT_GT(live, 0.6) << live;
        // Dimmed ink must be under 70% of the live ink: for a live value of 1.2, the disconnected
        // value must stay below 0.84.
        EXPECT_LT(dimmed, live * 0.7) << dimmed << " against " << live;
    }
}

TEST_F(PanelTest, ConnectingRequestsTheTimelineAndShowsTheRegionsDisconnectingReturnsToTheFirstState)
{
    // The log is captured so the disconnection below can be checked for error entries.
    test::LogCapture quiet;
    showPanel();
    // The recording model answers for the main application and counts each request it gets by
    // name.
    auto model = std::make_shared<RecordingModel>();
    // Of the nine elements only four become markers, in order Intro, Verse, Three and Five. The
    // unnamed region, the start with a leading blank, the NaN start, the infinite duration and the
    // non-region element are left out. Colours that are not exactly four plain comma-separated
    // numbers come out black.
    model->summary = R"(<?xml version="1.0" encoding="utf-8"?>
<summary>
  <region start="0" duration="4.5" name="Intro" color="1,0,0,1"/>
  <region start="12.5" duration="3" name="Verse" color="0, 1, 0, 1"/>
  <region start="20" duration="2" color="0,0,1,1"/>
  <region start=" 30" duration="2" name="Blank" color="0,0,1,1"/>
  <region start="nan" duration="2" name="NaN" color="0,0,1,1"/>
  <region start="40" duration="inf" name="Inf" color="0,0,1,1"/>
  <region start="50" duration="1" name="Three" color="0,0,1"/>
  <region start="60" duration="1" name="Five" color="0,0,1,1,1"/>
  <other start="70" duration="1" name="Other" color="0,0,1,1"/>
</summary>)";
    // connect registers the model with the panel's host and returns the client end of that link.
    auto client = connect(model);
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    expectControlsEnabled(*panel, true);
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");
    EXPECT_EQ(panel->muvRemoteStatusButton->image(), MUVIcon::Logo::muvApp());
    EXPECT_EQ(panel->connectionStatusImageView->image(), MUVIcon::statusAvailable());

    // Markers and the duration arrive asynchronously after the connection, so the test waits for
    // both: four markers and a scrubber duration of 300.
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return markers(*panel).size() == 4 && panel->timelineScrubberView->duration() == 300; }, 10));
    // The frame rate twice: once with the timeline, once more for the sync timer.
    ASSERT_TRUE(spinMainLoopUntil([&] { return model->count("fps") == 2; }, 20));
    // The duration and the summary are each asked for exactly once, however many times the frame
    // rate is requested.
    EXPECT_EQ(model->count("duration"), 1);
    EXPECT_EQ(model->count("summary"), 1);
    auto shown = markers(*panel);
    ASSERT_EQ(shown.size(), 4u);
    const Color black = Color::calibratedRGB(0, 0, 0, 1);
    EXPECT_EQ(shown[0].name, "Intro");
    EXPECT_EQ(shown[0].duration, 4.5);
    EXPECT_EQ(shown[0].color, Color::calibratedRGB(1, 0, 0, 1));
    EXPECT_EQ(shown[1].name, "Verse");
    EXPECT_EQ(shown[1].time, 12.5);
    EXPECT_EQ(shown[1].color, black) << "blanks after the commas leave one number";
    EXPECT_EQ(shown[2].name, "Three");
    EXPECT_EQ(shown[2].color, black);
    EXPECT_EQ(shown[3].name, "Five");
    EXPECT_EQ(shown[3].color, black);
    keepScreenshot(*window->panelWindow(), "PanelConnected");

    // Earlier entries are dropped, so only what the disconnection logs is checked for errors.
    quiet.clear();
    // Invalidating the client ends the link from the main application's side, as when it quits.
    client->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !panel->clientConnected(); }, 10));
    expectControlsEnabled(*panel, false);
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is disconnected");
    // Disconnecting clears the markers as well as disabling the controls.
    EXPECT_TRUE(markers(*panel).empty());
    // MUV going away is news, not a fault.
    for (const auto& entry : quiet.entries())
        EXPECT_NE(entry.type, LogType::error) << entry.message;
    // The invalidation handler is expected to leave an entry that names it.
    EXPECT_TRUE(quiet.contains("invalidationHandler"));

    // A new registration connects the same panel again.
    auto again = connect(model);
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    again->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !panel->clientConnected(); }, 10));
}

// A summary or a share's envelope that its reader refuses is said once, with the reader's reason.
TEST_F(PanelTest, RepliesTheirReaderRefusesAreSaidWithTheReason)
{
    test::LogCapture log;
    showPanel();
    auto model = std::make_shared<RecordingModel>();
    // The summary is not XML at all and the share reply is cut off mid-tag, so both readers refuse
    // what they get.
    model->summary = "regions";
    model->shareReply = "<muvremote><properties";
    auto client = connect(model);
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    const std::string xml = "<fcpxml version=\"1.10\"/>";
    // Dropping a minimal project sends a share request; the model answers it with the broken
    // envelope set above.
    EXPECT_TRUE(panel->handleDragEvent(std::make_shared<const Data>(xml.begin(), xml.end()), 0));
    for (const std::string line : { "Timeline summary refused: ", "Share reply refused: " }) {
        // Each refusal is awaited separately, because the summary and the share reply arrive at
        // different times.
        EXPECT_TRUE(spinMainLoopUntil([&] { return log.contains(line); }, 10)) << line;
        for (const auto& message : log.messages()) {
            if (const auto at = message.find(line); at != std::string::npos) {
                // Text must follow the prefix in each matching message; that text is the reader's
                // reason.
                EXPECT_GT(message.size(), at + line.size()) << "no reason: " << message;
            }
        }
        // Each refusal is logged exactly once.
        EXPECT_EQ(log.count(line), 1u) << line;
    }
    client->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !panel->clientConnected(); }, 10));
}

TEST_F(PanelTest, PreferencesLoadAsTrueWhenMissingAndAreSavedOnTeardown)
{
    showPanel();
    EXPECT_TRUE(panel->timelineSync());
    // Trigger mode also starts as true when nothing is stored.
    EXPECT_TRUE(panel->searchActionView->controller()->triggerMode());
    panel->setTimelineSync(false);
    panel->searchActionView->controller()->setTriggerMode(false);
    // The log is captured only from here, so the entry checked below comes from teardown and not
    // from the setters above.
    test::LogCapture log;
    // Closing the window and then dropping it runs the panel's teardown, where the preferences are
    // written.
    window->close();
    window.reset();
    auto defaults = UserDefaults::standard();
    // The entry names the defaults object, not where its file lies.
    EXPECT_TRUE(log.contains(defaults->debugDescription() + " setting timelineSync to false"));
    // Both preferences are stored as booleans under their own keys.
    EXPECT_EQ(defaults->object("timelineSync"), Value(false));
    EXPECT_EQ(defaults->object("triggerMode"), Value(false));

    // A new panel loads what was saved.
    showPanel();
    EXPECT_FALSE(panel->timelineSync());
    EXPECT_EQ(panel->timelineSyncButton->state(), ControlStateValue::off);
    EXPECT_FALSE(panel->searchActionView->controller()->triggerMode());
}

// A person's choice reaches the disk soon after it is made, while the panel stays open: what a crash
// then would leave.
TEST_F(PanelTest, PreferencesReachTheDiskWhenChangedNotOnlyOnTeardown)
{
    showPanel();
    // The panel is connected first, as it is when a person uses these controls.
    auto client = connect(std::make_shared<RecordingModel>());
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    const auto path = UserDefaults::standard()->filePath();
    // Each check reads the property list from disk afresh; a read error counts as "not yet", so
    // the wait continues while the file is missing or partly written.
    auto fileHolds = [&](const char* key, bool value) {
        try {
            auto stored = PropertyList::readFile(path);
            auto found = stored.find(key);
            return found && *found == Value(value);
        } catch (const Error&) {
            return false;
        }
    };
    // As a click on the lock leaves it: off, then its action.
    panel->timelineSyncButton->setState(ControlStateValue::off);
    panel->handleTimelineSync(panel->timelineSyncButton);
    ASSERT_FALSE(panel->timelineSync());
    EXPECT_TRUE(spinMainLoopUntil([&] { return fileHolds("timelineSync", false); }, 10));
    auto search = panel->searchActionView->controller();
    // Pressing the search-mode button leaves trigger mode, turning the stored true into false.
    search->handleTriggerModeButton(search->searchModeButton);
    ASSERT_FALSE(panel->searchActionView->controller()->triggerMode());
    EXPECT_TRUE(spinMainLoopUntil([&] { return fileHolds("triggerMode", false); }, 10));
    // The panel is still shown, so the saves above did not come from teardown.
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(PanelTest, TeardownWithdrawsTheHostAndNoHandlerRunsAfterwards)
{
    test::LogCapture log;
    showPanel();
    auto model = std::make_shared<RecordingModel>();
    auto client = connect(model);
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    // Waiting for the second frame-rate request means the sync timer exists, so its clearing at
    // teardown is actually tested.
    ASSERT_TRUE(spinMainLoopUntil([&] { return model->count("fps") == 2; }, 20));

    window->close();
    window.reset();
    EXPECT_FALSE(panel->isVisible());
    // Teardown removes the view from its superview and clears the search delegate, the import
    // action handler and the sync timer.
    EXPECT_FALSE(panel->view()->superview()) << "the panel's view leaves the tree";
    EXPECT_FALSE(panel->searchActionView->controller()->delegate());
    EXPECT_FALSE(panel->importProjectView->controller()->actionHandler());
    EXPECT_FALSE(panel->syncTimer());

    // The main application goes away: no handler of the torn-down panel runs.
    log.clear();
    // The link is ended only after teardown, so any handler that still ran would log after
    // log.clear.
    client->invalidate();
    // A fixed spin is used because the expected result is that nothing happens.
    test::spinMainLoop(0.3);
    EXPECT_TRUE(panel->clientConnected()) << "teardown leaves the state; no disconnection reached the panel";
    EXPECT_FALSE(log.contains("invalidationHandler"));

    // The name is withdrawn: registering with it fails.
    std::optional<bool> registered;
    // The callback records whether registering under the host's name succeeded; the test waits for
    // that answer and then expects failure.
    auto late = connect(model, [&](const MachXPCService::Result& result) { registered = result.taken(); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return registered.has_value(); }, 10));
    EXPECT_FALSE(*registered);
}

namespace {

// Keeps the replace request's reply unsent, so the panel's side waits for it.
class ReplyKeepingModel : public RecordingModel {
public:
    // The reply is stored instead of called, so the request stays unanswered and whatever the
    // reply holds stays alive.
    void muvRemoteReplaceSelectedRegionsWithCompletionHandler(std::function<void()> reply) override
    {
        // The lock guards the list, because keptCount is read from the test's main thread.
        std::lock_guard lock(m_mutex);
        m_kept.push_back(std::move(reply));
    }
    std::size_t keptCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_kept.size();
    }

private:
    mutable std::mutex m_mutex;
    // Replies kept here are never called; they go away with the model.
    std::vector<std::function<void()>> m_kept;
};

// A view that tells on which thread it went away.
class ReleaseProbe : public View {
public:
    // A 1×1 view whose only role is to report its destruction through the shared counter.
    explicit ReleaseProbe(std::shared_ptr<std::atomic<int>> seen)
        : View(Rect(0, 0, 1, 1))
        , m_seen(std::move(seen))
    {
    }
    // 1 means it was destroyed on the main thread, 2 on any other thread; 0 in the counter means
    // it still exists.
    ~ReleaseProbe() override { *m_seen = isMainThread() ? 1 : 2; }

private:
    std::shared_ptr<std::atomic<int>> m_seen;
};

} // namespace

// The link drops an unanswered reply on its own thread when the connection ends, maybe after the main
// thread has let go of the panel: the panel must still go away on the main thread.
TEST_F(PanelTest, APanelLastHeldByAReplyGoesAwayOnTheMainThread)
{
    showPanel();
    auto model = std::make_shared<ReplyKeepingModel>();
    auto client = connect(model);
    ASSERT_TRUE(spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    auto released = std::make_shared<std::atomic<int>>(0);
    // The probe becomes a subview, so it goes away when the panel's view does.
    panel->view()->addSubview(std::make_shared<ReleaseProbe>(released));
    // The replace request's reply is kept by the model, so the link holds a pending reply that
    // keeps the panel alive.
    panel->handleReplaceButton(panel->replaceButton);
    ASSERT_TRUE(spinMainLoopUntil([&] { return model->keptCount() == 1; }, 20));

    // The link's queue waits until the main thread has let go of everything.
    auto open = std::make_shared<std::atomic<bool>>(false);
    // The blocking task keeps the link's queue busy until the test sets open. The 20-second
    // deadline ends the loop even if the test fails first.
    panel->xpcHost()->connection()->queue()->async([open] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!*open && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    });
    // Every reference the test holds is dropped, leaving the pending reply as the panel's last
    // owner.
    window->close();
    window.reset();
    container.reset();
    panel.reset();
    // All queued main-thread work runs, so a release deferred to the main loop would have happened
    // by now.
    ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
    EXPECT_EQ(*released, 0) << "the unanswered reply keeps the panel";
    *open = true;
    ASSERT_TRUE(spinMainLoopUntil([&] { return *released != 0; }, 20));
    EXPECT_EQ(*released, 1) << "the panel went away on the link's thread";
    client->invalidate();
}

TEST_F(PanelTest, SelectionAndSyncButtonsAreImageButtonsWithTheirImagesTypesAndTooltips)
{
    showPanel();
    using namespace MUVIcon;
    struct Case {
        std::shared_ptr<VURIV::ImageButton> button;
        std::shared_ptr<Image> image, alternateImage;
        ButtonType type;
        std::string toolTip;
    };
    // Only the lock is a toggle with an active image; the other four are momentary-change buttons
    // with no alternate image.
    for (const auto& test : {
             Case { panel->timelineSyncButton, Zuvavu::lock(), Zuvavu::lockActive(), ButtonType::toggle,
                 "Lock timeline to MUV" },
             Case { panel->replaceButton, Zuvavu::replace(), nullptr, ButtonType::momentaryChange,
                 "Replace selection in MUV" },
             Case { panel->inPointButton, Zuvavu::setInPoint(), nullptr, ButtonType::momentaryChange,
                 "Set in point in MUV" },
             Case { panel->outPointButton, Zuvavu::setOutPoint(), nullptr, ButtonType::momentaryChange,
                 "Set out point in MUV" },
             Case { panel->clearSelectionButton, Zuvavu::clear(), nullptr, ButtonType::momentaryChange,
                 "Clear selection in MUV" },
         }) {
        ASSERT_TRUE(test.button);
        SCOPED_TRACE(test.toolTip);
        EXPECT_EQ(test.button->image(), test.image);
        EXPECT_EQ(test.button->alternateImage(), test.alternateImage);
        EXPECT_EQ(test.button->buttonType(), test.type);
        EXPECT_EQ(test.button->toolTip(), test.toolTip);
        // The 24-point buttons draw their image 2 points in from every side.
        EXPECT_EQ(test.button->imageSize(), (Size { 20, 20 }));
        ASSERT_TRUE(test.button->imageLayer());
        EXPECT_EQ(test.button->imageLayer()->frame(), (Rect { 2, 2, 20, 20 }));
        // Each button is half transparent while the panel is disconnected.
        EXPECT_EQ(test.button->alphaValue(), 0.5) << "disabled until the main application connects";
    }
    EXPECT_EQ(panel->controlButtons().size(), 4u);
    EXPECT_EQ(panel->reloadTimelineButton->image(), MUVIcon::Zuvavu::reload());
    EXPECT_EQ(panel->reloadTimelineButton->toolTip(), "Refresh markers from MUV");
}

TEST_F(PanelTest, DragsOverADisconnectedPanelShowTheConnectMessageAndKeepTheDropZonesHidden)
{
    showPanel();
    auto target = panel->dragTarget();
    ASSERT_TRUE(target);
    // The drag carries a new, empty pasteboard and offers copy.
    DraggingInfo drag(Pasteboard::withUniqueName(), {}, DragOperation::copy, 1);
    target->draggingEntered(drag);
    // A disconnected panel does not enter the drag-in state, so the regular interface stays shown
    // and the drop zones stay hidden.
    EXPECT_FALSE(panel->dragInState());
    EXPECT_FALSE(panel->uiView->isHidden());
    EXPECT_TRUE(panel->dragInView->isHidden());

    // The message is one shared dialog; here it is placed on the panel's own view.
    auto& message = *VURIV::StatusDialog::shared();
    ASSERT_TRUE(message.isShown());
    EXPECT_EQ(message.view()->superview(), panel->view());
    EXPECT_EQ(message.textField()->stringValue(), "Connect to MUV first");
    EXPECT_EQ(message.imageView()->image(), MUVIcon::Action::errorDown());
    // The message stays for 3 seconds unless it is restarted.
    EXPECT_EQ(message.timeToDisplay(), 3.0);
    EXPECT_EQ(message.view()->frame().midX(), panel->view()->bounds().midX()) << "centred over the panel";
    EXPECT_EQ(message.view()->frame().midY(), panel->view()->bounds().midY());
    // The first hide timer is kept so the test can show that leaving the panel replaces it.
    const auto firstTimer = message.hideTimer();
    ASSERT_TRUE(firstTimer && firstTimer->isValid());

    // Drawn once the fade-in has run its course: the message's dark panel lies over the controls.
    message.view()->layer()->removeAllAnimations();
    auto& panelWindow = *window->panelWindow();
    auto rep = panelWindow.renderContent();
    ASSERT_TRUE(rep);
    // Scale is bitmap pixels per point: a 400-point content view rendered 800 pixels wide gives 2.
    const double scale = rep->bitmap().width() / panelWindow.contentView()->frame().width();
    const Rect onWindow = message.view()->convertRectToView(message.view()->bounds(), nullptr);
    // The sample is 10 points in from the message's left edge and 4 points above its bottom, with
    // y flipped into bitmap rows.
    const auto shown = rep->bitmap().colorAt(int((onWindow.minX() + 10) * scale),
        int((panelWindow.contentView()->frame().height() - onWindow.minY() - 4) * scale));
    const Color grey = MUVUtils::MUVColor::darkModeGray();
    // Each channel must lie within 0.02 of the dark-mode grey.
    EXPECT_NEAR(shown.red, grey.redComponent(), 0.02);
    EXPECT_NEAR(shown.green, grey.greenComponent(), 0.02);
    EXPECT_NEAR(shown.blue, grey.blueComponent(), 0.02);
    keepScreenshot(panelWindow, "PanelConnectFirst");

    // Leaving the panel tells the user again: the message stays and counts its time from now.
    target->draggingExited(&drag);
    EXPECT_TRUE(message.isShown());
    EXPECT_EQ(message.view()->superview(), panel->view());
    // Leaving the panel starts a new hide timer and invalidates the old one, so the 3 seconds
    // count again from the exit.
    EXPECT_NE(message.hideTimer(), firstTimer);
    EXPECT_FALSE(firstTimer->isValid());
    EXPECT_TRUE(panel->dragInView->isHidden());
}

// The panel is clear over the host's window: the host draws its area in a grey of its own, so the
// scrubber's played part (a grey the window's default shares) stands out from what lies beside it.
TEST_F(PanelTest, TheScrubbersPlayedPartShowsAgainstTheHostsArea)
{
    showPanel();
    auto& scrubber = *panel->timelineScrubberView;
    // As a connected panel has it: a disabled scrubber shows no bar.
    scrubber.setEnabled(true);
    // A duration of 100 with the position at 50 marks half the scrubber as played.
    scrubber.setDuration(100);
    scrubber.update(50);
    const auto& bar = scrubber.scrubberLayer()->positionLayer();
    // The test waits until the played bar is exactly half the scrubber's width, for example 150
    // points of 300.
    ASSERT_TRUE(spinMainLoopUntil([&] { return bar->frame().width() == scrubber.bounds().width() / 2; }));
    // Drawn where the bar and the playhead end up, not along their way there.
    bar->removeAllAnimations();
    scrubber.scrubberLayer()->playheadLayer()->removeAllAnimations();
    auto& panelWindow = *window->panelWindow();
    auto rep = panelWindow.renderContent();
    ASSERT_TRUE(rep);
    const double height = panelWindow.contentView()->frame().height();
    const double scale = rep->bitmap().width() / panelWindow.contentView()->frame().width();
    const Rect onWindow = scrubber.convertRectToView(scrubber.bounds(), nullptr);
    // At least 2 points must lie left of the scrubber, so the "beside" sample falls on the host's
    // area and not off the window.
    ASSERT_GT(onWindow.minX(), 2);
    // Colours are sampled on the scrubber's middle row, with y flipped into bitmap rows and scaled
    // to pixels.
    const auto at
        = [&](double x) { return rep->bitmap().colorAt(int(x * scale), int((height - onWindow.midY()) * scale)); };
    // A quarter of the way in lies inside the played half.
    const auto played = at(onWindow.minX() + onWindow.width() * 0.25);
    const auto beside = at(onWindow.minX() - 2);
    const Color host = HostWindow::panelBackground();
    // The pixel beside the scrubber must match the host's own panel grey within 0.02 in red.
    EXPECT_NEAR(beside.red, host.redComponent(), 0.02);
    // The played part must differ from its surroundings by more than 0.04 in red to count as
    // visible.
    EXPECT_GT(std::abs(played.red - beside.red), 0.04) << played.red << " beside " << beside.red;
    keepScreenshot(panelWindow, "PanelPlayedPart");
}

TEST_F(PanelTest, MovesTheHostPlayheadToTheSequenceStartPlusTheRelativeTime)
{
    showPanel();
    // No main application linked and no move of the editor's reported: the timescale is not known yet,
    // and nothing moves until it is.
    panel->moveFCPPlayhead(1.5);
    EXPECT_EQ(timeline->playheadTime().seconds(), 3600);
    // The timescale is taken from the host's own playhead and stored for the panel.
    panel->fcpTimescaleStore()->set(timeline->playheadTime().timescale);
    panel->moveFCPPlayhead(1.5);
    // Now the move goes through: 3600 plus the 1.5 given is 3601.5 seconds, still in the timescale
    // of 2400.
    EXPECT_EQ(timeline->playheadTime().seconds(), 3601.5);
    EXPECT_EQ(timeline->playheadTime().timescale, 2400);
}

// Each controller also comes from an interface file, starting as its own constructor makes it and
// loading its own interface file.
TEST_F(PanelTest, TheControllersComeFromInterfaceFilesAsFromTheirOwnConstructors)
{
    // The classes are registered so that the interface parser can build objects from the class
    // names in the text.
    MUVFCPBridge::MUVFCPBridgeContainerViewController::registerClass();
    MUVFCPXWorkflowExtensionUI::registerInterfaceClasses();
    const std::string text
        = R"(<interface><objects>)"
          R"(<object id="container" class="MUVFCPBridgeContainerViewController"><string key="title">Panel</string></object>)"
          R"(<object id="panel" class="MUVFCPXWorkflowExtensionUI.MUVFCPBridgeViewController"/>)"
          R"(<object id="base" class="MUVFCPXWorkflowExtension.FCPExtensionViewController"/>)"
          R"(<object id="dragOut" class="MUVFCPXWorkflowExtensionUI.DragOutActionViewController"/>)"
          R"(<object id="search" class="MUVFCPXWorkflowExtensionUI.SearchActionViewController"/>)"
          R"(<object id="message" class="VURIV.InformationView"/>)"
          R"(</objects></interface>)";
    // The file is parsed from text and built with no owner, giving the top-level objects in the
    // order they are listed.
    auto top = InterfaceFile::parse(text, "Controllers.nib.xml", std::filesystem::temp_directory_path())
                   .instantiate(nullptr);
    ASSERT_EQ(top.size(), 6u);

    // A container made from a coder owns a panel controller just like the host's container.
    auto decodedContainer = std::dynamic_pointer_cast<MUVFCPBridge::MUVFCPBridgeContainerViewController>(top[0]);
    ASSERT_TRUE(decodedContainer);
    EXPECT_EQ(decodedContainer->title(), "Panel");
    // The interface file each controller loads (the panel's name hides the platform's getter).
    const auto nib = [](const ViewController& controller) {
        return controller.nibName() + " in "
            + (controller.nibBundle() ? controller.nibBundle()->bundlePath().string() : std::string("the main bundle"));
    };
    // A container made with the constructor is the reference for what the decoded one should hold.
    const MUVFCPBridge::MUVFCPBridgeContainerViewController made;
    ASSERT_TRUE(decodedContainer->controller());
    // The two containers hold different panel controllers that load the same interface file from
    // the same bundle.
    EXPECT_NE(decodedContainer->controller(), made.controller());
    EXPECT_EQ(nib(*decodedContainer->controller()), nib(*made.controller()));
    // The panel's view joins the container's view only once the container's view is loaded.
    EXPECT_EQ(decodedContainer->controller()->view()->superview(), nullptr);
    decodedContainer->view();
    EXPECT_EQ(decodedContainer->controller()->view()->superview(), decodedContainer->view());

    auto decodedPanel = std::dynamic_pointer_cast<MUVFCPBridgeViewController>(top[1]);
    ASSERT_TRUE(decodedPanel);
    decodedPanel->view();
    EXPECT_TRUE(decodedPanel->timelineScrubberView);
    EXPECT_TRUE(decodedPanel->playButton);
    // A freshly decoded panel has no timescale until one is learned.
    EXPECT_FALSE(decodedPanel->fcpTimescale());
    EXPECT_EQ(decodedPanel->statusField->stringValue(), "MUV is disconnected");
    // The platform's constructor loads the panel's own file whatever it is given.
    EXPECT_EQ(nib(MUVFCPBridgeViewController("Other", nullptr)), nib(*made.controller()));

    auto base = std::dynamic_pointer_cast<MUVFCPXWorkflowExtension::FCPExtensionViewController>(top[2]);
    ASSERT_TRUE(base);
    EXPECT_FALSE(base->fcpTimescale());
    // The base controller starts without a drag-state timer.
    EXPECT_FALSE(base->dragStateTimer());

    auto dragOut = std::dynamic_pointer_cast<MUVFCPXWorkflowExtensionUI::DragOutActionViewController>(top[3]);
    ASSERT_TRUE(dragOut);
    dragOut->view();
    EXPECT_TRUE(dragOut->titleField);
    EXPECT_TRUE(dragOut->dragOutView);

    auto search = std::dynamic_pointer_cast<MUVFCPXWorkflowExtensionUI::SearchActionViewController>(top[4]);
    ASSERT_TRUE(search);
    search->view();
    EXPECT_TRUE(search->searchField);
    EXPECT_TRUE(search->triggerModeButton);

    auto message = std::dynamic_pointer_cast<VURIV::InformationView>(top[5]);
    ASSERT_TRUE(message);
    message->view();
    EXPECT_TRUE(message->textField());
    EXPECT_TRUE(message->imageView());
    EXPECT_TRUE(message->image());
    EXPECT_TRUE(message->font());
    // A decoded message shows for as long as one made by its default constructor.
    EXPECT_EQ(message->timeToDisplay(), VURIV::InformationView().timeToDisplay());
}

// A panel whose view never reaches a window is never torn down, so nothing clears what it handed out:
// its last owner letting go must still free the controllers and their views.
TEST_F(PanelTest, ControllersNeverShownGoAwayWithTheirLastOwner)
{
    MUVFCPXWorkflowExtensionUI::registerInterfaceClasses();
    const std::string text = R"(<interface><objects>)"
                             R"(<object id="container" class="MUVFCPBridgeContainerViewController"/>)"
                             R"(<object id="panel" class="MUVFCPXWorkflowExtensionUI.MUVFCPBridgeViewController"/>)"
                             R"(</objects></interface>)";
    auto owners
        = InterfaceFile::parse(text, "Unshown.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_EQ(owners.size(), 2u);
    // A third owner is made with the constructor, so both ways of creating a container are
    // covered.
    owners.push_back(std::make_shared<MUVFCPBridge::MUVFCPBridgeContainerViewController>());

    // Weak references with class names let the test check that each object is gone and say which
    // one is not.
    std::vector<std::pair<std::string, std::weak_ptr<Responder>>> held;
    // The class name is recorded now, because the object may no longer exist when a failure is
    // reported.
    const auto hold = [&](const std::shared_ptr<Responder>& object) { held.emplace_back(object->className(), object); };
    for (const auto& owner : owners) {
        auto controller = std::dynamic_pointer_cast<ViewController>(owner);
        ASSERT_TRUE(controller);
        hold(controller);
        hold(controller->view());
        auto panel = std::dynamic_pointer_cast<MUVFCPBridgeViewController>(owner);
        // For a container, the panel to inspect is the controller it owns.
        if (auto container = std::dynamic_pointer_cast<MUVFCPBridge::MUVFCPBridgeContainerViewController>(owner))
            panel = container->controller();
        ASSERT_TRUE(panel && panel->isViewLoaded());
        // Set up as in the host: the search panel reports to it, the tiles and the scrubber call it back.
        ASSERT_TRUE(panel->searchActionView && panel->searchActionView->controller()->delegate());
        hold(panel);
        hold(panel->searchActionView->controller());
        hold(panel->timelineScrubberView);
    }
    // Clearing the list drops the only strong references the test holds.
    owners.clear();
    // Releasing may be deferred to the main loop, so the loop spins until every weak reference has
    // expired.
    EXPECT_TRUE(spinMainLoopUntil([&] {
        return std::all_of(held.begin(), held.end(), [](const auto& object) { return object.second.expired(); });
    }));
    for (const auto& [name, object] : held)
        EXPECT_TRUE(object.expired()) << name;
}

TEST(MUVFCPBridgeBackgroundView, ShowsThePanelPictureOnItsOwnLayerAndComesFromInterfaceFiles)
{
    MUVFCPBridge::MUVFCPBridgeContainerViewController::registerClass();
    const std::string text
        = R"(<interface><objects>)"
          R"(<object id="background" class="MUVFCPBridge.MUVFCPBridgeBackgroundView" frame="0 0 400 240">)"
          R"(<string key="toolTip">Panel</string></object></objects></interface>)";
    auto top
        = InterfaceFile::parse(text, "Background.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_EQ(top.size(), 1u);
    auto decoded = std::dynamic_pointer_cast<MUVFCPBridge::MUVFCPBridgeBackgroundView>(top.front());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->toolTip(), "Panel");
    // Both the decoded view and one made directly with a 50×50 frame are checked the same way.
    for (const auto& view :
        { decoded, std::make_shared<MUVFCPBridge::MUVFCPBridgeBackgroundView>(Rect(0, 0, 50, 50)) }) {
        const auto& layer = view->backgroundImageLayer();
        EXPECT_TRUE(view->wantsLayer());
        // The view's backing layer is the background image layer itself, not a sublayer.
        EXPECT_EQ(view->layer(), layer);
        const auto& picture = MUVIcon::Zuvavu::background();
        ASSERT_TRUE(picture);
        // The layer's contents must hold an image, and it must be the panel picture.
        auto* contents = std::get_if<std::shared_ptr<Image>>(&layer->contents());
        ASSERT_TRUE(contents);
        EXPECT_EQ(*contents, picture);
        // The layer takes the picture's own size, whatever the view's frame (400 by 240 or 50 by
        // 50).
        EXPECT_EQ(layer->frame().size, picture->size());
        // Aspect fill covers the layer with the picture without distorting it.
        EXPECT_EQ(layer->contentsGravity(), ContentsGravity::resizeAspectFill);
    }
}
