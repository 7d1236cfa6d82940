#pragma once

#include "Platform/AppKit/Popover.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <memory>
#include <optional>

namespace QRVKUI {
class UtilityPanelWindowController;
}

namespace VURIV {

// A view controller that shows itself in a utility panel of its own, made on first use and placed
// beside a view on the side asked for. The panel lives as long as the controller: releasing the
// controller closes it. Main thread only.
class UtilityWindowViewController : public platform::ViewController {
public:
    using platform::ViewController::ViewController;
    ~UtilityWindowViewController() override;

    std::string className() const override { return "VURIV.UtilityWindowViewController"; }

    // Made on first read: an untitled utility panel showing this controller, centred on the screen.
    const std::shared_ptr<QRVKUI::UtilityPanelWindowController>& windowController();
    void setWindowController(std::shared_ptr<QRVKUI::UtilityPanelWindowController> controller);

    // Whether the panel's style mask has resizable (false without a window).
    bool isWindowResizable();
    void setWindowResizable(bool resizable);
    // Always true.
    bool allowDetach() const { return true; }
    void setAllowDetach(bool) { }

    // Full-size content and no miniaturize control; the close control stays.
    void removeExtraButtons();
    // Moves the panel beside the view (when it has a place) and shows it without making it key.
    // The rectangle is not used; an edge outside the four puts the panel at the view's origin.
    void show(const platform::Rect& relativeTo, const std::shared_ptr<platform::View>& positioningView,
        platform::RectEdge preferredEdge);
    void close();
    // The title of the window that shows this controller's view; nothing when it is in none.
    void setWindowTitle(const std::string& title);

private:
    std::optional<platform::Point> calculateWindowScreenPosition(
        const std::shared_ptr<platform::View>& positioningView, platform::RectEdge preferredEdge);

    std::shared_ptr<QRVKUI::UtilityPanelWindowController> m_windowController;
};

} // namespace VURIV
