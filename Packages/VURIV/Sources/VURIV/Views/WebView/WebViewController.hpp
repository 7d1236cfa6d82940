#pragma once

#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/WebView.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/Color.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class LayoutConstraint;
class StackView;
class TextField;
}

namespace VURIV {

class BaseSlider;
class CircularProgressControl;
class DarkWebView;
class MouseBlockBox;
class StateMenuItem;
class WebViewController;

// What the owner of a web view controller hears: responses the pane may not show (as downloads),
// the bytes of blob downloads, and the page's URL. Called on the main thread.
class WebViewControllerDelegate {
public:
    virtual ~WebViewControllerDelegate() = default;
    virtual void webViewControllerDownloadURL(WebViewController& controller, const platform::Url& downloadURL,
        const std::optional<std::string>& suggestedFilename, const std::string& mimeType)
        = 0;
    virtual void webViewControllerBlobURL(WebViewController& controller, const platform::Url& blobURL,
        const std::optional<std::string>& suggestedFilename, const std::string& mimeType, const platform::Data& data)
        = 0;
    virtual void webViewControllerDidChangeURL(WebViewController& controller, const platform::Url& url) = 0;
};

// The widget library's browser pane, loaded from "WebViewController": a dark web view with back and
// forward buttons, a location field, a loading indicator and a zoom slider (0.5 to 1.5). Text
// responses are shown; every other response becomes a download request to the delegate (blob URLs
// are read from the page first). Only http and https pages go to the system's browser; the page
// cannot navigate to files or unknown schemes. New windows open, one at a time and only when the
// person asked, in a popup over the pane. Main thread only.
class WebViewController : public platform::ViewController,
                          public platform::WebNavigationDelegate,
                          public platform::WebUIDelegate {
public:
    static constexpr const char* nibName = "WebViewController";
    static constexpr double initialPageZoom = 0.75;
    static constexpr double minimumPageZoom = 0.5;
    static constexpr double maximumPageZoom = 1.5;
    static constexpr double requestTimeout = 60;
    static constexpr const char* applicationName = "Muvola";
    // Largest blob the pane reads from a page (bytes of the file, before Base64); a setting.
    static inline std::size_t maximumBlobSize = 64 * 1024 * 1024;

    WebViewController();
    explicit WebViewController(const platform::Coder& coder);
    ~WebViewController() override;

    std::string className() const override { return "VURIV.WebViewController"; }

    // Outlets.
    const std::shared_ptr<platform::Button>& backButton() const { return m_backButton; }
    void setBackButton(std::shared_ptr<platform::Button> button) { m_backButton = std::move(button); }
    const std::shared_ptr<platform::Button>& forwardButton() const { return m_forwardButton; }
    void setForwardButton(std::shared_ptr<platform::Button> button) { m_forwardButton = std::move(button); }
    const std::shared_ptr<platform::TextField>& locationTextField() const { return m_locationTextField; }
    void setLocationTextField(std::shared_ptr<platform::TextField> field) { m_locationTextField = std::move(field); }
    const std::shared_ptr<platform::StackView>& navigationButtonsView() const { return m_navigationButtonsView; }
    void setNavigationButtonsView(std::shared_ptr<platform::StackView> view)
    {
        m_navigationButtonsView = std::move(view);
    }
    const std::shared_ptr<CircularProgressControl>& progressView() const { return m_progressView; }
    void setProgressView(std::shared_ptr<CircularProgressControl> view) { m_progressView = std::move(view); }
    const std::shared_ptr<DarkWebView>& webView() const { return m_webView; }
    void setWebView(std::shared_ptr<DarkWebView> webView) { m_webView = std::move(webView); }
    const std::shared_ptr<MouseBlockBox>& zoomBox() const { return m_zoomBox; }
    void setZoomBox(std::shared_ptr<MouseBlockBox> box) { m_zoomBox = std::move(box); }
    const std::shared_ptr<platform::ImageView>& zoomIcon() const { return m_zoomIcon; }
    void setZoomIcon(std::shared_ptr<platform::ImageView> icon) { m_zoomIcon = std::move(icon); }
    const std::shared_ptr<BaseSlider>& zoomSlider() const { return m_zoomSlider; }
    void setZoomSlider(std::shared_ptr<BaseSlider> slider) { m_zoomSlider = std::move(slider); }
    const std::shared_ptr<platform::LayoutConstraint>& webViewTopConstraint() const { return m_webViewTopConstraint; }
    void setWebViewTopConstraint(std::shared_ptr<platform::LayoutConstraint> c)
    {
        m_webViewTopConstraint = std::move(c);
    }

    // Held strongly.
    const std::shared_ptr<WebViewControllerDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<WebViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    double pageZoom() const { return m_pageZoom; }
    // Loads the view, stores the value truncated toward zero to two decimals (not clamped) and gives
    // it to the slider and the web view.
    void setPageZoom(double zoom);
    bool reloadPageOnSameURLLoadRequests() const { return m_reloadPageOnSameURLLoadRequests; }
    void setReloadPageOnSameURLLoadRequests(bool reload) { m_reloadPageOnSameURLLoadRequests = reload; }
    const std::shared_ptr<platform::WebViewObservation>& loadingObservation() const { return m_loadingObservation; }
    const std::shared_ptr<platform::WebViewObservation>& urlObservation() const { return m_urlObservation; }
    const std::optional<platform::Url>& currentURL() const { return m_currentURL; }

    // "Open current page in browser..." and "Reload current page...", made on first use.
    const std::shared_ptr<StateMenuItem>& openInBrowserMenuItem();
    void setOpenInBrowserMenuItem(std::shared_ptr<StateMenuItem> item) { m_openInBrowserMenuItem = std::move(item); }
    const std::shared_ptr<StateMenuItem>& reloadCurrentPageMenuItem();
    void setReloadCurrentPageMenuItem(std::shared_ptr<StateMenuItem> item)
    {
        m_reloadCurrentPageMenuItem = std::move(item);
    }
    // Hands the current page to the system's browser: http and https pages only.
    virtual void openInBrowser();
    virtual void reloadCurrentPage();

    std::optional<platform::Url> currentReferrerURL() const;
    // The loading indicator's value; setting it hides the indicator exactly at 1.0.
    double estimatedProgress() const;
    void setEstimatedProgress(double progress);
    bool showLocation() const { return m_showLocation; }
    void setShowLocation(bool show);
    bool showNavigationButtons() const { return m_showNavigationButtons; }
    void setShowNavigationButtons(bool show);
    platform::WebContentMode preferredContentMode() const;
    void setPreferredContentMode(platform::WebContentMode mode);
    const std::optional<platform::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<platform::Color> color);

