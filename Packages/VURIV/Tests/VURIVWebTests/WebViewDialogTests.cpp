#include "WebTestSupport.hpp"

#include "Snapshot.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Views/WebView/DarkWebView.hpp"
#include "VURIV/Views/WebView/WebPopupView.hpp"
#include "VURIV/Windows/Dialogs/WebViewDialog.hpp"

#include "QRVKUI/Layers/LayerViewBases.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/WebPageInput.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace VURIVWebTests {
namespace {

    using namespace platform;
    using test::fixtureURL;
    using test::spinMainLoopUntil;
    using VURIV::WebViewDialog;

    // True at most every 200 ms: for conditions that draw the engine's page.
    bool throttle()
    {
        static auto last = std::chrono::steady_clock::time_point {};
        const auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::milliseconds(200))
            return false;
        last = now;
        return true;
    }

    class WebViewDialogTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            test::serveFixtures();
            parent = Window::make({ 80, 80, 800, 600 }, { StyleMask::titled });
            parent->setContentView(std::make_shared<View>(Rect { 0, 0, 800, 600 }));
            parent->makeKeyAndOrderFront();
        }
        void TearDown() override
        {
            if (auto sheet = parent->attachedSheet())
                parent->endSheet(sheet, ModalResponse::cancel);
            parent->close();
            test::spinMainLoop(0.01);
        }

        // Shows the dialog and waits for its page.
        void showAndWait(
            const std::string& name, std::optional<std::string> title, std::optional<Size> size = std::nullopt)
        {
            answers.clear();
            WebViewDialog::show(
                fixtureURL(name), title, parent, size, [this](ModalResponse r) { answers.push_back(r); });
            auto& controller = *WebViewDialog::shared()->controller();
            ASSERT_TRUE(spinMainLoopUntil(
                [&] { return controller.currentURL() == fixtureURL(name) && !controller.webView()->isLoading(); },
                test::webPatience));
        }

        // Return (key code 36) or Escape (53) as the keyboard gives them to the dialog's window.
        void pressInDialog(const std::string& characters, std::uint16_t keyCode)
        {
            auto window = WebViewDialog::shared()->window();
            Application::shared()->postEvent(Event::keyEvent(EventType::keyDown, {}, {}, Event::uptime(),
                                                 window->windowNumber(), characters, characters, false, keyCode),
                false);
        }

        std::shared_ptr<Window> parent;
        std::vector<ModalResponse> answers;
    };

    TEST_F(WebViewDialogTest, WithoutAParentWindowNothingIsShownAndTheAnswerIsCancel)
    {
        test::LogCapture log;
        std::vector<ModalResponse> got;
        WebViewDialog::show(
            fixtureURL("index.html"), "Title", nullptr, std::nullopt, [&](ModalResponse r) { got.push_back(r); });
        EXPECT_EQ(got, (std::vector<ModalResponse> { ModalResponse::cancel }));
        EXPECT_TRUE(log.contains("No main window")) << ::testing::PrintToString(log.messages());
        ASSERT_TRUE(WebViewDialog::shared()->window());
        EXPECT_FALSE(WebViewDialog::shared()->window()->isSheet());
    }

    TEST_F(WebViewDialogTest, TheDialogIsASheetWhoseKeysAnswerOkAndCancel)
    {
        const auto& dialog = WebViewDialog::shared();
        showAndWait("index.html", "Release notes", Size { 600, 420 });
        auto window = dialog->window();
        EXPECT_EQ(parent->attachedSheet(), window);
        // The width is checked: the height of a sheet's content can still follow the title bar the
        // window system reported before it became a sheet.
        EXPECT_EQ(window->contentView()->frame().size.width, 600);
        EXPECT_EQ(dialog->title(), "Release notes");
        EXPECT_FALSE(dialog->titleField()->isHidden());
        EXPECT_EQ(dialog->containerTopConstraint()->constant(), 30);
        EXPECT_TRUE(dialog->okButton()->isEmphasized());
        EXPECT_FALSE(dialog->controller()->showLocation());
        EXPECT_FALSE(dialog->controller()->reloadPageOnSameURLLoadRequests());
        ASSERT_TRUE(spinMainLoopUntil([&] { return dialog->container()->isFocused(); }, test::webPatience));
        pressInDialog("\r", 36);
        ASSERT_TRUE(spinMainLoopUntil([&] { return !answers.empty(); }, test::webPatience));
        EXPECT_EQ(answers, (std::vector<ModalResponse> { ModalResponse::OK }));
        EXPECT_FALSE(parent->attachedSheet());

        // Without a title the pane moves up; the size of the last showing is kept.
        showAndWait("index.html", "", std::nullopt);
        EXPECT_TRUE(dialog->titleField()->isHidden());
        EXPECT_EQ(dialog->containerTopConstraint()->constant(), 0);
        EXPECT_EQ(window->contentView()->frame().size.width, 600);
        ASSERT_TRUE(spinMainLoopUntil([&] { return dialog->container()->isFocused(); }, test::webPatience));
        pressInDialog("\x1b", 53);
        ASSERT_TRUE(spinMainLoopUntil([&] { return !answers.empty(); }, test::webPatience));
        EXPECT_EQ(answers, (std::vector<ModalResponse> { ModalResponse::cancel }));
    }

    // Copy, paste, select all and find belong to the page; only the dialog's own keys are used up.
    TEST_F(WebViewDialogTest, KeysTypedInThePageReachItUnlessTheyAreTheDialogsOwn)
    {
        const auto& dialog = WebViewDialog::shared();
        showAndWait("index.html", "Keys");
        auto& page = *dialog->controller()->webView();
        // The dialog keeps its page across showings (an earlier run in this process may have left
        // this one open), so the listener is added only once.
        evaluate(page,
            "window.marker = 'kept'; window.keys = []; if (!window.listening) { window.listening = true;"
            " document.addEventListener('keydown', e => window.keys.push(e.key)); } 1");
        ASSERT_TRUE(spinMainLoopUntil([&] { return dialog->container()->isFocused(); }, test::webPatience));
        ASSERT_TRUE(test::typeKeysIntoWebPage(page, "Ctrl+A"));
        ASSERT_TRUE(
            spinMainLoopUntil([&] { return evaluateText(page, "window.keys.join(',')") == "a"; }, test::webPatience));
        EXPECT_EQ(evaluate(page, "String(window.getSelection()).includes('next')")->boolValue(), true);
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(parent->attachedSheet(), dialog->window());

        // Shown again while it is up: the earlier caller hears 0 at once, and the same page is not
        // reloaded.
        std::vector<ModalResponse> again;
        WebViewDialog::show(
            fixtureURL("index.html"), "Keys", parent, std::nullopt, [&](ModalResponse r) { again.push_back(r); });
        EXPECT_EQ(answers, (std::vector<ModalResponse> { ModalResponse::cancel }));
        EXPECT_TRUE(again.empty());
        EXPECT_EQ(parent->attachedSheet(), dialog->window());
        EXPECT_EQ(evaluateText(page, "window.marker"), "kept");

        ASSERT_TRUE(spinMainLoopUntil([&] { return dialog->container()->isFocused(); }, test::webPatience));
        ASSERT_TRUE(test::typeKeysIntoWebPage(page, "Esc"));
        ASSERT_TRUE(spinMainLoopUntil([&] { return !again.empty(); }, test::webPatience));
        EXPECT_EQ(again, (std::vector<ModalResponse> { ModalResponse::cancel }));
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_EQ(evaluateText(page, "window.keys.join(',')"), "a");
    }

    TEST_F(WebViewDialogTest, ScreenshotOfTheDialogShowingAPage)
    {
        const auto& dialog = WebViewDialog::shared();
        showAndWait("index.html", "Fixture page", Size { 520, 360 });
        auto content = dialog->window()->contentView();
        content->layoutSubtreeIfNeeded();
        auto& page = *dialog->controller()->webView();
        qt::Bitmap picture;
        // The page is drawn once the engine has painted it.
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                // Drawn now and then, not on every turn: the engine needs the turns to paint.
                if (!throttle())
                    return false;
                picture = VURIVTests::snapshot(*content, 1);
                const auto origin = page.convertRectToView(page.bounds(), content.get());
                const int x = int(origin.minX()) + 20;
                const int y = int(content->bounds().height() - origin.maxY()) + 20;
                return VURIVTests::near(VURIVTests::rgbAt(picture, x, y), 0xff0000);
            },
            30))
            << VURIVTests::keepArtefact(picture, "WebViewDialog") << " native " << page.isNative() << " picture "
            << page.pagePicture().width() << "x" << page.pagePicture().height() << " " << std::hex
            << page.pagePicture().pixel(20, 20);
        VURIVTests::keepArtefact(picture, "WebViewDialog");
        // Title line and button bar in the dialog's grey (0.1255 → 0x20).
        EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(picture, 5, 5), 0x202020))
            << std::hex << VURIVTests::rgbAt(picture, 5, 5);
        EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(picture, 5, 355), 0x202020))
            << std::hex << VURIVTests::rgbAt(picture, 5, 355);
        // The page's body beside the red box shows the page colour behind it, the dark grey.
        const auto frame = page.convertRectToView(page.bounds(), content.get());
        const int bodyX = int(frame.minX()) + 300, bodyY = int(content->bounds().height() - frame.maxY()) + 20;
        EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(picture, bodyX, bodyY), 0x222422))
            << std::hex << VURIVTests::rgbAt(picture, bodyX, bodyY);
    }

    // The web views in their states on one sheet: the pane with a popup open over it, and a dark
    // web view built in code (its script paints the page grey).
    TEST(WebViewGallery, ContactSheetOfTheWebViews)
    {
        test::serveFixtures();
        auto window = Window::make({ 60, 60, 1000, 440 }, { StyleMask::titled });
        auto sheet = std::make_shared<QRVKUI::LayerView>(Rect { 0, 0, 1000, 440 });
        sheet->setBackgroundColor(Color::sRGB(0.12, 0.12, 0.12));
        window->setContentView(sheet);
        window->makeKeyAndOrderFront();

        auto controller = std::make_shared<VURIV::WebViewController>();
        auto pane = controller->view();
        pane->setFrame({ 10, 10, 640, 420 });
        sheet->addSubview(pane);
        controller->load(fixtureURL("small-popup.html"));
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                return controller->currentURL() == fixtureURL("small-popup.html")
                    && !controller->webView()->isLoading();
            },
            test::webPatience));
        controller->setPageZoom(1.0);
        ASSERT_TRUE(test::clickWebPage(*controller->webView(), { 40, 60 }));
        std::shared_ptr<VURIV::WebPopupView> popup;
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                popup = pane->subviews().empty()
                    ? nullptr
                    : std::dynamic_pointer_cast<VURIV::WebPopupView>(pane->subviews().back());
                return popup && popup->webView()->url() == fixtureURL("second.html") && !popup->webView()->isLoading();
            },
            test::webPatience));

        auto dark = std::make_shared<VURIV::DarkWebView>(Rect { 670, 230, 320, 200 }, nullptr);
        sheet->addSubview(dark);
        dark->load({ fixtureURL("second.html"), 60 });
        // Its page loaded and painted by the script first: on a busy machine the engine takes most of
        // the time there, and the pictures below then wait only for the drawing.
        ASSERT_TRUE(spinMainLoopUntil(
            [&] { return evaluateText(*dark, "getComputedStyle(document.body).backgroundColor") == "rgb(74, 74, 74)"; },
            test::webPatience));

        qt::Bitmap picture;
        const int paneX = 10 + 20, paneY = 440 - 10 - 420 + 40;
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                if (!throttle())
                    return false;
                picture = VURIVTests::snapshot(*sheet, 1);
                // The page's green opener, the popup's blue page, the dark view's grey body.
                return VURIVTests::near(VURIVTests::rgbAt(picture, paneX, paneY), 0x00ff00)
                    && VURIVTests::near(VURIVTests::rgbAt(picture, 330, 220), 0x0000ff)
                    && VURIVTests::near(VURIVTests::rgbAt(picture, 830, 440 - 430 + 100), 0x4a4a4a);
            },
            30))
            << VURIVTests::keepArtefact(picture, "WebViewGallery") << std::hex
            << VURIVTests::rgbAt(picture, paneX, paneY) << " " << VURIVTests::rgbAt(picture, 330, 220) << " "
            << VURIVTests::rgbAt(picture, 830, 110);
        VURIVTests::keepArtefact(picture, "WebViewGallery");
        // The popup's translucent dark margin sits between the pane's page and the popup's page.
        const auto margin = VURIVTests::rgbAt(picture, 177, 220);
        EXPECT_LT(margin & 0xff, 0x60u) << std::hex << margin;
        window->close();
        test::spinMainLoop(0.01);
    }

} // namespace
} // namespace VURIVWebTests
