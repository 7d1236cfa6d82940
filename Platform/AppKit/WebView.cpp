/*
 * Shows web content through a Qt WebEngine page while acting as a View. The page is made on first
 * need: by load, reload, script calls, attaching, or another view opening a window. It is then
 * attached to the window's native surface and positioned over the view's place whenever geometry,
 * visibility or layout changes. A private Client receives the engine's callbacks. It turns them
 * into navigation-delegate and UI-delegate calls, tracks progress and URL, and answers the
 * engine's synchronous policy questions. Observers of progress and URL are held weakly and pruned
 * on each notification. Drawing paints the background colour and a grabbed picture of the page,
 * for pictures of the window.
 */
#include "Platform/AppKit/WebView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/JSONSerialization.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Qt/WebEngine/WebEnginePage.hpp"

#include <algorithm>

namespace platform {

namespace {

    std::optional<Url> toUrl(const std::string& text)
    {
        // An empty string gives no URL; any other text gives whatever Url::fromString makes of it.
        if (text.empty())
            return std::nullopt;
        return Url::fromString(text);
    }

    Error loadError(std::int64_t code, const std::string& description, const std::optional<Url>& url)
    {
        ValueDictionary info { { "NSLocalizedDescription", description } };
        if (url)
            info["NSErrorFailingURLStringKey"] = url->absoluteString();
        // Code 102 goes into WebKitErrorDomain and every other code into NSURLErrorDomain; the
        // failing URL is added only when known.
        return Error(code == 102 ? "WebKitErrorDomain" : "NSURLErrorDomain", code, std::move(info));
    }

    // A bare JSON value (what the engine hands back) as a plain value; nothing for null.
    std::optional<Value> parseResult(const std::string& json)
    {
        try {
            // Wrapping in brackets lets bare scalars parse. For example, "42" becomes "[42]",
            // giving 42. "null" gives nothing, and so do empty or unparsable text, through the
            // empty-array check or the catch.
            Value wrapped = JSONSerialization::jsonObject("[" + json + "]");
            if (!wrapped.isArray() || wrapped.arrayValue()->empty() || wrapped.arrayValue()->front().isNull())
                return std::nullopt;
            return wrapped.arrayValue()->front();
        } catch (const Error&) {
            return std::nullopt;
        }
    }

    WebNavigationType navigationType(qt::WebEngineNavigationType type)
    {
        switch (type) {
        case qt::WebEngineNavigationType::linkClicked:
            return WebNavigationType::linkActivated;
        case qt::WebEngineNavigationType::formSubmitted:
            return WebNavigationType::formSubmitted;
        case qt::WebEngineNavigationType::backForward:
            return WebNavigationType::backForward;
        case qt::WebEngineNavigationType::reload:
            return WebNavigationType::reload;
        default:
            // Redirects and every other engine type map to other.
            return WebNavigationType::other;
        }
    }

} // namespace

class WebView::Client final : public qt::WebEnginePageClient {
public:
    // The client holds its view by reference; the view owns it through m_client, so it never
    // outlives the view.
    explicit Client(WebView& view)
        : m_view(view)
    {
    }

    void pageLoadStarted() override
    {
        m_lastURL = m_view.m_url;
        if (auto delegate = m_view.navigationDelegate())
            delegate->didStartProvisionalNavigation(m_view);
    }
    void pageLoadProgress(double fraction) override
    {
        // The fraction is stored before observers run, so they read the new estimatedProgress.
        m_view.m_estimatedProgress = fraction;
        m_view.notify(m_view.m_progressObservers);
    }
    void pageLoadCommitted() override
    {
        if (auto delegate = m_view.navigationDelegate())
            delegate->didCommit(m_view);
    }
    void pageLoadFinished(bool ok, const std::string& errorText) override
    {
        auto delegate = m_view.navigationDelegate();
        if (ok) {
            // A successful load always ends at 1.0, and observers are told only when the engine
            // had not already reported it.
            if (m_view.m_estimatedProgress != 1.0) {
                m_view.m_estimatedProgress = 1.0;
                m_view.notify(m_view.m_progressObservers);
            }
            if (delegate)
                delegate->didFinish(m_view);
            return;
        }
        // A response the policy cancelled ends the load without an engine error text.
        auto error = errorText.empty() ? loadError(102, "Frame load interrupted", m_view.m_url)
                                       : loadError(-1, errorText, m_view.m_url);
        if (delegate)
            delegate->didFailProvisionalNavigation(m_view, error);
    }
    // The message uses m_requested, the URL last passed to load, not the page's current URL.
    void pageLoadTimedOut() override
    {
        osLog({ "Platform", "WebView" }, LogType::error,
            "The request timed out: " + (m_requested ? m_requested->absoluteString() : std::string()));
        if (auto delegate = m_view.navigationDelegate())
            delegate->didFailProvisionalNavigation(m_view, loadError(-1001, "The request timed out.", m_requested));
    }
    // setURL notifies URL observers only when the URL really changed.
    void pageUrlChanged(const std::string& url) override { m_view.setURL(toUrl(url)); }

