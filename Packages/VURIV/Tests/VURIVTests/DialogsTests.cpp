/*
 * Tests the library's smaller dialogs and windows: the optional info, new version title and
 * response option set sheets, the floating confirmation panel laid over a view, the responder
 * window's event reports, the thread safe window controller's published content view, and the
 * splash window. Sheet dialogs are attached to a Parent helper that records each end code. They
 * are then answered by button clicks, actions or typed keys, and the order of the recorded codes
 * is compared. Objects decoded from a one-object interface file have no loaded window, and they
 * are used to check defaults and the failures that get logged.
 */
#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusGroup.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"
#include "VURIV/WidgetBundle.hpp"
#include "VURIV/Windows/Dialogs/FloatingConfirmDialog.hpp"
#include "VURIV/Windows/Dialogs/NewVersionTitleWindowController.hpp"
#include "VURIV/Windows/Dialogs/OptionalInfoDialog.hpp"
#include "VURIV/Windows/Dialogs/ResponseOptionSetDialog.hpp"
#include "VURIV/Windows/ResponderWindow.hpp"
#include "VURIV/Windows/SplashWindow/SplashViewController.hpp"
#include "VURIV/Windows/SplashWindow/SplashWindowController.hpp"
#include "VURIV/Windows/ThreadSafeWindowController.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/MenuItem.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace platform;
using namespace VURIV;
using MUVBase::ResponseOptionSet;

namespace {

// An object of a registered class made from an interface file, as a file that names it would.
template <class T> std::shared_ptr<T> decoded(const std::string& className)
{
    // Classes are registered before parsing so that the class name in the text resolves to a
    // registered class.
    registerClasses();
    // The interface names a single object and no outlets or views, so the decoded controller has
    // no window.
    const std::string text = "<interface><objects><object id=\"x\" class=\"" + className + "\"/></objects></interface>";
    auto objects
        = InterfaceFile::parse(text, "Decoded.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    // An empty result or an object of another type gives null, which the tests assert against.
    return objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.front());
}

// Unlike a key code event, this sets the characters and leaves the code at 0, so a dialog must
// match it by key equivalent.
std::shared_ptr<Event> typed(const std::string& characters, ModifierFlags flags = {})
{
    return Event::keyEvent(EventType::keyDown, {}, flags, Event::uptime(), 0, characters, characters, false, 0);
}

// A visible parent window that records the codes its sheets end with.
struct Parent {
    std::shared_ptr<Window> window = Window::make({ 100, 100, 600, 400 }, { StyleMask::titled });
    std::vector<long> codes;
    Parent()
    {
        Application::shared();
        window->makeKeyAndOrderFront();
    }
    ~Parent() { window->close(); }
    // Each call attaches the sheet afresh, and the completion appends its code, so repeated begins
    // build a sequence.
    void begin(const std::shared_ptr<Window>& sheet)
    {
        window->beginSheet(sheet, [this](ModalResponse code) { codes.push_back(code.rawValue); });
    }
};

} // namespace

