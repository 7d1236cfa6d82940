#pragma once

#include "VURIV/Windows/DarkWindowController.hpp"

#include <memory>

namespace VURIV {

class SplashViewController;

// The rounded dark look of a splash: a see-through window whose content view is an opaque dark
// layer with rounded corners; a content view controller set through it gets the dark background
// too. Main thread only.
class SplashWindowController : public DarkWindowController {
public:
    using DarkWindowController::DarkWindowController;

    std::string className() const override { return "VURIV.SplashWindowController"; }

    void windowDidLoad() override;
    // Then makes the controller's view layer-backed on the dark background.
    void setContentViewController(const std::shared_ptr<platform::ViewController>& controller) override;
};

// The ready-made splash window: "SplashWindow" with one SplashViewController as its content. The
// owner sets the title, version and icon, calls show(), reports status and progress, and closes it.
class SplashWindow : public SplashWindowController {
public:
    // Made with make().
    SplashWindow();
    explicit SplashWindow(const platform::Coder& coder);
    static std::shared_ptr<SplashWindow> make();

    std::string className() const override { return "VURIV.SplashWindow"; }

    const std::shared_ptr<SplashViewController>& viewController() const { return m_viewController; }

    void windowDidLoad() override;
    // Centres the window and brings it to the front; a second call while shown does nothing. In
    // place of the base's show: no saved frame, no visibility notification.
    void show() override;
    using DarkWindowController::show;

private:
    std::shared_ptr<SplashViewController> m_viewController;
};

} // namespace VURIV
