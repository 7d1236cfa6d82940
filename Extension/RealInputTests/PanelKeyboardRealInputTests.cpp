// The panel's keyboard under real clicks and keys, connected to a main application: Tab and
// Shift-Tab walk the panel's key views, the status labels take no keyboard, the keyboard stays where
// the person put it, and the keys the scrubber does not use reach the panel.
#include "ConnectedPanelTest.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutActionViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"
#include "MUVXPC/MUVRemoteResponse.hpp"
#include "MUVXPC/ServiceClient.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/Testing/WindowManagerRun.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace platform;
namespace real = platform::test::real;

namespace {

class PanelKeyboardRealInputTest : public panelTests::ConnectedPanelTest {
protected:
    void SetUp() override
    {
        ConnectedPanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Search mode: typing goes into the field until Return, rather than triggering at each key.
        ASSERT_TRUE(real::clickAndSettle(*search->searchModeButton));
        ASSERT_FALSE(search->triggerMode());
        expectSearchHasTheKeyboard("after the mode switch");
    }

    // MUV goes away and registers again, as when it is restarted.
    void reconnect()
    {
        client->invalidate();
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return !panel->clientConnected(); }, 10));
        client = panelTests::connect(model);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
        ASSERT_TRUE(real::settle());
    }

    // A click on the panel's background, between the tiles and the search field, where no control is.
    void clickBackground()
    {
        auto root = panel->view();
        const Point background { root->bounds().midX(), 57 };
        auto hit = root->hitTest(root->convertPointToView(background, root->superview().get()));
        ASSERT_TRUE(hit);
        ASSERT_FALSE(hit->acceptsKeyboardFocus()) << hit->className();
        real::click(real::screenPoint(*root, background));
        ASSERT_TRUE(real::settle());
    }

    // Waits until the main application has had `count` calls `call`.
    ::testing::AssertionResult sent(const std::string& call, int count)
    {
        if (test::spinMainLoopUntil([&] { return model->count(call) == count; }, 10))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << model->count(call) << " \"" << call << "\" of " << count << " in "
                                             << ::testing::PrintToString(model->calls());
    }

    void expectSearchHasTheKeyboard(const std::string& when)
    {
        auto responder = panelWindow->firstResponder();
        EXPECT_EQ(responder, search->searchField)
            << when << ": first responder is " << (responder ? responder->className() : std::string("nothing"));
        ASSERT_NE(search->searchField->currentEditor(), nullptr) << when;
        EXPECT_TRUE(search->searchField->currentEditor()->hasKeyboardFocus()) << when;
        // As a line edit shows its focus however it came: a click into it, a mode switch, Escape.
        EXPECT_EQ(real::focusRingGaps(*search->searchField), "") << when;
    }

    // Tab puts the ring on "next marker" and Space presses it; then a click on another button of the
    // transport row or on a tile brings the keyboard home to the play button, with its ring, and Space
    // plays. (The recording main application answers that it stands still, so each Space plays.)
    void expectSpacePlaysAfterAClickOnAButtonOrATile()
    {
        // The lock twice: with the sync off, nothing tells the panel that MUV stands still.
        const struct {
            const char* name;
            std::shared_ptr<View> view;
            int clicks;
        } clicked[] = {
            { "go to start", panel->seekToStartButton, 1 },
            { "the sync lock", panel->timelineSyncButton, 2 },
            { "in point", panel->inPointButton, 1 },
            { "the Import Project tile", panel->importProjectView, 1 },
        };
        const std::size_t stops = panelWindow->keyViewLoop().size();
        int plays = 0, nextMarkers = 0;
        for (const auto& [name, view, clicks] : clicked) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(view);
            for (std::size_t step = 0; step < stops && panelWindow->firstResponder() != panel->nextMarkerButton;
                 ++step) {
                real::key("Tab");
                ASSERT_TRUE(real::settle());
            }
            ASSERT_EQ(panelWindow->firstResponder(), panel->nextMarkerButton) << "Tab never reached next marker";
            real::key("space");
            ASSERT_TRUE(real::settle());
            EXPECT_TRUE(sent("nextMarker", ++nextMarkers));

            for (int click = 0; click < clicks; ++click)
                ASSERT_TRUE(real::clickAndSettle(*view));
            auto holder = panelWindow->firstResponder();
            EXPECT_TRUE(holder == panel->playButton)
                << "the keyboard is on " << (holder == panel->nextMarkerButton ? "next marker" : holder->className());
            EXPECT_EQ(real::focusRingGaps(*panel->playButton), "");
            EXPECT_NE(real::focusRingGaps(*panel->nextMarkerButton), "") << "next marker kept its ring";
            real::key("space");
            ASSERT_TRUE(real::settle());
            EXPECT_TRUE(sent("playAt", ++plays));
            EXPECT_EQ(model->count("nextMarker"), nextMarkers);
            ASSERT_TRUE(
                test::spinMainLoopUntil([&] { return panel->playButton->state() == ControlStateValue::off; }, 10));
        }
    }

    // Return sends what the search field holds to the main application.
    void expectReturnSearches(const std::string& text)
    {
        real::key("Return");
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return model->count("createAudio " + text) == 1; }, 10))
            << "no search for \"" << text << "\"; the field holds \"" << search->searchField->stringValue() << "\"";
    }
};

} // namespace

