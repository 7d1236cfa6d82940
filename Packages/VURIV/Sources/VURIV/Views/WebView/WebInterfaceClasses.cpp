/*
 * Registers the web classes with the shared class registry by name, so interface files can build
 * them, and hands out the widget bundle only after that registration.
 */
#include "VURIV/Views/WebView/WebInterfaceClasses.hpp"

#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/WebView/DarkWebView.hpp"
#include "VURIV/Views/WebView/WebPopupView.hpp"
#include "VURIV/Views/WebView/WebViewController.hpp"
#include "VURIV/WidgetBundle.hpp"
#include "VURIV/Windows/Dialogs/WebViewDialog.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"

namespace VURIV {

using namespace platform;

void registerWebClasses()
{
    // A function-local static runs the lambda once, so repeated calls register nothing twice; the
    // library's other classes are registered before the web ones.
    static const bool registered = [] {
        registerClasses();
        auto& registry = ClassRegistry::shared();
        registry.registerClass<WebView>("WebView");
        registry.registerClass<DarkWebView>("VURIV.DarkWebView");
        registry.registerClass<WebPopupView>("VURIV.WebPopupView");
        registry.registerClass<WebViewController>("VURIV.WebViewController");
        registry.registerClass<WebViewDialog>("VURIV.WebViewDialog");
        return true;
    }();
    (void)registered;
}

std::shared_ptr<Bundle> webWidgetBundle()
{
    registerWebClasses();
    return widgetBundle();
}

} // namespace VURIV