    bool pageAcceptNavigation(const std::string& url, qt::WebEngineNavigationType type, bool isMainFrame) override
    {
        auto delegate = m_view.navigationDelegate();
        auto parsed = toUrl(url);
        // With no delegate, or a URL that does not parse, navigation is allowed and m_ownLoad is
        // left set.
        if (!delegate || !parsed)
            return true;
        WebNavigationAction action;
        action.request.url = *parsed;
        action.navigationType = navigationType(type);
        action.targetFrame = WebFrameInfo { isMainFrame };
        // A navigation of type other counts as page-initiated unless it is the first one asked
        // about after load() set m_ownLoad.
        action.initiatedByPage = type == qt::WebEngineNavigationType::linkClicked
            || type == qt::WebEngineNavigationType::formSubmitted || type == qt::WebEngineNavigationType::redirect
            || (type == qt::WebEngineNavigationType::other && !m_ownLoad);
        // Cleared after the first question, so later navigations of type other count as the page's
        // own.
        m_ownLoad = false;
        // The engine asks synchronously: an answer given later counts as allow.
        std::optional<WebNavigationActionPolicy> decision;
        delegate->decidePolicyForNavigationAction(m_view, action, [&decision](WebNavigationActionPolicy policy) {
            if (!decision)
                decision = policy;
        });
        // The first answer wins. Only allow, or no synchronous answer at all, returns true.
        return decision.value_or(WebNavigationActionPolicy::allow) == WebNavigationActionPolicy::allow;
    }

    bool pageDecideResponse(const qt::WebEngineResponse& engine) override
    {
        auto delegate = m_view.navigationDelegate();
        if (!delegate)
            return true;
        WebNavigationResponse response;
        response.url = toUrl(engine.url);
        // An empty engine type leaves mimeType unset, not an empty string.
        if (!engine.mimeType.empty())
            response.mimeType = engine.mimeType;
        response.suggestedFilename = engine.suggestedFilename;
        // The decision lives on the heap, so an answer arriving after this returns writes into
        // live storage. Only a synchronous answer affects the result.
        auto decision = std::make_shared<std::optional<WebNavigationResponsePolicy>>();
        delegate->decidePolicyForNavigationResponse(m_view, response, [decision](WebNavigationResponsePolicy policy) {
            if (!*decision)
                *decision = policy;
        });
        return decision->value_or(WebNavigationResponsePolicy::allow) == WebNavigationResponsePolicy::allow;
    }

    qt::WebEnginePage* pageCreateWindow(const qt::WebEngineNewWindow& request) override
    {
        auto delegate = m_view.uiDelegate();
        if (!delegate)
            return nullptr;
        // The new view gets a copy of this view's configuration with this view as its opener, so
        // changes to one do not reach the other.
        auto configuration = std::make_shared<WebViewConfiguration>(*m_view.m_configuration);
        configuration->m_opener = std::static_pointer_cast<WebView>(m_view.shared_from_this());
        WebNavigationAction action;
        if (auto url = toUrl(request.url))
            action.request.url = *url;
        action.navigationType = WebNavigationType::other;
        action.initiatedByPage = true;
        action.userInitiated = request.userInitiated;
        WebWindowFeatures features;
        // Only positive sizes are passed, and a position is passed only when some size was given.
        // For example, 0×0 at (50, 50) gives no features at all.
        if (request.width > 0)
            features.width = request.width;
        if (request.height > 0)
            features.height = request.height;
        if (request.width > 0 || request.height > 0) {
            features.x = request.x;
            features.y = request.y;
        }
        auto created = delegate->createWebView(m_view, configuration, action, features);
        if (!created)
            return nullptr;
        // The created view's page is made now because the engine needs a page to load into; no
        // delegate, or a declined request, gives it none.
        created->makePage();
        return created->m_page.get();
    }

