/*
 * Checks how key-downs become keys and modifiers and where they go. processTextEvent maps a key
 * and modifiers to a standard editing message on a text object and answers whether the key was
 * taken; RecordingText shows the message and its sender, and a real text field's field editor
 * shows the selection moving. A window fixture makes a KeyHandlerTestView the first responder,
 * passing its key-downs through processKeyboardKeyDown, so events sent through the shared
 * Application or typed on the window surface end up in seen or passedOn. GlobalEventMonitor tests
 * cover start and stop pairing, reporting before the window without consuming, replacing the
 * handler mid-call, and a started monitor living without an owner.
 */
#include "QRVKKeyboard/Keyboard/GlobalEventMonitor.hpp"
#include "QRVKKeyboard/Keyboard/KeyShortcut.hpp"
#include "QRVKKeyboard/Keyboard/KeyboardKeyHandler.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Qt/AppKit/KeyInput.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QRVKKeyboard;
using Keyboard::Key;
using M = KeyModifier;

namespace {

// A text object that writes down the messages it gets and who sent them.
class RecordingText : public platform::Text {
public:
    // The sender is kept as an address so tests can tell whether the text object itself or the
    // handler's shared sender sent a message; it is never dereferenced.
    struct Message {
        std::string name;
        const platform::ActionSender* sender;
    };
    std::vector<Message> messages;
    // Left null in the unit tests, where window() returning null is the "outside any window" case.
    std::shared_ptr<platform::Window> inWindow;

    std::shared_ptr<platform::Window> window() const override { return inWindow; }
    void moveLeft(const platform::ActionSender& s) override { note("moveLeft:", s); }
    void moveRight(const platform::ActionSender& s) override { note("moveRight:", s); }
    void moveLeftAndModifySelection(const platform::ActionSender& s) override
    {
        note("moveLeftAndModifySelection:", s);
    }
    void moveRightAndModifySelection(const platform::ActionSender& s) override
    {
        note("moveRightAndModifySelection:", s);
    }
    void selectAll(const platform::ActionSender& s) override { note("selectAll:", s); }
    void copy(const platform::ActionSender& s) override { note("copy:", s); }
    void paste(const platform::ActionSender& s) override { note("paste:", s); }
    void cut(const platform::ActionSender& s) override { note("cut:", s); }

private:
    void note(const char* name, const platform::ActionSender& sender) { messages.push_back({ name, &sender }); }
};

// Makes a key-down with the given code and flags and empty character texts; the window number is 0
// unless a fixture aims the event at its window.
std::shared_ptr<platform::Event> keyDown(std::uint16_t code, platform::ModifierFlags flags = {}, int windowNumber = 0)
{
    return platform::Event::keyEvent(
        platform::EventType::keyDown, {}, flags, platform::Event::uptime(), windowNumber, "", "", false, code);
}

// A view that takes key focus and hands its key-downs to a key handler, as the widgets do.
class KeyHandlerTestView : public platform::View, public KeyboardKeyHandler {
public:
    using View::View;
    struct Seen {
        Key key;
        KeyModifiers modifiers;
    };
    std::vector<Seen> seen;
    // Codes whose events processKeyboardKeyDown handed back, that is, did not consume.
    std::vector<std::uint16_t> passedOn;

    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const platform::Event& event) override
    {
        // shared_from_this requires the event to be owned by a shared_ptr, as events from keyDown
        // are; the const cast is needed because processKeyboardKeyDown takes a non-const event.
        auto shared = std::const_pointer_cast<platform::Event>(event.shared_from_this());
        if (processKeyboardKeyDown(shared))
            passedOn.push_back(event.keyCode());
    }
    // Returning the event passes it on and returning nullptr consumes it; a code that names no Key
    // is passed on and not recorded.
    std::shared_ptr<platform::Event> processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event) override
    {
        auto key = Keyboard::keyFromKeyCode(event->keyCode());
        if (!key)
            return event;
        seen.push_back({ *key, KeyModifiers::fromEvent(*event) });
        return nullptr;
    }
};

} // namespace

