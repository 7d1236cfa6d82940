/*
 * Runs the browser pane loaded from its interface file: outlets arrive through setOutlet,
 * viewDidLoad styles them and makes the controller the web view's UI and navigation delegate, and
 * two observations feed the loading indicator and the current address back in. That address drives
 * the location field, the delegate's change calls, same-address reloads and opening in the
 * system's browser. Menu items and interface controls reach the controller through the action
 * table and performAction. The controller must be owned by a shared pointer before its view loads
 * or its menu items are made.
 */
#include "VURIV/Views/WebView/WebViewController.hpp"

#include "VURIV/Controls/Progress/CircularProgressControl.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/MUVSlider.hpp"
#include "VURIV/Menus/StateMenuItem.hpp"
#include "VURIV/Views/MouseBlockViews.hpp"
#include "VURIV/Views/WebView/DarkWebView.hpp"
#include "VURIV/Views/WebView/WebInterfaceClasses.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVIcon/MUVIcon.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/StackView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Foundation/Workspace.hpp"
#include "Platform/Graphics/Layer.hpp"

#include <algorithm>
#include <cmath>

namespace VURIV {

using namespace platform;

namespace {

    // Truncated toward zero to two decimals; the product is rounded to nine digits first so that a
    // value such as 0.29, stored as 0.28999..., keeps its second decimal.
    double truncatedZoom(double value)
    {
        // Infinity and NaN pass through unchanged. Example: 0.29 times 100 is 28.999999999999996,
        // rounded at nine digits to 29, giving 0.29; 1.237 gives 123.7, truncated to 1.23.
        if (!std::isfinite(value))
            return value;
        const double hundredths = std::round(value * 100 * 1e9) / 1e9;
        return std::trunc(hundredths) / 100;
    }

} // namespace

// The bundle call registers the web classes before the interface file is read, so the names in it
// can be built.
WebViewController::WebViewController()
    : ViewController(nibName, webWidgetBundle())
{
}

WebViewController::WebViewController(const Coder&)
    : ViewController()
{
    // Decoded from another interface file, the controller still registers the web classes so its
    // own interface content can name them.
    registerWebClasses();
}

WebViewController::~WebViewController()
{
    // Invalidating stops the progress and address callbacks before the controller's members go
    // away.
    if (m_loadingObservation)
        m_loadingObservation->invalidate();
    if (m_urlObservation)
        m_urlObservation->invalidate();
    m_loadingObservation = nullptr;
    m_urlObservation = nullptr;
}

std::shared_ptr<WebViewController> WebViewController::self()
{
    // Needs a shared owner; used where the controller hands itself out as a delegate.
    return std::static_pointer_cast<WebViewController>(shared_from_this());
}

void WebViewController::setPageZoom(double zoom)
{
    // The view is loaded first so the slider and web view outlets are in place to take the value.
    loadViewIfNeeded();
    m_pageZoom = truncatedZoom(zoom);
    // The slider keeps its value within its range.
    if (m_zoomSlider)
        m_zoomSlider->setDoubleValue(std::clamp(m_pageZoom, m_zoomSlider->minValue(), m_zoomSlider->maxValue()));
    // The web view gets the truncated value even when it lies outside the slider's range.
    if (m_webView)
        m_webView->setPageZoom(m_pageZoom);
}

const std::shared_ptr<StateMenuItem>& WebViewController::openInBrowserMenuItem()
{
    if (!m_openInBrowserMenuItem) {
        // The item targets the controller with a selector that performAction matches by name,
        // without a sender.
        m_openInBrowserMenuItem = StateMenuItem::make(
            "Open current page in browser...", "openInBrowser", shared_from_this(), "", ModifierFlags {});
    }
    return m_openInBrowserMenuItem;
}

const std::shared_ptr<StateMenuItem>& WebViewController::reloadCurrentPageMenuItem()
{
    if (!m_reloadCurrentPageMenuItem) {
        m_reloadCurrentPageMenuItem = StateMenuItem::make(
            "Reload current page...", "reloadCurrentPage", shared_from_this(), "", ModifierFlags {});
    }
    return m_reloadCurrentPageMenuItem;
}

bool WebViewController::isWebURL(const Url& url)
{
    // No scheme means no web address; the scheme is lowercased first, so "HTTPS" also passes.
    auto scheme = url.scheme();
    if (!scheme)
        return false;
    std::string lower;
    for (char c : *scheme)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "http" || lower == "https";
}

WebViewController::URLOpener& WebViewController::urlOpener()
{
    // One opener shared by every controller; replacing it affects them all, and an empty one makes
    // openInBrowser do nothing.
    static URLOpener opener = [](const Url& url) { return Workspace::open(url); };
    return opener;
}

void WebViewController::openInBrowser()
{
    if (!m_currentURL)
        return;
    // Only web addresses leave the pane: a file or a scheme of the page's own would run a local handler.
    if (!isWebURL(*m_currentURL)) {
        QRVKUtils::Log::error("Not opening in the browser:", m_currentURL->absoluteString());
        return;
    }
    if (auto& opener = urlOpener())
        opener(*m_currentURL);
}

void WebViewController::reloadCurrentPage()
{
    if (m_webView)
        m_webView->reload();
}

std::optional<Url> WebViewController::currentReferrerURL() const
{
    // The back-forward list's current item, not m_currentURL, which follows the URL observation.
    return m_webView ? m_webView->backForwardCurrentURL() : std::nullopt;
}

double WebViewController::estimatedProgress() const
{
    return m_progressView ? m_progressView->doubleValue() : 0;
}

void WebViewController::setEstimatedProgress(double progress)
{
    // Without an indicator nothing is stored, so estimatedProgress reads 0.
    if (!m_progressView)
        return;
    m_progressView->setDoubleValue(progress);
    m_progressView->setHidden(progress == 1.0);
}

void WebViewController::setShowLocation(bool show)
{
    // The flag is kept even when the field outlet is missing.
    m_showLocation = show;
    loadViewIfNeeded();
    if (m_locationTextField)
        m_locationTextField->setHidden(!show);
}

void WebViewController::setShowNavigationButtons(bool show)
{
    m_showNavigationButtons = show;
    loadViewIfNeeded();
    if (m_navigationButtonsView)
        m_navigationButtonsView->setHidden(!show);
}

WebContentMode WebViewController::preferredContentMode() const
{
    // Without a web view the mode reads as recommended and setting it does nothing.
    return m_webView ? m_webView->configuration()->preferredContentMode : WebContentMode::recommended;
}

void WebViewController::setPreferredContentMode(WebContentMode mode)
{
    if (m_webView)
        m_webView->configuration()->preferredContentMode = mode;
}

void WebViewController::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    // Before the view loads the colour is only stored.
    if (isViewLoaded() && view()->layer())
        view()->layer()->setBackgroundColor(color);
}