    void pageCloseRequested() override
    {
        if (auto delegate = m_view.uiDelegate())
            delegate->webViewDidClose(m_view);
    }
    void pageAlert(const std::string& message, std::function<void()> done) override
    {
        if (auto delegate = m_view.uiDelegate())
            delegate->runJavaScriptAlertPanel(m_view, message, std::move(done));
        else
            done();
    }
    void pageConfirm(const std::string& message, std::function<void(bool)> done) override
    {
        if (auto delegate = m_view.uiDelegate())
            delegate->runJavaScriptConfirmPanel(m_view, message, std::move(done));
        else
            done(false);
    }
    void pageChooseFiles(bool allowsMultiple, bool allowsDirectories,
        std::function<void(std::optional<std::vector<std::string>>)> done) override
    {
        auto delegate = m_view.uiDelegate();
        if (!delegate) {
            done(std::nullopt);
            return;
        }
        delegate->runOpenPanel(m_view, { allowsMultiple, allowsDirectories },
            [done = std::move(done)](std::optional<std::vector<Url>> urls) {
                if (!urls) {
                    done(std::nullopt);
                    return;
                }
                std::vector<std::string> paths;
                // Only file URLs become paths; others are dropped, so the engine may get an empty
                // list. A cancelled panel passes through as nothing.
                for (const auto& url : *urls)
                    if (url.isFileURL())
                        paths.push_back(url.path());
                done(std::move(paths));
            });
    }

    bool pageKeyEquivalent(const qt::SurfaceEvent& in) override
    {
        auto window = m_view.window();
        if (!window)
            return false;
        // The key event is rebuilt in platform terms, placed at the window's current mouse
        // location, so the window's menus can claim shortcuts typed into the page.
        auto event = Event::keyEvent(EventType::keyDown, window->mouseLocationOutsideOfEventStream(),
            ModifierFlags { in.modifierFlags }, in.timestamp, window->windowNumber(), in.characters,
            in.charactersIgnoringModifiers, in.isARepeat, in.keyCode);
        return window->performKeyEquivalent(*event);
    }

