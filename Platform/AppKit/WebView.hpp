#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/Color.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace qt {
    class Bitmap;
    class WebEnginePage;
}
class WebView;

// How a navigation came about, with the platform's raw values.
enum class WebNavigationType {
    linkActivated = 0,
    formSubmitted = 1,
    backForward = 2,
    reload = 3,
    formResubmitted = 4,
    other = -1
};
enum class WebNavigationActionPolicy { cancel = 0, allow = 1 };
enum class WebNavigationResponsePolicy { cancel = 0, allow = 1 };
// The preferred content mode of the default page preferences (recommended 0, mobile 1, desktop 2).
enum class WebContentMode { recommended = 0, mobile = 1, desktop = 2 };

// A URL to load with its time-out (seconds; 0 for none).
struct URLRequest {
    Url url;
    double timeoutInterval = 60;
};

struct WebFrameInfo {
    bool isMainFrame = true;
};

struct WebNavigationAction {
    URLRequest request;
    WebNavigationType navigationType = WebNavigationType::other;
    // The frame the navigation happens in; none for a new window.
    std::optional<WebFrameInfo> targetFrame;
    // Started by the page (links, scripts, forms, redirects) rather than by our own load or history.
    bool initiatedByPage = false;
    // Backed by a click or key press of the person.
    bool userInitiated = false;
};

// The response of a navigation, as far as the engine reports it.
struct WebNavigationResponse {
    std::optional<Url> url;
    std::optional<std::string> mimeType;
    // The server's name for the file, else the URL's last path component, else "Unknown".
    std::string suggestedFilename;
    bool isForMainFrame = true;
};

struct WebWindowFeatures {
    std::optional<double> x, y, width, height;
};

struct WebOpenPanelParameters {
    bool allowsMultipleSelection = false;
    bool allowsDirectories = false;
};

enum class WebUserScriptInjectionTime { atDocumentStart, atDocumentEnd };

struct WebUserScript {
    std::string source;
    WebUserScriptInjectionTime injectionTime = WebUserScriptInjectionTime::atDocumentEnd;
    bool forMainFrameOnly = true;
};

// What a web view is made with: its user scripts and the name added to the user agent. A
// configuration handed to a UI delegate for a new window also carries that window's request.
class WebViewConfiguration {
public:
    std::vector<WebUserScript> userScripts;
    std::string applicationNameForUserAgent;
    WebContentMode preferredContentMode = WebContentMode::recommended;

private:
    friend class WebView;
    // The opener's view, for a configuration of a new window.
    std::weak_ptr<WebView> m_opener;
};

// Told of a web view's navigations, and asked which ones may go ahead. The decision handlers may
// run later; a navigation waits for them (a response is shown or taken down after the answer).
class WebNavigationDelegate {
public:
    virtual ~WebNavigationDelegate() = default;
    virtual void didStartProvisionalNavigation(WebView&) { }
    virtual void didReceiveServerRedirectForProvisionalNavigation(WebView&) { }
    virtual void didCommit(WebView&) { }
    virtual void didFinish(WebView&) { }
    virtual void didFailProvisionalNavigation(WebView&, const Error&) { }
    virtual void didFail(WebView&, const Error&) { }
    virtual void decidePolicyForNavigationAction(
        WebView&, const WebNavigationAction&, std::function<void(WebNavigationActionPolicy)> decisionHandler)
    {
        decisionHandler(WebNavigationActionPolicy::allow);
    }
    virtual void decidePolicyForNavigationResponse(
        WebView&, const WebNavigationResponse&, std::function<void(WebNavigationResponsePolicy)> decisionHandler)
    {
        decisionHandler(WebNavigationResponsePolicy::allow);
    }
};

// Answers a web view's requests for new windows and for the page's dialogs. Without one, new
// windows are refused, alerts return at once, confirmations answer false and file choices nothing.
class WebUIDelegate {
public:
    virtual ~WebUIDelegate() = default;
    // A web view made with `configuration` opens the new window; nothing refuses it.
    virtual std::shared_ptr<WebView> createWebView(
        WebView&, std::shared_ptr<WebViewConfiguration>, const WebNavigationAction&, const WebWindowFeatures&)
    {
        return nullptr;
    }
    virtual void webViewDidClose(WebView&) { }
    virtual void runJavaScriptAlertPanel(WebView&, const std::string&, std::function<void()> completion)
    {
        completion();
    }
    virtual void runJavaScriptConfirmPanel(WebView&, const std::string&, std::function<void(bool)> completion)
    {
        completion(false);
    }
    virtual void runOpenPanel(
        WebView&, const WebOpenPanelParameters&, std::function<void(std::optional<std::vector<Url>>)> completion)
    {
        completion(std::nullopt);
    }
};

// A running watch of one property of a web view ("estimatedProgress" or "URL"); it ends when
// released or invalidated.
class WebViewObservation {
public:
    explicit WebViewObservation(std::function<void(WebView&)> handler)
        : m_handler(std::move(handler))
    {
    }
    void invalidate() { m_handler = nullptr; }

private:
    friend class WebView;
    std::function<void(WebView&)> m_handler;
};