TEST(TextKeyHandling, GivesTheTextObjectOnlyItsEditingKeys)
{
    // Navigation and select-all are expected to come from this shared sender, while copy, paste
    // and cut come from the text object itself.
    const auto* handlerSender = &KeyboardKeyHandler::handlerSender();
    struct Case {
        Key key;
        KeyModifiers modifiers;
        const char* message; // nullptr: nothing sent
        bool textIsSender;
        bool handled;
    };
    // Only the exact modifier sets listed are taken: shift plus command on an arrow, option on
    // right arrow, or a bare c all leave the key untaken.
    const Case cases[] = {
        { Key::leftArrow, {}, "moveLeft:", false, true },
        { Key::leftArrow, { M::shift }, "moveLeftAndModifySelection:", false, true },
        { Key::leftArrow, { M::shift, M::command }, nullptr, false, false },
        { Key::rightArrow, {}, "moveRight:", false, true },
        { Key::rightArrow, { M::shift }, "moveRightAndModifySelection:", false, true },
        { Key::rightArrow, { M::option }, nullptr, false, false },
        { Key::a, { M::command }, "selectAll:", false, true },
        { Key::a, { M::command, M::shift }, nullptr, false, false },
        { Key::c, { M::command }, "copy:", true, true },
        { Key::v, { M::command }, "paste:", true, true },
        { Key::x, { M::command }, "cut:", true, true },
        { Key::x, { M::control }, nullptr, false, false },
        { Key::c, {}, nullptr, false, false },
        { Key::upArrow, {}, nullptr, false, false },
        { Key::tab, {}, nullptr, false, false },
        { Key::return_, { M::shift }, nullptr, false, false },
        // Outside any window ending the edit has nothing to do, and the key still counts as taken.
        { Key::return_, {}, nullptr, false, true },
        { Key::escape, {}, nullptr, false, true },
        { Key::keypadEnter, {}, nullptr, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifiers.stringValue() + std::string(Keyboard::caseName(c.key)));
        // A fresh text object per case, so each one's message list holds that case's message
        // alone.
        RecordingText text;
        EXPECT_EQ(KeyboardKeyHandler::processTextEvent(text, c.key, c.modifiers), c.handled);
        if (!c.message) {
            EXPECT_TRUE(text.messages.empty());
            continue;
        }
        ASSERT_EQ(text.messages.size(), 1u);
        EXPECT_EQ(text.messages[0].name, c.message);
        EXPECT_EQ(text.messages[0].sender,
            c.textIsSender ? static_cast<const platform::ActionSender*>(&text) : handlerSender);
    }
}

// The event overload returns the event when nothing took it and nullptr when a message was sent.
TEST(TextKeyHandling, EventsWithoutAKeyPassUntouched)
{
    RecordingText text;
    // Code 54 yields no Key (the XML key-code test refuses it too), so the event comes back
    // untouched even with command held.
    auto rightCommand = keyDown(54, platform::ModifierFlags::command);
    EXPECT_EQ(KeyboardKeyHandler::processTextEvent(text, rightCommand), rightCommand);
    // Caps Lock does not stop the copy: only the four modifier bits count, as the KeyModifiers
    // flag tests show for 0x10000.
    auto copy
        = keyDown(Keyboard::keyCode(Key::c), platform::ModifierFlags::command | platform::ModifierFlags::capsLock);
    EXPECT_EQ(KeyboardKeyHandler::processTextEvent(text, copy), nullptr);
    // Up arrow is a Key but has no editing action here, so the event is returned.
    auto up = keyDown(Keyboard::keyCode(Key::upArrow));
    EXPECT_EQ(KeyboardKeyHandler::processTextEvent(text, up), up);
    ASSERT_EQ(text.messages.size(), 1u);
    EXPECT_EQ(text.messages[0].name, "copy:");
}

class KeyHandlingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes sure the shared Application exists before any window is made.
        platform::Application::shared();
        window = platform::Window::make(platform::Rect(100, 100, 300, 200), { platform::StyleMask::titled });
        view = std::make_shared<KeyHandlerTestView>(platform::Rect(0, 0, 300, 200));
        window->setContentView(view);
        window->makeKeyAndOrderFront();
        // The view accepts first responder, so key events aimed at this window reach its keyDown.
        ASSERT_TRUE(window->makeFirstResponder(view));
    }
    void TearDown() override
    {
        window->close();
        // Spins briefly so work queued by closing runs before the next test makes its window.
        platform::test::spinMainLoop(0.01);
    }
    void send(std::uint16_t code, platform::ModifierFlags flags = {})
    {
        // Sends a synthetic key-down through the application's event path, addressed to this
        // window by number; tests check results right after it returns.
        platform::Application::shared()->sendEvent(keyDown(code, flags, window->windowNumber()));
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<KeyHandlerTestView> view;
};

