/*
 * Shows this view controller in a utility panel. windowController() creates the panel on first
 * use: it sets this controller as the unowned content, sizes the panel to the view and centres it.
 * Every other window method goes through windowController(), so calling any of them creates the
 * panel. show() places the panel relative to a view in screen coordinates and brings it to the
 * front. The destructor closes it.
 */
#include "VURIV/Views/UtilityWindowViewController.hpp"

#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "QRVKUI/Windows/ModuleWindowController.hpp"

namespace VURIV {

using namespace platform;

UtilityWindowViewController::~UtilityWindowViewController()
{
    // The panel shows this controller without owning it: a panel left on screen would show a view
    // whose actions reach nothing. It goes with its controller.
    if (m_windowController)
        if (auto window = m_windowController->window())
            window->close();
}

const std::shared_ptr<QRVKUI::UtilityPanelWindowController>& UtilityWindowViewController::windowController()
{
    if (!m_windowController) {
        // Setup runs only for a panel made here. One passed to setWindowController keeps its own
        // content, size and position.
        m_windowController = QRVKUI::ModuleWindowController::make<QRVKUI::UtilityPanelWindowController>(std::string());
        // This controller keeps its window controller and, through it, the window; the window shows
        // this controller without owning it.
        if (auto window = m_windowController->window()) {
            // shared_from_this needs this controller to be owned by a shared_ptr before the panel
            // is first requested. view() also loads the view, so its frame can give the size.
            window->setUnownedContentViewController(std::static_pointer_cast<ViewController>(shared_from_this()));
            window->setContentSize(view()->frame().size);
            window->center();
        }
    }
    return m_windowController;
}

void UtilityWindowViewController::setWindowController(std::shared_ptr<QRVKUI::UtilityPanelWindowController> controller)
{
    m_windowController = std::move(controller);
}

bool UtilityWindowViewController::isWindowResizable()
{
    auto window = windowController()->window();
    return window && window->styleMask().contains(StyleMask::resizable);
}

void UtilityWindowViewController::setWindowResizable(bool resizable)
{
    auto window = windowController()->window();
    // Returns early when the window is missing or the bit already matches, so an unchanged mask is
    // never written back.
    if (!window || window->styleMask().contains(StyleMask::resizable) == resizable)
        return;
    auto mask = window->styleMask();
    // Only the resizable bit is set or cleared; every other bit of the mask is kept.
    mask.rawValue = resizable ? mask.rawValue | StyleMask::resizable : mask.rawValue & ~StyleMask::resizable;
    window->setStyleMask(mask);
}

void UtilityWindowViewController::removeExtraButtons()
{
    auto window = windowController()->window();
    if (!window)
        return;
    // The title bar's controls belong to the window manager here: the style mask is what says
    // which of them the panel offers.
    auto mask = window->styleMask();
    mask.rawValue |= StyleMask::fullSizeContentView;
    mask.rawValue &= ~StyleMask::miniaturizable;
    // The mask is written only when one of the two changes altered it.
    if (mask != window->styleMask())
        window->setStyleMask(mask);
}

std::optional<Point> UtilityWindowViewController::calculateWindowScreenPosition(
    const std::shared_ptr<View>& positioningView, RectEdge preferredEdge)
{
    auto viewWindow = positioningView->window();
    auto superview = positioningView->superview();
    auto panel = windowController()->window();
    if (!viewWindow || !superview || !panel)
        return std::nullopt;
    // The frame goes from superview coordinates to window coordinates (nullptr target), then to
    // screen coordinates.
    const Rect inWindow = superview->convertRectToView(positioningView->frame(), nullptr);
    const Point origin = viewWindow->convertRectToScreen(inWindow).origin;
    const Size panelSize = panel->frame().size;
    const double width = positioningView->frame().width();
    // For example, with a view origin of (500, 300), view width 40 and a 200 × 100 panel: minX
    // gives (300, 250), minY and maxY both give (420, 200), maxX gives (540, 300), and any other
    // edge gives (500, 300).
    switch (preferredEdge) {
    case RectEdge::minX:
        return Point { origin.x - panelSize.width, origin.y - panelSize.height / 2 };
    case RectEdge::minY:
    case RectEdge::maxY:
        return Point { origin.x - (panelSize.width / 2 - width / 2), origin.y - panelSize.height };
    case RectEdge::maxX:
        return Point { origin.x + width, origin.y };
    default:
        return origin;
    }
}

void UtilityWindowViewController::show(
    const Rect&, const std::shared_ptr<View>& positioningView, RectEdge preferredEdge)
{
    auto window = windowController()->window();
    if (!window)
        return;
    // Without a positioning view, or when no position can be computed, the panel keeps its current
    // origin.
    if (positioningView)
        if (auto origin = calculateWindowScreenPosition(positioningView, preferredEdge))
            window->setFrameOrigin(*origin);
    window->orderFront();
}

void UtilityWindowViewController::close()
{
    if (auto window = windowController()->window())
        window->close();
}

void UtilityWindowViewController::setWindowTitle(const std::string& title)
{
    // Checking isViewLoaded keeps a title change from loading the view. The title goes to
    // whichever window currently hosts the view.
    if (!isViewLoaded())
        return;
    if (auto window = view()->window())
        window->setTitle(title);
}

} // namespace VURIV