    // Actions of the zoom slider and the two buttons.
    virtual void handlePageZoom(const std::shared_ptr<platform::ActionSender>& sender);
    virtual void back(const std::shared_ptr<platform::ActionSender>& sender);
    virtual void forward(const std::shared_ptr<platform::ActionSender>& sender);

    // Loads the page, or reloads it when it is the one shown (unless told not to).
    virtual void load(const platform::Url& url);

    // Reads a blob URL's bytes from the page; throws "webView is invalid", "Failed to parse response
    // from <url>", "Failed to parse data", the size-cap error, or the page's own script error. The
    // name and type are not used.
    void parseBlob(const platform::Url& url, const std::optional<std::string>& suggestedFilename,
        const std::string& mimeType,
        std::function<void(std::optional<platform::Data>, std::optional<platform::Error>)> completion);
    // The same in a given web view: a blob URL means something only in the page that made it, which
    // may be a popup's.
    static void parseBlob(const std::shared_ptr<platform::WebView>& webView, const platform::Url& url,
        std::function<void(std::optional<platform::Data>, std::optional<platform::Error>)> completion);
    // The bytes of the script's data URL: the Base64 after the last ";base64," (or the whole text).
    static platform::Data decodeBlobResult(const platform::Url& url, const std::optional<platform::Value>& result);

    // Why an address may not be handed to the system's browser or a page: http and https only.
    static bool isWebURL(const platform::Url& url);
    // A server's file name reduced to a safe base name; nothing when nothing safe is left.
    static std::optional<std::string> safeFilename(const std::string& name);
    // Opens addresses in the system's browser; tests replace it.
    using URLOpener = std::function<bool(const platform::Url&)>;
    static URLOpener& urlOpener();

    void viewDidLoad() override;

    // Navigation delegate.
    void didStartProvisionalNavigation(platform::WebView& webView) override;
    void didReceiveServerRedirectForProvisionalNavigation(platform::WebView& webView) override;
    void didCommit(platform::WebView& webView) override;
    void didFinish(platform::WebView& webView) override;
    void didFailProvisionalNavigation(platform::WebView& webView, const platform::Error& error) override;
    void didFail(platform::WebView& webView, const platform::Error& error) override;
    void decidePolicyForNavigationAction(platform::WebView& webView, const platform::WebNavigationAction& action,
        std::function<void(platform::WebNavigationActionPolicy)> decisionHandler) override;
    void decidePolicyForNavigationResponse(platform::WebView& webView, const platform::WebNavigationResponse& response,
        std::function<void(platform::WebNavigationResponsePolicy)> decisionHandler) override;

    // UI delegate.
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

    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void currentURLDidChange();
    // `requester` is the web view whose response named the blob; empty for the pane's own, which is
    // looked up when the fetch starts.
    void handleParseBlob(const platform::Url& remoteURL, const std::optional<std::string>& suggestedFilename,
        const std::string& mimeType, std::optional<std::weak_ptr<platform::WebView>> requester = std::nullopt);
    void openInBrowserAction(const std::shared_ptr<platform::ActionSender>&) { openInBrowser(); }
    void reloadCurrentPageAction(const std::shared_ptr<platform::ActionSender>&) { reloadCurrentPage(); }
    std::shared_ptr<WebViewController> self();

    std::shared_ptr<platform::Button> m_backButton;
    std::shared_ptr<platform::Button> m_forwardButton;
    std::shared_ptr<platform::TextField> m_locationTextField;
    std::shared_ptr<platform::StackView> m_navigationButtonsView;
    std::shared_ptr<CircularProgressControl> m_progressView;
    std::shared_ptr<DarkWebView> m_webView;
    std::shared_ptr<MouseBlockBox> m_zoomBox;
    std::shared_ptr<platform::ImageView> m_zoomIcon;
    std::shared_ptr<BaseSlider> m_zoomSlider;
    std::shared_ptr<platform::LayoutConstraint> m_webViewTopConstraint;
    std::shared_ptr<WebViewControllerDelegate> m_delegate;
    double m_pageZoom = initialPageZoom;
    bool m_reloadPageOnSameURLLoadRequests = true;
    std::shared_ptr<platform::WebViewObservation> m_loadingObservation;
    std::shared_ptr<platform::WebViewObservation> m_urlObservation;
    std::optional<platform::Url> m_currentURL;
    std::shared_ptr<StateMenuItem> m_openInBrowserMenuItem;
    std::shared_ptr<StateMenuItem> m_reloadCurrentPageMenuItem;
    bool m_showLocation = true;
    bool m_showNavigationButtons = true;
    std::optional<platform::Color> m_backgroundColor;
    // The popup shown now; a page gets one at a time.
    std::weak_ptr<platform::View> m_popup;
};

} // namespace VURIV
