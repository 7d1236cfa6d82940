#pragma once

#include "VURIV/Windows/PortablePanels/WindowModes.hpp"

#include "Platform/AppKit/Responder.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Image;
class View;
enum class WindowLevel : int;
} // namespace platform

namespace VURIV {

class DarkMenu;
class PortableWindowController;
class StateMenuItem;

// Keeps the docking state of one panel: docked in its host view, detached into a window of its
// own, or left to automatic placement. It offers a "Window" menu item and an 18-point detach
// button, and reports every change of state; moving the view back into its host is the owner's.
// A responder only so that its menu items and button can target it. Main thread only.
class PortablePanelManager : public platform::Responder {
public:
    struct Event {
        // stateChanged: the new mode.
        DockableWindowMode stateChanged;
        bool operator==(const Event&) const = default;
    };
    using EventHandler = std::function<void(const Event&)>;

    // A manager whose detached window is titled `title`; its frame is kept under
    // "PortablePanelManager <title>".
    static std::shared_ptr<PortablePanelManager> make(const std::string& title);
    // Use make(): the window controller's close handling needs the manager shared.
    explicit PortablePanelManager(const std::string& title);

    std::string className() const override { return "VURIV.PortablePanelManager"; }

    virtual const EventHandler& eventHandler() const { return m_eventHandler; }
    virtual void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    virtual const std::shared_ptr<PortableWindowController>& windowController() const { return m_windowController; }
    // "Detach" or "Dock" with the matching icon; made on first use.
    virtual std::shared_ptr<StateMenuItem> dockItem();
    // "Floating" or "Normal" by the window's level when first made; the title never changes.
    virtual std::shared_ptr<StateMenuItem> floatWindowItem();
    // "Window", with the dock and float items as its submenu.
    virtual std::shared_ptr<StateMenuItem> contextualMenuItem();
    virtual void setContextualMenuItem(std::shared_ptr<StateMenuItem> item) { m_contextualMenuItem = std::move(item); }
    virtual std::shared_ptr<DarkMenu> menu();
    virtual std::shared_ptr<platform::Button> detachButton();

    virtual DockableWindowMode windowMode() const { return m_windowMode; }
    // Updates the dock item and the detach button and reports the change, when there is one. Docked
    // or detached from a window that has the keyboard, the panel keeps it: the view that had it has
    // it in the window the owner moved the panel to, ringed where Tab had brought it.
    virtual void setWindowMode(DockableWindowMode mode);
    virtual bool isDetached() const { return m_windowMode == DockableWindowMode::undocked; }
    virtual void setDetached(bool detached);
    virtual FloatingWindowMode floatingMode();
    virtual void setFloatingMode(FloatingWindowMode mode);

    // Puts the view into the detached window and shows it; the mode stays as it is. The view follows
    // the window's size there.
    virtual void show(const std::shared_ptr<platform::View>& view);
    // Takes the content out and closes the window, when the window is visible. Either way the view
    // gets back the size it had before it was shown in the window.
    virtual void close();

    virtual void toggleDocked(const std::shared_ptr<platform::ActionSender>& sender);
    virtual void toggleFloating(const std::shared_ptr<platform::ActionSender>& sender);

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void switchFloatingMode();
    // The window's level when the window exists (reading it loads the window).
    std::optional<platform::WindowLevel> windowLevel();

    EventHandler m_eventHandler;
    std::shared_ptr<PortableWindowController> m_windowController;
    std::shared_ptr<platform::Image> m_detachIcon;
    std::shared_ptr<platform::Image> m_dockIcon;
    std::shared_ptr<StateMenuItem> m_dockItem;
    std::shared_ptr<StateMenuItem> m_floatWindowItem;
    std::shared_ptr<StateMenuItem> m_contextualMenuItem;
    std::shared_ptr<DarkMenu> m_menu;
    std::shared_ptr<platform::Button> m_detachButton;
    DockableWindowMode m_windowMode = DockableWindowMode::docked;
    // The view shown in the window, and its size where it lay before.
    std::weak_ptr<platform::View> m_shownView;
    platform::Size m_sizeBeforeShown;
};

} // namespace VURIV
