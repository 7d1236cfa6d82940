// The web view controller as its web view's navigation delegate: logging, and the policies that
// decide which navigations and responses the pane takes.
#include "VURIV/Views/WebView/WebViewController.hpp"

#include "VURIV/Controls/Progress/CircularProgressControl.hpp"
#include "VURIV/Views/WebView/DarkWebView.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <algorithm>
#include <cctype>

namespace VURIV {

using namespace platform;

namespace {

    std::string lowercased(std::string text)
    {
        std::transform(
            text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    std::string urlText(const std::optional<Url>& url)
    {
        return url ? url->absoluteString() : std::string("nil");
    }

} // namespace

// Logs only the URL the web view reports, or "nil" when it has none; the other navigation
// callbacks below log the same way.
void WebViewController::didStartProvisionalNavigation(WebView& webView)
{
    QRVKUtils::Log::debug(urlText(webView.url()));
}

void WebViewController::didReceiveServerRedirectForProvisionalNavigation(WebView& webView)
{
    QRVKUtils::Log::debug(urlText(webView.url()));
}

void WebViewController::didCommit(WebView& webView)
{
    QRVKUtils::Log::debug(urlText(webView.url()));
}

// Once a load finishes, the progress bar is set to full (1.0). A controller without a progress
// view skips this.
void WebViewController::didFinish(WebView& webView)
{
    QRVKUtils::Log::debug(urlText(webView.url()));
    if (m_progressView)
        m_progressView->setProgress(1.0);
}

void WebViewController::didFailProvisionalNavigation(WebView&, const Error& error)
{
    QRVKUtils::Log::error { error };
}

void WebViewController::didFail(WebView&, const Error& error)
{
    QRVKUtils::Log::error { error };
    // The failing URL is logged only when the error's user info holds it as text that parses as a
    // URL; otherwise only the error itself is logged.
    auto found = error.userInfo().find("NSErrorFailingURLStringKey");
    if (found == error.userInfo().end() || !found->second.stringValue())
        return;
    if (auto url = Url::fromString(*found->second.stringValue()))
        QRVKUtils::Log::error("URL", url->absoluteString());
}

// Every navigation goes ahead except one the page starts towards a local file: pages may not
// open the files of the machine. Unknown schemes are refused by the web view itself.
void WebViewController::decidePolicyForNavigationAction(
    WebView&, const WebNavigationAction& action, std::function<void(WebNavigationActionPolicy)> decisionHandler)
{
    const Url& url = action.request.url;
    const bool localFile = lowercased(url.scheme().value_or("")) == "file";
    // Only navigations the page starts are checked, so a file URL the app itself loads still goes
    // ahead.
    if (action.initiatedByPage && localFile) {
        // Each path calls the handler exactly once: the cancel path returns here, and every other
        // path reaches the allow below.
        decisionHandler(WebNavigationActionPolicy::cancel);
        QRVKUtils::Log::error("Refusing a page's navigation to", url.absoluteString());
        return;
    }
    decisionHandler(WebNavigationActionPolicy::allow);
    // The policy is already settled, so this switch only logs. Values not listed fall to the
    // default case.
    switch (action.navigationType) {
    case WebNavigationType::linkActivated:
        QRVKUtils::Log::debug("navigationAction .linkActivated", url.absoluteString());
        break;
    case WebNavigationType::formSubmitted:
        QRVKUtils::Log::debug("navigationAction .formSubmitted", url.absoluteString());
        break;
    case WebNavigationType::backForward:
    case WebNavigationType::reload:
    case WebNavigationType::formResubmitted:
    case WebNavigationType::other:
        break;
    default:
        QRVKUtils::Log::debug("navigationAction .unknown", url.absoluteString());
        break;
    }
}

// Text is shown; everything else is cancelled and handed on as a download. MIME types are
// compared without regard to case.
void WebViewController::decidePolicyForNavigationResponse(WebView& webView, const WebNavigationResponse& response,
    std::function<void(WebNavigationResponsePolicy)> decisionHandler)
{
    // A response without a MIME type or URL gives nothing to decide on, so it is shown as it is.
    if (!response.mimeType || !response.url) {
        decisionHandler(WebNavigationResponsePolicy::allow);
        return;
    }
    const std::string& mimeType = *response.mimeType;
    // This matches "text" anywhere in the type, in any case: "text/html" and "TEXT/Plain" are both
    // shown.
    if (lowercased(mimeType).find("text") != std::string::npos) {
        decisionHandler(WebNavigationResponsePolicy::allow);
        return;
    }
    // A suggested name of "Unknown" counts as no name. Any other name is cleaned first, and
    // cleaning can also leave no name.
    const auto suggestedFilename
        = response.suggestedFilename == "Unknown" ? std::nullopt : safeFilename(response.suggestedFilename);
    QRVKUtils::Log::debug("navigationResponse mimeType", mimeType, "suggestedFilename", suggestedFilename,
        "currentURL:", urlText(m_currentURL), "webView.url", urlText(webView.url()));
    decisionHandler(WebNavigationResponsePolicy::cancel);
    // The URL is copied so the queued block below owns its own value.
    const Url url = *response.url;
    // A blob URL is readable only inside the page that made it, so it must be read by script there
    // rather than fetched as a download.
    if (lowercased(url.scheme().value_or("")) == "blob") {
        // Read in the page that offered it: the pane's, or a popup's.
        std::optional<std::weak_ptr<WebView>> requester;
        // The requester is set only for a web view other than the pane's own. It is held weakly,
        // so a pending read does not keep a closed popup alive.
        if (&webView != m_webView.get())
            requester = std::static_pointer_cast<WebView>(webView.shared_from_this());
        // A weak reference is used so that a controller freed before the main queue runs the block
        // turns it into a no-op.
        std::weak_ptr<WebViewController> weak = self();
        DispatchQueue::main()->async([weak, url, suggestedFilename, mimeType, requester] {
            if (auto controller = weak.lock())
                controller->handleParseBlob(url, suggestedFilename, mimeType, requester);
        });
        return;
    }
    // Any other cancelled response goes to the delegate as a download. Without a delegate it is
    // dropped.
    if (m_delegate)
        m_delegate->webViewControllerDownloadURL(*this, url, suggestedFilename, mimeType);
}

// The base name only, without control characters or leading dots, at most 255 bytes.
std::optional<std::string> WebViewController::safeFilename(const std::string& name)
{
    std::string base = name;
    // Only the part after the last slash or backslash is kept: "a/b\\c.pdf" gives "c.pdf".
    if (auto slash = base.find_last_of("/\\"); slash != std::string::npos)
        base = base.substr(slash + 1);
    std::string clean;
    // Bytes below 0x20 and 0x7F are dropped. Bytes of 0x80 and above stay, so UTF-8 names keep
    // their letters.
    for (unsigned char c : base)
        if (c >= 0x20 && c != 0x7f)
            clean += static_cast<char>(c);
    // Leading dots and spaces are skipped, so "..hidden" gives "hidden", while ".." or "  " give
    // no name at all.
    const auto first = clean.find_first_not_of(". ");
    if (first == std::string::npos)
        return std::nullopt;
    clean = clean.substr(first);
    // Trailing spaces are trimmed, but trailing dots are kept.
    while (!clean.empty() && clean.back() == ' ')
        clean.pop_back();
    // A long name is cut where characterStartAtOrBefore points for byte 255, which keeps the
    // result within 255 bytes.
    if (clean.size() > 255)
        clean.resize(platform::characterStartAtOrBefore(clean, 255));
    // The cut can leave nothing, for example when the boundary it finds is 0; that also gives no
    // name.
    if (clean.empty())
        return std::nullopt;
    return clean;
}

} // namespace VURIV
