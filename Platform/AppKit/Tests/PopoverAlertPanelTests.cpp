/*
 * Checks popovers, alerts, and save and open panels. PopoverTest shows an owner window holding an
 * anchor view, plus a second window, and shows a 120 × 60 popover against the anchor. It records
 * delegate calls and drives clicks by posting mouse events and spinning the main loop. ModalTest
 * installs ClickingRunner as the modal backend for each test. Alerts are answered by clicks posted
 * at a chosen button before the modal run starts. Panels are answered with a prepared URL list or
 * are cancelled, so runModal and sheet completions return without anyone at the screen.
 */
#include "Platform/AppKit/Alert.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ModalRunner.hpp"
#include "Platform/AppKit/Popover.hpp"
#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using platform::test::ShownWindowTest;

namespace {

class RecordingPopoverDelegate : public PopoverDelegate {
public:
    std::vector<std::string> log;
    // This is read by popoverShouldClose; while it is false, performClose leaves the popover
    // shown.
    bool allowClose = true;
    // It starts false, so detach is refused until a test allows it.
    bool allowDetach = false;

    bool popoverShouldClose(Popover&) override { return allowClose; }
    void popoverWillShow(Popover&) override { log.push_back("willShow"); }
    void popoverDidShow(Popover&) override { log.push_back("didShow"); }
    void popoverWillClose(Popover&) override { log.push_back("willClose"); }
    void popoverDidClose(Popover&) override { log.push_back("didClose"); }
    bool popoverShouldDetach(Popover&) override { return allowDetach; }
    void popoverDidDetach(Popover&) override { log.push_back("didDetach"); }
};

class PopoverTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        showWindow({ 100, 100, 300, 200 });
        anchor = std::make_shared<View>(Rect { 100, 80, 40, 20 });
        window->contentView()->addSubview(anchor);
        // A second window, clicked to check closing on mouse-downs outside the owner window.
        otherWindow = Window::make({ 500, 100, 100, 100 }, { StyleMask::titled });
        otherWindow->setContentView(std::make_shared<View>(Rect { 0, 0, 100, 100 }));
        otherWindow->orderFront();
        popover = Popover::make();
        auto content = std::make_shared<ViewController>();
        content->setView(std::make_shared<View>(Rect { 0, 0, 120, 60 }));
        popover->setContentViewController(content);
        delegate = std::make_shared<RecordingPopoverDelegate>();
        popover->setDelegate(delegate);
    }
    void TearDown() override
    {
        // The popover is closed before its windows, whatever state the test left it in.
        popover->close();
        otherWindow->close();
        ShownWindowTest::TearDown();
    }

    void mouseDownIn(const std::shared_ptr<Window>& target)
    {
        // A down and an up at (5, 5) in the target window make a full click.
        app->postEvent(
            Event::mouseEvent(EventType::leftMouseDown, { 5, 5 }, {}, Event::uptime(), target->windowNumber()), false);
        app->postEvent(
            Event::mouseEvent(EventType::leftMouseUp, { 5, 5 }, {}, Event::uptime(), target->windowNumber()), false);
        // Waits until both events are taken from the queue before checking for queued work.
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return app->queuedEventCount() == 0; }, 20));
        // A popover that the click closes does so from a block it queues on the main queue.
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
    }

    std::shared_ptr<Window> otherWindow;
    std::shared_ptr<View> anchor;
    std::shared_ptr<Popover> popover;
    std::shared_ptr<RecordingPopoverDelegate> delegate;
};

} // namespace