TEST(SmallDialogsTest, OptionalInfoDialogEndsWithOneOrZeroAndKeepsTheCheckBox)
{
    Parent parent;
    // The dialog is loaded from the widget bundle with the shared dark grey as its background.
    auto dialog = DarkWindowController::make<OptionalInfoDialog>(
        std::string("OptionalInfoDialog"), widgetBundle(), DarkWindowController::darkModeGray());
    ASSERT_TRUE(dialog->isWindowLoaded());
    auto window = dialog->window();
    EXPECT_EQ(window->appearance(), QRVKUtils::darkAppearance());
    EXPECT_EQ(window->backgroundColor(), DarkWindowController::darkModeGray());
    EXPECT_EQ(dialog->okButton()->keyEquivalent(), "\r");
    dialog->setTitle("Tempo map");
    dialog->setMessageText("The tempo map of this take replaces the project's.");
    // The setters write straight into the window title, message field and check box, as the checks
    // below confirm.
    dialog->setDontShowAgain(true);
    EXPECT_EQ(window->title(), "Tempo map");
    EXPECT_EQ(dialog->messageField()->stringValue(), "The tempo map of this take replaces the project's.");
    EXPECT_EQ(dialog->dontShowAgainButton()->state(), ControlStateValue::on);

    // Cancel on a window that is not a sheet leaves it be.
    dialog->cancel(nullptr);
    // The cancel just above ran while the window was not a sheet and added no code, which is why
    // only two codes appear at the end.
    parent.begin(window);
    // The click toggles the box from the on state set earlier to off.
    dialog->dontShowAgainButton()->performClick();
    EXPECT_FALSE(dialog->dontShowAgain());
    // Cancel ends the first sheet with 0. Return then ends the second with 1 through the OK
    // button's key equivalent.
    dialog->cancelButton()->performClick();
    parent.begin(window);
    window->sendEvent(typed("\r"));
    EXPECT_EQ(parent.codes, (std::vector<long> { 0, 1 }));
    // The check box keeps its off state across both endings.
    EXPECT_FALSE(dialog->dontShowAgain());
}

TEST(SmallDialogsTest, NewVersionTitleAsksForATitleAndEndsWithOneOrZero)
{
    Parent parent;
    auto dialog = NewVersionTitleWindowController::make();
    ASSERT_TRUE(dialog->isWindowLoaded());
    EXPECT_EQ(dialog->preambleField()->stringValue(), "Save new version");
    EXPECT_EQ(dialog->titleField()->focusRingType(), FocusRingType::none);
    EXPECT_EQ(dialog->value(), "");
    // The value is kept exactly as set, with the surrounding spaces left in.
    dialog->setValue("  Mix B  ");
    EXPECT_EQ(dialog->value(), "  Mix B  ");
    dialog->setPreamble("Save new arrangement");
    EXPECT_EQ(dialog->preambleField()->stringValue(), "Save new arrangement");
    // Setting the preamble clears the value entered before it.
    EXPECT_EQ(dialog->value(), "");

    auto window = dialog->window();
    // Each selector ends a freshly begun sheet: the codes show OK and edit-done ending with 1 and
    // cancel with 0.
    for (const char* selector : { "handleOK:", "handleEditDone:", "handleCancel:" }) {
        parent.begin(window);
        EXPECT_TRUE(sendAction(selector, dialog, nullptr));
    }
    // Without a sheet parent nothing ends and nothing breaks.
    dialog->handleOK(nullptr);
    // The handleOK just above had no sheet parent and added no code. Return then ends this sheet
    // with 1, completing the sequence 1, 1, 0, 1.
    parent.begin(window);
    window->sendEvent(typed("\r"));
    EXPECT_EQ(parent.codes, (std::vector<long> { 1, 1, 0, 1 }));

    auto unloaded = decoded<NewVersionTitleWindowController>("VURIV.NewVersionTitleWindowController");
    ASSERT_TRUE(unloaded);
    EXPECT_EQ(unloaded->value(), "");
    // Without a loaded window the controller still reports an empty value and the default
    // preamble.
    EXPECT_EQ(unloaded->preamble(), "Save new version");
}

