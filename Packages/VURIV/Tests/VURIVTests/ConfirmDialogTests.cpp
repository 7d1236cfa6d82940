/*
 * Tests the static confirmation dialog by installing a scripted modal runner that inspects each
 * alert, may tick its suppression check box, then posts a key press to the alert's window and lets
 * the alert's own modal loop turn that key into a response. The fixture roots user defaults in a
 * throwaway folder, so the record of seen messages starts empty in each test and is dropped
 * afterwards. The tests cover the button titles, key equivalents and raw answers for each style.
 * They also check that the check box appears only when a key name is given, and how the per-key
 * record is read, skipped on, written, reset and repaired.
 */
#include "VURIV/Windows/Dialogs/ConfirmDialog.hpp"

#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/ModalRunner.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace VURIV;
using Style = ConfirmDialog::Style;
using Preferences = ConfirmDialog::Preferences;

namespace {

// Answers an alert the way a person would: ticks the check box when asked, then types a key into the
// alert's window and lets the alert's own modal loop take it.
class KeyTypingRunner : public ModalRunner {
public:
    // The characters posted as the key press. A carriage return by default, which every case maps
    // to the first button.
    std::string characters = "\r";
    // When set, the suppression check box is switched on before the key is posted, as a person
    // ticking it would.
    bool tickSuppression = false;
    std::vector<std::string> titles;
    std::vector<std::string> equivalents;
    bool visibleWhileRunning = false;
    bool darkWhileRunning = false;
    bool checkBoxShown = false;
    // Counts the alerts actually run, so a test can tell a dialog that was skipped from one that
    // was shown.
    int runs = 0;

    // Every reading here is taken inside the run, while the dialog is live, so isVisible and the
    // window's appearance are seen in that state rather than after the alert ends.
    ModalResponse runAlert(Alert& alert) override
    {
        ++runs;
        visibleWhileRunning = ConfirmDialog::isVisible();
        darkWhileRunning = alert.window()->appearance() == QRVKUtils::darkAppearance();
        // Cleared on each run, so the vectors hold only the latest alert's buttons.
        titles.clear();
        equivalents.clear();
        for (auto& button : alert.buttons()) {
            titles.push_back(button->title());
            equivalents.push_back(button->keyEquivalent());
        }
        // The check box counts as shown only when it sits in a view hierarchy. The cases show it
        // stays detached when no key name is passed.
        checkBoxShown = alert.suppressionButton()->superview() != nullptr;
        if (tickSuppression)
            alert.suppressionButton()->setState(ControlStateValue::on);
        auto window = alert.window();
        // The event is queued rather than sent, so the base runAlert below finds it in its own
        // loop and the alert answers it by key equivalent.
        Application::shared()->postEvent(Event::keyEvent(EventType::keyDown, {}, {}, Event::uptime(),
                                             window->windowNumber(), characters, characters, false, 0),
            false);
        // The base runner's response is the answer that runModal hands back to the test.
        return ModalRunner::runAlert(alert);
    }
};

class ConfirmDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared();
        // Defaults rooted in the test folder keep message states recorded by one test out of every
        // other.
        UserDefaults::setRoot(folder.path());
    }
    void TearDown() override
    {
        UserDefaults::setRoot({});
        // A short spin of the main loop lets pending events and closing windows finish before the
        // next test begins.
        test::spinMainLoop(0.01);
    }
    test::TestFolder folder;
    std::shared_ptr<KeyTypingRunner> runner = std::make_shared<KeyTypingRunner>();
    // Every alert run in these tests reaches this runner through the installed backend, which is
    // how runs, titles and equivalents get recorded.
    test::ScopedBackend<KeyTypingRunner> installedRunner { runner };
};

} // namespace

