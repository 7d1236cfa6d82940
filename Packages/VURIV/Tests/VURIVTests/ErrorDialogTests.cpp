/*
 * Tests the shared error dialog, shown as a sheet on a parent window. The cases cover the keys and
 * buttons that close it and the answer each gives, saving the message through a save panel, the
 * file names it proposes, reuse of the dialog by a second show, and the fallback when there is no
 * window. The fixture makes the parent key and records each answer's raw value: 1 for OK and 0 for
 * cancel in these cases. FakeSavePanelRunner is installed for each test in place of the real
 * panel, so a save either picks a chosen file or cancels. TearDown ends any sheet left attached
 * before closing the parent, because the dialog is shared across tests.
 */
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"

#include "MUVIcon/Action.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include "ControlTestSupport.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/ModalRunner.hpp"
#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <sstream>
#include <vector>

using namespace platform;
using namespace VURIV;
using VURIVTests::KeyboardKey;
using Style = ConfirmDialog::Style;

namespace {

// Builds a key-down event whose characters come from the keyboard's key-equivalent text for that
// key. The key's enum value serves as the key code.
std::shared_ptr<Event> pressed(KeyboardKey key, ModifierFlags flags = {})
{
    const auto& characters = QRVKKeyboard::Keyboard::keyEquivalent(key);
    return Event::keyEvent(
        EventType::keyDown, {}, flags, Event::uptime(), 0, characters, characters, false, std::uint16_t(key));
}

// Reads a whole file into a string, so the tests can compare full contents and catch a leftover
// tail from an older, longer file.
std::string contents(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stands in for the person at the save panel: answers with a file of the test's folder.
class FakeSavePanelRunner : public ModalRunner {
public:
    // Empty means the panel is cancelled; otherwise this path is handed back as the chosen file.
    std::optional<std::string> answer;
    // Records the name each panel proposed, even when the panel is then cancelled, because the
    // push comes before the check.
    std::vector<std::string> proposed;
    ModalResponse runPanel(SavePanel& panel) override
    {
        proposed.push_back(panel.nameFieldStringValue());
        if (!answer)
            return ModalResponse::cancel;
        panel.setChosenURLs({ Url::fileURLWithPath(*answer) });
        return ModalResponse::OK;
    }
};

class ErrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared();
        parent->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        // Ending the sheet with abort detaches the shared dialog, so the next test's show starts
        // from no sheet.
        if (auto window = ErrorDialog::shared()->window(); window->sheetParent())
            window->sheetParent()->endSheet(window, ModalResponse::abort);
        parent->close();
    }
    void show(Style style, const std::string& title = "Crash", std::shared_ptr<Image> icon = nullptr)
    {
        // The message and parent are fixed. The callback keeps only the response's raw value,
        // which the tests compare as plain numbers.
        ErrorDialog::show(title, "Thread 3 crashed\nin the mixer.", style, std::move(icon), parent, std::nullopt, false,
            [this](ModalResponse r) { answers.push_back(r.rawValue); });
    }
    std::shared_ptr<Window> sheet() { return ErrorDialog::shared()->window(); }

    std::shared_ptr<Window> parent = Window::make({ 100, 100, 800, 600 }, { StyleMask::titled });
    std::shared_ptr<FakeSavePanelRunner> runner = std::make_shared<FakeSavePanelRunner>();
    // Members are initialised in declaration order, so runner exists before this installs it for
    // the fixture's lifetime.
    test::ScopedBackend<FakeSavePanelRunner> installedRunner { runner };
    std::vector<long> answers;
};

} // namespace