TEST_F(PopoverTest, ShownOnThePreferredEdgeOfTheRectangle)
{
    struct Case {
        RectEdge edge;
        Point origin; // of the content, on the screen
    };
    // The anchor is at (200, 180, 40, 20) on the screen; the content is 120 × 60.
    const Case cases[] = {
        { RectEdge::maxY, { 160, 208 } },
        { RectEdge::minY, { 160, 112 } },
        { RectEdge::maxX, { 248, 160 } },
        { RectEdge::minX, { 72, 160 } },
    };
    // A worked example for maxY: the anchor's screen midX is 220, so x = 220 - 120/2 = 160. Its
    // top is 200, so y = 208 leaves an 8-point gap. The other edges also leave 8: 240 + 8 = 248,
    // 180 - 8 - 60 = 112 and 200 - 8 - 120 = 72. They centre vertically at 190 - 30 = 160.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.edge));
        popover->showRelativeToRect(anchor->bounds(), anchor, c.edge);
        ASSERT_TRUE(popover->isShown());
        auto shown = popover->window();
        EXPECT_EQ(shown->contentRectForFrameRect(shown->frame()), Rect(c.origin, { 120, 60 }));
        popover->close();
    }
    // Four show-and-close rounds of four delegate entries each make 16; entry 3 ends the first
    // round.
    EXPECT_EQ(delegate->log.size(), 16u);
    EXPECT_EQ(delegate->log[0], "willShow");
    EXPECT_EQ(delegate->log[3], "didClose");
}

TEST_F(PopoverTest, AZeroRectangleMeansTheViewsBoundsAndTheAppearanceReachesItsWindow)
{
    popover->setAppearance(Appearance::named(Appearance::darkAquaName));
    // A zero rectangle is replaced by the anchor's bounds, so the origin matches the maxY case.
    popover->showRelativeToRect(Rect(), anchor, RectEdge::maxY);
    ASSERT_TRUE(popover->isShown());
    EXPECT_EQ(popover->positioningRect(), anchor->bounds());
    auto shown = popover->window();
    EXPECT_EQ(shown->contentRectForFrameRect(shown->frame()).origin, Point(160, 208));
    EXPECT_TRUE(shown->appearance() && shown->appearance()->isDark());
    // Clearing the popover's appearance also clears its window's appearance.
    popover->setAppearance(nullptr);
    EXPECT_EQ(shown->appearance(), nullptr);
}

TEST_F(PopoverTest, EachBehaviourClosesOnItsOwnMouseDowns)
{
    struct Case {
        PopoverBehavior behavior;
        bool closesOnOtherWindow;
        bool closesOnOwnerWindow;
    };
    const Case cases[] = {
        { PopoverBehavior::transient, true, true },
        { PopoverBehavior::semitransient, false, true },
        { PopoverBehavior::applicationDefined, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.behavior));
        popover->setBehavior(c.behavior);
        popover->showRelativeToRect(anchor->bounds(), anchor, RectEdge::maxY);
        // A click inside the popover never closes it.
        mouseDownIn(popover->window());
        EXPECT_TRUE(popover->isShown());
        mouseDownIn(otherWindow);
        EXPECT_EQ(!popover->isShown(), c.closesOnOtherWindow);
        // The popover is shown again because the previous click may have closed it.
        popover->showRelativeToRect(anchor->bounds(), anchor, RectEdge::maxY);
        mouseDownIn(window);
        EXPECT_EQ(!popover->isShown(), c.closesOnOwnerWindow);
        // An explicit close handles behaviours that keep the popover open, so each case starts
        // closed.
        popover->close();
    }
}

TEST_F(PopoverTest, PerformCloseAsksTheDelegateAndDetachingNeedsItsConsent)
{
    int notified = 0;
    // The observer counts didClose notifications from this popover only. It is removed at the end
    // because its block captures a local by reference.
    auto token = NotificationCenter::defaultCenter()->addObserver(
        PopoverNotification::didClose, popover.get(), nullptr, [&](const Notification&) { ++notified; });
    popover->setBehavior(PopoverBehavior::transient);
    popover->showRelativeToRect(anchor->bounds(), anchor, RectEdge::minY);
    delegate->allowClose = false;
    // The delegate refuses, so the popover stays shown and no notification is posted; notified
    // ends at 1.
    popover->performClose();
    EXPECT_TRUE(popover->isShown());

    EXPECT_FALSE(popover->detach());
    delegate->allowDetach = true;
    // Detaching needs the delegate's consent and gives the window a title bar and utility style.
    ASSERT_TRUE(popover->detach());
    EXPECT_TRUE(popover->isDetached());
    EXPECT_TRUE(popover->window()->styleMask().contains(StyleMask::titled | StyleMask::utilityWindow));
    // Detached, it stays through clicks elsewhere.
    mouseDownIn(window);
    EXPECT_TRUE(popover->isShown());

    delegate->allowClose = true;
    // With consent, performClose closes the popover; this posts the only didClose notification.
    popover->performClose();
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(notified, 1);
    NotificationCenter::defaultCenter()->removeObserver(token);
}