TEST_F(KeyHandlingWindowTest, ShortcutsTypedOnTheKeyboardReachTheKeyHandler)
{
    ASSERT_NE(window->surface(), nullptr);
    // Ctrl plays Command, Alt Option and Super Control.
    struct Case {
        const char* typed;
        KeyShortcut shortcut;
    };
    // Each text is typed as a real key sequence, so it goes through the platform key translation
    // before reaching the view.
    const Case cases[] = {
        { "Ctrl+Shift+S", { Key::s, { M::command, M::shift } } },
        { "Alt+F5", { Key::f5, { M::option } } },
        { "Meta+Left", { Key::leftArrow, { M::control } } },
        { "Esc", { Key::escape } },
        { "Ctrl+1", { Key::_1, { M::command } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // seen is cleared per case, and typed keys arrive through the main loop, hence the spin
        // until one shows up.
        view->seen.clear();
        ASSERT_TRUE(platform::qt::sendKeySequence(*window->surface(), c.typed));
        ASSERT_TRUE(platform::test::spinMainLoopUntil([&] { return !view->seen.empty(); }));
        ASSERT_EQ(view->seen.size(), 1u);
        EXPECT_EQ(view->seen[0].key, c.shortcut.key);
        EXPECT_EQ(view->seen[0].modifiers, c.shortcut.modifiers);
        // The shortcuts are exclusive by default, so this also checks that no extra modifier was
        // added on the way.
        EXPECT_TRUE(c.shortcut.matches(view->seen[0].key, view->seen[0].modifiers));
    }
}

TEST_F(KeyHandlingWindowTest, EditingKeysReachTheFieldEditor)
{
    auto field = std::make_shared<platform::TextField>(platform::Rect(20, 150, 200, 24));
    view->addSubview(field);
    field->setStringValue("abcd");
    ASSERT_TRUE(window->makeFirstResponder(field));
    // The editor exists only while the field is being edited; after Return it is gone.
    auto* editor = field->currentEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isNative());

    // Editing starts with everything selected; the arrows then move and grow a selection.
    EXPECT_TRUE(KeyboardKeyHandler::processTextEvent(*editor, Key::rightArrow, {}));
    // Ranges are (location, length): "abcd" starts fully selected as {0, 4}, right arrow collapses
    // to {4, 0}, two shift-left steps grow it to {2, 2}, and select-all gives {0, 4} again.
    EXPECT_EQ(editor->selectedRange(), (std::pair { 4, 0 }));
    EXPECT_TRUE(KeyboardKeyHandler::processTextEvent(*editor, Key::leftArrow, { M::shift }));
    EXPECT_TRUE(KeyboardKeyHandler::processTextEvent(*editor, Key::leftArrow, { M::shift }));
    EXPECT_EQ(editor->selectedRange(), (std::pair { 2, 2 }));
    EXPECT_TRUE(KeyboardKeyHandler::processTextEvent(*editor, Key::a, { M::command }));
    EXPECT_EQ(editor->selectedRange(), (std::pair { 0, 4 }));

    // Return ends the edit through the window.
    EXPECT_TRUE(KeyboardKeyHandler::processTextEvent(*editor, Key::return_, {}));
    // With a window present Return ends the edit, unlike the RecordingText case where it is only
    // taken.
    EXPECT_EQ(field->currentEditor(), nullptr);
}

TEST_F(KeyHandlingWindowTest, MonitorReportsKeyDownsOnceAndPassesThemOn)
{
    std::vector<GlobalEventMonitor::KeyDown> reported;
    auto monitor = std::make_shared<GlobalEventMonitor>([&](const GlobalEventMonitor::Event& event) {
        // std::get throws unless the event is a KeyDown, so any other event kind would fail the
        // test.
        reported.push_back(std::get<GlobalEventMonitor::KeyDown>(event));
    });

    // Stopping a monitor that never started does nothing; starting twice installs one monitor.
    monitor->stop();
    monitor->start();
    monitor->start();
    send(Keyboard::keyCode(Key::s), platform::ModifierFlags::command | platform::ModifierFlags::shift);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (GlobalEventMonitor::KeyDown { Key::s, { M::command, M::shift } }));
    // The monitor never consumes: the view got the key as well.
    ASSERT_EQ(view->seen.size(), 1u);

    // A code that names no key passes without a report.
    send(10);
    EXPECT_EQ(reported.size(), 1u);
    // Code 10 names no key, so there is no report and the view hands it back.
    EXPECT_EQ(view->passedOn, (std::vector<std::uint16_t> { 10 }));

    // After stop no key is reported; a fresh start reports again.
    monitor->stop();
    send(Keyboard::keyCode(Key::a));
    EXPECT_EQ(reported.size(), 1u);
    monitor->start();
    send(Keyboard::keyCode(Key::a));
    EXPECT_EQ(reported.size(), 2u);
    monitor->stop();
}