TEST_F(ErrorDialogTest, ShownAsASheetAndClosedByItsKeys)
{
    struct Case {
        Style style;
        KeyboardKey key;
        ModifierFlags flags;
        long expected;
    };
    // Return and keypad Enter answer OK. Escape, Command-W and Command-period answer cancel.
    const Case cases[] = {
        { Style::okCancel, KeyboardKey::return_, {}, 1 },
        { Style::ok, KeyboardKey::keypadEnter, {}, 1 },
        // Escape answers cancel even when the style shows no Cancel button.
        { Style::ok, KeyboardKey::escape, {}, 0 },
        { Style::yesNo, KeyboardKey::w, ModifierFlags::command, 0 },
        { Style::okCancel, KeyboardKey::period, ModifierFlags::command, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.style) << " key " << int(c.key));
        answers.clear();
        show(c.style);
        auto dialog = ErrorDialog::shared();
        ASSERT_EQ(sheet()->sheetParent(), parent);
        EXPECT_EQ(sheet()->appearance(), QRVKUtils::darkAppearance());
        // Keys reach the dialog through its key handler view, which has focus as soon as the sheet
        // is shown.
        EXPECT_TRUE(dialog->keyHandlerView()->isFocused());
        // Tab walks what takes keys and shows it has them, not the dialog's root view.
        const auto loop = sheet()->keyViewLoop();
        EXPECT_FALSE(loop.empty());
        // The key handler view is focused but is kept out of the key-view loop, which is not
        // empty.
        EXPECT_EQ(std::find(loop.begin(), loop.end(), dialog->keyHandlerView()), loop.end());
        EXPECT_EQ(dialog->titleField()->stringValue(), "Crash");
        EXPECT_EQ(sheet()->title(), "Crash");
        EXPECT_EQ(dialog->textView()->string(), "Thread 3 crashed\nin the mixer.");
        EXPECT_EQ(dialog->imageView()->image(), MUVIcon::Action::errorDown());
        // The Cancel button shows only for the okCancel style; the other styles hide it.
        EXPECT_EQ(dialog->cancelButton()->isHidden(), c.style != Style::okCancel);
        EXPECT_TRUE(dialog->okButton()->isEmphasized());
        sheet()->sendEvent(pressed(c.key, c.flags));
        EXPECT_EQ(answers, std::vector<long> { c.expected });
        // After each key the sheet is gone from its parent, so the next case's show attaches it
        // afresh.
        EXPECT_FALSE(sheet()->isSheet());
    }
    // The buttons answer the same way.
    answers.clear();
    // An icon passed to show replaces the default error icon. Cancel then answers 0; the second
    // show's OK button answers 1.
    show(Style::okCancel, "Crash", MUVIcon::Action::closeButton());
    EXPECT_EQ(ErrorDialog::shared()->imageView()->image(), MUVIcon::Action::closeButton());
    ErrorDialog::shared()->cancelButton()->performClick();
    show(Style::okCancel);
    ErrorDialog::shared()->okButton()->performClick();
    EXPECT_EQ(answers, (std::vector<long> { 0, 1 }));
}

TEST_F(ErrorDialogTest, SavesTheMessageThroughTheSavePanel)
{
    test::TestFolder folder;
    // A file already sits at the chosen path before the first save.
    const std::string path = folder.write("Crash.txt", "an older report that is replaced whole");
    runner->answer = path;
    show(Style::ok);
    struct Case {
        ModifierFlags flags;
        bool saves;
    };
    // Command and Shift together, built from the raw values of the two flags.
    const ModifierFlags commandShift { ModifierFlags::command.rawValue | ModifierFlags::shift.rawValue };
    // S saves with no modifier, with Command and with Command-Shift. With Option or Control it
    // does nothing.
    const Case cases[] = {
        { {}, true },
        { ModifierFlags::command, true },
        { commandShift, true },
        { ModifierFlags::option, false },
        { ModifierFlags::control, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.rawValue);
        runner->proposed.clear();
        // The file is removed before each key, so its existence afterwards proves that this key
        // wrote it.
        std::filesystem::remove(path);
        sheet()->sendEvent(pressed(KeyboardKey::s, c.flags));
        // One proposed name means the panel was opened; none means the key was ignored before any
        // panel.
        EXPECT_EQ(runner->proposed.size(), c.saves ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(path), c.saves);
        if (c.saves) {
            EXPECT_EQ(contents(path), "Thread 3 crashed\nin the mixer.");
        }
    }
    EXPECT_TRUE(answers.empty()); // saving leaves the sheet up

    // An existing file is replaced whole; a cancelled panel writes nothing.
    folder.write("Crash.txt", "an older, longer report that must not leave a tail behind");
    // The new file content is shorter than the old one and nothing of the old text remains. The
    // name proposed is the title plus .txt.
    ErrorDialog::shared()->saveButton()->performClick();
    EXPECT_EQ(contents(path), "Thread 3 crashed\nin the mixer.");
    EXPECT_EQ(runner->proposed, std::vector<std::string> { "Crash.txt" });
    runner->answer = std::nullopt;
    folder.write("Crash.txt", "kept");
    // With the answer cleared the runner cancels, and save leaves the existing file as it was.
    ErrorDialog::shared()->save(nullptr);
    EXPECT_EQ(contents(path), "kept");

    // A write that fails is logged and leaves the dialog up.
    test::LogCapture log;
    // The folder "missing" does not exist, so writing there fails. The failure shows as a log line
    // with the flag mark while the sheet stays attached.
    runner->answer = (folder.path() / "missing" / "Crash.txt").string();
    ErrorDialog::shared()->save(nullptr);
    EXPECT_TRUE(log.contains("🚩"));
    EXPECT_TRUE(sheet()->isSheet());
}