// The status and version fields are labels: a click selects nothing in them and gives them no
// keyboard. (It reaches the panel's background, which readies the play button.)
TEST_F(PanelKeyboardRealInputTest, AClickOnAStatusLabelSelectsNothingAndGivesItNoKeyboard)
{
    real::type("rain");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");
    for (auto& label : { panel->statusField, panel->versionField }) {
        SCOPED_TRACE(label->stringValue());
        EXPECT_FALSE(label->isSelectable());
        ASSERT_TRUE(real::clickAndSettle(*label));
        EXPECT_NE(panelWindow->firstResponder(), label);
        EXPECT_EQ(label->currentEditor(), nullptr);
        ASSERT_TRUE(real::clickAndSettle(*search->searchField));
        expectSearchHasTheKeyboard("after a click on the field again");
    }
    real::key("End");
    real::type("drops");
    ASSERT_NO_FATAL_FAILURE(expectReturnSearches("raindrops"));
}

TEST_F(PanelKeyboardRealInputTest, TabAndShiftTabWalkThePanelsKeyViewsBackToTheSearchField)
{
    const auto loop = panelWindow->keyViewLoop();
    const auto at = std::find(loop.begin(), loop.end(), search->searchField);
    ASSERT_NE(at, loop.end());
    ASSERT_NE(std::find(loop.begin(), loop.end(), panel->playButton), loop.end());
    const std::size_t start = std::size_t(at - loop.begin());
    const std::size_t count = loop.size();

    for (bool backwards : { false, true }) {
        SCOPED_TRACE(backwards ? "Shift-Tab" : "Tab");
        real::type("rain");
        for (std::size_t step = 1; step <= count; ++step) {
            real::key("Tab", backwards ? real::shift : 0);
            ASSERT_TRUE(real::settle());
            const std::size_t expected = backwards ? (start + count - step % count) % count : (start + step) % count;
            EXPECT_EQ(panelWindow->firstResponder(), loop[expected]) << "after " << step;
            // Each stop's ring shows whole on the screen, also beside the window's edge.
            if (!backwards && loop[expected] != search->searchField)
                EXPECT_EQ(real::focusRingGaps(*loop[expected]), "") << loop[expected]->className() << " after " << step;
        }
        // Round the loop to the search field, its text selected: typing replaces it.
        expectSearchHasTheKeyboard("back at the search field");
        const std::string word = backwards ? "snow" : "wind";
        real::type(word);
        ASSERT_NO_FATAL_FAILURE(expectReturnSearches(word));
    }
}

