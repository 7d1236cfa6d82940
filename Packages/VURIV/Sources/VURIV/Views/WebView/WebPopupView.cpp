/*
 * Builds and runs the popup that shows a page's new window. make() constructs the view, then
 * setUp() adds the web view and close button and wires the delegate, which needs the popup already
 * held by a shared pointer. The popup then answers its web view's UI requests: further windows
 * stay inside it, closing takes it down, and dialogs go to the panel delegate or get a default
 * answer.
 */
#include "VURIV/Views/WebView/WebPopupView.hpp"

#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Buttons/PanelButton.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/Shadow.hpp"

namespace VURIV {

using namespace platform;

namespace {

    // Used for a missing width or height; the margin is added to each dimension of the frame, so a
    // centred web view leaves half of it on each side.
    constexpr double defaultSide = 500;
    constexpr double margin = 50;

    Size webViewSize(const WebWindowFeatures& features)
    {
        return { features.width.value_or(defaultSide), features.height.value_or(defaultSide) };
    }

} // namespace

std::shared_ptr<WebPopupView> WebPopupView::make(
    std::shared_ptr<WebViewConfiguration> configuration, const WebWindowFeatures& features)
{
    auto popup = std::make_shared<WebPopupView>(std::move(configuration), features);
    // setUp uses shared_from_this, which needs an existing owner, so it cannot run inside the
    // constructor.
    popup->setUp();
    return popup;
}

// Example: features with width 800 and no height give a web view of 800 × 500 inside a frame of
// 850 × 550.
WebPopupView::WebPopupView(std::shared_ptr<WebViewConfiguration> configuration, const WebWindowFeatures& features)
    : LayerView(Rect { 0, 0, webViewSize(features).width + margin, webViewSize(features).height + margin })
{
    const Size size = webViewSize(features);
    m_webView = std::make_shared<WebView>(Rect { { 0, 0 }, size }, std::move(configuration));
    m_webView->setPageZoom(1.0);
    setBackgroundColor(MUVUtils::MUVColor::backgroundDarkColor().withAlphaComponent(0.75));
}

// The steps that need the popup to have an owner: subviews, constraints, delegate and button target.
void WebPopupView::setUp()
{
    addSubview(m_webView);
    QRVKUtils::addCenteredConstraintsToSuperview(*m_webView, LayoutPriority(750), std::nullopt, std::nullopt);
    // From here on the page's new-window requests, its close and its dialogs arrive at this popup.
    m_webView->setUIDelegate(std::static_pointer_cast<WebPopupView>(shared_from_this()));
    auto& button = closeButton();
    addSubview(button);
    QRVKUtils::addTopEdgeContraintsToSuperview(*button, 5, std::nullopt, 5, LayoutPriority(750));
    if (layer())
        QRVKUtils::applyShadow(*layer(), *QRVKUtils::basicShadow());
    setCornerRadius(UIConstants::componentCornerRadiusLarge);
    layoutSubtreeIfNeeded();
}

WebPopupView::WebPopupView(const Coder& coder)
    : LayerView(coder)
    , m_webView(std::make_shared<WebView>())
{
}

const std::shared_ptr<PanelButton>& WebPopupView::closeButton()
{
    // Built once; the target is the popup itself, which answers the "close" selector through
    // performAction.
    if (!m_closeButton) {
        auto button = std::make_shared<PanelButton>(PanelButton::Kind::closeActive);
        button->setFrame({ button->frame().origin, { 22, 22 } });
        button->setImageSize(Size { 22, 22 });
        button->relayout();
        button->setTarget(shared_from_this());
        button->setAction("close");
        m_closeButton = std::move(button);
    }
    return m_closeButton;
}

void WebPopupView::close()
{
    auto url = m_webView ? m_webView->url() : std::nullopt;
    QRVKUtils::Log::debug(url ? url->absoluteString() : std::string("nil"));
    QRVKUtils::removeSuperviewConstraints(*this);
    if (m_webView) {
        // Both delegates are cleared before the web view is removed, so it stops calling back into
        // a popup that is leaving.
        m_webView->setUIDelegate({});
        m_webView->setNavigationDelegate({});
        QRVKUtils::removeSuperviewConstraints(*m_webView);
        m_webView->removeFromSuperview();
    }
    // Removed only while still attached, so a second close leaves the view tree alone.
    if (superview())
        removeFromSuperview();
}

std::shared_ptr<WebView> WebPopupView::createWebView(
    WebView&, std::shared_ptr<WebViewConfiguration>, const WebNavigationAction& action, const WebWindowFeatures&)
{
    QRVKUtils::Log::debug(action.request.url.absoluteString(), "configuration");
    // Returning no view tells the engine to open no window of its own; the requested page replaces
    // the one the popup shows.
    if (m_webView)
        m_webView->load(action.request);
    return nullptr;
}

void WebPopupView::webViewDidClose(WebView&)
{
    close();
}

void WebPopupView::runJavaScriptAlertPanel(
    WebView& webView, const std::string& message, std::function<void()> completion)
{
    // The delegate is held weakly; once it is gone each dialog gets its default answer at once: an
    // alert just completes, a confirmation is refused and a file choice returns nothing.
    if (auto delegate = m_panelDelegate.lock())
        delegate->runJavaScriptAlertPanel(webView, message, std::move(completion));
    else
        completion();
}

void WebPopupView::runJavaScriptConfirmPanel(
    WebView& webView, const std::string& message, std::function<void(bool)> completion)
{
    if (auto delegate = m_panelDelegate.lock())
        delegate->runJavaScriptConfirmPanel(webView, message, std::move(completion));
    else
        completion(false);
}

void WebPopupView::runOpenPanel(WebView& webView, const WebOpenPanelParameters& parameters,
    std::function<void(std::optional<std::vector<Url>>)> completion)
{
    if (auto delegate = m_panelDelegate.lock())
        delegate->runOpenPanel(webView, parameters, std::move(completion));
    else
        completion(std::nullopt);
}

void WebPopupView::closeAction(const std::shared_ptr<ActionSender>&)
{
    close();
}

bool WebPopupView::respondsToAction(const std::string& selector) const
{
    // Only "close" is handled here; every other selector goes to the layer view.
    return selector == "close" || LayerView::respondsToAction(selector);
}

bool WebPopupView::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "close") {
        closeAction(sender);
        return true;
    }
    return LayerView::performAction(selector, sender);
}

} // namespace VURIV
