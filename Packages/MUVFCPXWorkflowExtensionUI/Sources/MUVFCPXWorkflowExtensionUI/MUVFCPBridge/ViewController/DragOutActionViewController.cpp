/*
 * Drives the drag-out tile through its four modes and connects it to its interface file. Outlets
 * and the two actions are found by selector name in static tables, falling back to the
 * ViewController base. setMode is the one place a mode takes effect: it notifies the handler,
 * retitles, swaps the icon and, for idle and draggable, shows or hides the action and cancel
 * buttons while moving keyboard focus to the part that stays visible. setData, handleAction,
 * cancel and the drag-out handler installed in viewDidLoad all end in setMode. DragOutActionView
 * hosts one controller's view and passes its enabled state on.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutActionViewController.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/InterfaceClasses.hpp"

#include "MUVIcon/Zuvavu.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"
#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;
using Mode = DragOutActionViewController::Mode;

// Text for a mode in logs; a value outside the four cases gives "?".
const char* description(Mode mode)
{
    switch (mode) {
    case Mode::idle:
        return "idle";
    case Mode::loading:
        return "loading";
    case Mode::draggable:
        return "draggable";
    case Mode::dragging:
        return "dragging";
    }
    return "?";
}

DragOutActionViewController::DragOutActionViewController()
    : ViewController("DragOutActionViewController", moduleBundle())
{
}

DragOutActionViewController::DragOutActionViewController(const Coder& coder)
    : ViewController(coder, "DragOutActionViewController", moduleBundle())
{
}

DragOutActionViewController::~DragOutActionViewController() = default;

void DragOutActionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The title field and icon are unregistered from dragged types, so they take no drops of their
    // own.
    if (titleField)
        titleField->unregisterDraggedTypes();
    if (icon)
        icon->unregisterDraggedTypes();
    if (cancelButton) {
        // The cancel button starts hidden; setMode shows it only in draggable and hides it again
        // on idle.
        cancelButton->setImage(MUVIcon::Zuvavu::clear());
        cancelButton->setHidden(true);
    }
    if (dragOutView) {
        // The handler holds a weak pointer because dragOutView is kept by this controller, so
        // capturing the controller strongly would form a cycle. shared_from_this needs the
        // controller to be owned by a shared_ptr by the time the view loads.
        std::weak_ptr<DragOutActionViewController> weak
            = std::static_pointer_cast<DragOutActionViewController>(shared_from_this());
        // Starting a drag switches to dragging, which only retitles and leaves the icon, buttons
        // and payload as they are.
        dragOutView->setDragOutHandler([weak] {
            Log::debug("mode = .dragging");
            if (auto self = weak.lock())
                self->setMode(Mode::dragging);
        });
    }
}

void DragOutActionViewController::setTitle(std::string title)
{
    // Without the outlet, for example before the view loads, only the base keeps the title.
    if (titleField)
        titleField->setStringValue(title);
    ViewController::setTitle(std::move(title));
}

void DragOutActionViewController::setIcons(std::map<Mode, std::shared_ptr<Image>> icons)
{
    m_icons = std::move(icons);
    auto idle = m_icons.find(Mode::idle);
    // The idle icon shows at once, whatever the current mode; a missing or null idle entry leaves
    // the icon as it was.
    if (icon && idle != m_icons.end() && idle->second)
        icon->setImage(idle->second);
    if (dragOutView) {
        auto dragging = m_icons.find(Mode::dragging);
        // The drag image is the dragging entry when it is present and non-null; otherwise it is
        // whatever the icon now shows, which may be the idle entry just set or an older image.
        dragOutView->setImage(
            dragging != m_icons.end() && dragging->second ? dragging->second : (icon ? icon->image() : nullptr));
    }
}

void DragOutActionViewController::setMode(Mode mode)
{
    const Mode previous = m_mode;
    m_mode = mode;
    // The handler fires only on a real change, but the rest runs again for the same mode, so a
    // repeated setMode reapplies the title, icon and buttons.
    if (mode != previous && m_modeChangedHandler)
        m_modeChangedHandler(mode);
    auto title = m_titles.find(mode);
    // A mode with no title entry clears the title rather than keeping the previous one.
    setTitle(title != m_titles.end() ? title->second : std::string());
    if (mode == Mode::dragging)
        return;
    if (icon) {
        auto found = m_icons.find(mode);
        // A mode with no icon entry clears the icon.
        icon->setImage(found != m_icons.end() ? found->second : nullptr);
    }
    switch (mode) {
    case Mode::idle:
        // The action button comes back before the others go, so that a keyboard on them stays on
        // the tile rather than walking on to the next stop.
        if (actionButton)
            actionButton->setHidden(false);
        handKeyboardOn(dragOutView, actionButton);
        handKeyboardOn(cancelButton, actionButton);
        // Clearing the payload here means cancel, disabling and a nullopt setData all leave
        // nothing to drag.
        if (dragOutView)
            dragOutView->setString(std::nullopt);
        if (cancelButton)
            cancelButton->setHidden(true);
        break;
    // Loading changes only the title and icon; the action button stays shown while the request
    // runs.
    case Mode::loading:
    case Mode::dragging:
        break;
    case Mode::draggable:
        if (cancelButton)
            cancelButton->setHidden(false);
        // The tile readied by a key keeps the keyboard: the drag source in the button's place takes
        // it, and the cancel button is reached only by a key that moves to it.
        handKeyboardOn(actionButton, dragOutView);
        if (actionButton)
            actionButton->setHidden(true);
        break;
    }
}

void DragOutActionViewController::handKeyboardOn(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to)
{
    auto window = from ? from->window() : nullptr;
    // Nothing moves unless `from` is in a window, holds first responder there, and `to` can become
    // a key view; otherwise focus stays where it is.
    if (!window || !to || window->firstResponder() != from || !to->canBecomeKeyView())
        return;
    // When `from` carries the focus ring, the keyboard selection moves so the ring follows;
    // otherwise focus moves by makeFirstResponder.
    if (window->focusRingView() == from)
        window->selectKeyViewByKeyboard(to);
    else
        window->makeFirstResponder(to);
}

void DragOutActionViewController::keepKeyboardOnTile()
{
    // The part the current mode shows is the drag source when draggable and the action button
    // otherwise.
    const std::shared_ptr<View> shown
        = m_mode == Mode::draggable ? std::shared_ptr<View>(dragOutView) : std::shared_ptr<View>(actionButton);
    // A candidate equal to the shown part is skipped, so the drag source keeps its own focus in
    // draggable mode.
    for (const std::shared_ptr<View>& from : { std::shared_ptr<View>(dragOutView), std::shared_ptr<View>(cancelButton) })
        if (from != shown)
            handKeyboardOn(from, shown);
}

void DragOutActionViewController::setData(std::optional<std::string> string)
{
    // Logs the drag source's types, or "nil" without the outlet, together with the payload.
    Log::debug(dragOutView ? describeTypes(dragOutView->dragTypes()) : std::string("nil"), string);
    if (dragOutView)
        dragOutView->setString(string);
    // Any payload, even an empty string, makes the tile draggable; only nullopt returns it to
    // idle.
    setMode(string ? Mode::draggable : Mode::idle);
}

void DragOutActionViewController::handleAction(const std::shared_ptr<ActionSender>&)
{
    // The handler runs before loading is set, so a handler that calls setData at once is then
    // overridden by loading.
    if (m_actionHandler)
        m_actionHandler();
    setMode(Mode::loading);
}

void DragOutActionViewController::cancel(const std::shared_ptr<ActionSender>&)
{
    setMode(Mode::idle);
}

namespace {

    const ActionTable<DragOutActionViewController>& dragOutActions()
    {
        // Selector names as the interface file uses them, each bound to a member that takes the
        // sender.
        static const ActionTable<DragOutActionViewController> table {
            { "handleAction:", &DragOutActionViewController::handleAction },
            { "cancel:", &DragOutActionViewController::cancel },
        };
        return table;
    }

    const OutletTable<DragOutActionViewController>& dragOutOutlets()
    {
        // Outlet names mapped to the public members; a name must match the interface file's
        // connection to be set here.
        static const OutletTable<DragOutActionViewController> table {
            { "actionButton", &DragOutActionViewController::actionButton },
            { "dragOutView", &DragOutActionViewController::dragOutView },
            { "titleField", &DragOutActionViewController::titleField },
            { "icon", &DragOutActionViewController::icon },
            { "cancelButton", &DragOutActionViewController::cancelButton },
        };
        return table;
    }

} // namespace

bool DragOutActionViewController::respondsToAction(const std::string& selector) const
{
    // This module's selectors are checked first, then the base's; performAction and setOutlet
    // below keep the same order.
    return dragOutActions().contains(selector) || ViewController::respondsToAction(selector);
}

bool DragOutActionViewController::performAction(
    const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    return dragOutActions().perform(*this, selector, sender) || ViewController::performAction(selector, sender);
}

bool DragOutActionViewController::setOutlet(const std::string& name, const OutletValue& value)
{
    return dragOutOutlets().set(*this, name, value) || ViewController::setOutlet(name, value);
}

std::shared_ptr<DragOutActionView> DragOutActionView::make(const Rect& frame)
{
    // initialize runs only after make_shared, because hosting the controller's view needs this
    // view already owned by a shared_ptr.
    auto view = std::make_shared<DragOutActionView>(frame);
    view->initialize();
    return view;
}

std::shared_ptr<DragOutActionView> DragOutActionView::decode(const Coder& coder)
{
    auto view = std::make_shared<DragOutActionView>(coder);
    view->initialize();
    return view;
}

DragOutActionView::DragOutActionView(const Rect& frame)
    : QRVKUI::LayerControl(frame)
    , m_controller(std::make_shared<DragOutActionViewController>())
{
}

DragOutActionView::DragOutActionView(const Coder& coder)
    : QRVKUI::LayerControl(coder)
    , m_controller(std::make_shared<DragOutActionViewController>())
{
}

void DragOutActionView::initialize()
{
    setWantsLayer(true);
    auto content = m_controller->view();
    addSubview(content);
    // The content fills the bounds now and is pinned to all four edges at priority 750, so it
    // follows later resizes.
    content->setFrame(bounds());
    QRVKUtils::addEqualEdgesConstraintsToSuperview(*content, LayoutPriority(750), 0);
    // A dark fill with the same border colour and corner radius as the inactive drag-in tile.
    layer()->setBackgroundColor(Color::calibratedRGB(0.19604227, 0.19604227, 0.19604227, 1));
    layer()->setBorderWidth(1);
    layer()->setBorderColor(Color::calibratedRGB(0.42273474, 0.3658595, 0.18688792, 1));
    layer()->setCornerRadius(VURIV::UIConstants::componentCornerRadiusSmall);
}

void DragOutActionView::setEnabled(bool enabled)
{
    // The base's pass over direct subviews would reach only the controller's root view.
    Control::setEnabled(enabled);
    for (auto& subview : m_controller->view()->subviews())
        if (auto control = std::dynamic_pointer_cast<Control>(subview))
            control->setEnabled(enabled);
    // A disabled tile is dimmed to 30% opacity rather than hidden.
    setAlphaValue(enabled ? 1.0 : 0.3);
    // Disabled, the tile goes idle with the keyboard left on its emptied drag source (the disabled
    // action button could not take it); enabled again, the action button takes it back.
    if (!enabled)
        m_controller->setMode(DragOutActionViewController::Mode::idle);
    else
        m_controller->keepKeyboardOnTile();
}

} // namespace MUVFCPXWorkflowExtensionUI
