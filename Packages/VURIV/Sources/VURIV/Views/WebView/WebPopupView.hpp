#pragma once

#include "QRVKUI/Layers/LayerViewBases.hpp"

#include "Platform/AppKit/WebView.hpp"

namespace VURIV {

class PanelButton;

// The floating panel that shows a page's new window over the web view controller's pane: a plain
// web view of the requested size (500 × 500 points when the page gives none) with a 25-point dark
// translucent margin, rounded corners, a shadow and a close button at the top left. A page inside
// it that asks for yet another window loads that page in the popup itself. Its JavaScript dialogs go
// to the panel delegate (the controller) when one is set. Main thread only.
class WebPopupView : public QRVKUI::LayerView, public platform::WebUIDelegate {
public:
    // Builds the popup for a new-window request and makes it its web view's UI delegate (the
    // constructor alone makes the web view and the colours; make() lays in the rest).
    static std::shared_ptr<WebPopupView> make(
        std::shared_ptr<platform::WebViewConfiguration> configuration, const platform::WebWindowFeatures& features);
    WebPopupView(
        std::shared_ptr<platform::WebViewConfiguration> configuration, const platform::WebWindowFeatures& features);
    // From an interface file: a plain web view, no subviews and no colours.
    explicit WebPopupView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.WebPopupView"; }

    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }
    void setWebView(std::shared_ptr<platform::WebView> webView) { m_webView = std::move(webView); }
    // Made on first use: a 22 × 22 close button whose action is close().
    const std::shared_ptr<PanelButton>& closeButton();
    void setCloseButton(std::shared_ptr<PanelButton> button) { m_closeButton = std::move(button); }

    // Where the page's alerts, confirmations and file choices go; none leaves the defaults.
    void setPanelDelegate(std::weak_ptr<platform::WebUIDelegate> delegate) { m_panelDelegate = std::move(delegate); }

    // Takes the popup down: off its superview, its web view detached and no longer reporting here.
    virtual void close();

    std::shared_ptr<platform::WebView> createWebView(platform::WebView& webView,
        std::shared_ptr<platform::WebViewConfiguration> configuration, const platform::WebNavigationAction& action,
        const platform::WebWindowFeatures& features) override;
    void webViewDidClose(platform::WebView& webView) override;
    void runJavaScriptAlertPanel(
        platform::WebView& webView, const std::string& message, std::function<void()> completion) override;
    void runJavaScriptConfirmPanel(
        platform::WebView& webView, const std::string& message, std::function<void(bool)> completion) override;
    void runOpenPanel(platform::WebView& webView, const platform::WebOpenPanelParameters& parameters,
        std::function<void(std::optional<std::vector<platform::Url>>)> completion) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void setUp();
    void closeAction(const std::shared_ptr<platform::ActionSender>& sender);

    std::shared_ptr<platform::WebView> m_webView;
    std::shared_ptr<PanelButton> m_closeButton;
    std::weak_ptr<platform::WebUIDelegate> m_panelDelegate;
};

} // namespace VURIV