TEST_F(PanelKeyboardRealInputTest, SpacePlaysAfterAClickOnAButtonOrATileThatTabDidNotReach)
{
    expectSpacePlaysAfterAClickOnAButtonOrATile();
}

// A tile readied by a key keeps the keyboard, its ring round the tile: the next Space plays as from
// any stop that is not a button, and the item stays ready. Only Tab takes the keyboard on to the
// tile's cancel button, whose Space drops the item and leaves the keyboard on the tile again. MUV
// going away while the item is ready takes the item with it (the tile is idle again once MUV is back)
// but not the keyboard: it stays on the tile, with its ring, and the same key readies it once more.
TEST_F(PanelKeyboardRealInputTest, ATileReadiedByAKeyKeepsTheKeyboard)
{
    using Mode = MUVFCPXWorkflowExtensionUI::DragOutActionViewController::Mode;
    test::TestFolder folder;
    const auto bookmark
        = QRVKUtils::toBookmarkString(Url::fileURLWithPath(folder.write("Render Files/bounce 1.wav", "RIFF")));
    ASSERT_TRUE(bookmark);
    const auto envelope = MUVXPC::MUVRemoteResponse::create(
        std::nullopt, MUVXPC::MUVRemoteResponse::Properties { { "bookmarkData", *bookmark } });
    ASSERT_TRUE(envelope);
    model->bounceReply = std::string(envelope->begin(), envelope->end());
    model->importReply = "<fcpxml version=\"1.10\"/>";

    const struct {
        const char* name;
        std::shared_ptr<MUVFCPXWorkflowExtensionUI::DragOutActionView> tile;
        const char* key;
        const char* call;
        bool muvRestarts; // while the item is ready
    } cases[] = {
        { "Bounce", panel->bounceProjectView, "Return", "bounce", false },
        { "Import Project", panel->importProjectView, "space", "importProject", true },
        { "Import Reconform", panel->reconformProjectView, "Return", "importReconform", false },
    };
    const std::size_t stops = panelWindow->keyViewLoop().size();
    int plays = 0;
    for (const auto& [name, view, key, call, muvRestarts] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(view);
        auto& tile = *view->controller();
        for (std::size_t step = 0; step < stops && panelWindow->firstResponder() != tile.actionButton; ++step) {
            real::key("Tab");
            ASSERT_TRUE(real::settle());
        }
        ASSERT_EQ(panelWindow->firstResponder(), tile.actionButton) << "Tab never reached the tile";
        const auto readyByKey = [&, key = key, call = call](int calls) {
            real::key(key);
            ASSERT_TRUE(sent(call, calls));
            ASSERT_TRUE(test::spinMainLoopUntil([&] { return tile.mode() == Mode::draggable; }, 10));
            ASSERT_TRUE(real::settle());
            EXPECT_EQ(panelWindow->firstResponder(), tile.dragOutView);
            EXPECT_EQ(real::focusRingGaps(*tile.dragOutView), "") << "no ring round the ready tile";
            EXPECT_NE(real::focusRingGaps(*tile.cancelButton), "") << "the cancel button took the ring";
        };
        ASSERT_NO_FATAL_FAILURE(readyByKey(1));
        if (muvRestarts) {
            ASSERT_NO_FATAL_FAILURE(reconnect());
            EXPECT_EQ(tile.mode(), Mode::idle);
            const auto holder = panelWindow->firstResponder();
            const std::string holderName = holder == tile.cancelButton ? "the cancel button"
                : holder                                               ? holder->className()
                                                                       : "nothing";
            EXPECT_EQ(holder, tile.actionButton) << "the keyboard is on " << holderName;
            EXPECT_EQ(real::focusRingGaps(*tile.actionButton), "") << "no ring round the tile";
            ASSERT_NO_FATAL_FAILURE(readyByKey(2));
        }

        real::key("space");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(sent("playAt", ++plays));
        EXPECT_EQ(tile.mode(), Mode::draggable);
        EXPECT_EQ(panelWindow->firstResponder(), tile.dragOutView);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->playButton->state() == ControlStateValue::off; }, 10));

        real::key("Tab");
        ASSERT_TRUE(real::settle());
        ASSERT_EQ(panelWindow->firstResponder(), tile.cancelButton);
        real::key("space");
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(tile.mode(), Mode::idle);
        EXPECT_EQ(panelWindow->firstResponder(), tile.actionButton);
        EXPECT_EQ(real::focusRingGaps(*tile.actionButton), "");
    }
}

