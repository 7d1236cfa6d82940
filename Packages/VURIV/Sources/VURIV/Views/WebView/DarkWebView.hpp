#pragma once

#include "Platform/AppKit/WebView.hpp"

namespace VURIV {

// The web view of the web view controller, dark throughout: not opaque, the area behind the page,
// its layer and an enclosing scroll view in the product's dark grey, which is also its theme
// colour, and the dark appearance. Built in code it paints every page's body dark grey with a
// script of its own; decoded from an interface file it has no script. Main thread only.
class DarkWebView : public platform::WebView {
public:
    // The script that paints a page's body; runs at document end in every frame.
    static constexpr const char* darkBackgroundScript = "document.body.style.backgroundColor = '#4A4A4A';";

    DarkWebView();
    // The configuration is not used: the view always gets a fresh one carrying only the dark script.
    DarkWebView(const platform::Rect& frame, std::shared_ptr<platform::WebViewConfiguration> configuration);
    explicit DarkWebView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.DarkWebView"; }

    bool isOpaque() const override { return false; }
    // The product's dark grey, whatever the page declares.
    std::optional<platform::Color> themeColor() const override;

    // Dark appearance, under-page colour, layer and enclosing scroll view in the dark grey, link
    // previews allowed. Every constructor runs it last.
    virtual void setupAppearance();

    void load(const platform::URLRequest& request) override;
};

} // namespace VURIV
