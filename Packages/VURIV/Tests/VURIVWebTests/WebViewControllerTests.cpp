/*
 * Tests the web view controller end to end against served fixture pages, and tests a few static
 * helpers and the popup view on their own. The fixture builds a controller with a recording
 * delegate, puts its view in a key window and installs an answering modal runner, so page dialogs
 * and file panels resolve without input. Some tests drive real page loads and synthetic clicks,
 * spinning the main loop until a condition holds or the patience runs out. Others call the policy
 * methods directly with built responses and actions. Results are read from the recorder's lists,
 * the runner's counters, captured log lines and script values.
 */
#include "WebTestSupport.hpp"

#include "VURIV/Views/StatusMessage/InformationView.hpp"
#include "VURIV/Views/WebView/DarkWebView.hpp"
#include "VURIV/Views/WebView/WebPopupView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/StackView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/Testing/WebPageInput.hpp"
#include "VURIV/Controls/Progress/CircularProgressControl.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/MUVSlider.hpp"
#include "VURIV/Menus/StateMenuItem.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace VURIVWebTests {
namespace {

    using namespace platform;
    using test::fixtureURL;
    using test::spinMainLoopUntil;
    using VURIV::WebViewController;

    // Each test gets a fresh controller and window. recorder, runner and installedRunner are
    // member initialisers, so they exist before SetUp runs.
    class WebViewControllerTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The fixture pages are served before the controller loads anything.
            test::serveFixtures();
            controller = std::make_shared<WebViewController>();
            // recorder is declared before controller, so it is destroyed after the controller.
            controller->setDelegate(recorder);
            // The content area is 640x420. The popup test checks that the pane's web view takes
            // 640x390 of it.
            window = Window::make({ 100, 100, 640, 420 }, { StyleMask::titled });
            window->setContentView(controller->view());
            window->makeKeyAndOrderFront();
        }
        void TearDown() override
        {
            // A short spin after closing lets events queued by the close run before the next
            // test's window appears.
            window->close();
            test::spinMainLoop(0.01);
        }

        WebView& webView() { return *controller->webView(); }

        // This waits for the URL, the end of loading and full progress all together. Because
        // ASSERT_TRUE sits in a helper, a timeout returns only from here; the calling test keeps
        // running with the failure recorded.
        void loadAndWait(const std::string& name)
        {
            controller->load(fixtureURL(name));
            ASSERT_TRUE(spinMainLoopUntil(
                [&] {
                    return controller->currentURL() == fixtureURL(name) && !webView().isLoading()
                        && controller->estimatedProgress() == 1.0;
                },
                test::webPatience));
        }

        std::shared_ptr<DelegateRecorder> recorder = std::make_shared<DelegateRecorder>();
        std::shared_ptr<AnsweringRunner> runner = std::make_shared<AnsweringRunner>();
        // Must stay declared after runner because it is initialised from it. The dialog test
        // depends on runner answering the page's confirm and file panel.
        platform::test::ScopedBackend<AnsweringRunner> installedRunner { runner };
        std::shared_ptr<WebViewController> controller;
        std::shared_ptr<Window> window;
    };

    // MARK: The pane

    TEST_F(WebViewControllerTest, TheInterfaceFileConnectsThePaneAndViewDidLoadDressesIt)
    {
        ASSERT_TRUE(controller->webView());
        EXPECT_TRUE(controller->backButton() && controller->forwardButton() && controller->locationTextField()
            && controller->navigationButtonsView() && controller->progressView() && controller->zoomBox()
            && controller->zoomIcon() && controller->zoomSlider() && controller->webViewTopConstraint());
        // The controller itself serves as both the navigation and the UI delegate of its web view.
        EXPECT_EQ(webView().navigationDelegate().get(), static_cast<WebNavigationDelegate*>(controller.get()));
        EXPECT_EQ(webView().uiDelegate().get(), static_cast<WebUIDelegate*>(controller.get()));
        // The slider's 0.5 to 1.5 range and starting value of 0.75 are the bounds the zoom test
        // clamps against.
        EXPECT_EQ(controller->zoomSlider()->minValue(), 0.5);
        EXPECT_EQ(controller->zoomSlider()->maxValue(), 1.5);
        // The slider reports only when released, not while it is dragged.
        EXPECT_FALSE(controller->zoomSlider()->continuousEvents());
        EXPECT_FALSE(controller->zoomSlider()->internalSlider()->isContinuous());
        EXPECT_EQ(controller->zoomSlider()->color(), Color::whiteColor());
        EXPECT_EQ(controller->zoomSlider()->doubleValue(), 0.75);
        EXPECT_EQ(webView().pageZoom(), 0.75);
        EXPECT_TRUE(controller->backButton()->image() && controller->forwardButton()->alternateImage());
        EXPECT_EQ(webView().underPageBackgroundColor(), MUVUtils::MUVColor::darkModeGray());
        EXPECT_EQ(webView().configuration()->applicationNameForUserAgent, "Muvola");
        // Decoded from the interface file, the dark web view has no script of its own.
        EXPECT_TRUE(webView().userScriptSources().empty());
        EXPECT_NEAR(controller->view()->layer()->backgroundColor()->redComponent(), 0.08627451, 1e-6);
    }

    TEST_F(WebViewControllerTest, LoadsFollowTheURLAndTheProgress)
    {
        loadAndWait("index.html");
        EXPECT_EQ(controller->locationTextField()->stringValue(), fixtureURL("index.html").absoluteString());
        ASSERT_FALSE(recorder->urls.empty());
        EXPECT_EQ(recorder->urls.back(), fixtureURL("index.html"));
        EXPECT_TRUE(controller->progressView()->isHidden());
        // The application name set in the configuration is appended to the user agent after a
        // space.
        EXPECT_TRUE(evaluateText(webView(), "navigator.userAgent").ends_with(" Muvola"));

        // The same URL again reloads, unless told not to.
        evaluate(webView(), "window.marker = 'kept'; 1");
        controller->setReloadPageOnSameURLLoadRequests(false);
        controller->load(fixtureURL("index.html"));
        // With reloading off, loading the current URL starts no load at all, which is checked
        // straight away without spinning.
        EXPECT_FALSE(webView().isLoading());
        EXPECT_EQ(evaluateText(webView(), "window.marker"), "kept");
        controller->setReloadPageOnSameURLLoadRequests(true);
        controller->load(fixtureURL("index.html"));
        // With reloading on, the marker disappears once the fresh copy of the page has loaded.
        ASSERT_TRUE(spinMainLoopUntil(
            [&] { return evaluateText(webView(), "typeof window.marker") == "undefined"; }, test::webPatience));

        // Back and forward follow the history; back without history does nothing.
        loadAndWait("second.html");
        // After the navigation, the referrer reported is the page now showing.
        EXPECT_EQ(controller->currentReferrerURL(), fixtureURL("second.html"));
        controller->back(nullptr);
        ASSERT_TRUE(
            spinMainLoopUntil([&] { return controller->currentURL() == fixtureURL("index.html"); }, test::webPatience));
        controller->forward(nullptr);
        ASSERT_TRUE(spinMainLoopUntil(
            [&] { return controller->currentURL() == fixtureURL("second.html"); }, test::webPatience));
        // A controller that never loaded anything has no history, so back and forward leave it
        // without a URL.
        auto fresh = std::make_shared<WebViewController>();
        fresh->back(nullptr);
        fresh->forward(nullptr);
        EXPECT_FALSE(fresh->currentURL());
    }

    TEST_F(WebViewControllerTest, PageZoomIsTruncatedToHundredthsAndNotClamped)
    {
        struct Case {
            double set, stored;
        };
        // The zoom is truncated, not rounded: 1.257 gives 1.25 and 1.499 gives 1.49. Values of
        // 0.29 and 3.0 are kept as given, though they lie outside the slider's range.
        for (const Case& c : { Case { 1.257, 1.25 }, Case { 0.756, 0.75 }, Case { 1.499, 1.49 }, Case { 0.29, 0.29 },
                 Case { 3.0, 3.0 }, Case { 0.5, 0.5 } }) {
            controller->setPageZoom(c.set);
            EXPECT_DOUBLE_EQ(controller->pageZoom(), c.stored) << c.set;
            EXPECT_DOUBLE_EQ(webView().pageZoom(), c.stored) << c.set;
            // The slider shows the stored value clamped to its range, so 3.0 shows as 1.5 and 0.29
            // as 0.5.
            EXPECT_DOUBLE_EQ(controller->zoomSlider()->doubleValue(), std::clamp(c.stored, 0.5, 1.5)) << c.set;
        }
        // Moving the slider goes through handlePageZoom, which truncates the same way: 0.987 gives
        // 0.98.
        controller->zoomSlider()->setDoubleValue(0.987);
        controller->handlePageZoom(controller->zoomSlider());
        EXPECT_DOUBLE_EQ(controller->pageZoom(), 0.98);
    }

    TEST_F(WebViewControllerTest, IndicatorAndBarsFollowTheirProperties)
    {
        // Progress of 0.4 shows the indicator, and 1.0 hides it again.
        controller->setEstimatedProgress(0.4);
        EXPECT_FALSE(controller->progressView()->isHidden());
        EXPECT_DOUBLE_EQ(controller->estimatedProgress(), 0.4);
        controller->setEstimatedProgress(1.0);
        EXPECT_TRUE(controller->progressView()->isHidden());
        controller->setShowLocation(false);
        controller->setShowNavigationButtons(false);
        EXPECT_TRUE(controller->locationTextField()->isHidden());
        EXPECT_TRUE(controller->navigationButtonsView()->isHidden());
        controller->setBackgroundColor(Color::sRGB(1, 0, 0));
        EXPECT_EQ(controller->view()->layer()->backgroundColor(), Color::sRGB(1, 0, 0));
        EXPECT_EQ(controller->openInBrowserMenuItem()->title(), "Open current page in browser...");
        // Two calls return the same item, so the menu item is not rebuilt on each call.
        EXPECT_EQ(controller->openInBrowserMenuItem(), controller->openInBrowserMenuItem());
        EXPECT_EQ(controller->reloadCurrentPageMenuItem()->title(), "Reload current page...");
        EXPECT_EQ(controller->reloadCurrentPageMenuItem()->action(), "reloadCurrentPage");
    }

    // MARK: Policies

    TEST_F(WebViewControllerTest, TheResponsePolicyShowsTextAndHandsEverythingElseOn)
    {
        struct Case {
            std::optional<std::string> mimeType;
            std::string url;
            std::string suggested;
            WebNavigationResponsePolicy policy;
            bool download;
            std::optional<std::string> name;
        };
        using P = WebNavigationResponsePolicy;
        // Only text/html, in any letter case, or a missing MIME type is shown in the pane. Every
        // other type is cancelled and handed to the delegate as a download, including
        // application/xhtml+xml. A blob: URL is cancelled without any download request, because
        // blobs are read through the page instead.
        const std::vector<Case> cases {
            { "text/html", "https://example.test/a.html", "a.html", P::allow, false, {} },
            { "TEXT/HTML", "https://example.test/a.html", "a.html", P::allow, false, {} },
            { "application/xhtml+xml", "https://example.test/a.xhtml", "a.xhtml", P::cancel, true, "a.xhtml" },
            { std::nullopt, "https://example.test/a", "a", P::allow, false, {} },
            { "application/pdf", "https://example.test/doc.pdf", "doc.pdf", P::cancel, true, "doc.pdf" },
            { "Application/PDF", "https://example.test/doc.pdf", "doc.pdf", P::cancel, true, "doc.pdf" },
            { "application/octet-stream", "https://example.test/", "Unknown", P::cancel, true, std::nullopt },
            { "image/png", "https://example.test/x", "../../etc/passwd", P::cancel, true, "passwd" },
            { "image/png", "https://example.test/x", ".hidden\x01name.png", P::cancel, true, "hiddenname.png" },
            { "image/png", "https://example.test/x", "...", P::cancel, true, std::nullopt },
            { "application/zip", "blob:https://example.test/4f1c", "a.zip", P::cancel, false, {} },
        };
        // Suggested names are cleaned before they reach the delegate. Path parts are dropped, so
        // ../../etc/passwd gives passwd. The leading dot and control character go, giving
        // hiddenname.png. A name such as "..." or the placeholder Unknown becomes no name at all.
        for (const auto& c : cases) {
            // Cleared on each pass so the size check sees only this case's request.
            recorder->downloads.clear();
            WebNavigationResponse response;
            response.url = Url::fromString(c.url);
            response.mimeType = c.mimeType;
            response.suggestedFilename = c.suggested;
            std::optional<P> decision;
            // decision is read straight after the call, so every case expects the callback to run
            // before decidePolicyForNavigationResponse returns.
            controller->decidePolicyForNavigationResponse(webView(), response, [&](P policy) { decision = policy; });
            EXPECT_EQ(decision, c.policy) << c.url << " " << c.mimeType.value_or("none");
            ASSERT_EQ(recorder->downloads.size(), c.download ? 1u : 0u) << c.url;
            if (c.download) {
                EXPECT_EQ(recorder->downloads[0].suggestedFilename, c.name) << c.suggested;
                EXPECT_EQ(recorder->downloads[0].mimeType, *c.mimeType);
            }
        }
        // A response without a URL is allowed too.
        std::optional<P> decision;
        // With the URL left empty, even a PDF type is allowed rather than downloaded.
        controller->decidePolicyForNavigationResponse(
            webView(), { std::nullopt, "application/pdf", "x", true }, [&](P policy) { decision = policy; });
        EXPECT_EQ(decision, P::allow);
    }

    TEST_F(WebViewControllerTest, APdfTheEngineOffersBecomesADownloadRequest)
    {
        loadAndWait("index.html");
        // A PDF loaded over a shown page becomes a download request, and the pane stays on the
        // earlier page.
        controller->load(fixtureURL("doc.pdf"));
        ASSERT_TRUE(spinMainLoopUntil([&] { return !recorder->downloads.empty(); }, test::webPatience));
        EXPECT_EQ(recorder->downloads[0].url, fixtureURL("doc.pdf"));
        EXPECT_EQ(recorder->downloads[0].suggestedFilename, "doc.pdf");
        EXPECT_EQ(recorder->downloads[0].mimeType, "application/pdf");
        EXPECT_EQ(controller->currentURL(), fixtureURL("index.html"));
    }

    TEST_F(WebViewControllerTest, PagesMayNotOpenFilesAndOnlyWebAddressesGoToTheBrowser)
    {
        // With byPage true the action is a link click started by the page; otherwise it is an
        // "other" navigation not started by the page.
        auto decide = [&](const std::string& url, bool byPage) {
            WebNavigationAction action;
            action.request.url = *Url::fromString(url);
            action.navigationType = byPage ? WebNavigationType::linkActivated : WebNavigationType::other;
            action.initiatedByPage = byPage;
            std::optional<WebNavigationActionPolicy> decision;
            controller->decidePolicyForNavigationAction(webView(), action, [&](auto policy) { decision = policy; });
            return decision;
        };
        // file: URLs are cancelled when the page starts them, in either letter case of the scheme,
        // but allowed for navigations the page did not start.
        EXPECT_EQ(decide("file:///etc/passwd", true), WebNavigationActionPolicy::cancel);
        EXPECT_EQ(decide("FILE:///etc/passwd", true), WebNavigationActionPolicy::cancel);
        EXPECT_EQ(decide("file:///usr/share/doc/index.html", false), WebNavigationActionPolicy::allow);
        EXPECT_EQ(decide("https://example.test/", true), WebNavigationActionPolicy::allow);

        std::vector<Url> opened;
        // urlOpener is a replaceable static. The real opener is saved and put back, so no browser
        // opens and later tests see it unchanged.
        auto saved = WebViewController::urlOpener();
        WebViewController::urlOpener() = [&](const Url& url) {
            opened.push_back(url);
            return true;
        };
        loadAndWait("index.html");
        // The fixture page's URL is not a web address, so openInBrowser hands nothing to the
        // opener.
        controller->openInBrowser();
        WebViewController::urlOpener() = saved;
        EXPECT_TRUE(opened.empty());
        // Only http and https, in upper or lower case, count as web addresses. file, the fixture
        // scheme and javascript do not.
        for (auto [url, web] : { std::pair { "https://example.test/", true }, { "HTTP://example.test/", true },
                 { "file:///etc/passwd", false }, { "muvtest://fixtures/index.html", false },
                 { "javascript:alert(1)", false } })
            EXPECT_EQ(WebViewController::isWebURL(*Url::fromString(url)), web) << url;
    }

    // MARK: Blob downloads

    TEST_F(WebViewControllerTest, BlobBytesComeThroughTheBridge)
    {
        loadAndWait("blob.html");
        // The page's download link makes a blob URL. Its bytes reach the delegate through the blob
        // path, not as a download request.
        evaluate(webView(), "document.getElementById('download').click(); 1");
        ASSERT_TRUE(spinMainLoopUntil([&] { return !recorder->blobs.empty(); }, test::webPatience));
        const auto& blob = recorder->blobs[0];
        EXPECT_EQ(blob.url.scheme(), "blob");
        EXPECT_EQ(blob.suggestedFilename, "archive.zip");
        EXPECT_EQ(blob.mimeType, "application/zip");
        EXPECT_EQ(blob.data, (Data { 80, 75, 3, 4, 0, 255 }));
        EXPECT_TRUE(recorder->downloads.empty());
    }

    TEST_F(WebViewControllerTest, BlobFailuresAreLoggedAndShownAndReachNoDelegate)
    {
        test::LogCapture log;
        loadAndWait("blob.html");
        // maximumBlobSize is a static limit shared by every controller. It is lowered to 4 bytes
        // here and restored once the refusal has been seen.
        const auto saved = WebViewController::maximumBlobSize;
        WebViewController::maximumBlobSize = 4;
        evaluate(webView(), "document.getElementById('download').click(); 1");
        // The refusal appears in the shared status dialog, and the log line names the limit.
        ASSERT_TRUE(spinMainLoopUntil(
            [&] { return VURIV::StatusDialog::shared()->string().find("larger than") != std::string::npos; },
            test::webPatience));
        WebViewController::maximumBlobSize = saved;
        EXPECT_TRUE(log.contains("larger than 4 bytes"));

        EXPECT_TRUE(recorder->blobs.empty());

        // A revoked blob fails inside the page; the page's error comes through.
        const auto blobURL = *Url::fromString(evaluateText(webView(), "document.body.dataset.blob"));
        evaluate(webView(), "URL.revokeObjectURL(document.body.dataset.blob); 1");
        bool done = false;
        std::optional<Error> error;
        controller->parseBlob(
            blobURL, "archive.zip", "application/zip", [&](std::optional<Data> data, std::optional<Error> e) {
                EXPECT_FALSE(data);
                error = e;
                done = true;
            });
        ASSERT_TRUE(spinMainLoopUntil([&] { return done; }, test::webPatience));
        ASSERT_TRUE(error);
        // The error's description carries the page's fetch failure text.
        EXPECT_NE(error->localizedDescription().find("Failed to fetch"), std::string::npos)
            << error->localizedDescription();

        done = false;
        error.reset();
        // A controller with no web view fails at once. done is checked without spinning, so the
        // callback runs before parseBlob returns.
        auto bare = std::make_shared<WebViewController>();
        bare->parseBlob(*Url::fromString("blob:https://example.test/1"), std::nullopt, "",
            [&](std::optional<Data>, std::optional<Error> e) {
                error = e;
                done = true;
            });
        ASSERT_TRUE(done && error);
        EXPECT_EQ(error->localizedDescription(), "webView is invalid");
    }

    // A blob URL means something only in the page that made it: one offered in a popup of another
    // origin is read in the popup, not in the pane.
    TEST_F(WebViewControllerTest, ABlobOfferedInAPopupIsReadInThePopup)
    {
        loadAndWait("blob-popup.html");
        // The click is sent only once the web view reports isNative.
        ASSERT_TRUE(spinMainLoopUntil([&] { return webView().isNative(); }, test::webPatience));
        ASSERT_TRUE(test::clickWebPage(webView(), { 50, 100 }));
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                // The popup is taken to be the last subview added to the pane.
                return !controller->view()->subviews().empty()
                    && std::dynamic_pointer_cast<VURIV::WebPopupView>(controller->view()->subviews().back());
            },
            test::webPatience));
        auto popup = std::dynamic_pointer_cast<VURIV::WebPopupView>(controller->view()->subviews().back());
        // The popup's page is on another origin under the test scheme, so its blob must be read in
        // the popup.
        const Url page = *Url::fromString("muvtest://other/blob.html");
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                return popup->webView()->url() == page && !popup->webView()->isLoading()
                    && evaluateText(*popup->webView(), "document.readyState") == "complete";
            },
            test::webPatience));
        evaluate(*popup->webView(), "document.getElementById('download').click(); 1");
        ASSERT_TRUE(spinMainLoopUntil([&] { return !recorder->blobs.empty(); }, test::webPatience));
        EXPECT_EQ(recorder->blobs[0].suggestedFilename, "archive.zip");
        // The same bytes as in the pane's own blob test show the popup read the right blob.
        EXPECT_EQ(recorder->blobs[0].data, (Data { 80, 75, 3, 4, 0, 255 }));
        popup->close();
    }

    TEST(WebViewControllerBlobs, TheScriptResultDecodesAfterTheLastSeparator)
    {
        const Url url = *Url::fromString("blob:https://example.test/1");
        struct Case {
            std::optional<Value> result;
            std::optional<std::string> bytes;
            std::string error;
        };
        // Only the text after the last separator is decoded, so a string with two base64 parts
        // yields "abc", and a bare "YWJj" is decoded whole. Text that does not decode, including a
        // newline inside, gives "Failed to parse data". A non-string or missing result gives an
        // error naming the URL.
        for (const auto& c : std::vector<Case> {
                 { Value("data:text/plain;base64,YWJj"), "abc", "" },
                 { Value("data:;base64,eA==;base64,YWJj"), "abc", "" },
                 { Value("YWJj"), "abc", "" },
                 { Value("abc"), std::nullopt, "Failed to parse data" },
                 { Value("data:;base64,YW\nJj"), std::nullopt, "Failed to parse data" },
                 { Value(42), std::nullopt, "Failed to parse response from blob:https://example.test/1" },
                 { std::nullopt, std::nullopt, "Failed to parse response from blob:https://example.test/1" },
             }) {
            // Failures come as a thrown Error. A case with bytes must not throw, and a case
            // without bytes must throw with that exact text.
            try {
                const auto data = WebViewController::decodeBlobResult(url, c.result);
                ASSERT_TRUE(c.bytes);
                EXPECT_EQ(std::string(data.begin(), data.end()), *c.bytes);
            } catch (const Error& error) {
                EXPECT_FALSE(c.bytes);
                EXPECT_EQ(error.localizedDescription(), c.error);
            }
        }
    }

    // MARK: New windows and page dialogs

    TEST_F(WebViewControllerTest, OnlyAPopupThePersonAskedForOpensAndOneAtATime)
    {
        loadAndWait("popup.html");
        // The web view takes 640x390 of the 420-high pane; the remaining 30 points hold the bars.
        ASSERT_EQ(webView().frame(), (Rect { 0, 0, 640, 390 }));
        ASSERT_TRUE(spinMainLoopUntil([&] { return webView().isNative(); }, test::webPatience));
        // One click on the page asks for the popup.
        ASSERT_TRUE(test::clickWebPage(webView(), { 50, 100 }));
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                return controller->view()->subviews().size() > 0
                    && std::dynamic_pointer_cast<VURIV::WebPopupView>(controller->view()->subviews().back());
            },
            test::webPatience));
        auto popup = std::dynamic_pointer_cast<VURIV::WebPopupView>(controller->view()->subviews().back());
        // The popup is 550x550, with its 500x500 web view inset 25 on every side.
        EXPECT_EQ(popup->frame().size, (Size { 550, 550 }));
        EXPECT_EQ(popup->webView()->frame().size, (Size { 500, 500 }));
        EXPECT_EQ(popup->webView()->frame().origin, (Point { 25, 25 }));
        // Navigations in the popup go to the same controller as the pane's.
        EXPECT_EQ(popup->webView()->navigationDelegate().get(), static_cast<WebNavigationDelegate*>(controller.get()));
        ASSERT_TRUE(
            spinMainLoopUntil([&] { return popup->webView()->url() == fixtureURL("second.html"); }, test::webPatience));

        // A click reaches the page, and its window the controller, some time after it is sent:
        // each step waits for the controller's refusal, so a late click cannot land after the close.
        test::LogCapture log;
        // Matches the reason and the page's URL joined by one space, such as "A popup is open
        // already" followed by second.html's URL.
        const auto refused = [&](const std::string& reason, const std::string& page) {
            return spinMainLoopUntil(
                [&] { return log.contains(reason + " " + fixtureURL(page).absoluteString()); }, test::webPatience);
        };
        const auto count = controller->view()->subviews().size();
        // A second click while the popup is up is refused.
        ASSERT_TRUE(test::clickWebPage(webView(), { 50, 100 }));
        ASSERT_TRUE(refused("A popup is open already", "second.html"));
        // A window.open called by script is refused as one the person did not ask for.
        evaluate(webView(), "window.open('index.html'); 1");
        ASSERT_TRUE(refused("Refusing a window the person did not ask for", "index.html"));
        // Neither refusal added a view to the pane.
        EXPECT_EQ(controller->view()->subviews().size(), count);
        // Closing removes the popup from the pane at once, without spinning the loop.
        popup->close();
        EXPECT_FALSE(popup->superview());

        // A script's own window.open is refused even without a popup on screen.
        log.clear();
        evaluate(webView(), "window.open('index.html'); 1");
        ASSERT_TRUE(refused("Refusing a window the person did not ask for", "index.html"));
        // The count is one lower because the closed popup is gone and the refused window added
        // nothing.
        EXPECT_EQ(controller->view()->subviews().size(), count - 1);
    }

    TEST(WebPopupView, SizesFollowTheRequestedFeatures)
    {
        struct Case {
            WebWindowFeatures features;
            Size web, popup;
        };
        // With no features the web view is 500x500. A width alone replaces only that side, so 300
        // gives 300x500, and the first two fields set to 0 leave the size alone. The popup is
        // always 50 larger than its web view in each direction.
        for (const auto& c : { Case { {}, { 500, 500 }, { 550, 550 } },
                 Case { { std::nullopt, std::nullopt, 300.0, std::nullopt }, { 300, 500 }, { 350, 550 } },
                 Case { { 0.0, 0.0, 320.0, 240.0 }, { 320, 240 }, { 370, 290 } } }) {
            // Built on its own with a fresh configuration and never added to any view.
            auto popup = VURIV::WebPopupView::make(std::make_shared<WebViewConfiguration>(), c.features);
            EXPECT_EQ(popup->frame().size, c.popup);
            EXPECT_EQ(popup->webView()->frame().size, c.web);
            EXPECT_EQ(popup->closeButton()->frame().size, (Size { 22, 22 }));
            EXPECT_EQ(popup->webView()->pageZoom(), 1.0);
            // Never placed anywhere: closing has nothing to remove.
            popup->close();
            // close clears the web view's UI delegate even with no superview to leave.
            EXPECT_FALSE(popup->webView()->uiDelegate());
        }
    }

    TEST_F(WebViewControllerTest, PageDialogsUseTheLibrarysWidgets)
    {
        loadAndWait("dialogs.html");
        // alert() shows the status message and does not block the page.
        EXPECT_EQ(evaluateText(webView(), "alert('first'); alert('second'); 'went on'"), "went on");
        // Only the last alert's text stays in the shared status dialog.
        EXPECT_EQ(VURIV::StatusDialog::shared()->string(), "second");
        EXPECT_TRUE(VURIV::StatusDialog::shared()->isShown());

        // The runner types this key into the confirm's alert. Return makes confirm return true,
        // and Escape makes it return false.
        runner->alertKey = "\r";
        EXPECT_EQ(evaluate(webView(), "confirm('Go on?')")->boolValue(), true);
        runner->alertKey = "\x1b";
        EXPECT_EQ(evaluate(webView(), "confirm('Go on?')")->boolValue(), false);
        // The runner records each alert's message text, one entry per confirm.
        EXPECT_EQ(runner->messages, (std::vector<std::string> { "Go on?", "Go on?" }));

        // A real file in a temporary folder is the runner's answer to the page's file input.
        test::TestFolder folder;
        const auto file = std::filesystem::path(folder.path()) / "upload.txt";
        std::ofstream(file) << "upload";
        runner->chosenFile = Url::fileURLWithPath(file.string());
        ASSERT_TRUE(test::clickWebPage(webView(), { 50, 100 }));
        // After the click reaches the file input through the runner, the test waits for the page
        // title to read files:1.
        ASSERT_TRUE(spinMainLoopUntil([&] { return webView().title() == "files:1"; }, test::webPatience));
        EXPECT_EQ(runner->panels, 1);
        // The runner saw an open panel that allows multiple selection.
        EXPECT_TRUE(runner->panelAllowedMultiple);
    }

    // MARK: The dark web view

    TEST_F(WebViewControllerTest, ADarkWebViewBuiltInCodePaintsEveryPageDark)
    {
        auto configuration = std::make_shared<WebViewConfiguration>();
        // This script is placed in the configuration only to show that the dark view drops it.
        configuration->userScripts.push_back({ "window.own = 1;" });
        auto dark = std::make_shared<VURIV::DarkWebView>(Rect { 0, 0, 200, 120 }, configuration);
        // Only the built-in dark script is installed; the configuration's own script is not, which
        // the check on window.own confirms.
        EXPECT_EQ(dark->userScriptSources(), (std::vector<std::string> { VURIV::DarkWebView::darkBackgroundScript }));
        EXPECT_FALSE(dark->isOpaque());
        EXPECT_EQ(dark->themeColor(), MUVUtils::MUVColor::darkModeGray());
        EXPECT_EQ(dark->underPageBackgroundColor(), MUVUtils::MUVColor::darkModeGray());
        bool finished = false;
        // A minimal navigation delegate that sets flag on didFinish. flag points at a local that
        // outlives the wait.
        struct Finish : WebNavigationDelegate {
            bool* flag;
            void didFinish(WebView&) override { *flag = true; }
        };
        auto finish = std::make_shared<Finish>();
        finish->flag = &finished;
        dark->setNavigationDelegate(finish);
        dark->load({ fixtureURL("second.html"), 60 });
        ASSERT_TRUE(spinMainLoopUntil([&] { return finished; }, test::webPatience));
        // The colour is waited for separately after didFinish, until the script has painted the
        // body.
        ASSERT_TRUE(spinMainLoopUntil(
            [&] { return evaluateText(*dark, "getComputedStyle(document.body).backgroundColor") == "rgb(74, 74, 74)"; },
            test::webPatience));
        EXPECT_EQ(evaluateText(*dark, "typeof window.own"), "undefined");
    }

} // namespace
} // namespace VURIVWebTests