// In trigger mode a blank plays or stops as the play button does, and the keyboard stays in the
// field: the trigger key typed after it still goes out, and so does the next blank. (The recording
// main application answers that it stands still, so each blank plays.)
TEST_F(PanelKeyboardRealInputTest, ABlankInTriggerModePlaysAndTheKeyboardStaysInTheField)
{
    ASSERT_TRUE(real::clickAndSettle(*search->triggerModeButton));
    ASSERT_TRUE(search->triggerMode());
    expectSearchHasTheKeyboard("after the switch to trigger mode");
    // Each key, then the triggers and the plays it should have sent so far.
    const struct {
        const char* key;
        int triggers, plays;
    } steps[] = { { "x", 1, 0 }, { "space", 1, 1 }, { "x", 2, 1 }, { "space", 2, 2 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        real::key(step.key);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(test::spinMainLoopUntil(
            [&] { return model->count("createTrigger x") == step.triggers && model->count("playAt") == step.plays; },
            10))
            << ::testing::PrintToString(model->calls());
        expectSearchHasTheKeyboard(std::string("after ") + step.key);
        // MUV's answers say it stands still: the play button shows that before the next key, or the
        // next blank would rightly stop what the button shows playing.
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return panel->playButton->state() == ControlStateValue::off; }, 10));
    }
    EXPECT_EQ(model->count("stop"), 0);
}

// Escape clears what was typed in the search field, as search fields on this desktop do, and the field
// keeps the keyboard: what is typed next is the whole search.
TEST_F(PanelKeyboardRealInputTest, EscapeClearsTheSearchField)
{
    real::type("rain");
    ASSERT_TRUE(real::settle());
    ASSERT_EQ(search->searchField->currentEditor()->string(), "rain");
    real::key("Escape");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(search->searchField->stringValue(), "");
    EXPECT_EQ(search->searchField->currentEditor()->string(), "");
    expectSearchHasTheKeyboard("after Escape");
    real::type("snow");
    ASSERT_NO_FATAL_FAILURE(expectReturnSearches("snow"));
    EXPECT_EQ(model->count("createAudio rain"), 0);
    EXPECT_EQ(model->count("createAudio rainsnow"), 0);
}

// A person types into the field while MUV restarts: the keyboard stays in the field, so what they type
// next goes on into it and Return searches for the whole. Nothing plays or stops meanwhile.
TEST_F(PanelKeyboardRealInputTest, TheFieldKeepsTheKeyboardWhenMUVReconnects)
{
    for (const bool triggerMode : { false, true }) {
        SCOPED_TRACE(triggerMode ? "trigger mode" : "search mode");
        ASSERT_TRUE(real::clickAndSettle(triggerMode ? *search->triggerModeButton : *search->searchModeButton));
        real::key(triggerMode ? "x" : "r");
        ASSERT_TRUE(real::settle());
        // The trigger has reached MUV before it goes: a call still on its way is lost with the link.
        if (triggerMode)
            ASSERT_TRUE(sent("createTrigger x", 1));
        ASSERT_NO_FATAL_FAILURE(reconnect());
        expectSearchHasTheKeyboard("after MUV connected again");
        if (triggerMode) {
            real::key("x");
            ASSERT_TRUE(real::settle());
            EXPECT_TRUE(sent("createTrigger x", 2));
        } else {
            real::type("ain forest");
            ASSERT_NO_FATAL_FAILURE(expectReturnSearches("rain forest"));
        }
    }
    EXPECT_EQ(model->count("playAt"), 0);
    EXPECT_EQ(model->count("stop"), 0);
}

