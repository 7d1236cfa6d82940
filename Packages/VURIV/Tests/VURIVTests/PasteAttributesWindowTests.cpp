/*
 * Tests for the attribute-paste window: the helpers that turn attribute names into headings and
 * labels, and PasteAttributesWindowController, which lists attributes as check boxes grouped under
 * gradient headings and answers its caller with the ticked ones. The fixture creates the
 * application and the controller, shows the window either free or as a sheet, and records each
 * answer as the response code with the selected keys. Helpers read the list back from the document
 * view's subviews in order, so each expectation is a top-to-bottom listing of headings, with their
 * tags, and of boxes, with their tick and heading tag.
 */
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Windows/Attributes/AttributeTitles.hpp"
#include "VURIV/Windows/Attributes/KeyValueButton.hpp"
#include "VURIV/Windows/Attributes/PasteAttributesWindowController.hpp"

#include "Snapshot.hpp"

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include "ControlTestSupport.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/Scroller.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

using namespace VURIV;
using namespace platform;
using VURIVTests::KeyboardKey;

namespace {

Attribute text(const char* name, const char* key, const char* value = "v")
{
    // The name groups the rows under a heading and the key names the check box; every value is the
    // same plain string.
    return { name, key, std::string(value) };
}

// One row of the list: "# Heading" for a heading with its tag, "Label" or "-Label" (unticked) for a
// check box with its heading tag.
std::vector<std::string> rows(const PasteAttributesWindowController& controller)
{
    std::vector<std::string> out;
    // Subviews are read in order, and any view that is neither a box nor a heading is skipped.
    for (const auto& subview : controller.flippedDocumentView()->subviews()) {
        if (auto box = std::dynamic_pointer_cast<KeyValueButton>(subview))
            out.push_back((box->state() == ControlStateValue::on ? "" : "-") + box->title() + "@"
                + std::to_string(box->headingTag().value_or(-1)));
        else if (auto heading = std::dynamic_pointer_cast<GradientButton>(subview))
            out.push_back("# " + heading->title() + " " + std::to_string(heading->tag()));
    }
    return out;
}

std::vector<std::string> keys(const std::vector<Attribute>& attributes)
{
    std::vector<std::string> out;
    for (const auto& attribute : attributes)
        out.push_back(attribute.key);
    return out;
}

std::shared_ptr<Event> keyDown(KeyboardKey key, ModifierFlags flags = {})
{
    // The event carries only the key code and the flags; its character strings are empty.
    return Event::keyEvent(EventType::keyDown, {}, flags, Event::uptime(), 0, "", "", false, std::uint16_t(key));
}

class PasteAttributesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared application exists before the controller loads its window.
        Application::shared();
        controller = PasteAttributesWindowController::make();
        ASSERT_TRUE(controller->isWindowLoaded());
    }
    void TearDown() override
    {
        // The handler is cleared before the closes below, which run after the test's own checks.
        controller->setEventHandler(nullptr);
        if (controller->window()->isVisible())
            controller->window()->close();
        if (parent)
            parent->close();
        // A short spin of the main loop lets the closes finish before the next test starts.
        test::spinMainLoop(0.01);
    }
    void showFree(const std::vector<Attribute>& data)
    {
        // With no parent window the window is shown free, not as a sheet, and a missing selection
        // is recorded as an empty key list.
        controller->show("Paste", data, nullptr, [this](ModalResponse response, auto selection) {
            answers.emplace_back(response.rawValue, keys(selection.value_or(std::vector<Attribute> {})));
        });
    }
    std::shared_ptr<PasteAttributesWindowController> controller;
    std::shared_ptr<Window> parent;
    std::vector<std::pair<long, std::vector<std::string>>> answers;
};

} // namespace

TEST(AttributeTitles, HeadingsAndLabels)
{
    struct Case {
        const char* name;
        std::optional<std::string> camel;
    };
    const Case cases[] = {
        { "editStartTime", "Edit Start Time" },
        { "region", "Region" },
        { "trackId", "Track Id" },
        { "lock_duration", "Lock _duration" },
        { "track2", "Track 2" },
        { "", std::nullopt },
        { "  ", std::nullopt },
        { "\xC3\xA9t\xC3\xA9Long", "\xC3\x89t\xC3\xA9 Long" },
    };
    for (const auto& test : cases)
        EXPECT_EQ(titleFromCamelCase(test.name), test.camel) << test.name;
    // Dashes separate words: runs of them collapse, the ends are dropped and only the first letter
    // of each word changes, so "bC" becomes "BC"; a name made only of dashes gives an empty
    // string.
    EXPECT_EQ(titleFromDashes("lock-duration"), "Lock Duration");
    EXPECT_EQ(titleFromDashes("--a--bC-"), "A BC");
    EXPECT_EQ(titleFromDashes("---"), "");
}