// Web content in a view: a browser page kept for the view's whole life and shown by a native view
// over the view's rectangle while it is in a window with a surface (a native island: it covers
// what our views draw there). PDF viewer and plug-ins are off, unknown URL schemes are refused,
// downloads are cancelled after the response policy has seen them, and documents the engine shows
// itself (images, media, JSON) go through the response policy once their type is known. Main thread only.
class WebView : public View {
public:
    WebView();
    WebView(const Rect& frame, std::shared_ptr<WebViewConfiguration> configuration);
    explicit WebView(const Coder& coder);
    ~WebView() override;

    std::string className() const override { return "WebView"; }
    bool isFlipped() const override { return true; }

    // Makes a URL scheme known to the engine; call before the first web view or application object.
    static void registerURLScheme(const std::string& scheme);
    // Serves a registered scheme from our code, with the MIME type the handler chooses.
    struct SchemeReply {
        std::string mimeType;
        std::string body;
        // Never answered: the request stays open until the page gives up.
        bool hold = false;
    };
    static void setURLSchemeHandler(
        const std::string& scheme, std::function<std::optional<SchemeReply>(const Url&)> handler);

    const std::shared_ptr<WebViewConfiguration>& configuration() const { return m_configuration; }
    // Applies the configuration's user scripts and user-agent name again after a change.
    void configurationDidChange();

    void setNavigationDelegate(std::weak_ptr<WebNavigationDelegate> delegate)
    {
        m_navigationDelegate = std::move(delegate);
    }
    std::shared_ptr<WebNavigationDelegate> navigationDelegate() const { return m_navigationDelegate.lock(); }
    void setUIDelegate(std::weak_ptr<WebUIDelegate> delegate) { m_uiDelegate = std::move(delegate); }
    std::shared_ptr<WebUIDelegate> uiDelegate() const { return m_uiDelegate.lock(); }

    // Loads the request; one not finished within its time-out is stopped and fails.
    virtual void load(const URLRequest& request);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    std::optional<Url> url() const { return m_url; }
    std::string title() const;
    double estimatedProgress() const { return m_estimatedProgress; }
    // The URL of the current item of the back-forward list.
    std::optional<Url> backForwardCurrentURL() const;

    double pageZoom() const { return m_pageZoom; }
    void setPageZoom(double zoom);
    std::optional<Color> underPageBackgroundColor() const { return m_underPageBackgroundColor; }
    void setUnderPageBackgroundColor(std::optional<Color> color);
    // The colour the page asks the browser to use around it; none here unless a subclass says.
    virtual std::optional<Color> themeColor() const { return std::nullopt; }
    virtual bool isOpaque() const { return true; }
    bool allowsLinkPreview() const { return m_allowsLinkPreview; }
    void setAllowsLinkPreview(bool allows) { m_allowsLinkPreview = allows; }

    // The user agent sent now (the engine's, then " " and the configuration's application name).
    std::string userAgent() const;
    // The sources of the user scripts the page runs.
    std::vector<std::string> userScriptSources() const;

    // Runs a script in the page's world; the result, or nothing for no value.
    void evaluateJavaScript(
        const std::string& source, std::function<void(std::optional<Value>, std::optional<Error>)> completion);
    // Runs `body` as the body of an asynchronous function in our own world (apart from the page's
    // scripts), the arguments bound to parameters of their names; the completion gets the value the
    // promise settles with (nothing for undefined or null) or the error it is rejected with.
    void callAsyncJavaScript(const std::string& body, const ValueDictionary& arguments,
        std::function<void(std::optional<Value>, std::optional<Error>)> completion);

    std::shared_ptr<WebViewObservation> observeEstimatedProgress(std::function<void(WebView&)> handler);
    std::shared_ptr<WebViewObservation> observeURL(std::function<void(WebView&)> handler);

    // Whether the native view shows the page now.
    bool isNative() const;
    // What the page shows now (for pictures of the window); a null bitmap without a native view.
    qt::Bitmap pagePicture() const;

    void viewDidMoveToWindow() override;
    void setFrameSize(const Size& size) override;
    void setFrameOrigin(const Point& origin) override;
    void setHidden(bool hidden) override;
    void layout() override;
    void draw(const Rect& dirtyRect) override;

private:
    class Client;
    void makePage();
    void attachToSurface();
    void applyConfiguration();
    void placePage();
    void notify(std::vector<std::weak_ptr<WebViewObservation>>& observers);
    void setURL(std::optional<Url> url);

    std::shared_ptr<WebViewConfiguration> m_configuration;
    std::weak_ptr<WebNavigationDelegate> m_navigationDelegate;
    std::weak_ptr<WebUIDelegate> m_uiDelegate;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<qt::WebEnginePage> m_page;
    std::optional<Url> m_url;
    double m_estimatedProgress = 0;
    double m_pageZoom = 1;
    std::optional<Color> m_underPageBackgroundColor;
    bool m_allowsLinkPreview = true;
    std::vector<std::weak_ptr<WebViewObservation>> m_progressObservers;
    std::vector<std::weak_ptr<WebViewObservation>> m_urlObservers;
    // Watches a window that has no surface yet (not shown so far) for the moment it gets one.
    std::shared_ptr<NotificationCenter::Observer> m_surfaceObserver;
};

} // namespace platform