// A click on the panel's background is the person's way out of the field: the play button takes the
// keyboard, with its ring, and Space plays. What was typed stays in the field; in trigger mode the keys
// that stand for an action still act, and other letters make no trigger (it would go unseen into MUV's
// session). A click into the field takes the keyboard back.
TEST_F(PanelKeyboardRealInputTest, AClickOnTheBackgroundGivesThePlayButtonTheKeyboard)
{
    real::type("wind");
    ASSERT_TRUE(real::settle());
    ASSERT_NO_FATAL_FAILURE(clickBackground());
    EXPECT_EQ(panelWindow->firstResponder(), panel->playButton);
    EXPECT_EQ(real::focusRingGaps(*panel->playButton), "");
    real::type("s");
    real::key("space");
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(sent("playAt", 1));
    EXPECT_EQ(search->searchField->stringValue(), "wind");
    EXPECT_EQ(model->count("createAudio winds"), 0);

    ASSERT_TRUE(real::clickAndSettle(*search->triggerModeButton));
    ASSERT_TRUE(search->triggerMode());
    ASSERT_NO_FATAL_FAILURE(clickBackground());
    EXPECT_EQ(panelWindow->firstResponder(), panel->playButton);
    for (const char* key : { "i", "o", "x", "k" })
        real::key(key);
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(sent("inPoint", 1));
    EXPECT_TRUE(sent("outPoint", 1));
    EXPECT_EQ(panelWindow->firstResponder(), panel->playButton);
    ASSERT_TRUE(real::clickAndSettle(*search->searchField));
    real::key("x");
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(sent("createTrigger x", 1));
    EXPECT_EQ(model->count("createTrigger k"), 0);
}

// After a click on the scrubber, which then has the keyboard, Space plays or stops MUV as before the
// click, in either mode, and in trigger mode the keys that stand for an action still act (other letters
// make no trigger); the scrubber's own keys stay its own. (The recording main application answers that
// it stands still, so each Space plays.)
TEST_F(PanelKeyboardRealInputTest, SpaceAndTheTriggerKeysWorkAfterAClickOnTheScrubber)
{
    auto& scrubber = *panel->timelineScrubberView;
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return scrubber.duration() == 300; }, 10));
    int plays = 0;
    for (const bool triggerMode : { false, true }) {
        SCOPED_TRACE(triggerMode ? "trigger mode" : "search mode");
        ASSERT_TRUE(real::clickAndSettle(triggerMode ? *search->triggerModeButton : *search->searchModeButton));
        ASSERT_EQ(search->triggerMode(), triggerMode);
        const Rect bounds = scrubber.bounds();
        real::click(real::screenPoint(scrubber, { bounds.width() * (triggerMode ? 0.6 : 0.3), bounds.midY() }));
        ASSERT_TRUE(real::settle());
        ASSERT_EQ(panelWindow->firstResponder(), panel->timelineScrubberView);
        real::key("space");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(sent("playAt", ++plays));
        // MUV's answers say it stands still: the play button shows that before the next Space.
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->playButton->state() == ControlStateValue::off; }, 10));
        const double before = scrubber.time();
        real::key("Right");
        ASSERT_TRUE(real::settle());
        EXPECT_DOUBLE_EQ(scrubber.time(), before + VURIV::TimelineScrubberView::keyboardStep);
        EXPECT_EQ(panelWindow->firstResponder(), panel->timelineScrubberView);
        real::key("space");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(sent("playAt", ++plays));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->playButton->state() == ControlStateValue::off; }, 10));
    }
    real::key("x");
    real::key("i");
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(sent("inPoint", 1));
    EXPECT_EQ(model->count("createTrigger x"), 0);
    EXPECT_EQ(panelWindow->firstResponder(), panel->timelineScrubberView);
}