void WebViewController::handlePageZoom(const std::shared_ptr<ActionSender>& sender)
{
    // Only controls carry a value; any other sender is ignored.
    if (auto control = std::dynamic_pointer_cast<Control>(sender))
        setPageZoom(control->doubleValue());
}

void WebViewController::back(const std::shared_ptr<ActionSender>&)
{
    if (m_webView && m_webView->canGoBack()) {
        // The load in progress is stopped before moving through history.
        m_webView->stopLoading();
        m_webView->goBack();
    }
}

void WebViewController::forward(const std::shared_ptr<ActionSender>&)
{
    if (m_webView && m_webView->canGoForward()) {
        m_webView->stopLoading();
        m_webView->goForward();
    }
}

void WebViewController::load(const Url& url)
{
    loadViewIfNeeded();
    // m_currentURL changes only through the URL observation, so an address still loading is not
    // yet the current one.
    if (m_currentURL == url) {
        if (!m_reloadPageOnSameURLLoadRequests)
            return;
        QRVKUtils::Log::debug("Reloading", url.absoluteString());
        if (m_webView)
            m_webView->reload();
        return;
    }
    QRVKUtils::Log::debug(url.absoluteString());
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->load({ url, requestTimeout });
    }
}

void WebViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Without a web view outlet none of the setup below runs: no delegates, observations or zoom.
    if (!m_webView)
        return;
    view()->setWantsLayer(true);
    if (auto layer = view()->layer())
        layer->setBackgroundColor(Color::sRGB(0.08627451, 0.08627451, 0.08627451));
    if (m_zoomSlider) {
        // The action comes only when the knob is let go.
        m_zoomSlider->setColor(Color::whiteColor());
        // Both the wrapper and its inner slider are set non-continuous, and the inner slider takes
        // the zoom range.
        m_zoomSlider->setContinuousEvents(false);
        m_zoomSlider->internalSlider()->setContinuous(false);
        m_zoomSlider->internalSlider()->setMinValue(minimumPageZoom);
        m_zoomSlider->internalSlider()->setMaxValue(maximumPageZoom);
    }
    if (m_zoomIcon)
        m_zoomIcon->setImage(MUVIcon::webViewZoom());
    // Pushes the stored zoom, 0.75 at first, to the slider and web view now that both exist.
    setPageZoom(m_pageZoom);
    m_webView->setUIDelegate(self());
    m_webView->setNavigationDelegate(self());
    m_webView->setAppearance(QRVKUtils::darkAppearance());
    if (m_backButton) {
        m_backButton->setImage(MUVIcon::Action::back());
        m_backButton->setAlternateImage(MUVIcon::Action::backDown());
    }
    if (m_forwardButton) {
        m_forwardButton->setImage(MUVIcon::Action::forward());
        m_forwardButton->setAlternateImage(MUVIcon::Action::forwardDown());
    }
    // The configuration is edited in place, then configurationDidChange is called so the user
    // agent's application name takes effect.
    m_webView->configuration()->applicationNameForUserAgent = applicationName;
    m_webView->configurationDidChange();
    m_webView->setUnderPageBackgroundColor(MUVUtils::MUVColor::darkModeGray());

    // Both observers capture the controller weakly so the web view's observations do not keep it
    // alive; after its release a callback does nothing.
    std::weak_ptr<WebViewController> weak = self();
    m_loadingObservation = m_webView->observeEstimatedProgress([weak](WebView& webView) {
        auto controller = weak.lock();
        if (!controller)
            return;
        controller->setEstimatedProgress(webView.estimatedProgress());
    });
    m_urlObservation = m_webView->observeURL([weak](WebView& webView) {
        auto controller = weak.lock();
        if (!controller)
            return;
        controller->m_currentURL = webView.url();
        controller->currentURLDidChange();
    });
}

