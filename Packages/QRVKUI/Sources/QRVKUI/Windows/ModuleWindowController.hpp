#pragma once

#include "Platform/AppKit/Window.hpp"
#include "Platform/AppKit/WindowController.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/UndoManager.hpp"
#include "Platform/Graphics/Color.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QRVKUI {

// The notifications posted once per change between closed and visible (object: the window).
inline constexpr const char* windowDidBecomeVisibleNotification = "com.quorvane.QRVKUI.windowDidBecomeVisible";
inline constexpr const char* windowWillCloseNotification = "com.quorvane.QRVKUI.windowWillClose";
// The application's activation notifications that a floating window follows.
inline constexpr const char* applicationDidBecomeActiveNotification = "NSApplicationDidBecomeActiveNotification";
inline constexpr const char* applicationDidResignActiveNotification = "NSApplicationDidResignActiveNotification";

// The base of the kit's window controllers: the window's content from an interface file found in
// the caller's bundle, the main bundle or the kit's own; the frame restored and saved under an
// autosave name; open, close, resize and loaded events; visibility notifications; a window level
// that floats while the application is active. Main thread only.
//
// Interface files describe views, so the file's first view becomes the content of a titled window of
// its size, and the controller is that window's delegate.
class ModuleWindowController : public platform::WindowController, public platform::WindowDelegate {
public:
    enum class ModalStyle { ok, okCancel, cancel };
    enum class Event { open, close, resize, loaded };
    using EventHandler = std::function<void(Event)>;

    // A controller loaded from the interface file: `make<T>(...)` constructs, then loads.
    template <class T = ModuleWindowController, class... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        auto controller = std::make_shared<T>(std::forward<Args>(args)...);
        controller->loadFromInterfaceFile();
        return controller;
    }
    ModuleWindowController(std::string windowNibName, std::shared_ptr<platform::Bundle> bundle,
        std::optional<platform::Color> backgroundColor);
    // Controllers of a window made in code; they load no interface file.
    explicit ModuleWindowController(std::shared_ptr<platform::Window> window);
    ~ModuleWindowController() override;

    std::string className() const override { return "QRVKUI.ModuleWindowController"; }

    // The name under which the frame is restored and saved; the class name until set.
    virtual std::string autosaveName() const;
    virtual void setAutosaveName(std::string name) { m_autosaveName = std::move(name); }
    virtual const EventHandler& windowEventHandler() const { return m_windowEventHandler; }
    virtual void setWindowEventHandler(EventHandler handler) { m_windowEventHandler = std::move(handler); }
    virtual ModalStyle modalStyle() const { return m_modalStyle; }
    virtual void setModalStyle(ModalStyle style) { m_modalStyle = style; }
    // While true the window floats (level 3) while the application is active, and goes back to
    // the normal level while it is not; the level changes at the next activation change.
    virtual bool dynamicFloatingLevel() const { return m_dynamicFloatingLevel; }
    virtual void setDynamicFloatingLevel(bool on);
    virtual std::optional<platform::Color> backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(std::optional<platform::Color> color);
    // Handed to the window in place of the responder chain's undo manager while set.
    virtual std::shared_ptr<platform::UndoManager> customUndoManager() const { return m_customUndoManager; }
    virtual void setCustomUndoManager(std::shared_ptr<platform::UndoManager> manager)
    {
        m_customUndoManager = std::move(manager);
    }
    // The class name without its module prefix.
    virtual std::string preferredNibName() const;

    // Closes with the OK answer.
    virtual void closeAction(const std::shared_ptr<platform::ActionSender>& sender);
    virtual void show() { showWindow(); }
    virtual bool isVisible();
    virtual bool isClosed() const { return m_isClosed; }
    virtual void toggleVisible();
    virtual void sendShowWindowEvent();
    virtual void sendCloseWindowEvent();
    virtual void saveFrame();
    // A sheet ends with the code; another window closes.
    virtual void close(platform::ModalResponse returnCode);
    using platform::WindowController::close;

    void showWindow() override;
    void windowDidLoad() override;
    void windowDidBecomeKey(platform::Window& window) override;
    void windowWillClose(platform::Window& window) override;
    void windowDidResize(platform::Window& window) override;
    // The custom undo manager, else the one this controller reports as a responder.
    std::shared_ptr<platform::UndoManager> windowWillReturnUndoManager(platform::Window& window) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    // Loads the interface file from the bundles in turn; the window and the loaded step follow
    // when one gives a view.
    void loadFromInterfaceFile();
    // The window that shows the interface file's view: a titled, closable, resizable window by
    // default; a controller whose window is of a class of its own makes it here.
    virtual std::shared_ptr<platform::Window> makeWindow(const platform::Rect& contentRect);
    void notify(Event event);

private:
    void postVisibility(const char* name);
    void removeObservers();

    std::string m_nibName;
    std::shared_ptr<platform::Bundle> m_bundle;
    std::optional<platform::Color> m_pendingBackgroundColor;
    std::optional<std::string> m_autosaveName;
    EventHandler m_windowEventHandler;
    ModalStyle m_modalStyle = ModalStyle::okCancel;
    std::vector<std::shared_ptr<platform::NotificationCenter::Observer>> m_appNotificationObservers;
    bool m_dynamicFloatingLevel = false;
    std::optional<platform::Color> m_backgroundColor;
    bool m_isClosed = true;
    std::shared_ptr<platform::UndoManager> m_customUndoManager;
};

// A utility panel: transparent title bar, floating while the application is active.
class UtilityPanelWindowController : public ModuleWindowController {
public:
    // The kit's "UtilityPanelWindowController" interface file; `make<UtilityPanelWindowController>(title)`.
    explicit UtilityPanelWindowController(std::string title);
    UtilityPanelWindowController(std::string windowNibName, std::shared_ptr<platform::Bundle> bundle);

    std::string className() const override { return "QRVKUI.UtilityPanelWindowController"; }

    void windowDidLoad() override;
    // Also sizes the window's content to the controller's view.
    void setContentViewController(const std::shared_ptr<platform::ViewController>& controller) override;

private:
    std::string m_title;
};

// The kit's resource bundle.
std::shared_ptr<platform::Bundle> kitBundle();

} // namespace QRVKUI