// The search button follows the panel, in trigger mode too: a switch to the mode disables it, MUV
// connecting enables it (the screen shows it as in search mode), and there Space on it sends nothing,
// the field being empty.
TEST_F(PanelKeyboardRealInputTest, InTriggerModeTheSearchButtonComesBackWithMUVAndSendsNothing)
{
    const auto& button = *search->searchButton;
    ASSERT_TRUE(button.isEnabled());
    ASSERT_TRUE(real::settle());
    const auto enabled = real::screenPixels(button, button.bounds());
    ASSERT_TRUE(real::clickAndSettle(*search->triggerModeButton));
    ASSERT_FALSE(button.isEnabled());
    ASSERT_NO_FATAL_FAILURE(reconnect());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] { return panelTests::differingShades(real::screenPixels(button, button.bounds()), enabled) == 0; }, 10))
        << panelTests::differingShades(real::screenPixels(button, button.bounds()), enabled)
        << " pixels of the button differ from how it shows enabled";
    const std::size_t stops = panelWindow->keyViewLoop().size();
    for (std::size_t step = 0; step < stops && panelWindow->firstResponder() != search->searchButton; ++step) {
        real::key("Tab");
        ASSERT_TRUE(real::settle());
    }
    ASSERT_EQ(panelWindow->firstResponder(), search->searchButton) << "Tab never reached the search button";
    real::key("space");
    ASSERT_TRUE(real::settle());
    // A command given after it arrives after what it sent.
    ASSERT_TRUE(real::clickAndSettle(*panel->seekToEndButton));
    ASSERT_TRUE(sent("seekToEnd", 1));
    const auto calls = model->calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                  [](const std::string& call) {
                      return call.starts_with("createAudio") || call == "playAt" || call == "stop";
                  }),
        0)
        << ::testing::PrintToString(calls);
}

namespace {

// The same panel under a window manager (openbox), which focuses and raises the panel's window on a
// click before it hands the click on.
class PanelKeyboardUnderWindowManagerTest : public PanelKeyboardRealInputTest {
protected:
    void SetUp() override
    {
        MUV_START_WINDOW_MANAGER(manager);
        PanelKeyboardRealInputTest::SetUp();
    }

    std::optional<real::RunningWindowManager> manager;
};

} // namespace

// After Tab has brought the keyboard to the scrubber, a click into the search field takes it there:
// the scrubber's ring goes from the screen, what is typed is searched, and the scrubber stays where it
// was.
TEST_F(PanelKeyboardUnderWindowManagerTest, AClickIntoTheSearchFieldTakesTheKeyboardFromTheTabbedScrubber)
{
    auto& scrubber = *panel->timelineScrubberView;
    const std::size_t stops = panelWindow->keyViewLoop().size();
    for (std::size_t step = 0; step < stops && panelWindow->firstResponder().get() != &scrubber; ++step) {
        real::key("Tab");
        ASSERT_TRUE(real::settle());
    }
    ASSERT_EQ(panelWindow->firstResponder().get(), &scrubber) << "Tab never reached the scrubber";
    ASSERT_EQ(real::focusRingGaps(scrubber), "");
    const double time = scrubber.time();

    ASSERT_TRUE(real::clickAndSettle(*search->searchField));
    expectSearchHasTheKeyboard("after the click into the field");
    EXPECT_NE(real::focusRingGaps(scrubber), "") << "the scrubber kept its ring";
    real::type("rain");
    ASSERT_NO_FATAL_FAILURE(expectReturnSearches("rain"));
    EXPECT_EQ(scrubber.time(), time);
}

// As without a window manager: openbox takes each click in a grab of its own before the panel has it.
TEST_F(PanelKeyboardUnderWindowManagerTest, SpacePlaysAfterAClickOnAButtonOrATileThatTabDidNotReach)
{
    expectSpacePlaysAfterAClickOnAButtonOrATile();
}
