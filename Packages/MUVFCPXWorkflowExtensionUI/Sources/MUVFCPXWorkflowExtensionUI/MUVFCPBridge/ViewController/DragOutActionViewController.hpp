#pragma once

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Coder;
class Image;
class ImageView;
class TextField;
class View;
} // namespace platform

namespace VURIV {
class DragOutView;
}

namespace MUVFCPXWorkflowExtensionUI {

// One of the panel's tiles that fetch an item and then let it be dragged out: an action button starts
// the request, the payload makes the tile draggable, a cancel button drops it. Every change of `mode`
// retitles the tile and swaps its icon and buttons. Its view comes from the interface file
// "DragOutActionViewController". Main thread only.
class DragOutActionViewController : public platform::ViewController {
public:
    enum class Mode { idle, loading, draggable, dragging };

    DragOutActionViewController();
    // From an interface file: the same start, its own interface file unless the file names another.
    explicit DragOutActionViewController(const platform::Coder& coder);
    ~DragOutActionViewController() override;

    std::string className() const override { return "MUVFCPXWorkflowExtensionUI.DragOutActionViewController"; }

    // Outlets.
    std::shared_ptr<platform::Button> actionButton;
    std::shared_ptr<VURIV::DragOutView> dragOutView;
    std::shared_ptr<platform::TextField> titleField;
    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Button> cancelButton;

    // Told that the action button was pressed, before the tile starts loading.
    const std::function<void()>& actionHandler() const { return m_actionHandler; }
    void setActionHandler(std::function<void()> handler) { m_actionHandler = std::move(handler); }
    // Told the new mode after every change to another mode.
    const std::function<void(Mode)>& modeChangedHandler() const { return m_modeChangedHandler; }
    void setModeChangedHandler(std::function<void(Mode)> handler) { m_modeChangedHandler = std::move(handler); }

    // Title per mode; shown from the next mode change on.
    const std::map<Mode, std::string>& titles() const { return m_titles; }
    void setTitles(std::map<Mode, std::string> titles) { m_titles = std::move(titles); }
    // Icon per mode; the dragging entry is the drag image. Shows the idle entry at once.
    const std::map<Mode, std::shared_ptr<platform::Image>>& icons() const { return m_icons; }
    void setIcons(std::map<Mode, std::shared_ptr<platform::Image>> icons);

    Mode mode() const { return m_mode; }
    // Runs the mode change, also for the same mode.
    void setMode(Mode mode);

    // The title also shows in the title field.
    void setTitle(std::string title) override;

    // A payload makes the tile draggable; none returns it to idle.
    virtual void setData(std::optional<std::string> string);

    // Where the keyboard is on a part of the tile the mode hides or empties, the part the mode shows
    // in its place takes it, with the ring if it had one: a tile disabled went to idle with the
    // keyboard on parts that could not take it then.
    void keepKeyboardOnTile();

    void handleAction(const std::shared_ptr<platform::ActionSender>& sender);
    void cancel(const std::shared_ptr<platform::ActionSender>& sender);

    void viewDidLoad() override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;

private:
    // Where `from` has the keyboard, `to` (shown in its place) takes it, with the ring if `from` had one.
    static void handKeyboardOn(const std::shared_ptr<platform::View>& from, const std::shared_ptr<platform::View>& to);

    std::function<void()> m_actionHandler;
    std::function<void(Mode)> m_modeChangedHandler;
    std::map<Mode, std::string> m_titles;
    std::map<Mode, std::shared_ptr<platform::Image>> m_icons;
    Mode m_mode = Mode::idle;
};

const char* description(DragOutActionViewController::Mode mode);

// The container the panel's interface file places: it makes and hosts a DragOutActionViewController
// and passes its enabled state on to the controller's controls.
class DragOutActionView : public QRVKUI::LayerControl {
public:
    // Made through these two: hosting the controller's view needs the container shared.
    static std::shared_ptr<DragOutActionView> make(const platform::Rect& frame);
    static std::shared_ptr<DragOutActionView> decode(const platform::Coder& coder);
    explicit DragOutActionView(const platform::Rect& frame);
    explicit DragOutActionView(const platform::Coder& coder);

    std::string className() const override { return "MUVFCPXWorkflowExtensionUI.DragOutActionView"; }

    const std::shared_ptr<DragOutActionViewController>& controller() const { return m_controller; }

    // The base's, then the same state for the controller's controls, alpha 1.0 or 0.3; disabling
    // returns the tile to idle.
    void setEnabled(bool enabled) override;

private:
    void initialize();

    std::shared_ptr<DragOutActionViewController> m_controller;
};

} // namespace MUVFCPXWorkflowExtensionUI