    bool m_ownLoad = false;
    std::optional<Url> m_requested;

private:
    WebView& m_view;
    std::optional<Url> m_lastURL;
};

WebView::WebView()
    : WebView(Rect {}, nullptr)
{
}

// A null configuration is replaced with a default one, so m_configuration is never null.
WebView::WebView(const Rect& frame, std::shared_ptr<WebViewConfiguration> configuration)
    : View(frame)
    , m_configuration(configuration ? std::move(configuration) : std::make_shared<WebViewConfiguration>())
    , m_client(std::make_unique<Client>(*this))
{
}

WebView::WebView(const Coder& coder)
    : View(coder)
    , m_configuration(std::make_shared<WebViewConfiguration>())
    , m_client(std::make_unique<Client>(*this))
{
}

WebView::~WebView()
{
    // The surface observer is removed so the notification centre does not keep calling into a
    // destroyed view.
    if (m_surfaceObserver)
        NotificationCenter::defaultCenter()->removeObserver(m_surfaceObserver);
}

void WebView::registerURLScheme(const std::string& scheme)
{
    qt::registerWebEngineScheme(scheme);
}

void WebView::setURLSchemeHandler(
    const std::string& scheme, std::function<std::optional<SchemeReply>(const Url&)> handler)
{
    // The handler answers nothing for text that does not parse as a URL, or for an empty handler,
    // and nothing when the handler itself returns nothing.
    qt::setWebEngineSchemeHandler(
        scheme, [handler = std::move(handler)](const std::string& text) -> std::optional<qt::WebEngineSchemeReply> {
            auto url = Url::fromString(text);
            if (!url || !handler)
                return std::nullopt;
            auto reply = handler(*url);
            if (!reply)
                return std::nullopt;
            return qt::WebEngineSchemeReply { reply->mimeType, reply->body, reply->hold };
        });
}

// The engine's page is made on first need, so views that never load stay cheap.
void WebView::makePage()
{
    // The call is idempotent; every path that needs the page calls it first.
    if (m_page)
        return;
    m_page = qt::WebEnginePage::make(*m_client);
    // Settings stored before the page existed (configuration, zoom, a background colour if set)
    // are applied here. placePage does nothing until the page is attached.
    applyConfiguration();
    m_page->setZoomFactor(m_pageZoom);
    if (m_underPageBackgroundColor)
        m_page->setBackgroundColor(toRgba(*m_underPageBackgroundColor));
    placePage();
}

void WebView::applyConfiguration()
{
    if (!m_page)
        return;
    std::vector<qt::WebEngineUserScript> scripts;
    for (const auto& script : m_configuration->userScripts)
        scripts.push_back({ script.source, script.injectionTime == WebUserScriptInjectionTime::atDocumentEnd,
            script.forMainFrameOnly });
    m_page->setUserScripts(scripts);
    m_page->setApplicationNameForUserAgent(m_configuration->applicationNameForUserAgent);
}

void WebView::configurationDidChange()
{
    applyConfiguration();
}

void WebView::load(const URLRequest& request)
{
    makePage();
    // Both fields are set before the engine starts, because it asks pageAcceptNavigation during
    // load.
    m_client->m_ownLoad = true;
    m_client->m_requested = request.url;
    m_page->load(request.url.absoluteString(), request.timeoutInterval);
}

void WebView::reload()
{
    makePage();
    m_page->reload();
}

void WebView::stopLoading()
{
    if (m_page)
        m_page->stop();
}

void WebView::goBack()
{
    if (m_page)
        m_page->goBack();
}

void WebView::goForward()
{
    if (m_page)
        m_page->goForward();
}

bool WebView::canGoBack() const
{
    return m_page && m_page->canGoBack();
}
bool WebView::canGoForward() const
{
    return m_page && m_page->canGoForward();
}
bool WebView::isLoading() const
{
    return m_page && m_page->isLoading();
}
std::string WebView::title() const
{
    return m_page ? m_page->title() : std::string();
}

std::optional<Url> WebView::backForwardCurrentURL() const
{
    return m_page ? toUrl(m_page->currentHistoryUrl()) : std::nullopt;
}

void WebView::setPageZoom(double zoom)
{
    // Stored so that a page made later starts with this zoom.
    m_pageZoom = zoom;
    if (m_page)
        m_page->setZoomFactor(zoom);
}

void WebView::setUnderPageBackgroundColor(std::optional<Color> color)
{
    m_underPageBackgroundColor = color;
    // Only a present colour is passed to the page. The redisplay makes draw's fill follow either
    // way.
    if (m_page && color)
        m_page->setBackgroundColor(toRgba(*color));
    setNeedsDisplay(true);
}

std::string WebView::userAgent() const
{
    return m_page ? m_page->userAgent() : std::string();
}

std::vector<std::string> WebView::userScriptSources() const
{
    // Before the page exists, the answer comes from the configuration's scripts.
    if (m_page)
        return m_page->userScriptSources();
    std::vector<std::string> sources;
    for (const auto& script : m_configuration->userScripts)
        sources.push_back(script.source);
    return sources;
}

void WebView::evaluateJavaScript(
    const std::string& source, std::function<void(std::optional<Value>, std::optional<Error>)> completion)
{
    makePage();
    m_page->runJavaScript(source, false, [completion = std::move(completion)](std::optional<std::string> json) {
        // The engine's JSON is parsed into a value; this path never reports an error.
        if (completion)
            completion(json ? parseResult(*json) : std::nullopt, std::nullopt);
    });
}

void WebView::callAsyncJavaScript(const std::string& body, const ValueDictionary& arguments,
    std::function<void(std::optional<Value>, std::optional<Error>)> completion)
{
    makePage();
    std::string json;
    try {
        // Arguments that cannot be serialised complete with the error at once, and no script runs.
        json = JSONSerialization::data(Value(arguments));
    } catch (const Error& error) {
        completion(std::nullopt, error);
        return;
    }
    m_page->callAsyncJavaScript(body, json, [completion = std::move(completion)](bool ok, std::string payload) {
        if (!completion)
            return;
        // On failure, the payload is appended to the exception message of a WKErrorDomain error
        // with code 4.
        if (ok)
            completion(parseResult(payload), std::nullopt);
        else
            completion(std::nullopt,
                Error("WKErrorDomain", 4,
                    ValueDictionary { { "NSLocalizedDescription", "A JavaScript exception occurred: " + payload } }));
    });
}

std::shared_ptr<WebViewObservation> WebView::observeEstimatedProgress(std::function<void(WebView&)> handler)
{
    // The view keeps only a weak reference, so observation lasts as long as the caller keeps the
    // returned pointer.
    auto observation = std::make_shared<WebViewObservation>(std::move(handler));
    m_progressObservers.push_back(observation);
    return observation;
}

std::shared_ptr<WebViewObservation> WebView::observeURL(std::function<void(WebView&)> handler)
{
    auto observation = std::make_shared<WebViewObservation>(std::move(handler));
    m_urlObservers.push_back(observation);
    return observation;
}

void WebView::notify(std::vector<std::weak_ptr<WebViewObservation>>& observers)
{
    // Expired entries are pruned first. Handlers run over a copy, so an observer added inside a
    // handler does not invalidate the loop.
    std::erase_if(observers, [](const auto& weak) { return weak.expired(); });
    auto copy = observers;
    for (const auto& weak : copy)
        if (auto observation = weak.lock(); observation && observation->m_handler)
            observation->m_handler(*this);
}

void WebView::setURL(std::optional<Url> url)
{
    if (url == m_url)
        return;
    m_url = std::move(url);
    notify(m_urlObservers);
}

bool WebView::isNative() const
{
    return m_page && m_page->isAttached();
}

qt::Bitmap WebView::pagePicture() const
{
    return m_page ? m_page->grab() : qt::Bitmap();
}

void WebView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    // The window changed, so the page is attached to the new window's surface, or detached when
    // there is none.
    attachToSurface();
}

