#pragma once

#include "WebFixtures.hpp"

#include "VURIV/Views/WebView/WebViewController.hpp"

#include "Platform/AppKit/ModalRunner.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <string>
#include <tuple>
#include <vector>

namespace VURIVWebTests {

// What a web view controller tells its owner.
struct DelegateRecorder : VURIV::WebViewControllerDelegate {
    struct Download {
        platform::Url url;
        std::optional<std::string> suggestedFilename;
        std::string mimeType;
        platform::Data data;
    };
    std::vector<Download> downloads;
    std::vector<Download> blobs;
    std::vector<platform::Url> urls;

    void webViewControllerDownloadURL(VURIV::WebViewController&, const platform::Url& url,
        const std::optional<std::string>& name, const std::string& mimeType) override
    {
        downloads.push_back({ url, name, mimeType, {} });
    }
    void webViewControllerBlobURL(VURIV::WebViewController&, const platform::Url& url,
        const std::optional<std::string>& name, const std::string& mimeType, const platform::Data& data) override
    {
        blobs.push_back({ url, name, mimeType, data });
    }
    void webViewControllerDidChangeURL(VURIV::WebViewController&, const platform::Url& url) override
    {
        urls.push_back(url);
    }
};

// Answers alerts by typing a key into them and open panels with a chosen file, as a person would.
class AnsweringRunner : public platform::ModalRunner {
public:
    std::string alertKey = "\r";
    std::vector<std::string> messages;
    std::optional<platform::Url> chosenFile;
    int panels = 0;
    bool panelAllowedMultiple = false;

    platform::ModalResponse runAlert(platform::Alert& alert) override;
    platform::ModalResponse runPanel(platform::SavePanel& panel) override;
};

// Evaluates a script in the page and answers its value as text ("<none>" for no text).
std::string evaluateText(platform::WebView& webView, const std::string& script);
std::optional<platform::Value> evaluate(platform::WebView& webView, const std::string& script);

} // namespace VURIVWebTests