TEST_F(PasteAttributesTest, ListsGroupsAndHidesIgnoredKeys)
{
    showFree({
        text("region", "name"),
        text("region", "color"),
        text("marker", "time"),
        text("clip", "title"),
        text("clip", "typeString"),
        text("audio", "externalBpmOverride"),
        text("clip", "lane"),
    });
    // region.name is left out while its heading stays; the marker group has no shown key and gets
    // no heading at all; the second run of clip gets its own heading, 4; title starts unticked,
    // and typeString and externalBpmOverride get the labels Type and BPM.
    EXPECT_EQ(rows(*controller),
        (std::vector<std::string> {
            "# Region 1", "Color@1", "# Clip 2", "-Title@2", "Type@2", "# Audio 3", "BPM@3", "# Clip 4", "Lane@4" }));
    EXPECT_EQ(controller->infoField()->stringValue(), "Paste");
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_FALSE(controller->window()->isSheet());
    // The selection holds the ticked keys in list order, so the unticked title and the hidden keys
    // are absent.
    EXPECT_EQ(keys(controller->selectedData()),
        (std::vector<std::string> { "color", "typeString", "externalBpmOverride", "lane" }));
}

TEST_F(PasteAttributesTest, HeadingsToggleTheirBoxesAndSelectAllBreaksTiesToOff)
{
    showFree({ text("a", "one"), text("a", "two"), text("b", "three") });
    // The first subview is the heading of group a.
    auto heading = std::dynamic_pointer_cast<GradientButton>(controller->flippedDocumentView()->subviews().front());
    ASSERT_TRUE(heading);
    heading->setState(ControlStateValue::off);
    // Handling a heading after setting it off turns off each box that carries its tag, 1 here,
    // while the box of group b stays on.
    controller->handleHeadingButton(heading);
    EXPECT_EQ(rows(*controller), (std::vector<std::string> { "# A 1", "-One@1", "-Two@1", "# B 2", "Three@2" }));

    // Two of five on: everything on. Then five on: everything off. Then a tie: off.
    controller->handleSelectAll(nullptr);
    EXPECT_EQ(rows(*controller), (std::vector<std::string> { "# A 1", "One@1", "Two@1", "# B 2", "Three@2" }));
    // Command-A does the same as select all: with all five on it turns everything off, and the
    // controller takes the event by returning null.
    EXPECT_EQ(controller->processKeyboardKeyDown(keyDown(KeyboardKey::a, ModifierFlags::command)), nullptr);
    EXPECT_TRUE(controller->selectedData().empty());

    for (auto flags :
        { ModifierFlags {}, ModifierFlags { ModifierFlags::command.rawValue | ModifierFlags::shift.rawValue } }) {
        auto event = keyDown(KeyboardKey::a, flags);
        // Plain A and Command-Shift-A are not select all, and the same event comes back.
        EXPECT_EQ(controller->processKeyboardKeyDown(event), event);
    }
}

TEST_F(PasteAttributesTest, ChoicesCarryOverOnlyForTheSameKeys)
{
    showFree({ text("a", "one"), text("a", "two"), text("b", "one") });
    auto boxes = controller->flippedDocumentView()->subviews();
    // Index 1 is the box for a.one, right after its heading.
    std::dynamic_pointer_cast<KeyValueButton>(boxes[1])->setState(ControlStateValue::off); // a.one
    // Cancelling still keeps the choices for the next showing with the same keys.
    controller->close(ModalResponse::cancel);

    // Same keys in another order: both "one" boxes take the first recorded choice.
    showFree({ text("b", "one"), text("a", "two"), text("a", "one") });
    EXPECT_EQ(rows(*controller), (std::vector<std::string> { "# B 1", "-One@1", "# A 2", "Two@2", "-One@2" }));
    controller->close(ModalResponse::cancel);

    // Adding "three" changes the set of keys, so no earlier choice applies and every box starts
    // ticked.
    showFree({ text("b", "one"), text("a", "two"), text("a", "one"), text("a", "three") });
    EXPECT_EQ(rows(*controller), (std::vector<std::string> { "# B 1", "One@1", "# A 2", "Two@2", "One@2", "Three@2" }));
}