namespace {

// Answers an alert by clicking one of its buttons with real events, then runs it as a person
// would see it.
class ClickingRunner : public ModalRunner {
public:
    int buttonToClick = 0;
    std::vector<std::string> titlesSeen;
    std::optional<std::vector<Url>> panelAnswer;
    std::vector<std::string> panelsSeen;

    // The clicks are queued before the base runAlert starts the modal loop, so that loop handles
    // them.
    ModalResponse runAlert(Alert& alert) override
    {
        auto window = alert.window();
        for (auto& button : alert.buttons())
            titlesSeen.push_back(button->title());
        // The click lands at the centre of the chosen button's frame; buttonToClick must be a
        // valid index into buttons().
        const Rect frame = alert.buttons()[std::size_t(buttonToClick)]->frame();
        const Point centre { frame.midX(), frame.midY() };
        auto app = Application::shared();
        app->postEvent(
            Event::mouseEvent(EventType::leftMouseDown, centre, {}, Event::uptime(), window->windowNumber()), false);
        app->postEvent(
            Event::mouseEvent(EventType::leftMouseUp, centre, {}, Event::uptime(), window->windowNumber()), false);
        return ModalRunner::runAlert(alert);
    }
    ModalResponse runPanel(SavePanel& panel) override
    {
        panelsSeen.push_back(panel.nameFieldStringValue());
        // With no answer set, the panel is cancelled and no URLs are chosen.
        if (!panelAnswer)
            return ModalResponse::cancel;
        panel.setChosenURLs(*panelAnswer);
        return ModalResponse::OK;
    }
};

class ModalTest : public ::testing::Test {
protected:
    // A short spin lets work queued by the test run before the next test starts.
    void TearDown() override { test::spinMainLoop(0.01); }
    std::shared_ptr<ClickingRunner> runner = std::make_shared<ClickingRunner>();
    // This is declared after runner, so runner is already constructed when it is installed; it
    // stays installed for the fixture's lifetime.
    test::ScopedBackend<ClickingRunner> installedRunner { runner };
};

} // namespace

TEST_F(ModalTest, AlertButtonsAnswerInOrderFromAThousand)
{
    for (int index : { 0, 1, 2 }) {
        SCOPED_TRACE(index);
        auto alert = Alert::make();
        alert->setMessageText("Replace the take?");
        alert->setInformativeText("The recording on this lane is replaced.");
        alert->setAlertStyle(AlertStyle::critical);
        alert->addButtonWithTitle("Replace");
        alert->addButtonWithTitle("Cancel");
        alert->addButtonWithTitle("Keep Both");
        alert->setShowsSuppressionButton(true);
        runner->buttonToClick = index;
        // The buttons answer 1000, 1001 and 1002 in the order they were added.
        EXPECT_EQ(alert->runModal().rawValue, 1000 + index);
        // The suppression button is placed in the alert window's content view.
        EXPECT_EQ(alert->suppressionButton()->superview(), alert->window()->contentView());
        EXPECT_EQ(alert->buttons()[1]->keyEquivalent(), "\x1b");
    }
    // Three runs each see three buttons, giving 9 titles.
    EXPECT_EQ(runner->titlesSeen.size(), 9u);
}