// The native view needs the window's surface, which a window makes when first shown: a view placed
// in a window before that attaches on the next turn of the run loop or when the window becomes key
// or main, whichever finds the surface first.
void WebView::attachToSurface()
{
    // An observer from an earlier attempt is dropped first, so at most one is ever registered.
    if (m_surfaceObserver) {
        NotificationCenter::defaultCenter()->removeObserver(m_surfaceObserver);
        m_surfaceObserver = nullptr;
    }
    auto window = this->window();
    auto* surface = window ? window->surface() : nullptr;
    if (!surface) {
        // Without a surface the page is detached, so it does not stay on a window the view left.
        if (m_page)
            m_page->attach(nullptr);
        if (!window)
            return;
        std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
        // A retry acts only when the view still exists, is not yet attached, and its window now
        // has a surface. Otherwise the observer stays for the next try.
        auto retry = [weak] {
            auto view = weak.lock();
            if (view && !view->isNative() && view->window() && view->window()->surface())
                view->attachToSurface();
        };
        // An empty name with the window as object catches every notification that window posts,
        // such as becoming key or main.
        m_surfaceObserver = NotificationCenter::defaultCenter()->addObserver(
            {}, window.get(), DispatchQueue::main(), [retry](const Notification&) { retry(); });
        DispatchQueue::main()->async(retry);
        return;
    }
    makePage();
    m_page->attach(surface);
    placePage();
}

void WebView::placePage()
{
    auto window = this->window();
    if (!m_page || !window || !m_page->isAttached())
        return;
    // The bounds are converted to window base coordinates (y up), then flipped to a top-left
    // origin. For example, with content height 600 and a rect from y 100 of height 200, maxY is
    // 300, so the page goes at top 300.
    const Rect rect = convertRectToView(bounds(), nullptr);
    const double height = window->contentRectForFrameRect(window->frame()).size.height;
    m_page->setGeometry(rect.minX(), height - rect.maxY(), rect.width(), rect.height());
    // The page is hidden when the view or any ancestor is hidden.
    m_page->setVisible(!isHiddenOrHasHiddenAncestor());
}

void WebView::setFrameSize(const Size& size)
{
    // Each geometry or visibility override runs View's version first, so placePage reads the
    // updated frame.
    View::setFrameSize(size);
    placePage();
}

void WebView::setFrameOrigin(const Point& origin)
{
    View::setFrameOrigin(origin);
    placePage();
}

void WebView::setHidden(bool hidden)
{
    View::setHidden(hidden);
    placePage();
}

void WebView::layout()
{
    View::layout();
    placePage();
}

// Pictures of the window show what the native view shows; the background colour without one.
void WebView::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    // Without a background colour nothing is filled, and a null picture leaves only the fill.
    if (m_underPageBackgroundColor) {
        context->setFillColor(*m_underPageBackgroundColor);
        context->fillRect(bounds());
    }
    auto picture = pagePicture();
    if (picture.isNull())
        return;
    // The grabbed page picture is drawn over the whole bounds.
    context->drawBitmap(picture, bounds(), std::nullopt, true);
}

} // namespace platform
