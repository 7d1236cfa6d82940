/*
 * Exercises WebView against the fixture pages: loading and history, the navigation and UI
 * delegates, scripts run in the page, key routing, pictures of the page, and the end of the
 * engine's threads when the program finishes. Each test gets a fresh 400 by 300 view whose
 * navigation and UI delegate is one Recorder, which stores every report and answers each question
 * with the policy or answer it holds. The engine answers asynchronously, so every wait spins the
 * main loop until a condition holds or webPatience runs out. Tests that click or type in the page
 * first show the view in a titled window so it has a native surface.
 */
#include "WebFixtures.hpp"

#include "Platform/AppKit/WebView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/WebPageInput.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace platform {
namespace {

    using test::fixtureURL;
    using test::spinMainLoopUntil;

    // Records what the web view reports and answers its questions as told.
    struct Recorder : WebNavigationDelegate, WebUIDelegate {
        std::vector<WebNavigationResponse> responses;
        std::vector<WebNavigationAction> actions;
        std::vector<Error> failures;
        // Counts finished loads; waits compare it with the count from before the load.
        int finished = 0;
        // Applies only to responses whose MIME type has no "text" in it; cancel is what the
        // response tests rely on.
        WebNavigationResponsePolicy responsePolicy = WebNavigationResponsePolicy::cancel;
        std::vector<std::pair<WebNavigationAction, WebWindowFeatures>> windows;
        // Holds the newest view made for a page's window.open, keeping it alive so the test can
        // watch what it loads.
        std::shared_ptr<WebView> popup;
        std::vector<std::string> alerts;
        bool confirmAnswer = true;
        // The parameters of the latest file panel request, empty until one comes.
        std::optional<WebOpenPanelParameters> panel;
        int closed = 0;

        void didFinish(WebView&) override { ++finished; }
        void didFailProvisionalNavigation(WebView&, const Error& error) override { failures.push_back(error); }
        void decidePolicyForNavigationAction(WebView&, const WebNavigationAction& action,
            std::function<void(WebNavigationActionPolicy)> handler) override
        {
            actions.push_back(action);
            handler(WebNavigationActionPolicy::allow);
        }
        void decidePolicyForNavigationResponse(WebView&, const WebNavigationResponse& response,
            std::function<void(WebNavigationResponsePolicy)> handler) override
        {
            responses.push_back(response);
            // A MIME type containing "text" is allowed, so "text/html" and "text/plain" are shown;
            // "image/svg+xml", "application/pdf" and a missing type all get responsePolicy.
            const bool text = response.mimeType && response.mimeType->find("text") != std::string::npos;
            handler(text ? WebNavigationResponsePolicy::allow : responsePolicy);
        }
        std::shared_ptr<WebView> createWebView(WebView&, std::shared_ptr<WebViewConfiguration> configuration,
            const WebNavigationAction& action, const WebWindowFeatures& features) override
        {
            windows.emplace_back(action, features);
            // Returning a new view built with the engine's configuration lets the opened page load
            // into it, which the popup test then watches.
            popup = std::make_shared<WebView>(Rect { 0, 0, 200, 200 }, configuration);
            return popup;
        }
        void webViewDidClose(WebView&) override { ++closed; }
        void runJavaScriptAlertPanel(WebView&, const std::string& message, std::function<void()> done) override
        {
            alerts.push_back(message);
            // Answering at once lets the page's alert return, so the script that called it can
            // finish.
            done();
        }
        void runJavaScriptConfirmPanel(WebView&, const std::string& message, std::function<void(bool)> done) override
        {
            alerts.push_back(message);
            done(confirmAnswer);
        }
        void runOpenPanel(WebView&, const WebOpenPanelParameters& parameters,
            std::function<void(std::optional<std::vector<Url>>)> done) override
        {
            panel = parameters;
            // Every file panel gets one file back; the dialogs page then shows "files:1" as its
            // title.
            done(std::vector<Url> { Url::fileURLWithPath("/etc/hostname") });
        }
    };

