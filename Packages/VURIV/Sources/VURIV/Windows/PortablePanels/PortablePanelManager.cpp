/*
 * Keeps one panel's docked or detached mode in step with a dock menu item, a floating item and a
 * detach button, each built on first use and targeting the manager by action selector. make() ties
 * the window controller's close event back to docked mode. setWindowMode updates the item and the
 * button, then calls the event handler, where the owner moves the view, and then carries the
 * keyboard focus to the view's new window. show() and close() put the view into the detached
 * window and give it back its earlier size.
 */
#include "VURIV/Windows/PortablePanels/PortablePanelManager.hpp"

#include "VURIV/Menus/DarkMenu.hpp"
#include "VURIV/Menus/StateMenuItem.hpp"
#include "VURIV/Windows/PortablePanels/PortableWindowController.hpp"

#include "MUVIcon/Menu.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"

#include <utility>

namespace VURIV {

using namespace platform;

std::shared_ptr<PortablePanelManager> PortablePanelManager::make(const std::string& title)
{
    // Made shared before anything else: the items and the button later take shared_from_this(),
    // which needs an owning shared_ptr.
    auto manager = std::make_shared<PortablePanelManager>(title);
    // Held weakly: the handler is stored on the controller that the manager owns, so a strong
    // capture would let the controller's handler own its own owner.
    std::weak_ptr<PortablePanelManager> weakManager = manager;
    manager->m_windowController->setWindowEventHandler([weakManager](QRVKUI::ModuleWindowController::Event event) {
        // Only a close counts; closing the detached window by its own button docks the panel, as a
        // toggle back would.
        if (event != QRVKUI::ModuleWindowController::Event::close)
            return;
        // Once the manager is gone the lock fails and the close is ignored.
        if (auto strong = weakManager.lock())
            strong->setWindowMode(DockableWindowMode::docked);
    });
    return manager;
}

PortablePanelManager::PortablePanelManager(const std::string& title)
    : m_windowController(PortableWindowController::make(title))
    , m_detachIcon(MUVIcon::Menu::detach())
    , m_dockIcon(MUVIcon::Menu::dock())
{
    // With title "Mixer" the frame is saved as "PortablePanelManager Mixer"; two managers with the
    // same title share one saved frame.
    m_windowController->setAutosaveName("PortablePanelManager " + title);
}

std::optional<WindowLevel> PortablePanelManager::windowLevel()
{
    auto window = m_windowController->window();
    // No window gives nullopt, which never equals WindowLevel::floating, so callers read a missing
    // window as not floating.
    if (!window)
        return std::nullopt;
    return window->level();
}

std::shared_ptr<StateMenuItem> PortablePanelManager::dockItem()
{
    if (!m_dockItem) {
        // The title comes from the mode at creation: docked gives "Detach", undocked "Dock". Only
        // setWindowMode sets its state; the images follow the state, off showing the detach icon
        // and on the dock icon.
        m_dockItem = std::make_shared<StateMenuItem>(menuTitle(m_windowMode), "toggleDocked:", "");
        m_dockItem->setOffStateImage(m_detachIcon);
        m_dockItem->setOnStateImage(m_dockIcon);
        // Its action "toggleDocked:" reaches performAction below.
        m_dockItem->setTarget(std::static_pointer_cast<Responder>(shared_from_this()));
    }
    return m_dockItem;
}

std::shared_ptr<StateMenuItem> PortablePanelManager::floatWindowItem()
{
    if (!m_floatWindowItem) {
        // Read once: later level changes update only the item's state, through setFloatingMode or
        // switchFloatingMode.
        const bool floating = windowLevel() == WindowLevel::floating;
        m_floatWindowItem = std::make_shared<StateMenuItem>(floating ? "Floating" : "Normal", "toggleFloating:", "");
        m_floatWindowItem->setTarget(std::static_pointer_cast<Responder>(shared_from_this()));
        m_floatWindowItem->setState(floating ? ControlStateValue::on : ControlStateValue::off);
    }
    return m_floatWindowItem;
}

std::shared_ptr<DarkMenu> PortablePanelManager::menu()
{
    if (!m_menu) {
        // Adding the items creates them, so the first call to menu() also builds the dock and
        // float items.
        m_menu = DarkMenu::make("Window");
        m_menu->addItem(dockItem());
        m_menu->addItem(floatWindowItem());
    }
    return m_menu;
}

std::shared_ptr<StateMenuItem> PortablePanelManager::contextualMenuItem()
{
    if (!m_contextualMenuItem) {
        m_contextualMenuItem = std::make_shared<StateMenuItem>("Window", "", "");
        // Calling menu() here builds the whole menu along with this item.
        m_contextualMenuItem->setSubmenu(menu());
        m_contextualMenuItem->setImage(MUVIcon::Menu::views());
    }
    return m_contextualMenuItem;
}

std::shared_ptr<Button> PortablePanelManager::detachButton()
{
    if (!m_detachButton) {
        // 18 by 18 at the origin; placing it is up to the owner.
        m_detachButton = std::make_shared<Button>(Rect { 0, 0, 18, 18 });
        m_detachButton->setBordered(false);
        m_detachButton->setBezelStyle(BezelStyle::smallSquare);
        m_detachButton->setImage(m_detachIcon);
        m_detachButton->setImageScaling(ImageScaling::scaleProportionallyUpOrDown);
        m_detachButton->setButtonType(ButtonType::momentaryLight);
        m_detachButton->setTarget(std::static_pointer_cast<Responder>(shared_from_this()));
        // The same selector as the dock item, so the button and the item both toggle the mode.
        m_detachButton->setAction("toggleDocked:");
        m_detachButton->setToolTip("Detach this panel to its own window");
    }
    return m_detachButton;
}

void PortablePanelManager::setWindowMode(DockableWindowMode mode)
{
    // Setting the current mode again does nothing: no update, no event, no focus move.
    if (mode == m_windowMode)
        return;
    m_windowMode = mode;
    dockItem()->setTitle(menuTitle(mode));
    // On for any mode but docked, so automatic also shows on, while its title is "Detach".
    dockItem()->setState(mode != DockableWindowMode::docked ? ControlStateValue::on : ControlStateValue::off);
    // The button shows the icon of the move it would make: while detached it shows the dock icon.
    detachButton()->setImage(mode != DockableWindowMode::docked ? m_dockIcon : m_detachIcon);
    // The view of the panel that has the keyboard in the window the panel leaves, while that window
    // is key: the keyboard goes with it, as a docked or floated widget keeps the focus.
    auto from = Application::shared()->keyWindow();
    // Only a view counts; a first responder that is not a view leaves keyed null, and the focus is
    // not moved.
    auto keyed = from ? std::dynamic_pointer_cast<View>(from->firstResponder()) : nullptr;
    const bool ringed = keyed && from->focusRingView() == keyed;
    // The focus was read before this call because the owner moves the panel inside the handler;
    // after it the view may be in another window.
    if (m_eventHandler)
        m_eventHandler(Event { mode });
    // The owner has moved the panel, and the view with it, to its own window or back to its host.
    if (auto to = keyed ? keyed->window() : nullptr; to && to != from) {
        // A ringed view is reselected as Tab would select it; any other view just becomes first
        // responder.
        if (ringed)
            to->selectKeyViewByKeyboard(keyed);
        else
            to->makeFirstResponder(keyed);
        // The new window is made key too, or the view would hold the focus of a window that gets
        // no keys.
        if (!to->isKeyWindow())
            to->makeKeyWindow();
    }
}

void PortablePanelManager::setDetached(bool detached)
{
    // false always means docked, never automatic.
    setWindowMode(detached ? DockableWindowMode::undocked : DockableWindowMode::docked);
}

FloatingWindowMode PortablePanelManager::floatingMode()
{
    return windowLevel() == WindowLevel::floating ? FloatingWindowMode::floating : FloatingWindowMode::normal;
}

void PortablePanelManager::setFloatingMode(FloatingWindowMode mode)
{
    if (auto window = m_windowController->window())
        window->setLevel(mode == FloatingWindowMode::floating ? WindowLevel::floating : WindowLevel::normal);
    floatWindowItem()->setState(mode == FloatingWindowMode::floating ? ControlStateValue::on : ControlStateValue::off);
}

void PortablePanelManager::switchFloatingMode()
{
    // Sets the opposite of the current level: floating goes to normal with the item off, normal
    // goes to floating with the item on.
    const auto mode = floatingMode();
    if (auto window = m_windowController->window())
        window->setLevel(mode == FloatingWindowMode::normal ? WindowLevel::floating : WindowLevel::normal);
    floatWindowItem()->setState(mode == FloatingWindowMode::normal ? ControlStateValue::on : ControlStateValue::off);
}

void PortablePanelManager::show(const std::shared_ptr<View>& view)
{
    // Showing the same view again keeps the size taken the first time, so a size the window gave
    // it is never recorded. A null view leaves the record alone but still goes to setContent.
    if (view && view != m_shownView.lock()) {
        m_shownView = view;
        m_sizeBeforeShown = view->frame().size;
    }
    // setContent returns early when the view is already the content.
    m_windowController->setContent(view);
    m_windowController->show();
}

void PortablePanelManager::close()
{
    // A resize of the window was the window's: the view goes back at its own size, not stretched,
    // also when the window's own close button closed it (the view stays in it for its owner to take).
    auto view = std::exchange(m_shownView, {}).lock();
    // A hidden window keeps its content; only the view's size is restored.
    if (!m_windowController->isVisible()) {
        if (view)
            view->setFrameSize(m_sizeBeforeShown);
        return;
    }
    // Removing drops the view's edge constraints to the content panel, so its size is set on a
    // view no longer pinned to the window.
    m_windowController->removeContent();
    if (view)
        view->setFrameSize(m_sizeBeforeShown);
    m_windowController->close();
}

void PortablePanelManager::toggleDocked(const std::shared_ptr<ActionSender>&)
{
    // docked and undocked swap; automatic toggles to itself, so setWindowMode then does nothing.
    setWindowMode(toggled(m_windowMode));
}

void PortablePanelManager::toggleFloating(const std::shared_ptr<ActionSender>&)
{
    switchFloatingMode();
}

bool PortablePanelManager::respondsToAction(const std::string& selector) const
{
    // The two selectors the items and the button send; any other goes to Responder.
    return selector == "toggleDocked:" || selector == "toggleFloating:" || Responder::respondsToAction(selector);
}

bool PortablePanelManager::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // Each selector it handles returns true; the sender is passed on but not used.
    if (selector == "toggleDocked:") {
        toggleDocked(sender);
        return true;
    }
    if (selector == "toggleFloating:") {
        toggleFloating(sender);
        return true;
    }
    return Responder::performAction(selector, sender);
}

} // namespace VURIV
