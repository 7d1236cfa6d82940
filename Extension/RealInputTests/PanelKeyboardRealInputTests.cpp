// The panel's keyboard under real clicks and keys, connected to a main application: Tab and
// Shift-Tab walk the panel's key views, and the status labels take no keyboard.
#include "PanelFixture.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"
#include "VURIV/Buttons/ImageButton.hpp"

#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
namespace real = platform::test::real;

namespace {

class PanelKeyboardRealInputTest : public panelTests::PanelTest {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        PanelTest::SetUp();
        showPanel();
        // The panel readies its play button a moment after it loaded; the keys start once it has, so
        // that it takes no keyboard from under them.
        ASSERT_TRUE(
            test::spinMainLoopUntil([&] { return window->panelWindow()->firstResponder() == panel->playButton; }, 20));
        model = std::make_shared<panelTests::RecordingModel>();
        client = panelTests::connect(model);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
        panelWindow = window->panelWindow();
        ASSERT_TRUE(real::showAndFocus(*panelWindow));
        search = panel->searchActionView->controller();
        // Search mode: typing goes into the field until Return, rather than triggering at each key.
        ASSERT_TRUE(real::clickAndSettle(*search->searchModeButton));
        ASSERT_FALSE(search->triggerMode());
        expectSearchHasTheKeyboard("after the mode switch");
    }
    void TearDown() override
    {
        client.reset();
        PanelTest::TearDown();
    }

    void expectSearchHasTheKeyboard(const std::string& when)
    {
        auto responder = panelWindow->firstResponder();
        EXPECT_EQ(responder, search->searchField)
            << when << ": first responder is " << (responder ? responder->className() : std::string("nothing"));
        ASSERT_NE(search->searchField->currentEditor(), nullptr) << when;
        EXPECT_TRUE(search->searchField->currentEditor()->hasKeyboardFocus()) << when;
    }

    // Return sends what the search field holds to the main application.
    void expectReturnSearches(const std::string& text)
    {
        real::key("Return");
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return model->count("createAudio " + text) == 1; }, 10))
            << "no search for \"" << text << "\"; the field holds \"" << search->searchField->stringValue() << "\"";
    }

    test::LogCapture quiet;
    std::shared_ptr<panelTests::RecordingModel> model;
    std::shared_ptr<MUVXPC::ServiceClient> client;
    std::shared_ptr<Window> panelWindow;
    std::shared_ptr<MUVFCPXWorkflowExtensionUI::SearchActionViewController> search;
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
