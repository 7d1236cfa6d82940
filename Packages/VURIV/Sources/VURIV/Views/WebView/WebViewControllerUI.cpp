// The web view controller as its web view's UI delegate: new windows, closing, the page's
// alerts, confirmations and file choices, and reading blob downloads from the page.
#include "VURIV/Views/WebView/WebViewController.hpp"

#include "VURIV/Views/StatusMessage/InformationView.hpp"
#include "VURIV/Views/WebView/DarkWebView.hpp"
#include "VURIV/Views/WebView/WebPopupView.hpp"
#include "VURIV/Windows/Dialogs/ConfirmDialog.hpp"

#include "MUVIcon/Action.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Base64.hpp"

namespace VURIV {

using namespace platform;

namespace {

    // Reads the blob the argument names and answers it as a data URL; a blob over the cap is
    // refused in the page, before it is read.
    std::string blobScript()
    {
        // The text is the body of an async function. callAsyncJavaScript passes blobToDataURL in
        // as an argument, which is why await and return appear at the top level. The size cap is
        // written in as a decimal number, and the error it throws comes back as the call's error.
        return "async function createBlob(url) {\n"
               "    const response = await fetch(url);\n"
               "    return await response.blob();\n"
               "}\n"
               "function blobToData(blob) {\n"
               "    return new Promise((resolve, reject) => {\n"
               "        const reader = new FileReader();\n"
               "        reader.onload = () => resolve(reader.result);\n"
               "        reader.onerror = (error) => reject(error);\n"
               "        reader.readAsDataURL(blob);\n"
               "    });\n"
               "}\n"
               "const blob = await createBlob(blobToDataURL);\n"
               "if (blob.size > "
            + std::to_string(WebViewController::maximumBlobSize) + ") { throw new Error('The file is larger than "
            + std::to_string(WebViewController::maximumBlobSize)
            + " bytes'); }\n"
              "return await blobToData(blob);\n";
    }

} // namespace

// The page answers a data URL of the form "data:<type>;base64,<payload>". Only the text after the
// last ";base64," is decoded; without that marker, the whole string is decoded. Every failure is
// thrown as an Error.
Data WebViewController::decodeBlobResult(const Url& url, const std::optional<Value>& result)
{
    if (!result || !result->stringValue())
        throw QRVKUtils::makeError("Failed to parse response from " + url.absoluteString());
    std::string_view text = *result->stringValue();
    static constexpr std::string_view separator = ";base64,";
    if (auto last = text.rfind(separator); last != std::string_view::npos)
        text = text.substr(last + separator.size());
    auto data = Base64::decode(text);
    if (!data)
        throw QRVKUtils::makeError("Failed to parse data");
    return *data;
}

// This overload ignores the suggested name and the MIME type, and always reads from the pane's own
// web view.
void WebViewController::parseBlob(const Url& url, const std::optional<std::string>&, const std::string&,
    std::function<void(std::optional<Data>, std::optional<Error>)> completion)
{
    parseBlob(m_webView, url, std::move(completion));
}

void WebViewController::parseBlob(const std::shared_ptr<WebView>& webView, const Url& url,
    std::function<void(std::optional<Data>, std::optional<Error>)> completion)
{
    // A missing web view (for example, a popup whose weak pointer expired) completes at once with
    // an error and runs no script.
    if (!webView) {
        completion(std::nullopt, QRVKUtils::makeError("webView is invalid"));
        return;
    }
    // The blob URL goes in as a named argument rather than being spliced into the script, so
    // nothing in it needs quoting.
    webView->callAsyncJavaScript(blobScript(), { { "blobToDataURL", url.absoluteString() } },
        [url, completion = std::move(completion)](std::optional<Value> result, std::optional<Error> error) {
            // A script failure, including the page's size-cap error, is passed on unchanged.
            if (error) {
                completion(std::nullopt, std::move(error));
                return;
            }
            // A decoding error is turned into the completion's error, so each call to completion
            // gets either data or an error, never both.
            try {
                completion(decodeBlobResult(url, result), std::nullopt);
            } catch (const Error& failure) {
                completion(std::nullopt, failure);
            }
        });
}

void WebViewController::handleParseBlob(const Url& remoteURL, const std::optional<std::string>& suggestedFilename,
    const std::string& mimeType, std::optional<std::weak_ptr<WebView>> requester)
{
    // The fetch keeps the controller until it ends, as nothing cancels it. A popup closed meanwhile
    // leaves no page to read the blob from.
    auto controller = self();
    // With no requester, the pane's web view is read; otherwise the popup that offered the blob is
    // read, if it still exists.
    parseBlob(requester ? requester->lock() : m_webView, remoteURL,
        [controller, remoteURL, suggestedFilename, mimeType](std::optional<Data> data, std::optional<Error> error) {
            if (data) {
                // Decoded bytes go to the delegate along with the original URL, name and type.
                // Without a delegate they are dropped.
                if (controller->m_delegate)
                    controller->m_delegate->webViewControllerBlobURL(
                        *controller, remoteURL, suggestedFilename, mimeType, *data);
                return;
            }
            // If no error came back, a generic one stands in, so the person always sees a message.
            const Error failure = error.value_or(QRVKUtils::makeError("Failed to parse data"));
            QRVKUtils::Log::error { failure };
            // The message is shown on the main queue for 3 seconds. It is passed no view to show
            // in, unlike the page's alerts.
            DispatchQueue::main()->async([text = failure.localizedDescription()] {
                StatusDialog::showQuickInformation(text, 3.0, MUVIcon::Action::errorDown(), nullptr, nullptr);
            });
        });
}

// A page's new window: in the pane itself when it targets the main frame; otherwise in a popup
// over the pane, but only when the person asked for it and no popup is open already.
std::shared_ptr<WebView> WebViewController::createWebView(WebView& webView,
    std::shared_ptr<WebViewConfiguration> configuration, const WebNavigationAction& action,
    const WebWindowFeatures& features)
{
    QRVKUtils::Log::debug(action.request.url.absoluteString(), "configuration");
    // A request aimed at a main frame is loaded into the web view that asked. Returning null makes
    // no new view.
    if (action.targetFrame && action.targetFrame->isMainFrame) {
        QRVKUtils::Log::debug("Load into primary webView...");
        webView.load(action.request);
        return nullptr;
    }
    if (!action.userInitiated) {
        QRVKUtils::Log::debug("Refusing a window the person did not ask for", action.request.url.absoluteString());
        return nullptr;
    }
    // A popup counts as open only while it is still in a view; one that was removed, or whose
    // pointer expired, allows a new popup.
    if (auto open = m_popup.lock(); open && open->superview()) {
        QRVKUtils::Log::debug("A popup is open already", action.request.url.absoluteString());
        return nullptr;
    }
    // The popup is built from the configuration and features this callback received.
    auto popup = WebPopupView::make(std::move(configuration), features);
    // The popup's page gets the pane's policies and dialogs.
    popup->webView()->setNavigationDelegate(self());
    popup->setPanelDelegate(self());
    view()->addSubview(popup);
    // The popup is centred on the pane at priority 750, and layout is forced before its web view
    // is handed back.
    QRVKUtils::addCenteredConstraintsToSuperview(*popup, LayoutPriority(750), std::nullopt, std::nullopt);
    view()->layoutSubtreeIfNeeded();
    // The popup is kept weakly (it is read through lock()), and only for the one-popup check
    // above.
    m_popup = popup;
    return popup->webView();
}

void WebViewController::webViewDidClose(WebView& webView)
{
    QRVKUtils::Log::debug(webView.url() ? webView.url()->absoluteString() : std::string("nil"));
}

void WebViewController::runJavaScriptAlertPanel(WebView&, const std::string& message, std::function<void()> completion)
{
    // A page alert is shown as a 3-second message over the pane. Completion runs at once, without
    // waiting for the message to close.
    StatusDialog::showQuickInformation(message, 3.0, nullptr, view(), nullptr);
    completion();
}

void WebViewController::runJavaScriptConfirmPanel(
    WebView&, const std::string& message, std::function<void(bool)> completion)
{
    // This blocks in a modal dialog until the person answers; only OK counts as confirmed.
    const auto response = ConfirmDialog::runModal(
        message, "", ConfirmDialog::Style::okCancel, AlertStyle::warning, QRVKUtils::applicationImage());
    completion(response == ModalResponse::OK);
}

void WebViewController::runOpenPanel(
    WebView&, const WebOpenPanelParameters& parameters, std::function<void(std::optional<std::vector<Url>>)> completion)
{
    // Whether folders and multiple files may be chosen follows the page's request. A cancelled
    // panel answers no URLs.
    auto panel = OpenPanel::openPanel();
    panel->setCanChooseDirectories(parameters.allowsDirectories);
    panel->setAllowsMultipleSelection(parameters.allowsMultipleSelection);
    if (panel->runModal() == ModalResponse::OK)
        completion(panel->URLs());
    else
        completion(std::nullopt);
}

} // namespace VURIV
