/*
 * Tests the dark window controller's handling of dialog keys and its close paths. A fixture builds
 * a small window in code, wraps it in a controller, clears the saved frame of its autosave name
 * before and after, and attaches the window as a sheet to a visible parent that records the codes
 * its sheets end with. The key tests feed synthetic key-down events to processModalKeyDown, with
 * and without closing, and compare the raw response and whether the sheet ended. The close tests
 * check that only the latest close handler hears, exactly once, whichever way the window is
 * closed.
 */
#include "VURIV/Windows/DarkWindowController.hpp"

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include "ControlTestSupport.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/View.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace VURIV;
using ModalStyle = QRVKUI::ModuleWindowController::ModalStyle;
using VURIVTests::KeyboardKey;

namespace {

// Only the key code and flags are set and the characters are empty, so the controller has to
// recognise keys by code and modifiers.
std::shared_ptr<Event> keyDown(KeyboardKey key, ModifierFlags flags = {})
{
    return Event::keyEvent(EventType::keyDown, {}, flags, Event::uptime(), 0, "", "", false, std::uint16_t(key));
}

// A controller around a window made in code, attached as a sheet to a visible parent.
struct SheetFixture {
    // The parent is made visible and key in the constructor so that sheets can begin on it.
    std::shared_ptr<Window> parent = Window::make({ 100, 100, 500, 300 }, { StyleMask::titled });
    std::shared_ptr<DarkWindowController> controller;
    // The codes the parent's sheet completion receives, in order.
    std::vector<long> sheetCodes;

    // Passing false leaves the window free, for the tests about windows that are not sheets.
    explicit SheetFixture(bool attach = true)
    {
        Application::shared();
        auto window = Window::make({ 0, 0, 240, 120 }, { StyleMask::titled | StyleMask::closable });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 240, 120)));
        // No delegate here: show() wires the controller as the delegate of a window made in code.
        controller = std::make_shared<DarkWindowController>(window);
        controller->setAutosaveName("VURIVTests.DarkWindowController");
        // Dropping any saved frame keeps a frame stored by an earlier run from moving or sizing
        // the window.
        Window::removeFrameUsingName(controller->autosaveName());
        parent->makeKeyAndOrderFront();
        if (attach)
            parent->beginSheet(window, [this](ModalResponse code) { sheetCodes.push_back(code.rawValue); });
    }
    ~SheetFixture()
    {
        // The controller's window may have become the main window; later tests expect none.
        if (auto window = controller->window())
            window->close();
        // The parent is closed too, and the saved frame cleared again, so nothing carries over to
        // the next fixture.
        parent->close();
        Window::removeFrameUsingName(controller->autosaveName());
    }
};

} // namespace

TEST(DarkWindowControllerTest, KeyRulesFollowTheModalStyle)
{
    const ModifierFlags none {};
    const auto cmd = ModifierFlags::command;
    const auto shift = ModifierFlags::shift;
    // The combined set is built from both raw values, to check that an extra modifier stops Cmd-W
    // from counting.
    const ModifierFlags cmdShift { ModifierFlags::command.rawValue | ModifierFlags::shift.rawValue };
    struct Case {
        ModalStyle style;
        KeyboardKey key;
        ModifierFlags flags;
        long expected;
    };
    // Read per style: Return and keypad Enter give 1 where the style has OK, and Escape or Cmd-W
    // give 0 where it has cancel (okCancel also takes Cmd-period). Any other key gives -1002, and
    // so does a dialog key with another modifier set. For example, ok with Escape gives -1002
    // because the ok style has no cancel.
    const Case cases[] = {
        { ModalStyle::okCancel, KeyboardKey::return_, none, 1 },
        { ModalStyle::okCancel, KeyboardKey::keypadEnter, none, 1 },
        { ModalStyle::okCancel, KeyboardKey::escape, none, 0 },
        { ModalStyle::okCancel, KeyboardKey::w, cmd, 0 },
        { ModalStyle::okCancel, KeyboardKey::period, cmd, 0 },
        { ModalStyle::ok, KeyboardKey::return_, none, 1 },
        { ModalStyle::ok, KeyboardKey::keypadEnter, none, 1 },
        { ModalStyle::ok, KeyboardKey::escape, none, -1002 },
        { ModalStyle::ok, KeyboardKey::period, cmd, -1002 },
        { ModalStyle::cancel, KeyboardKey::return_, none, -1002 },
        { ModalStyle::cancel, KeyboardKey::escape, none, 0 },
        { ModalStyle::cancel, KeyboardKey::w, cmd, 0 },
        // Other modifier sets are never the dialog keys.
        { ModalStyle::ok, KeyboardKey::return_, shift, -1002 },
        { ModalStyle::ok, KeyboardKey::return_, cmd, -1002 },
        { ModalStyle::okCancel, KeyboardKey::escape, cmd, -1002 },
        { ModalStyle::okCancel, KeyboardKey::w, cmdShift, -1002 },
        { ModalStyle::okCancel, KeyboardKey::w, none, -1002 },
        { ModalStyle::okCancel, KeyboardKey::period, none, -1002 },
        { ModalStyle::okCancel, KeyboardKey::s, cmd, -1002 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.style) << " key " << int(c.key) << " flags " << c.flags.rawValue);
        // Each row runs twice: first only evaluating the key, then asking the controller to close
        // on it.
        for (bool closing : { false, true }) {
            // Declared before the fixture, so it is destroyed after it. The fixture's destructor
            // closes the window, which may still call the handler.
            int heard = 0; // outlives the fixture, whose window may still answer when it closes
            SheetFixture fixture;
            fixture.controller->setModalStyle(c.style);
            fixture.controller->show([&](ModalResponse) { ++heard; });
            ASSERT_TRUE(fixture.controller->window()->isSheet());
            EXPECT_EQ(fixture.controller->processModalKeyDown(*keyDown(c.key, c.flags), closing).rawValue, c.expected);
            // A key closes only when closing is requested and its answer is not -1002. The sheet
            // then ends once with that same code, and the show handler hears once.
            const bool closes = closing && c.expected != -1002;
            EXPECT_EQ(fixture.controller->window()->isSheet(), !closes);
            EXPECT_EQ(fixture.sheetCodes, closes ? std::vector<long> { c.expected } : std::vector<long> {});
            EXPECT_EQ(heard, closes ? 1 : 0);
        }
    }
}