TEST(SmallDialogsTest, ResponseOptionSetDialogMapsThePopUpAndItsKeys)
{
    Parent parent;
    auto dialog = ResponseOptionSetDialog::make();
    ASSERT_TRUE(dialog->isWindowLoaded());
    auto popUp = dialog->responseOptionSetPopUpButton();
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->itemTitles(), (std::vector<std::string> { "Ask", "Always", "Never" }));
    EXPECT_EQ(dialog->option(), ResponseOptionSet::ask);
    dialog->setOption(ResponseOptionSet::never);
    EXPECT_EQ(dialog->option(), ResponseOptionSet::never);
    // An index of -1 leaves no item selected, and the option then reads back as ask.
    popUp->selectItemAtIndex(-1);
    EXPECT_EQ(dialog->option(), ResponseOptionSet::ask);

    // A choice in the menu selects the item; the dialog reads it only when asked.
    test::SimulatedMenus menus;
    // The simulated menu answers with path {1}, the second item, "Always".
    menus.choose([](const auto&, const auto&) { return qt::MenuPath { 1 }; });
    // The mouse down opens the pop-up's menu, which the simulated chooser answers at once.
    popUp->mouseDown(*Event::mouseEvent(EventType::leftMouseDown, {}, {}, Event::uptime(), 0));
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Always");
    EXPECT_EQ(dialog->option(), ResponseOptionSet::always);

    dialog->setString("Replace the markers of the take?");
    EXPECT_EQ(dialog->textField()->stringValue(), "Replace the markers of the take?");
    // A null image falls back to the application's image.
    dialog->setImage(nullptr);
    EXPECT_EQ(dialog->imageView()->image(), QRVKUtils::applicationImage());
    dialog->setImage(MUVIcon::Action::errorDown());
    EXPECT_EQ(dialog->imageView()->image(), MUVIcon::Action::errorDown());
    // Passing nullopt restores each button's default title, OK or Cancel, while a string replaces
    // it.
    dialog->setConfirmString(std::nullopt);
    dialog->setCancelString("Keep");
    EXPECT_EQ(dialog->okButton()->title(), "OK");
    EXPECT_EQ(dialog->cancelButton()->title(), "Keep");
    dialog->setConfirmString("Replace");
    dialog->setCancelString(std::nullopt);
    EXPECT_EQ(dialog->okButton()->title(), "Replace");
    EXPECT_EQ(dialog->cancelButton()->title(), "Cancel");

    auto window = dialog->window();
    parent.begin(window);
    window->sendEvent(typed("\r"));
    parent.begin(window);
    // Return ends the first sheet with 1 and Escape ends the second with 0.
    window->sendEvent(typed("\x1b"));
    EXPECT_EQ(parent.codes, (std::vector<long> { 1, 0 }));

    test::LogCapture log;
    // With no sheet parent, handleOK only logs. A windowless cancel logs too, and neither adds a
    // code, so the count stays at 2.
    dialog->handleOK(nullptr);
    EXPECT_TRUE(log.contains("No sheet parent"));
    auto windowless = decoded<ResponseOptionSetDialog>("VURIV.ResponseOptionSetDialog");
    ASSERT_TRUE(windowless);
    EXPECT_EQ(windowless->option(), ResponseOptionSet::ask);
    windowless->cancel(nullptr);
    EXPECT_TRUE(log.contains("No window"));
    EXPECT_EQ(parent.codes.size(), 2u);
}

namespace {

class FloatingConfirmTest : public ::testing::Test {
protected:
    void SetUp() override { Application::shared(); }
    // Closing the shared panel after each test keeps it from staying on the host view into the
    // next test.
    void TearDown() override { FloatingConfirmDialog::close(); }
    std::shared_ptr<View> host = std::make_shared<View>(Rect(0, 0, 500, 300));
};

} // namespace

TEST_F(FloatingConfirmTest, ShownCentredAndAnsweredOnceByEachButton)
{
    // The loop runs once answering through OK and once through Cancel.
    for (bool action : { true, false }) {
        SCOPED_TRACE(action);
        std::vector<long> answers;
        bool removedFirst = false;
        FloatingConfirmDialog::show(host, "Delete the marker?", std::nullopt, std::nullopt, [&](ModalResponse r) {
            // Evaluated inside the answer, so it records whether the panel was removed before the
            // handler ran.
            removedFirst = !FloatingConfirmDialog::shared()->view()->superview();
            answers.push_back(r.rawValue);
        });
        auto dialog = FloatingConfirmDialog::shared();
        auto panel = dialog->view();
        ASSERT_EQ(panel->superview(), host);
        const Size size = panel->frame().size;
        // The panel is centred on the 500 by 300 host: a 200 by 100 panel, for example, sits at
        // (150, 100).
        EXPECT_EQ(panel->frame().origin, Point((500 - size.width) / 2, (300 - size.height) / 2));
        EXPECT_EQ(dialog->textField()->stringValue(), "Delete the marker?");
        EXPECT_EQ(dialog->okButton()->title(), "OK");
        (action ? dialog->okButton() : dialog->cancelButton())->performClick();
        // OK answers 1 and Cancel answers 0, and only once, since the second click below adds
        // nothing.
        EXPECT_EQ(answers, std::vector<long> { action ? 1 : 0 });
        EXPECT_TRUE(removedFirst);
        (action ? dialog->okButton() : dialog->cancelButton())->performClick();
        EXPECT_EQ(answers.size(), 1u);
    }
}

