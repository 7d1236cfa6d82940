// The window as the one owner of keyboard focus: which of the toolkit's focus changes move its first
// responder, editors of views placed before the window is shown, the key-view loop, and labels.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using platform::test::ShownWindowTest;

namespace {

class KeyTakingView : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
};

std::shared_ptr<Event> tabKey(const Window& window, bool shift)
{
    return Event::keyEvent(EventType::keyDown, {}, shift ? ModifierFlags::shift : ModifierFlags {}, Event::uptime(),
        window.windowNumber(), shift ? "\x19" : "\t", "\t", false, 0x30);
}

std::shared_ptr<Event> click(const Window& window, Point location, EventType type)
{
    return Event::mouseEvent(type, location, {}, Event::uptime(), window.windowNumber());
}

class KeyboardFocusTest : public ShownWindowTest {
protected:
    void SetUp() override { showWindow({ 100, 100, 300, 200 }); }

    template <class T> std::shared_ptr<T> add(const Rect& frame)
    {
        auto view = std::make_shared<T>(frame);
        window->contentView()->addSubview(view);
        return view;
    }
};

} // namespace

TEST_F(KeyboardFocusTest, TheFirstResponderFollowsTheUsersMovesAndNotTheToolkitsOwn)
{
    auto field = add<TextField>({ 10, 150, 200, 24 });
    auto textView = add<TextView>({ 10, 10, 200, 100 });
    struct Case {
        qt::FocusReason reason;
        bool followed;
    };
    const Case cases[] = {
        { qt::FocusReason::mouse, true },
        { qt::FocusReason::tab, true },
        { qt::FocusReason::shortcut, true },
        { qt::FocusReason::other, true },
        // The window's activation changing, a popup holding the keyboard for a moment.
        { qt::FocusReason::activation, false },
        { qt::FocusReason::popup, false },
        { qt::FocusReason::menuBar, false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(int(each.reason));
        ASSERT_TRUE(window->makeFirstResponder(field));
        window->nativeFocusChanged(*textView, true, each.reason);
        EXPECT_EQ(window->firstResponder() == textView, each.followed);
        ASSERT_TRUE(window->makeFirstResponder(textView));
        window->nativeFocusChanged(*textView, false, each.reason);
        EXPECT_EQ(window->firstResponder() == textView, !each.followed);
    }
    // The echo of a move the window's views make themselves.
    ASSERT_TRUE(window->makeFirstResponder(textView));
    {
        Window::NativeFocusUpdate update(window);
        window->nativeFocusChanged(*textView, false, qt::FocusReason::other);
    }
    EXPECT_EQ(window->firstResponder(), textView);
}

TEST(KeyboardFocusBeforeShowing, ViewsPlacedBeforeTheWindowIsFirstShownGetTheirEditorsWhenItIs)
{
    Application::shared();
    auto window = Window::make({ 100, 100, 300, 200 }, { StyleMask::titled });
    auto textView = std::make_shared<TextView>(Rect { 10, 10, 200, 100 });
    auto field = std::make_shared<TextField>(Rect { 10, 150, 200, 24 });
    window->contentView()->addSubview(textView);
    window->contentView()->addSubview(field);
    ASSERT_TRUE(window->makeFirstResponder(field));
    EXPECT_FALSE(textView->isNative());
    ASSERT_NE(field->currentEditor(), nullptr);
    EXPECT_FALSE(field->currentEditor()->isNative());

    window->makeKeyAndOrderFront();
    EXPECT_TRUE(textView->isNative());
    ASSERT_NE(field->currentEditor(), nullptr);
    EXPECT_TRUE(field->currentEditor()->isNative());
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return field->currentEditor()->hasKeyboardFocus(); }));
    ASSERT_TRUE(window->makeFirstResponder(textView));
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return textView->hasKeyboardFocus(); }));
    window->close();
    test::spinMainLoop(0.01);
}