void WebViewController::currentURLDidChange()
{
    // A page with no address changes nothing, so the field and the delegate keep the last one.
    if (!m_currentURL)
        return;
    loadViewIfNeeded();
    if (m_locationTextField)
        m_locationTextField->setStringValue(m_currentURL->absoluteString());
    if (m_delegate)
        m_delegate->webViewControllerDidChangeURL(*this, *m_currentURL);
}

bool WebViewController::setOutlet(const std::string& name, const OutletValue& value)
{
    // Maps interface outlet names to members; a name not in the table goes to the base class, and
    // the result tells whether either took it.
    static const OutletTable<WebViewController> outlets {
        { "backButton", &WebViewController::m_backButton },
        { "forwardButton", &WebViewController::m_forwardButton },
        { "locationTextField", &WebViewController::m_locationTextField },
        { "navigationButtonsView", &WebViewController::m_navigationButtonsView },
        { "progressView", &WebViewController::m_progressView },
        { "webView", &WebViewController::m_webView },
        { "zoomBox", &WebViewController::m_zoomBox },
        { "zoomIcon", &WebViewController::m_zoomIcon },
        { "zoomSlider", &WebViewController::m_zoomSlider },
        { "webViewTopConstraint", &WebViewController::m_webViewTopConstraint },
    };
    return outlets.set(*this, name, value) || ViewController::setOutlet(name, value);
}

namespace {

    const ActionTable<WebViewController>& actions()
    {
        // Selectors ending in a colon take the sender; the menu items' selectors have none and are
        // matched by name in performAction.
        static const ActionTable<WebViewController> table {
            { "handlePageZoom:", &WebViewController::handlePageZoom },
            { "back:", &WebViewController::back },
            { "forward:", &WebViewController::forward },
        };
        return table;
    }

} // namespace

bool WebViewController::respondsToAction(const std::string& selector) const
{
    return actions().contains(selector) || selector == "openInBrowser" || selector == "reloadCurrentPage"
        || ViewController::respondsToAction(selector);
}

bool WebViewController::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // The table is tried first, then the two menu selectors, then the base class.
    if (actions().perform(*this, selector, sender))
        return true;
    if (selector == "openInBrowser") {
        openInBrowser();
        return true;
    }
    if (selector == "reloadCurrentPage") {
        reloadCurrentPage();
        return true;
    }
    return ViewController::performAction(selector, sender);
}

} // namespace VURIV