// Panels laid over a view cast the shadow they are given by one rule, so the same shadow is as
// soft on each: the layer blurs by the shadow's blur radius.
TEST_F(FloatingConfirmTest, FloatingPanelsCastTheirShadowsByOneRule)
{
    auto group = std::make_shared<FloatingStatusGroup>();
    auto information = std::make_shared<InformationView>();
    const struct Case {
        const char* name;
        std::shared_ptr<Layer> layer;
        std::shared_ptr<Shadow> shadow;
    } cases[] = {
        { "confirmation", FloatingConfirmDialog::shared()->view()->layer(), QRVKUtils::dropShadow() },
        { "status group", group->layer(), QRVKUtils::dropShadow() },
        { "information", information->view()->layer(), QRVKUtils::basicShadow() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.layer);
        // The layer's shadow radius equals the given shadow's blur radius.
        EXPECT_EQ(c.layer->shadowRadius(), c.shadow->shadowBlurRadius());
        // Opacity times colour alpha is compared with the shadow colour's alpha, so the
        // transparency may sit in either factor.
        EXPECT_DOUBLE_EQ(c.layer->shadowOpacity() * c.layer->shadowColor().alphaComponent(),
            float(c.shadow->shadowColor().alphaComponent()));
        EXPECT_EQ(c.layer->shadowOffset(), c.shadow->shadowOffset());
    }
}

TEST_F(FloatingConfirmTest, ASecondShowAnswersTheEarlierCallerWithZero)
{
    std::vector<std::string> heard;
    FloatingConfirmDialog::show(host, "First", "Delete", MUVUtils::ButtonImageState(MUVIcon::Action::errorDown()),
        [&](ModalResponse r) { heard.push_back("first " + std::to_string(r.rawValue)); });
    auto dialog = FloatingConfirmDialog::shared();
    EXPECT_EQ(dialog->okButton()->title(), "Delete");
    EXPECT_EQ(dialog->actionButtonImageState()->image(), MUVIcon::Action::errorDown());

    auto other = std::make_shared<View>(Rect(0, 0, 320, 200));
    // Showing on another view first answers the earlier caller with 0 and moves the panel. The
    // empty title and the missing image replace the first show's.
    FloatingConfirmDialog::show(other, "Second", "", std::nullopt, [&](ModalResponse r) {
        heard.push_back("second " + std::to_string(r.rawValue));
        // Placed again from inside the answer.
        FloatingConfirmDialog::show(host, "Third", std::nullopt, std::nullopt, nullptr);
    });
    EXPECT_EQ(heard, std::vector<std::string> { "first 0" });
    EXPECT_EQ(dialog->view()->superview(), other);
    EXPECT_EQ(dialog->okButton()->title(), "");
    EXPECT_FALSE(dialog->actionButtonImageState()->image());
    // OK answers the second caller with 1. Its handler shows the panel again on host, without a
    // handler, so the panel ends up back there.
    dialog->okButton()->performClick();
    EXPECT_EQ(heard, (std::vector<std::string> { "first 0", "second 1" }));
    EXPECT_EQ(dialog->view()->superview(), host);

    FloatingConfirmDialog::close();
    // A second close finds nothing left to answer. The third show had no handler, so nothing more
    // is heard.
    FloatingConfirmDialog::close();
    EXPECT_FALSE(dialog->view()->superview());
    EXPECT_EQ(heard.size(), 2u);
}