TEST_F(KeyboardFocusTest, TabWalksTheViewsByTheirPlaceWhereNoLinksAreSet)
{
    // Rows from the top, left to right; labels, hidden and disabled fields are passed by.
    auto right = add<TextField>({ 150, 150, 120, 24 });
    auto left = add<TextField>({ 10, 150, 120, 24 });
    add<View>({ 0, 0, 300, 200 })->addSubview(TextField::labelWithString("Label"));
    auto hidden = add<TextField>({ 10, 110, 120, 24 });
    hidden->setHidden(true);
    auto disabled = add<TextField>({ 150, 110, 120, 24 });
    disabled->setEnabled(false);
    auto textView = add<TextView>({ 10, 10, 120, 80 });
    auto focusView = add<KeyTakingView>({ 150, 50, 40, 40 });
    const std::vector<std::shared_ptr<View>> loop { left, right, textView, focusView };
    EXPECT_EQ(window->keyViewLoop(), loop);

    // From the window itself Tab starts at the first view, Shift-Tab at the last.
    deliver({ tabKey(*window, false) });
    EXPECT_EQ(window->firstResponder(), left);
    for (std::size_t step = 1; step <= loop.size(); ++step) {
        deliver({ tabKey(*window, false) });
        EXPECT_EQ(window->firstResponder(), loop[step % loop.size()]) << "Tab " << step;
    }
    for (std::size_t step = 1; step <= loop.size(); ++step) {
        deliver({ tabKey(*window, true) });
        EXPECT_EQ(window->firstResponder(), loop[(loop.size() - step) % loop.size()]) << "Shift-Tab " << step;
    }
    // The initial first responder is where Tab starts from the window.
    window->setInitialFirstResponder(textView);
    window->makeFirstResponder(nullptr);
    window->selectPreviousKeyView();
    EXPECT_EQ(window->firstResponder(), textView);
}

TEST_F(KeyboardFocusTest, NextKeyViewsSetByTheProgramLeadTheLoop)
{
    auto first = add<TextField>({ 10, 150, 120, 24 });
    auto second = add<TextField>({ 10, 110, 120, 24 });
    auto third = add<TextField>({ 10, 70, 120, 24 });
    auto passed = add<TextField>({ 10, 30, 120, 24 });
    passed->setHidden(true);
    // first → third → (hidden) → second → first
    first->setNextKeyView(third);
    third->setNextKeyView(passed);
    passed->setNextKeyView(second);
    second->setNextKeyView(first);
    EXPECT_EQ(third->previousKeyView(), first);

    window->makeFirstResponder(first);
    const std::vector<std::shared_ptr<View>> forwards { third, second, first };
    for (auto& expected : forwards) {
        deliver({ tabKey(*window, false) });
        EXPECT_EQ(window->firstResponder(), expected);
    }
    const std::vector<std::shared_ptr<View>> backwards { second, third, first };
    for (auto& expected : backwards) {
        deliver({ tabKey(*window, true) });
        EXPECT_EQ(window->firstResponder(), expected);
    }
}

TEST_F(KeyboardFocusTest, AFieldThatIsNotEditableIsALabelThatAClickPassesThrough)
{
    auto field = add<TextField>({ 10, 150, 200, 24 });
    auto label = add<TextField>({ 10, 100, 200, 17 });
    label->setEditable(false);
    label->setStringValue("Connected");
    EXPECT_FALSE(label->isSelectable());
    EXPECT_FALSE(label->acceptsFirstResponder());

    ASSERT_TRUE(window->makeFirstResponder(field));
    deliver(
        { click(*window, { 40, 108 }, EventType::leftMouseDown), click(*window, { 40, 108 }, EventType::leftMouseUp) });
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_NE(field->currentEditor(), nullptr);

    // Made selectable, it takes the click and the keyboard, as a field to copy from.
    label->setSelectable(true);
    deliver(
        { click(*window, { 40, 108 }, EventType::leftMouseDown), click(*window, { 40, 108 }, EventType::leftMouseUp) });
    EXPECT_EQ(window->firstResponder(), label);
}