TEST_F(ConfirmDialogTest, StylesKeysAndAnswers)
{
    struct Case {
        Style style;
        std::optional<std::string> button2;
        std::string typed;
        std::vector<std::string> titles;
        std::vector<std::string> equivalents;
        long expected;
    };
    // Read per row: with yesNoCancel, typing "n" matches "No" and answers -1002, while Escape
    // matches Cancel and answers 0. A custom second title takes the Escape equivalent instead of
    // the style's own, e.g. "Not now" in yesNo answers Escape with 0.
    const Case cases[] = {
        { Style::ok, std::nullopt, "\r", { "OK" }, { "\r" }, 1 },
        { Style::okCancel, std::nullopt, "\r", { "OK", "Cancel" }, { "\r", "\x1b" }, 1 },
        { Style::okCancel, std::nullopt, "\x1b", { "OK", "Cancel" }, { "\r", "\x1b" }, 0 },
        { Style::okCancel, "Discard", "\x1b", { "OK", "Discard" }, { "\r", "\x1b" }, 0 },
        { Style::yesNo, std::nullopt, "\r", { "Yes", "No" }, { "\r", "n" }, 1 },
        { Style::yesNo, std::nullopt, "n", { "Yes", "No" }, { "\r", "n" }, 0 },
        { Style::yesNo, "Not now", "\x1b", { "Yes", "Not now" }, { "\r", "\x1b" }, 0 },
        { Style::yesNoCancel, std::nullopt, "\r", { "Yes", "No", "Cancel" }, { "\r", "n", "\x1b" }, 1 },
        { Style::yesNoCancel, std::nullopt, "n", { "Yes", "No", "Cancel" }, { "\r", "n", "\x1b" }, -1002 },
        { Style::yesNoCancel, std::nullopt, "\x1b", { "Yes", "No", "Cancel" }, { "\r", "n", "\x1b" }, 0 },
    };
    for (const auto& c : cases) {
        // The trace prints the style's number and the code of the first typed character, so a
        // failing row can be found.
        SCOPED_TRACE(::testing::Message() << int(c.style) << " typed " << int(c.typed[0]));
        runner->characters = c.typed;
        // A third title goes to every style except yesNoCancel, and no expected title list
        // contains it, so a style without three buttons drops it. No key name is passed, so
        // nothing gets recorded.
        const auto answer = ConfirmDialog::runModal("Replace the take?", "The lane is replaced.", c.style,
            AlertStyle::warning, nullptr, std::nullopt, c.button2,
            c.style == Style::yesNoCancel ? std::nullopt : std::optional<std::string>("Ignored without a third"));
        EXPECT_EQ(answer.rawValue, c.expected);
        EXPECT_EQ(runner->titles, c.titles);
        EXPECT_EQ(runner->equivalents, c.equivalents);
        EXPECT_TRUE(runner->visibleWhileRunning);
        EXPECT_TRUE(runner->darkWhileRunning);
        // With no key name, the alert never shows the suppression check box.
        EXPECT_FALSE(runner->checkBoxShown);
        // Once runModal returns, the dialog no longer reports itself visible.
        EXPECT_FALSE(ConfirmDialog::isVisible());
    }
    // Without a key name nothing is recorded.
    EXPECT_FALSE(UserDefaults::standard()->object("uiMessagesSeen"));
}