    class WebViewTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // Called in every test's set-up, so the handler is in place whichever test runs first.
            test::serveFixtures();
            webView = std::make_shared<WebView>(Rect { 0, 0, 400, 300 }, nullptr);
            recorder = std::make_shared<Recorder>();
            webView->setNavigationDelegate(recorder);
            webView->setUIDelegate(recorder);
        }

        void loadAndWait(const std::string& name)
        {
            // Taking the count before the load keeps an earlier finish from ending the wait.
            const int before = recorder->finished;
            // The second field is the request's timeout in seconds, as the test with 0.3 shows.
            webView->load({ fixtureURL(name), 60 });
            ASSERT_TRUE(spinMainLoopUntil([&] { return recorder->finished > before; }, test::webPatience));
        }

        static std::string text(const std::optional<Value>& value)
        {
            return value && value->stringValue() ? *value->stringValue() : std::string("<none>");
        }

        std::optional<Value> evaluate(const std::string& script)
        {
            std::optional<Value> result;
            bool done = false;
            // Any script error is dropped; a failing script shows up only as an empty result.
            webView->evaluateJavaScript(script, [&](std::optional<Value> value, std::optional<Error>) {
                result = std::move(value);
                done = true;
            });
            EXPECT_TRUE(spinMainLoopUntil([&] { return done; }, test::webPatience));
            return result;
        }

        // A window with a surface, so the page is shown natively and takes clicks.
        std::shared_ptr<Window> showInWindow()
        {
            // The window is made key and shown before the view is added to it.
            auto window = Window::make({ 100, 100, 400, 300 }, { StyleMask::titled });
            window->setContentView(std::make_shared<View>(Rect { 0, 0, 400, 300 }));
            window->makeKeyAndOrderFront();
            window->contentView()->addSubview(webView);
            return window;
        }

        std::shared_ptr<WebView> webView;
        std::shared_ptr<Recorder> recorder;
    };

    TEST_F(WebViewTest, UserScriptsAndUserAgentNameReachThePage)
    {
        // Edits to the configuration take effect through configurationDidChange, which must come
        // before the load.
        webView->configuration()->applicationNameForUserAgent = "Muvola";
        webView->configuration()->userScripts.push_back(
            { "document.body.dataset.script = 'ran';", WebUserScriptInjectionTime::atDocumentEnd, false });
        webView->configurationDidChange();
        loadAndWait("index.html");
        EXPECT_EQ(text(evaluate("document.body.dataset.script")), "ran");
        const auto agent = text(evaluate("navigator.userAgent"));
        // The application name is appended to the engine's agent string after a space.
        EXPECT_TRUE(agent.ends_with(" Muvola")) << agent;
        EXPECT_EQ(webView->url(), fixtureURL("index.html"));
        // A finished load reports full progress and the page's title.
        EXPECT_EQ(webView->estimatedProgress(), 1.0);
        EXPECT_EQ(webView->title(), "Index");
    }

    TEST_F(WebViewTest, ProgressAndURLObservationsFollowLoadsAndHistory)
    {
        std::vector<std::string> urls;
        double lastProgress = -1;
        // Reports "nil" when the view has no URL at that moment.
        auto urlWatch = webView->observeURL(
            [&](WebView& view) { urls.push_back(view.url() ? view.url()->absoluteString() : "nil"); });
        auto progressWatch
            = webView->observeEstimatedProgress([&](WebView& view) { lastProgress = view.estimatedProgress(); });
        loadAndWait("index.html");
        loadAndWait("second.html");
        EXPECT_EQ(lastProgress, 1.0);
        // At least the two loads are reported; more reports may come in between.
        ASSERT_GE(urls.size(), 2u);
        EXPECT_EQ(urls.back(), fixtureURL("second.html").absoluteString());
        EXPECT_TRUE(webView->canGoBack());
        webView->goBack();
        // goBack is asynchronous, so the test waits for the URL rather than reading it at once.
        ASSERT_TRUE(spinMainLoopUntil([&] { return webView->url() == fixtureURL("index.html"); }, test::webPatience));
        EXPECT_EQ(webView->backForwardCurrentURL(), fixtureURL("index.html"));
        EXPECT_TRUE(webView->canGoForward());
        // Only the URL watch is stopped; the progress watch goes on running.
        urlWatch->invalidate();
        const auto seen = urls.size();
        loadAndWait("plain.txt");
        // The load of plain.txt changes the URL, yet nothing more is recorded once the watch is
        // invalidated.
        EXPECT_EQ(urls.size(), seen);
    }

    // Downloads never show: the policy sees them with their type and name and they are cancelled;
    // documents the engine would show itself go through the same policy and are taken down.
    TEST_F(WebViewTest, ResponsesTheEngineCannotShowGoThroughThePolicy)
    {
        // Searched afresh on each call, because a pointer into responses would dangle once the
        // vector grows.
        auto responseFor = [&](const std::string& name) -> const WebNavigationResponse* {
            for (const auto& response : recorder->responses)
                if (response.url == fixtureURL(name))
                    return &response;
            return nullptr;
        };
        loadAndWait("index.html");
        struct Case {
            const char* name;
            const char* mimeType;
            const char* suggested;
        };
        // None of these types contains "text", so each goes to the default cancel policy and is
        // never shown.
        for (const Case& c : { Case { "doc.pdf", "application/pdf", "doc.pdf" },
                 Case { "data.bin", "application/x-muvola-unknown", "data.bin" },
                 Case { "picture.svg", "image/svg+xml", "picture.svg" } }) {
            // No finish is awaited; the wait is for the response to reach the policy.
            webView->load({ fixtureURL(c.name), 60 });
            ASSERT_TRUE(spinMainLoopUntil([&] { return responseFor(c.name) != nullptr; }, test::webPatience)) << c.name;
            const auto* response = responseFor(c.name);
            EXPECT_EQ(response->mimeType, std::string(c.mimeType));
            EXPECT_EQ(response->suggestedFilename, c.suggested);
            // The page is back where it was.
            EXPECT_TRUE(spinMainLoopUntil(
                [&] { return webView->url() == fixtureURL("index.html") && !webView->isLoading(); }, test::webPatience))
                << c.name;
        }
        // Text is allowed, so this load finishes and the view takes its URL.
        loadAndWait("plain.txt");
        ASSERT_TRUE(spinMainLoopUntil([&] { return responseFor("plain.txt") != nullptr; }, test::webPatience));
        EXPECT_EQ(responseFor("plain.txt")->mimeType, std::string("text/plain"));
        EXPECT_EQ(webView->url(), fixtureURL("plain.txt"));
    }

    TEST_F(WebViewTest, AsyncScriptsSettleThroughTheBridge)
    {
        // The page stores its blob URL in the body's dataset, which the second call reads.
        loadAndWait("blob.html");
        std::optional<Value> result;
        std::optional<Error> error;
        bool done = false;
        // Each call clears the previous outcome, then spins until the completion runs.
        auto call = [&](const std::string& body, ValueDictionary arguments) {
            done = false;
            result.reset();
            error.reset();
            webView->callAsyncJavaScript(body, arguments, [&](std::optional<Value> value, std::optional<Error> e) {
                result = std::move(value);
                error = std::move(e);
                done = true;
            });
            ASSERT_TRUE(spinMainLoopUntil([&] { return done; }, test::webPatience));
        };
        // Each argument becomes a name in the body: a + b = 2 + 3 = 5, settled after a 10 ms
        // timer.
        call("return await new Promise(r => setTimeout(() => r(a + b), 10));", { { "a", 2 }, { "b", 3 } });
        ASSERT_TRUE(result);
        EXPECT_EQ(result->integerValue(), 5);
        // Our world does not see the page's globals, but shares its document and origin.
        call("return [typeof window.blobURL, (await (await "
             "fetch(document.body.dataset.blob)).arrayBuffer()).byteLength];",
            {});
        ASSERT_TRUE(result && result->arrayValue());
        EXPECT_EQ(text((*result->arrayValue())[0]), "undefined");
        // The blob holds six bytes, so a fetch from the shared origin reads back 6 even though the
        // page's globals are hidden.
        EXPECT_EQ((*result->arrayValue())[1].integerValue(), 6);
        call("throw new Error('refused');", {});
        // A thrown error comes back as an error carrying its message, not as a result.
        ASSERT_TRUE(error);
        EXPECT_NE(error->localizedDescription().find("refused"), std::string::npos);
        // undefined yields neither a result nor an error.
        call("return undefined;", {});
        EXPECT_FALSE(result);
        EXPECT_FALSE(error);
    }

    TEST_F(WebViewTest, ARequestThatNeverAnswersTimesOut)
    {
        // The hold page never answers, so the 0.3 s timeout ends the load as a provisional
        // failure.
        webView->load({ fixtureURL("hold"), 0.3 });
        ASSERT_TRUE(spinMainLoopUntil([&] { return !recorder->failures.empty(); }, test::webPatience));
        // Only the first failure is checked: its code, and the failing address under the named
        // user-info key.
        EXPECT_EQ(recorder->failures.front().code(), -1001);
        EXPECT_EQ(text(recorder->failures.front().userInfo().at("NSErrorFailingURLStringKey")),
            fixtureURL("hold").absoluteString());
    }

    TEST_F(WebViewTest, NewWindowsCarryTheirGeometryAndWhetherThePersonAskedForThem)
    {
        auto window = showInWindow();
        // Clicking needs a native page, which showInWindow provides.
        ASSERT_TRUE(webView->isNative());
        loadAndWait("sized-popup.html");
        // The point falls inside the 400 by 300 green div, whose click opens second.html with a
        // width of 300 and no height.
        ASSERT_TRUE(test::clickWebPage(*webView, { 50, 50 }));
        ASSERT_TRUE(spinMainLoopUntil([&] { return !recorder->windows.empty(); }, test::webPatience));
        const auto& [action, features] = recorder->windows.front();
        EXPECT_TRUE(action.userInitiated);
        EXPECT_EQ(features.width, 300);
        // No height was asked for, so none is reported.
        EXPECT_FALSE(features.height);
        // The returned popup view loads the opened page itself.
        ASSERT_TRUE(
            spinMainLoopUntil([&] { return recorder->popup->url() == fixtureURL("second.html"); }, test::webPatience));

        // A script opening a window on its own is reported as not asked for.
        evaluate("window.open('index.html'); 1");
        // The second window.open has no features string, so no width is reported.
        ASSERT_TRUE(spinMainLoopUntil([&] { return recorder->windows.size() == 2; }, test::webPatience));
        EXPECT_FALSE(recorder->windows.back().first.userInitiated);
        EXPECT_FALSE(recorder->windows.back().second.width);
        window->close();
    }

    TEST_F(WebViewTest, PageDialogsGoToTheUIDelegate)
    {
        auto window = showInWindow();
        loadAndWait("dialogs.html");
        // The delegate handles the alert first; only then does the script go on to return 'after'.
        EXPECT_EQ(text(evaluate("alert('hello'); 'after'")), "after");
        EXPECT_EQ(recorder->alerts.back(), "hello");
        EXPECT_EQ(evaluate("confirm('sure?')")->boolValue(), true);
        recorder->confirmAnswer = false;
        // confirm returns whatever the delegate answers, here false.
        EXPECT_EQ(evaluate("confirm('sure?')")->boolValue(), false);
        // The file input covers the page's top-left 400 by 300, so the click opens the file panel.
        ASSERT_TRUE(test::clickWebPage(*webView, { 50, 50 }));
        ASSERT_TRUE(spinMainLoopUntil([&] { return webView->title() == "files:1"; }, test::webPatience));
        ASSERT_TRUE(recorder->panel);
        // The input is marked multiple and asks for no directories.
        EXPECT_TRUE(recorder->panel->allowsMultipleSelection);
        EXPECT_FALSE(recorder->panel->allowsDirectories);
        evaluate("window.close(); 1");
        window->close();
    }

    // Takes Escape as a key equivalent and lets everything else go on.
    class EscapeTaker : public View {
    public:
        using View::View;
        int taken = 0;
        bool performKeyEquivalent(const Event& event) override
        {
            // Anything but Escape goes on to View's own handling, which lets it pass on towards
            // the page.
            if (event.charactersIgnoringModifiers() != "\x1b")
                return View::performKeyEquivalent(event);
            ++taken;
            return true;
        }
    };

    // Keys pressed while the page has the keyboard reach the window's key equivalents first; what
    // the window does not use goes on to the page.
    TEST_F(WebViewTest, KeysInThePageAreOfferedToTheWindowFirst)
    {
        auto window = showInWindow();
        // A 10 by 10 view in the corner: it sees key equivalents through the window without
        // covering the page.
        auto taker = std::make_shared<EscapeTaker>(Rect { 0, 0, 10, 10 });
        window->contentView()->addSubview(taker);
        loadAndWait("index.html");
        // The listener records each key the page receives; the trailing 1 gives evaluate a value
        // to return.
        evaluate("window.keys = []; document.addEventListener('keydown', e => window.keys.push(e.key)); 1");
        ASSERT_TRUE(test::typeKeysIntoWebPage(*webView, "Esc"));
        // Escape is taken by the window, so the page never records it; the later check expects
        // only "a".
        EXPECT_EQ(taker->taken, 1);
        // Ctrl+A is not taken by the window, so the page receives "a" and selects all its text,
        // including the link's "next".
        ASSERT_TRUE(test::typeKeysIntoWebPage(*webView, "Ctrl+A"));
        ASSERT_TRUE(
            spinMainLoopUntil([&] { return text(evaluate("window.keys.join(',')")) == "a"; }, test::webPatience))
            << text(evaluate("window.keys.join(',')"));
        EXPECT_EQ(evaluate("String(window.getSelection()).includes('next')")->boolValue(), true);
        window->close();
    }

    TEST_F(WebViewTest, APictureOfTheViewShowsThePage)
    {
        auto window = showInWindow();
        webView->setUnderPageBackgroundColor(Color::sRGB(0.1, 0.1, 0.1));
        loadAndWait("index.html");
        qt::Bitmap picture;
        ASSERT_TRUE(spinMainLoopUntil(
            [&] {
                // The picture stays null until the page has been drawn, so it is taken again on
                // every spin until the red box shows at 10, 10.
                picture = webView->pagePicture();
                return !picture.isNull() && picture.pixel(10, 10) == 0xffff0000u;
            },
            test::webPatience));
        // The picture is as wide as the view, 400.
        EXPECT_EQ(picture.width(), 400);
        window->close();
    }

    // The names of the browser engine's own threads that still run: its IO and GPU threads and the
    // service thread of its thread pool (the kernel keeps 15 characters of a thread's name). The
    // pool's workers stay, idle, by the engine's design.
    std::string engineThreads()
    {
        std::string names;
        // Reads each thread's name from the process's task directory, which exists on Linux.
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            if (std::getline(comm, name)
                && (name == "Chrome_IOThread" || name == "Chrome_InProcGp" || name == "ThreadPoolServi"))
                names += name + " ";
        }
        return names;
    }

    // The program finishes with a page still open, as a shared dialog keeps its page to the end.
    void finishWithAPageOpen()
    {
        test::serveFixtures();
        // Allocated and never freed, so the view and its page stay open to the very end of the
        // program.
        auto* kept = new std::shared_ptr<WebView>(std::make_shared<WebView>(Rect { 0, 0, 400, 300 }, nullptr));
        (*kept)->load({ fixtureURL("index.html"), 60 });
        bool done = false;
        (*kept)->evaluateJavaScript("1", [&](std::optional<Value>, std::optional<Error>) { done = true; });
        // If the page never answers, the child exits with 2, which fails the exit-code check.
        if (!spinMainLoopUntil([&] { return done; }, test::webPatience))
            std::_Exit(2);
        // The threads must be seen while the page is open; otherwise their absence afterwards
        // would prove nothing, and the printed line would not match.
        std::fputs(engineThreads().empty() ? "no engine threads while a page is open\n" : "page open\n", stderr);
        finishBackgroundWork(0);
        // The threads are joined when the finish returns; the kernel lists one until its very last step.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls up to the deadline, yielding between scans, until no engine thread is listed.
        std::string left = engineThreads();
        while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            left = engineThreads();
        }
        std::fprintf(stderr, "engine threads left: [%s]\n", left.c_str());
        // Exiting this way skips static destructors, so the result depends on finishBackgroundWork
        // alone.
        std::_Exit(0);
    }

} // namespace

// The engine's threads would go on running under the destruction of static objects.
TEST(WebViewDeathTest, AProgramFinishingWithAPageOpenEndsTheEnginesThreads)
{
    // The threadsafe style runs the test binary afresh for the child, instead of forking a process
    // that already has the engine's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's error output must show that the page was open and that no engine thread was
    // left, and its exit code must be 0.
    EXPECT_EXIT(finishWithAPageOpen(), ::testing::ExitedWithCode(0), "page open\nengine threads left: \\[\\]\n");
}

} // namespace platform