// Ctrl (Command here) with Tab walks the loop as Tab does, with Shift backwards, so that a view that
// keeps Tab for itself can be left; Alt or Super with Tab leave the loop alone.
TEST_F(KeyboardFocusTest, CtrlTabWalksTheLoopAndOtherChordsDoNot)
{
    auto first = add<KeyTakingView>({ 10, 150, 40, 40 });
    auto second = add<KeyTakingView>({ 150, 150, 40, 40 });
    struct Case {
        const char* name;
        ModifierFlags flags;
        bool moves;
    };
    const Case cases[] = {
        { "Ctrl+Tab", ModifierFlags::command, true },
        { "Ctrl+Shift+Tab", ModifierFlags::command | ModifierFlags::shift, true },
        { "Alt+Tab", ModifierFlags::option, false },
        { "Super+Tab", ModifierFlags::control, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->makeFirstResponder(first);
        deliver({ Event::keyEvent(
            EventType::keyDown, {}, c.flags, Event::uptime(), window->windowNumber(), "\t", "\t", false, 0x30) });
        EXPECT_EQ(window->firstResponder(), c.moves ? second : first);
        EXPECT_EQ(window->focusRingView(), c.moves ? second : nullptr);
    }
}

// A sheet or a modal window shown while a key is being handled shows where its keys go: the button
// that Return answers, ringed. One that a block shows after the key was handled (an error from work
// in the background) rings nothing, so that the next Space or Return the person types does not answer
// it.
TEST_F(KeyboardFocusTest, OnlyAWindowShownWhileAKeyIsHandledRingsWhereItsKeysGo)
{
    struct Case {
        const char* name;
        bool modal; // else a sheet of the window
        bool whileTheKeyIsHandled; // else by a block queued after it
    };
    const Case cases[] = {
        { "a sheet while the key is handled", false, true },
        { "a sheet after it", false, false },
        { "a modal window while the key is handled", true, true },
        { "a modal window after it", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = Window::make({ 0, 0, 220, 60 }, { StyleMask::titled });
        auto cancel = std::make_shared<Button>(Rect { 10, 16, 90, 28 });
        cancel->setKeyEquivalent("\x1b");
        auto answer = std::make_shared<Button>(Rect { 120, 16, 90, 28 });
        answer->setKeyEquivalent("\r");
        shown->contentView()->addSubview(cancel);
        shown->contentView()->addSubview(answer);
        std::shared_ptr<ModalSession> session;
        auto show = [&] {
            if (c.modal)
                session = app->beginModalSession(shown);
            else
                window->beginSheet(shown);
        };
        auto monitor = app->addLocalMonitorForEvents(EventMask::of(EventType::keyDown), [&](const auto& event) {
            if (c.whileTheKeyIsHandled)
                show();
            return event;
        });
        deliver({ Event::keyEvent(
                      EventType::keyDown, {}, {}, Event::uptime(), window->windowNumber(), "a", "a", false, 0x00),
            Event::keyEvent(
                EventType::keyUp, {}, {}, Event::uptime(), window->windowNumber(), "a", "a", false, 0x00) });
        app->removeMonitor(monitor);
        if (!c.whileTheKeyIsHandled) {
            DispatchQueue::main()->async(show);
            ASSERT_TRUE(test::spinMainLoopUntil([&] { return shown->isVisible(); }));
        }
        ASSERT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->focusRingView().get(), c.whileTheKeyIsHandled ? answer.get() : nullptr);
        EXPECT_EQ(shown->firstResponder() == answer, c.whileTheKeyIsHandled);
        if (session)
            app->endModalSession(session);
        else
            window->endSheet(shown, ModalResponse::cancel);
        shown->close();
    }
}