TEST_F(PasteAttributesTest, FreeWindowAnswersEveryCloseWithTheSelection)
{
    showFree({ text("a", "one"), text("a", "title") });
    // Cancel answers 0 with the selection, here only "one" because title starts unticked; the
    // later close with OK answers again, with 1.
    controller->handleCancel(nullptr);
    controller->close(ModalResponse::OK);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], (std::pair<long, std::vector<std::string>> { 0, { "one" } }));
    EXPECT_EQ(answers[1].first, 1);
    // After the close the key handler view is no longer focused.
    EXPECT_FALSE(controller->keyHandlerView()->isFocused());
}

TEST_F(PasteAttributesTest, SheetAnswersOnceThroughTheModalKeys)
{
    // A visible key window as parent makes show attach the controller's window as a sheet.
    parent = Window::make({ 100, 100, 600, 500 }, { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    controller->show("Paste", { text("a", "one") }, parent,
        [this](ModalResponse response, auto selection) { answers.emplace_back(response.rawValue, keys(*selection)); });
    ASSERT_TRUE(controller->window()->isSheet());
    // Return in the sheet answers OK, code 1, once, with the ticked keys.
    controller->processKeyboardKeyDown(keyDown(KeyboardKey::return_));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::pair<long, std::vector<std::string>> { 1, { "one" } }));
    // After answering, the controller holds no handler.
    EXPECT_FALSE(controller->eventHandler());
}

TEST_F(PasteAttributesTest, ASheetShownAgainAnswersBothCallers)
{
    parent = Window::make({ 100, 100, 600, 500 }, { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    // Each answer is tagged as caller * 10 + response code, so 10 means caller 1 with response 0
    // and 21 means caller 2 with OK.
    auto answerAs = [this](long caller) {
        return [this, caller](ModalResponse response, auto selection) {
            answers.emplace_back(caller * 10 + response.rawValue, keys(selection.value_or(std::vector<Attribute> {})));
        };
    };
    controller->show("Paste", { text("a", "one") }, parent, answerAs(1));
    // Showing again while the sheet is up answers the first caller at once and leaves the sheet
    // attached for the second data set.
    controller->show("Paste", { text("b", "two") }, parent, answerAs(2));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 10); // the first caller: 0
    ASSERT_EQ(parent->attachedSheet(), controller->window());
    controller->processKeyboardKeyDown(keyDown(KeyboardKey::return_));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], (std::pair<long, std::vector<std::string>> { 21, { "two" } }));
}

TEST_F(PasteAttributesTest, ScreenshotOfTheList)
{
    std::vector<Attribute> data;
    // Seven attributes in two groups, few enough to fit without scrolling.
    for (auto key : { "title", "color", "lane", "gain", "pan" })
        data.push_back(text("clip", key));
    for (auto key : { "sampleRate", "bitDepth" })
        data.push_back(text("media-info", key));
    showFree(data);
    auto scroller = controller->scrollView()->verticalScroller();
    // The scroll view may have no vertical scroller, so the check runs only when one exists.
    if (scroller) {
        EXPECT_TRUE(scroller->isHidden()); // the list fits
    }
    // At scale 2 the window renders two pixels for each point.
    controller->window()->setBackingScaleFactor(2);
    const auto picture = controller->window()->renderContent();
    ASSERT_TRUE(picture);
    const auto& bitmap = picture->bitmap();
    VURIVTests::keepArtefact(bitmap, "PasteAttributesWindow");
    // The corner pixel must lie within a tolerance of 8 of the expected colour; on failure the
    // actual value is printed in hex.
    EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(bitmap, 4, 4), 0x222524, 8))
        << std::hex << VURIVTests::rgbAt(bitmap, 4, 4);
    // A ticked box's mark and the emphasized OK button are the accent colour; the list is dark.
    EXPECT_GT(VURIVTests::rgbAt(bitmap, 600, 784) >> 16, 0xA0u);
    // Shifting right by 16 keeps the red byte of the 0xRRGGBB value, so these checks compare only
    // red.
    EXPECT_LT(VURIVTests::rgbAt(bitmap, 360, 600) >> 16, 0x40u);
}
