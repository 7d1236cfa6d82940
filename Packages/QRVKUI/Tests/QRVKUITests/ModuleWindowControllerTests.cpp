/*
 * Tests how ModuleWindowController handles window visibility notifications, the window event
 * callback, restoring the saved frame, sheets, a missing interface file, a custom undo manager,
 * and a utility panel whose level follows the application's active state. Most tests share one
 * helper that builds a titled, closable window with the controller as its delegate. The helper
 * clears any saved frame under a fixed autosave name, and the tests that save a frame clear it
 * again at the end. The notification tests watch the default center, either with Recorder or by
 * counting observers against a baseline taken first.
 */
#include "QRVKUI/Windows/ModuleWindowController.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QRVKUI;
using namespace platform;

namespace {

// Records the kit's visibility notifications.
class Recorder {
public:
    std::vector<std::string> posted;
    // Adds one observer for each of the two notification names with no object filter. Each pushes
    // the notification's name onto posted, in the order they arrive.
    Recorder()
    {
        auto center = NotificationCenter::defaultCenter();
        for (auto name : { windowDidBecomeVisibleNotification, windowWillCloseNotification })
            m_tokens.push_back(center->addObserver(
                name, nullptr, nullptr, [this](const Notification& n) { posted.push_back(n.name); }));
    }

private:
    // The observer tokens are kept as members, so they live exactly as long as the recorder.
    std::vector<std::shared_ptr<NotificationCenter::Observer>> m_tokens;
};

std::shared_ptr<ModuleWindowController> controllerWithWindow()
{
    auto window = Window::make(Rect(0, 0, 200, 100), { StyleMask::titled | StyleMask::closable });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 200, 100)));
    auto controller = std::make_shared<ModuleWindowController>(window);
    // The controller must be the window's delegate, or the window's will-close and become-key
    // calls never reach it.
    window->setDelegate(controller);
    controller->setAutosaveName("QRVKUITests.ModuleWindowController");
    // Clears any frame saved under this name by an earlier run, so the first show() starts from
    // the centred frame and not from an old position.
    Window::removeFrameUsingName(controller->autosaveName());
    return controller;
}

} // namespace

TEST(ModuleWindowControllerTest, VisibilityIsPostedOncePerTransition)
{
    Application::shared();
    Recorder recorder;
    auto controller = controllerWithWindow();
    std::vector<ModuleWindowController::Event> events;
    controller->setWindowEventHandler([&](ModuleWindowController::Event e) { events.push_back(e); });

    // Showing twice must post did-become-visible only once: a second show on a visible window is
    // not a new transition.
    controller->show();
    controller->show();
    EXPECT_EQ(recorder.posted, std::vector<std::string> { windowDidBecomeVisibleNotification });
    EXPECT_FALSE(controller->isClosed());
    // Becoming key is not a visibility change, so the count stays at 1.
    controller->windowDidBecomeKey(*controller->window());
    EXPECT_EQ(recorder.posted.size(), 1u);

    // Closing posts will-close as the second entry and marks the controller closed.
    controller->closeAction(nullptr);
    EXPECT_EQ(recorder.posted.back(), windowWillCloseNotification);
    EXPECT_TRUE(controller->isClosed());
    // A second will-close changes nothing.
    controller->windowWillClose(*controller->window());
    // Both the repeated will-close and an explicit close event must leave the count at 2 and the
    // close event count at 1.
    controller->sendCloseWindowEvent();
    EXPECT_EQ(recorder.posted.size(), 2u);
    auto count = [&](ModuleWindowController::Event e) { return std::count(events.begin(), events.end(), e); };
    // Only at least one open event is required, since showing twice may report more than one;
    // close must come exactly once.
    EXPECT_GE(count(ModuleWindowController::Event::open), 1);
    EXPECT_EQ(count(ModuleWindowController::Event::close), 1);

    // After the close, the first toggle shows the window and the second hides it again.
    controller->toggleVisible();
    EXPECT_TRUE(controller->isVisible());
    controller->toggleVisible();
    EXPECT_FALSE(controller->isVisible());
    Window::removeFrameUsingName(controller->autosaveName());
}

TEST(ModuleWindowControllerTest, FrameIsCentredFirstThenRestored)
{
    Application::shared();
    auto controller = controllerWithWindow();
    auto window = controller->window();
    controller->show();
    const Rect centred = window->frame();
    // Moves the window 17 right and 9 up from the centred frame, so the origin saved on close
    // differs from the centred one.
    window->setFrameOrigin({ centred.minX() + 17, centred.minY() + 9 });
    controller->closeAction(nullptr);
    // Moving to the origin before the second show means the window can only end up at the offset
    // point if show() restores the saved frame.
    window->setFrameOrigin({ 0, 0 });
    controller->show();
    EXPECT_EQ(window->frame().origin, Point(centred.minX() + 17, centred.minY() + 9));
    controller->closeAction(nullptr);
    Window::removeFrameUsingName(controller->autosaveName());
}