TEST_F(ConfirmDialogTest, ATickedKeyIsNotAskedAgain)
{
    // The person ticks the box and then presses Escape.
    runner->tickSuppression = true;
    runner->characters = "\x1b";
    // Ticking and then cancelling still records the key.
    EXPECT_EQ(ConfirmDialog::runModal("Delete?", "", Style::okCancel, AlertStyle::warning, nullptr, std::nullopt,
                  std::nullopt, std::nullopt, "deleteTake"),
        ModalResponse::cancel);
    EXPECT_TRUE(runner->checkBoxShown);
    // The key is stored as true even though the answer was cancel.
    EXPECT_EQ(Preferences::getUIMessageState("deleteTake"), true);

    test::LogCapture log;
    // A second ask with the same key returns without running an alert, which is why runs stays at
    // 1.
    EXPECT_EQ(ConfirmDialog::runModal("Delete?", "body text", Style::okCancel, AlertStyle::warning, nullptr,
                  std::nullopt, std::nullopt, std::nullopt, "deleteTake"),
        ModalResponse::continue_);
    EXPECT_EQ(runner->runs, 1);
    EXPECT_TRUE(log.contains("Ignore ConfirmDialog: getUIMessageState for deleteTake state true"));
    // The skip is logged by key and state, but the message body is left out of the log.
    EXPECT_FALSE(log.contains("body text"));

    // A key stored as false is skipped too; another key still shows.
    Preferences::setUIMessageState("renameTake", false);
    // A key stored as false skips the dialog just as a key stored as true does.
    EXPECT_EQ(ConfirmDialog::runModal("Rename?", "", Style::ok, AlertStyle::warning, nullptr, std::nullopt,
                  std::nullopt, std::nullopt, "renameTake"),
        ModalResponse::continue_);
    EXPECT_TRUE(log.contains("state false"));
    runner->tickSuppression = false;
    // The box is left unticked for the next alert, so answering it must record nothing.
    runner->characters = "\r";
    EXPECT_EQ(ConfirmDialog::runModal("Move?", "", Style::ok, AlertStyle::warning, nullptr, std::nullopt, std::nullopt,
                  std::nullopt, "moveTake"),
        ModalResponse::OK);
    EXPECT_EQ(runner->runs, 2);
    // No entry is written for moveTake, so it reads as absent rather than false.
    EXPECT_FALSE(Preferences::getUIMessageState("moveTake"));
    EXPECT_EQ(Preferences::getUIMessageState("deleteTake"), true);

    // The reset drops the whole record, and both earlier keys read as absent afterwards.
    Preferences::resetUIMessagesShown();
    EXPECT_TRUE(log.contains("Warning messages are now nil"));
    for (auto key : { "deleteTake", "renameTake" })
        EXPECT_FALSE(Preferences::getUIMessageState(key));
}

TEST_F(ConfirmDialogTest, ADamagedRecordKeepsItsValidEntries)
{
    auto defaults = UserDefaults::standard();
    // A record that mixes booleans with a string and an integer.
    defaults->set("uiMessagesSeen",
        Value(ValueDictionary { { "deleteTake", Value(true) }, { "broken", Value(std::string("yes")) },
            { "renameTake", Value(false) }, { "count", Value(std::int64_t(3)) } }));
    EXPECT_EQ(Preferences::getUIMessageState("deleteTake"), true);
    EXPECT_EQ(Preferences::getUIMessageState("renameTake"), false);
    // A non-boolean entry reads as absent, while the boolean entries beside it still read back.
    EXPECT_FALSE(Preferences::getUIMessageState("broken"));

    Preferences::setUIMessageState("moveTake", true);
    auto record = defaults->dictionary("uiMessagesSeen");
    ASSERT_TRUE(record);
    // Writing one key rewrites the record with the valid boolean entries plus the new one. The
    // string and integer entries are gone.
    EXPECT_EQ(*record,
        (ValueDictionary {
            { "deleteTake", Value(true) }, { "moveTake", Value(true) }, { "renameTake", Value(false) } }));

    // A record that is not a dictionary reads as nothing and is replaced on the next write.
    defaults->set("uiMessagesSeen", Value(std::string("garbage")));
    EXPECT_FALSE(Preferences::getUIMessageState("deleteTake"));
    Preferences::setUIMessageState("deleteTake", true);
    // The bad record is replaced by a dictionary holding only the key just written.
    EXPECT_EQ(*defaults->dictionary("uiMessagesSeen"), (ValueDictionary { { "deleteTake", Value(true) } }));

    EXPECT_EQ(Preferences::fromRawValue("uiMessagesSeen"), Preferences::Key::uiMessagesSeen);
    // A near miss of the stored name maps to no key.
    EXPECT_FALSE(Preferences::fromRawValue("uiMessages"));
    EXPECT_EQ(Preferences::rawValue(Preferences::Key::uiMessagesSeen), "uiMessagesSeen");
}