TEST(ResponderWindowTest, ReportsResponderChangesAndUnhandledActions)
{
    Application::shared();
    auto window = ResponderWindow::make({ 0, 0, 300, 200 }, { StyleMask::titled });
    auto field = std::make_shared<TextField>(Rect(10, 10, 100, 22));
    auto label = TextField::labelWithString("Not focusable");
    window->contentView()->addSubview(field);
    window->contentView()->addSubview(label);
    // The window itself refuses first responder status.
    EXPECT_FALSE(window->acceptsFirstResponder());
    // Without a handler nothing is reported and nothing breaks.
    EXPECT_TRUE(window->makeFirstResponder(label));
    // Before any handler is set, a responder change and an unhandled action are reported to no
    // one.
    window->noResponderFor("ignored:");

    std::vector<std::string> events;
    // The handler reads the variant: a responder change yields the new responder's class name or
    // "nil", and anything else is taken as an unhandled selector.
    window->setEventHandler([&](const ResponderWindow::Event& event) {
        if (auto changed = std::get_if<ResponderWindow::ResponderChanged>(&event))
            events.push_back(changed->responder ? changed->responder->className() : "nil");
        else
            events.push_back("no responder " + std::get<ResponderWindow::NoResponder>(event).selector);
    });
    EXPECT_TRUE(window->makeFirstResponder(nullptr));
    // makeFirstResponder returns true and the change is reported, even though the first responder
    // does not become the label.
    EXPECT_TRUE(window->makeFirstResponder(label)); // refused by the label, still reported
    EXPECT_NE(window->firstResponder(), label);
    window->makeKeyAndOrderFront();
    // Events are cleared after the window becomes key, so only the action's report remains.
    events.clear();
    // An action no responder handles returns false, and the key window reports its selector.
    EXPECT_FALSE(sendAction("exportSelectionAsLoop:", nullptr, nullptr));
    EXPECT_EQ(events, (std::vector<std::string> { "no responder exportSelectionAsLoop:" }));
    window->close();
}

TEST(ThreadSafeWindowControllerTest, TheContentViewIsPublishedWhenTheWindowLoads)
{
    Application::shared();
    test::TestFolder folder;
    // An interface owned by the controller class, with one root view.
    folder.write("Probe.nib.xml",
        "<interface owner=\"VURIV.ThreadSafeWindowController\"><objects>"
        "<object id=\"root\" class=\"View\" frame=\"0 0 200 100\"/></objects></interface>");
    auto bundle = Bundle::make(folder.path(), {});
    auto missing
        = DarkWindowController::make<ThreadSafeWindowController>(std::string("NoSuchInterface"), bundle, std::nullopt);
    // A missing interface, like a decoded controller without a window, publishes no content view.
    EXPECT_FALSE(missing->contentView());
    EXPECT_FALSE(decoded<ThreadSafeWindowController>("VURIV.ThreadSafeWindowController")->contentView());

    auto controller
        = DarkWindowController::make<ThreadSafeWindowController>(std::string("Probe"), bundle, std::nullopt);
    ASSERT_TRUE(controller->isWindowLoaded());
    auto content = controller->window()->contentView();
    ASSERT_TRUE(content);
    std::shared_ptr<View> seen;
    // A read from another thread returns the content view published when the window loaded.
    std::thread reader([&] { seen = controller->contentView(); });
    reader.join();
    EXPECT_EQ(seen, content);
    // Replacing the content later does not change what was published.
    controller->window()->setContentView(std::make_shared<View>(Rect(0, 0, 10, 10)));
    // Replacing the window's content later leaves the published view unchanged.
    EXPECT_EQ(controller->contentView(), content);
}

