/*
 * Gives a splash its rounded dark look and shows it. After the base step, windowDidLoad gives the
 * content view a masked dark layer with 14-point corners over an almost clear window background.
 * Setting a content view controller repeats that styling on the new view. SplashWindow then makes
 * its window borderless and not opaque, installs its one view controller through that override,
 * and shows it centred.
 */
#include "VURIV/Windows/SplashWindow/SplashWindowController.hpp"

#include "VURIV/WidgetBundle.hpp"
#include "VURIV/Windows/SplashWindow/SplashViewController.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Layer.hpp"

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

namespace {
    constexpr double cornerRadius = 14;
}

void SplashWindowController::windowDidLoad()
{
    DarkWindowController::windowDidLoad();
    auto content = window()->contentView();
    // A window with no content view gets no styling at all, because every step after this one
    // works on that view's layer.
    if (!content)
        return;
    // The window fill is only 10% opaque, so the dark colour that shows comes from the content
    // layer, and masking to bounds clips the corners so the window shows through them.
    setBackgroundColor(MUVColor::backgroundDarkColor().withAlphaComponent(0.1));
    content->setWantsLayer(true);
    auto& layer = *content->layer();
    layer.setMasksToBounds(true);
    layer.setBackgroundColor(MUVColor::backgroundDarkColor());
    layer.setCornerRadius(cornerRadius);
}

void SplashWindowController::setContentViewController(const std::shared_ptr<ViewController>& controller)
{
    DarkWindowController::setContentViewController(controller);
    // Clearing the controller leaves no view to style.
    if (!controller)
        return;
    // The controller's view takes the content view's place, so it takes its rounded look too.
    auto view = controller->view();
    view->setWantsLayer(true);
    auto& layer = *view->layer();
    layer.setBackgroundColor(MUVColor::backgroundDarkColor());
    layer.setMasksToBounds(true);
    layer.setCornerRadius(cornerRadius);
}

SplashWindow::SplashWindow()
    : SplashWindowController("SplashWindow", widgetBundle(), darkModeGray())
    , m_viewController(std::make_shared<SplashViewController>())
{
}

SplashWindow::SplashWindow(const Coder& coder)
    : SplashWindowController(coder)
    , m_viewController(std::make_shared<SplashViewController>())
{
}

std::shared_ptr<SplashWindow> SplashWindow::make()
{
    return DarkWindowController::make<SplashWindow>();
}

void SplashWindow::windowDidLoad()
{
    SplashWindowController::windowDidLoad();
    // A splash has no title bar; its rounded content is all there is of it.
    auto window = this->window();
    window->setStyleMask({ StyleMask::borderless });
    // Not opaque, so the parts cut off by the rounded corners show what lies behind the window.
    window->setOpaque(false);
    // This goes through the override above, so the controller's view gets the same rounded dark
    // layer as the content view.
    setContentViewController(m_viewController);
}

void SplashWindow::show()
{
    if (!isWindowLoaded()) {
        QRVKUtils::Log::error("Couldn't create splash window");
        return;
    }
    auto window = this->window();
    if (window->isVisible())
        return;
    QRVKUtils::Log::debug("Showing Splash Window...");
    window->center();
    window->makeKeyAndOrderFront();
}

} // namespace VURIV
