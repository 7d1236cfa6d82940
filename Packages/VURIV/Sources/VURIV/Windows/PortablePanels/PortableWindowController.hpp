#pragma once

#include "VURIV/Windows/DarkWindowController.hpp"
#include "VURIV/Windows/PortablePanels/PortableWindowControllerModel.hpp"
#include "VURIV/Windows/PortablePanels/WindowModes.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ActionSender;
class Button;
class Menu;
class TextField;
} // namespace platform

namespace QRVKUI {
class MovableWindowView;
}

namespace VURIV {

class FocusablePanel;
class PanelButton;

// The window of a detached panel: a borderless floating FocusablePanel with a toolbar strip that
// drags it, a title, a close button, an optional contextual-actions button whose menu the owner
// supplies, and a content area that hosts one view at a time. Main thread only.
//
// Only the kit's own interface file makes it (`make(title)`, or an interface file through the
// class registry); a window of the caller's or another interface file is not supported.
class PortableWindowController : public DarkWindowController, public PortableWindowControllerModel {
public:
    using MenuHandler = std::function<std::shared_ptr<platform::Menu>()>;

    // Loads "PortableWindowController" from the widget library's bundle, then shows `title`.
    static std::shared_ptr<PortableWindowController> make(const std::string& title);
    // From an interface file; the window loads at once.
    static std::shared_ptr<PortableWindowController> decode(const platform::Coder& coder);

    // Use make(): the window loads after construction.
    explicit PortableWindowController(const std::string& title);
    explicit PortableWindowController(const platform::Coder& coder);

    std::string className() const override { return "VURIV.PortableWindowController"; }

    // Outlets.
    virtual std::shared_ptr<QRVKUI::MovableWindowView> toolbarView() const { return m_toolbarView; }
    virtual std::shared_ptr<platform::Button> closeButton() const { return m_closeButton; }
    virtual std::shared_ptr<PanelButton> contextualActionsButton() const { return m_contextualActionsButton; }
    virtual std::shared_ptr<platform::TextField> titleField() const { return m_titleField; }
    virtual std::shared_ptr<platform::View> contentPanel() const { return m_contentPanel; }

    // The window when it is a FocusablePanel.
    virtual std::shared_ptr<FocusablePanel> typedWindow();
    // The contextual-actions button shows only while a handler is set.
    virtual const MenuHandler& contextualMenuHandler() const { return m_contextualMenuHandler; }
    virtual void setContextualMenuHandler(MenuHandler handler);
    // The toolbar's layer background (none clears it).
    virtual std::optional<platform::Color> toolbarBackgroundColor() const { return m_toolbarBackgroundColor; }
    virtual void setToolbarBackgroundColor(std::optional<platform::Color> color);
    // The title field's text ("" without it); setting also titles a FocusablePanel window.
    virtual std::string title() const;
    virtual void setTitle(const std::string& title);
    // The panel's key focus; false (and setting does nothing) unless the window is a FocusablePanel.
    virtual bool needsKeyFocus();
    virtual void setNeedsKeyFocus(bool needs);
    // floating exactly while the window's level is the floating level.
    virtual FloatingWindowMode floatingMode();
    virtual void setFloatingMode(FloatingWindowMode mode);

    // The stored controller; setting one hosts its view. Setting none only forgets the controller.
    std::shared_ptr<platform::ViewController> contentViewController() override { return m_contentViewController; }
    void setContentViewController(const std::shared_ptr<platform::ViewController>& controller) override;

    // PortableWindowControllerModel.
    std::shared_ptr<platform::Window> window() override { return DarkWindowController::window(); }
    std::shared_ptr<platform::View> contentView() const override { return m_contentPanel; }
    bool dynamicFloatingLevel() const override { return DarkWindowController::dynamicFloatingLevel(); }
    void setDynamicFloatingLevel(bool on) override { DarkWindowController::setDynamicFloatingLevel(on); }
    // Hosts `view` pinned to the content panel's edges and sizes a FocusablePanel to it (+20, +35).
    void setContent(const std::shared_ptr<platform::View>& view) override;
    void setResizable(bool resizable) override;
    void close() override { DarkWindowController::close(); }
    void show() override { DarkWindowController::show(); }
    bool isVisible() override { return PortableWindowControllerModel::isVisible(); }
    using DarkWindowController::close;
    using DarkWindowController::show;

    void windowDidLoad() override;
    // Pops the owner's menu up for the button's last mouse-down, then turns the button off.
    virtual void handleContextualActionsButton(const std::shared_ptr<platform::ActionSender>& sender);
    // Closes the window; the will-close handling reports it to listeners.
    virtual void handleCloseButton(const std::shared_ptr<platform::ActionSender>& sender);

    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    std::shared_ptr<platform::Window> makeWindow(const platform::Rect& contentRect) override;

private:
    std::shared_ptr<QRVKUI::MovableWindowView> m_toolbarView;
    std::shared_ptr<platform::Button> m_closeButton;
    std::shared_ptr<PanelButton> m_contextualActionsButton;
    std::shared_ptr<platform::TextField> m_titleField;
    std::shared_ptr<platform::View> m_contentPanel;
    MenuHandler m_contextualMenuHandler;
    std::optional<platform::Color> m_toolbarBackgroundColor;
    std::shared_ptr<platform::ViewController> m_contentViewController;
};

} // namespace VURIV