TEST_F(ErrorDialogTest, ProposedNamesStayInTheChosenFolder)
{
    // An empty title still gets the extension. Each slash becomes a hyphen, so "../../etc/passwd"
    // becomes "..-..-etc-passwd.txt" with no path separator left, and the file lands in the chosen
    // folder.
    EXPECT_EQ(ErrorDialog::proposedFileName("Crash"), "Crash.txt");
    EXPECT_EQ(ErrorDialog::proposedFileName(""), ".txt");
    EXPECT_EQ(ErrorDialog::proposedFileName("Input/Output error"), "Input-Output error.txt");
    EXPECT_EQ(ErrorDialog::proposedFileName("../../etc/passwd"), "..-..-etc-passwd.txt");
}

TEST_F(ErrorDialogTest, ASecondShowAnswersTheFirstAndReusesTheDialog)
{
    show(Style::ok, "First");
    auto first = sheet();
    // The second show passes a size of 600 × 400, and its callback adds 100 so its answers can be
    // told from the first one's.
    ErrorDialog::show("Second", "Another report", Style::okCancel, nullptr, parent, Size(600, 400), false,
        [this](ModalResponse r) { answers.push_back(100 + r.rawValue); });
    // Showing again answers the first caller with 0 at once, reuses the same window and keeps only
    // one sheet on the parent.
    EXPECT_EQ(answers, std::vector<long> { 0 });
    EXPECT_EQ(sheet(), first);
    EXPECT_EQ(parent->attachedSheet(), first);
    EXPECT_EQ(parent->sheets().size(), 1u);
    EXPECT_EQ(ErrorDialog::shared()->titleField()->stringValue(), "Second");
    // The content area, not the frame, gets the requested 600 × 400.
    EXPECT_EQ(first->contentRectForFrameRect(first->frame()).size, Size(600, 400));
    sheet()->sendEvent(pressed(KeyboardKey::return_));
    // Return now answers the second caller only: 100 + 1.
    EXPECT_EQ(answers, (std::vector<long> { 0, 101 }));
}

TEST_F(ErrorDialogTest, WithoutAWindowTheCallerHearsZeroAtOnce)
{
    test::LogCapture log;
    std::vector<long> heard;
    // With no parent window the callback runs before show returns, with 0.
    ErrorDialog::show("Disk full", "No space left on the device.", Style::ok, nullptr, nullptr, std::nullopt, true,
        [&](ModalResponse r) { heard.push_back(r.rawValue); });
    EXPECT_EQ(heard, std::vector<long> { 0 });
    EXPECT_TRUE(log.contains("No main window"));
    // The log line holds the title and the message joined by a space.
    EXPECT_TRUE(log.contains("Disk full No space left on the device."));
    // The shared dialog's message text is left empty, since nothing was shown.
    EXPECT_EQ(ErrorDialog::shared()->messageText(), "");
}