TEST_F(KeyHandlingWindowTest, MonitorSeesTypedKeysBeforeTheWindowAndLeavesThemToIt)
{
    ASSERT_NE(window->surface(), nullptr);
    // How many keys the view had when the monitor reported: none, as the monitor comes first.
    std::vector<std::size_t> viewKeysAtReport;
    std::vector<GlobalEventMonitor::KeyDown> reported;
    auto monitor = std::make_shared<GlobalEventMonitor>([&](const GlobalEventMonitor::Event& event) {
        reported.push_back(std::get<GlobalEventMonitor::KeyDown>(event));
        viewKeysAtReport.push_back(view->seen.size());
    });
    monitor->start();
    ASSERT_TRUE(platform::qt::sendKeySequence(*window->surface(), "Ctrl+Alt+Z"));
    ASSERT_TRUE(platform::test::spinMainLoopUntil([&] { return !view->seen.empty(); }));
    monitor->stop();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (GlobalEventMonitor::KeyDown { Key::z, { M::command, M::option } }));
    // The view had seen no key when the monitor reported, so the monitor runs before window
    // delivery.
    EXPECT_EQ(viewKeysAtReport, std::vector<std::size_t> { 0 });
    ASSERT_EQ(view->seen.size(), 1u);
    EXPECT_EQ(view->seen[0].key, Key::z);
}

TEST_F(KeyHandlingWindowTest, AHandlerMayReplaceItselfWhileItRuns)
{
    // The first handler swaps in the second and then still reads what it captured: the closure that
    // runs must live until it returns (the sanitizers see a destroyed one).
    auto log = std::make_shared<std::vector<std::string>>();
    auto monitor = std::make_shared<GlobalEventMonitor>();
    monitor->setEventHandler(
        [monitor = monitor.get(), log, name = std::string("first handler")](const GlobalEventMonitor::Event&) {
            monitor->setEventHandler([log](const GlobalEventMonitor::Event&) { log->push_back("second handler"); });
            log->push_back(name);
        });
    monitor->start();
    send(Keyboard::keyCode(Key::a));
    send(Keyboard::keyCode(Key::b));
    monitor->stop();
    EXPECT_EQ(*log, (std::vector<std::string> { "first handler", "second handler" }));
}

TEST_F(KeyHandlingWindowTest, AStartedMonitorOutlivesItsLastOwner)
{
    int reports = 0;
    std::weak_ptr<GlobalEventMonitor> weak;
    {
        // Only this local shared_ptr owns the monitor, and it ends with the block.
        auto monitor = std::make_shared<GlobalEventMonitor>([&](const GlobalEventMonitor::Event&) { ++reports; });
        monitor->start();
        weak = monitor;
    }
    send(Keyboard::keyCode(Key::b));
    // The report still arrives, so a started monitor keeps itself alive.
    EXPECT_EQ(reports, 1);
    auto monitor = weak.lock();
    ASSERT_TRUE(monitor);
    // Stopping gives up that hold, so dropping the last owner lets the monitor go.
    monitor->stop();
    monitor.reset();
    EXPECT_TRUE(weak.expired());
}