TEST(ModuleWindowControllerTest, SheetClosesWithItsCode)
{
    Application::shared();
    Recorder recorder;
    auto parent = Window::make(Rect(0, 0, 400, 300), { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    auto controller = controllerWithWindow();
    std::vector<long> codes;
    // The completion handler records each raw response code it gets, so a second delivery would
    // leave two entries.
    parent->beginSheet(controller->window(), [&](ModalResponse code) { codes.push_back(code.rawValue); });
    controller->sendShowWindowEvent();
    // Closing twice with code 1000 must deliver that code to the sheet's handler once and post
    // will-close once.
    controller->close(ModalResponse { 1000 });
    controller->close(ModalResponse { 1000 });
    EXPECT_EQ(codes, std::vector<long> { 1000 });
    EXPECT_EQ(std::count(recorder.posted.begin(), recorder.posted.end(), windowWillCloseNotification), 1);
    parent->close();
}

TEST(ModuleWindowControllerTest, MissingInterfaceFileLeavesNoWindow)
{
    Application::shared();
    test::LogCapture log;
    // No interface file by this name exists, so no window loads and the background colour given
    // here is not kept.
    auto controller = ModuleWindowController::make("NoSuchInterface", nullptr, Color::sRGB(1, 0, 0));
    EXPECT_FALSE(controller->isWindowLoaded());
    EXPECT_FALSE(controller->backgroundColor());
    controller->show();
    EXPECT_TRUE(log.contains("Window is nil"));
    // With no window to show, show() logs a message instead of failing. The preferred nib name is
    // the controller's class name.
    EXPECT_EQ(controller->preferredNibName(), "ModuleWindowController");
}

TEST(ModuleWindowControllerTest, CustomUndoManagerReplacesTheWindowsOwnWhileSet)
{
    Application::shared();
    auto controller = controllerWithWindow();
    auto view = std::make_shared<View>(Rect(10, 10, 50, 20));
    controller->window()->contentView()->addSubview(view);

    // The view gets its undo manager through the window, so before a custom one is set it sees the
    // window's own.
    auto own = view->undoManager();
    ASSERT_TRUE(own);
    EXPECT_EQ(view->undoManager(), own);
    auto custom = std::make_shared<UndoManager>();
    controller->setCustomUndoManager(custom);
    EXPECT_EQ(view->undoManager(), custom);
    EXPECT_EQ(controller->window()->undoManager(), custom);
    // Setting null hands back the window's own undo manager, the same object as before.
    controller->setCustomUndoManager(nullptr);
    EXPECT_EQ(view->undoManager(), own);
}

TEST(ModuleWindowControllerTest, UtilityPanelFloatsWhileTheApplicationIsActive)
{
    Application::shared();
    auto center = NotificationCenter::defaultCenter();
    // Baselines taken before the panel exists, so observing() counts only the panel's own
    // observers whatever else the center holds.
    const auto before = center->observerCount(applicationDidBecomeActiveNotification);
    const auto beforeResign = center->observerCount(applicationDidResignActiveNotification);
    // True when each of the two notifications has exactly pairs observers more than its baseline.
    // For example, observing(1) means one become-active and one resign-active observer were added.
    auto observing = [&](std::size_t pairs) {
        return center->observerCount(applicationDidBecomeActiveNotification) == before + pairs
            && center->observerCount(applicationDidResignActiveNotification) == beforeResign + pairs;
    };
    auto panel = ModuleWindowController::make<UtilityPanelWindowController>(std::string("Tools"));
    ASSERT_TRUE(panel->isWindowLoaded());
    auto window = panel->window();
    EXPECT_EQ(window->title(), "Tools");
    EXPECT_TRUE(window->titlebarAppearsTransparent());
    EXPECT_TRUE(panel->dynamicFloatingLevel());
    EXPECT_EQ(window->level(), WindowLevel::normal);
    EXPECT_TRUE(observing(1));
    // Posting become-active raises the panel to floating, and resign-active brings it back to
    // normal.
    center->post(applicationDidBecomeActiveNotification);
    EXPECT_EQ(window->level(), WindowLevel::floating);
    center->post(applicationDidResignActiveNotification);
    EXPECT_EQ(window->level(), WindowLevel::normal);
    // Turned off, the level no longer follows; set again, it does.
    panel->setDynamicFloatingLevel(false);
    EXPECT_TRUE(observing(0));
    center->post(applicationDidBecomeActiveNotification);
    EXPECT_EQ(window->level(), WindowLevel::normal);
    // Set twice, it still observes with one pair.
    panel->setDynamicFloatingLevel(true);
    panel->setDynamicFloatingLevel(true);
    EXPECT_TRUE(observing(1));
    center->post(applicationDidBecomeActiveNotification);
    EXPECT_EQ(window->level(), WindowLevel::floating);
    // Gone controllers leave nothing behind to act on the window.
    panel.reset();
    // Dropping the last reference removes both observers, so the later resign-active post leaves
    // the level at floating.
    EXPECT_TRUE(observing(0));
    center->post(applicationDidResignActiveNotification);
    EXPECT_EQ(window->level(), WindowLevel::floating);
}