TEST(SplashWindowTest, ShownOnceWithItsContent)
{
    Application::shared();
    test::LogCapture log;
    auto splash = SplashWindow::make();
    ASSERT_TRUE(splash->isWindowLoaded());
    auto window = splash->window();
    auto content = splash->viewController();
    EXPECT_EQ(window->contentView(), content->view());
    // The splash window is borderless, with a layer-backed dark content view over a window
    // background at 0.1 alpha.
    EXPECT_EQ(window->styleMask().rawValue, StyleMask::borderless);
    EXPECT_EQ(content->view()->layer()->backgroundColor(), MUVUtils::MUVColor::backgroundDarkColor());
    EXPECT_DOUBLE_EQ(window->backgroundColor()->alphaComponent(), 0.1);
    ASSERT_TRUE(content->splashImageView());
    ASSERT_TRUE(content->progressIndicator());
    EXPECT_EQ(content->progressIndicator()->progressColor(), MUVUtils::MUVColor::primaryColor());

    content->setApplicationTitle("Muvola");
    content->setApplicationVersion("Version 4.2 (1180)");
    content->showStatus("Loading sound libraries...");
    content->showProgress(0.4);
    EXPECT_EQ(content->titleTextField()->stringValue(), "Muvola");
    EXPECT_EQ(content->versionTextField()->stringValue(), "Version 4.2 (1180)");
    EXPECT_EQ(content->statusTextField()->stringValue(), "Loading sound libraries...");
    EXPECT_DOUBLE_EQ(content->progressIndicator()->progress(), 0.4);

    // Counts the log entries that announce a show, so repeated shows can be told apart.
    auto shows = [&] {
        const auto entries = log.entries();
        return std::count_if(entries.begin(), entries.end(),
            [](const LogEntry& e) { return e.message.find("Showing Splash Window...") != std::string::npos; });
    };
    splash->show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shows(), 1);
    splash->show();
    // A second show while the window is visible logs nothing new.
    EXPECT_EQ(shows(), 1);
    // The splash's own show posts no visibility, the base's does.
    EXPECT_TRUE(splash->isClosed());
    // After the window is ordered out, a show with a handler clears the closed flag, yet the show
    // announcement stays at one.
    window->orderOut();
    splash->show([](ModalResponse) {});
    EXPECT_FALSE(splash->isClosed());
    EXPECT_EQ(shows(), 1);
    splash->close(ModalResponse::OK);
    // Closing with a code hides the window.
    EXPECT_FALSE(window->isVisible());

    auto windowless = decoded<SplashWindow>("VURIV.SplashWindow");
    ASSERT_TRUE(windowless);
    windowless->show();
    // A splash without a loaded window logs that it could not create one.
    EXPECT_TRUE(log.contains("Couldn't create splash window"));
}

TEST(SplashWindowTest, TheTitleReachesALaterViewButTheIconDoesNot)
{
    Application::shared();
    test::LogCapture log;
    {
        auto controller = std::make_shared<SplashViewController>();
        controller->setApplicationTitle("Muvola");
        controller->setApplicationIcon(MUVIcon::Action::errorDown());
        // A title set before the view loads reaches the field once it loads, but an icon set then
        // does not.
        controller->loadViewIfNeeded();
        EXPECT_EQ(controller->titleTextField()->stringValue(), "Muvola");
        EXPECT_FALSE(controller->applicationImageView()->image());
        // An icon set after loading is applied.
        controller->setApplicationIcon(MUVIcon::Action::errorDown());
        EXPECT_EQ(controller->applicationImageView()->image(), MUVIcon::Action::errorDown());

        // Another content controller set through the splash controller takes the dark background.
        auto other = std::make_shared<ViewController>();
        other->setView(std::make_shared<View>(Rect(0, 0, 100, 80)));
        auto splash = SplashWindow::make();
        splash->setContentViewController(other);
        // A content controller set on the splash takes the dark background on its view's layer.
        EXPECT_EQ(other->view()->layer()->backgroundColor(), MUVUtils::MUVColor::backgroundDarkColor());
    }
    // The view controller's log line is checked after the block ends and its objects are released.
    EXPECT_TRUE(log.contains("* { VURIV.SplashViewController }"));
}
