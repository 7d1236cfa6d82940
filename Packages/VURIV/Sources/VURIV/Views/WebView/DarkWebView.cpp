/*
 * Builds the dark web view along three paths, each ending in setupAppearance, which paints the
 * page's surroundings in the product's dark grey and takes the dark appearance.
 */
#include "VURIV/Views/WebView/DarkWebView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/Graphics/Layer.hpp"

namespace VURIV {

using namespace platform;

namespace {

    std::shared_ptr<WebViewConfiguration> darkConfiguration()
    {
        // A new configuration on each call, so no two views built here share one and each carries
        // the dark script exactly once.
        auto configuration = std::make_shared<WebViewConfiguration>();
        configuration->userScripts.push_back(
            { DarkWebView::darkBackgroundScript, WebUserScriptInjectionTime::atDocumentEnd, false });
        return configuration;
    }

} // namespace

DarkWebView::DarkWebView()
    : DarkWebView(Rect {}, nullptr)
{
}

DarkWebView::DarkWebView(const Rect& frame, std::shared_ptr<WebViewConfiguration>)
    : WebView(frame, darkConfiguration())
{
    setupAppearance();
}

DarkWebView::DarkWebView(const Coder& coder)
    : WebView(coder)
{
    setupAppearance();
}

std::optional<Color> DarkWebView::themeColor() const
{
    return MUVUtils::MUVColor::darkModeGray();
}

void DarkWebView::setupAppearance()
{
    const Color& gray = MUVUtils::MUVColor::darkModeGray();
    setAppearance(QRVKUtils::darkAppearance());
    setUnderPageBackgroundColor(gray);
    // The layer and the enclosing scroll view are skipped when absent at construction; nothing in
    // this file applies the grey to them later.
    if (layer())
        layer()->setBackgroundColor(gray);
    if (auto scrollView = enclosingScrollView())
        scrollView->setBackgroundColor(gray);
    setAllowsLinkPreview(true);
}

void DarkWebView::load(const URLRequest& request)
{
    WebView::load(request);
}

} // namespace VURIV