TEST(DarkWindowControllerTest, OnlyAVisibleSheetOrModalPanelTakesTheKeys)
{
    SheetFixture unattached(false);
    auto window = unattached.controller->window();
    // A free window that is visible and key still ignores Return and Escape, answering continue_
    // to both.
    window->makeKeyAndOrderFront();
    EXPECT_EQ(
        unattached.controller->processModalKeyDown(*keyDown(KeyboardKey::return_), true), ModalResponse::continue_);
    EXPECT_EQ(
        unattached.controller->processModalKeyDown(*keyDown(KeyboardKey::escape), true), ModalResponse::continue_);
    EXPECT_TRUE(window->isVisible());
    // Marking the window as a modal panel makes Escape answer cancel, even though closing is
    // false.
    window->setModalPanel(true);
    EXPECT_EQ(unattached.controller->processModalKeyDown(*keyDown(KeyboardKey::escape), false), ModalResponse::cancel);

    SheetFixture hidden;
    // A sheet that has been ordered out no longer takes the keys.
    hidden.controller->window()->orderOut();
    EXPECT_EQ(hidden.controller->processModalKeyDown(*keyDown(KeyboardKey::return_), true), ModalResponse::continue_);

    // A controller with no window answers continue_ rather than acting on the key.
    DarkWindowController windowless(std::shared_ptr<Window> {});
    EXPECT_EQ(windowless.processModalKeyDown(*keyDown(KeyboardKey::return_), true), ModalResponse::continue_);
}

TEST(DarkWindowControllerTest, TheCloseHandlerHearsOnceOnEveryWayOfClosing)
{
    struct Case {
        const char* name;
        std::function<void(SheetFixture&)> close;
        long expected;
        bool asSheet = true;
    };
    // Expected codes per route: close(7) passes 7 through, the close: action gives 1, the parent
    // ending the sheet with OK gives 0, and so do the close button and the base class close. On a
    // free window the close button gives 0 and close(OK) gives 1.
    const Case cases[] = {
        { "close with a code", [](SheetFixture& f) { f.controller->close(ModalResponse { 7 }); }, 7 },
        { "close action", [](SheetFixture& f) { f.controller->performAction("close:", nullptr); }, 1 },
        { "parent ends the sheet",
            [](SheetFixture& f) { f.parent->endSheet(f.controller->window(), ModalResponse::OK); }, 0 },
        { "close button", [](SheetFixture& f) { f.controller->window()->performClose(); }, 0 },
        { "window controller close", [](SheetFixture& f) { f.controller->platform::WindowController::close(); }, 0 },
        { "close button of a free window", [](SheetFixture& f) { f.controller->window()->performClose(); }, 0, false },
        { "close with a code, free window", [](SheetFixture& f) { f.controller->close(ModalResponse::OK); }, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetFixture fixture(c.asSheet);
        std::vector<long> first, second;
        fixture.controller->show([&](ModalResponse code) { first.push_back(code.rawValue); });
        // The second show replaces the first handler, which is dropped without ever being called.
        fixture.controller->show([&](ModalResponse code) { second.push_back(code.rawValue); });
        c.close(fixture);
        EXPECT_TRUE(first.empty());
        EXPECT_EQ(second, std::vector<long> { c.expected });
        // The handler is cleared once it has run, so the state after closing has no handler left.
        EXPECT_FALSE(fixture.controller->hasCloseHandler());
        // Closing again reaches nobody.
        fixture.controller->close(ModalResponse::cancel);
        // Both close routes are tried again, and the single recorded code shows that neither
        // reaches a handler.
        fixture.controller->window()->close();
        EXPECT_EQ(second.size(), 1u);
    }
}

TEST(DarkWindowControllerTest, WindowlessCloseStillRunsTheHandlerAndTheGrayIsShared)
{
    Application::shared();
    auto controller = std::make_shared<DarkWindowController>(std::shared_ptr<Window> {});
    int heard = 0;
    // OK adds 1 and any other code adds 100, so a total of exactly 1 proves one call, made with
    // OK.
    controller->show([&](ModalResponse code) { heard += code == ModalResponse::OK ? 1 : 100; });
    controller->close(ModalResponse::OK);
    EXPECT_EQ(heard, 1);
    // The same address on two calls shows that one shared colour is returned by reference.
    EXPECT_EQ(&DarkWindowController::darkModeGray(), &DarkWindowController::darkModeGray());
    const auto gray = DarkWindowController::darkModeGray();
    // The components are compared exactly, so any change to the grey's values fails here.
    EXPECT_DOUBLE_EQ(gray.redComponent(), 0.134);
    EXPECT_DOUBLE_EQ(gray.greenComponent(), 0.143);
    EXPECT_DOUBLE_EQ(gray.blueComponent(), 0.139);
}