TEST_F(ModalTest, AlertWithoutButtonsGetsOKAndAsASheetAnswersItsCompletion)
{
    auto alert = Alert::make();
    alert->setAccessoryView(std::make_shared<View>(Rect { 0, 0, 200, 30 }));
    runner->buttonToClick = 0;
    // An alert with no buttons gets one titled OK, which answers firstButton.
    EXPECT_EQ(alert->runModal(), AlertResponse::firstButton);
    EXPECT_EQ(runner->titlesSeen, std::vector<std::string> { "OK" });
    EXPECT_EQ(alert->accessoryView()->superview(), alert->window()->contentView());

    auto parent = Window::make({ 100, 100, 500, 300 }, { StyleMask::titled });
    parent->makeKeyAndOrderFront();
    auto sheetAlert = Alert::make();
    sheetAlert->addButtonWithTitle("Save");
    sheetAlert->addButtonWithTitle("Don't Save");
    std::optional<ModalResponse> answer;
    sheetAlert->beginSheetModalForWindow(parent, [&](ModalResponse r) { answer = r; });
    EXPECT_EQ(parent->attachedSheet(), sheetAlert->window());
    // Clicks the second button, Don't Save, in the sheet's own window.
    const Rect frame = sheetAlert->buttons()[1]->frame();
    auto app = Application::shared();
    const int number = sheetAlert->window()->windowNumber();
    app->postEvent(
        Event::mouseEvent(EventType::leftMouseDown, { frame.midX(), frame.midY() }, {}, Event::uptime(), number),
        false);
    app->postEvent(
        Event::mouseEvent(EventType::leftMouseUp, { frame.midX(), frame.midY() }, {}, Event::uptime(), number), false);
    // The completion runs from the event loop, so the test spins until it has been called.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, AlertResponse::secondButton);
    parent->close();
}

// An alert begun as a sheet is part of its window: on a dark window it is drawn dark, and once it
// has ended it is light again, as the application is.
TEST_F(ModalTest, AnAlertBegunAsASheetTakesItsWindowsLook)
{
    auto parent = Window::make({ 100, 100, 500, 300 }, { StyleMask::titled });
    parent->setAppearance(Appearance::named(Appearance::darkAquaName));
    parent->makeKeyAndOrderFront();
    auto alert = Alert::make();
    alert->setMessageText("Replace the take?");
    alert->addButtonWithTitle("Replace");
    std::optional<ModalResponse> answer;
    alert->beginSheetModalForWindow(parent, [&](ModalResponse r) { answer = r; });
    auto sheet = alert->window();
    ASSERT_EQ(parent->attachedSheet(), sheet);
    // The ground in a corner, clear of texts and buttons.
    auto groundLevel = [&] {
        // The sheet is rendered and the three channels of the pixel at (2, 2) are averaged; an
        // empty render gives a default colour.
        auto picture = sheet->renderContent();
        const auto c = picture ? picture->bitmap().colorAt(2, 2) : qt::Rgba {};
        return (c.red + c.green + c.blue) / 3;
    };
    EXPECT_LT(groundLevel(), 0.4);
    parent->endSheet(sheet, ModalResponse::cancel);
    EXPECT_GT(groundLevel(), 0.6);
    parent->close();
}

TEST_F(ModalTest, SavePanelKeepsTheAnswerWithAnAllowedExtension)
{
    auto panel = SavePanel::savePanel();
    panel->setNameFieldStringValue("Mix");
    panel->setAllowedFileTypes({ "png", "tiff" });
    runner->panelAnswer = std::vector<Url> { Url::fileURLWithPath("/tmp/exports/Mix") };
    EXPECT_EQ(panel->runModal(), ModalResponse::OK);
    // The answer had no extension, so png, the first allowed type, is added.
    EXPECT_EQ(panel->URL()->path(), "/tmp/exports/Mix.png");
    // The runner sees the name field value set before the run.
    EXPECT_EQ(runner->panelsSeen, std::vector<std::string> { "Mix" });

    runner->panelAnswer = std::nullopt;
    std::optional<ModalResponse> answer;
    panel->beginSheetModalForWindow(nullptr, [&](ModalResponse r) { answer = r; });
    // With a null window and no answer, the completion runs before beginSheetModalForWindow
    // returns, so answer can be checked without spinning.
    EXPECT_EQ(answer, ModalResponse::cancel);
    // A cancelled panel keeps no URL.
    EXPECT_FALSE(panel->URL());

    auto open = OpenPanel::openPanel();
    open->setCanChooseDirectories(true);
    runner->panelAnswer = std::vector<Url> { Url::fileURLWithPath("/a"), Url::fileURLWithPath("/b") };
    EXPECT_EQ(open->runModal(), ModalResponse::OK);
    // Without multiple selection, only one of the two chosen URLs is kept.
    EXPECT_EQ(open->URLs().size(), 1u);
    open->setAllowsMultipleSelection(true);
    EXPECT_EQ(open->runModal(), ModalResponse::OK);
    // With multiple selection on, both URLs are kept.
    EXPECT_EQ(open->URLs().size(), 2u);
}
