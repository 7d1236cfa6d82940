#pragma once

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/InterfaceClasses.hpp"

#include "VURIV/Views/DragTarget/DragEvents.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"

#include <memory>
#include <string>

namespace VURIV {
class DragTargetView;
}

namespace MUVFCPXWorkflowExtensionUI {

class SearchActionViewController;

// What the search panel reports to the panel.
class SearchActionViewControllerDelegate {
public:
    virtual ~SearchActionViewControllerDelegate() = default;
    // A search text to turn into audio (search mode).
    virtual void sendRemoteSearch(const std::string& string) = 0;
    // The text typed in trigger mode.
    virtual void actionTrigger(SearchActionViewController& controller, const std::string& string) = 0;
    // The person switched between search and trigger mode.
    virtual void triggerModeChanged(SearchActionViewController&) { }
};

// The panel's text entry. In search mode Return or the search button hands the text to the delegate;
// in trigger mode every change goes to the delegate at once and the field is emptied. Two image
// buttons switch the modes. Its view comes from the interface file "SearchActionViewController".
// Main thread only.
class SearchActionViewController : public platform::ViewController, public platform::TextFieldDelegate {
public:
    static constexpr const char* searchText = "Search sounds and place in MUV's timeline";
    static constexpr const char* triggerText = "Trigger Mode";

    SearchActionViewController();
    // From an interface file: the same start, its own interface file unless the file names another.
    explicit SearchActionViewController(const platform::Coder& coder);
    ~SearchActionViewController() override;

    std::string className() const override { return "MUVFCPXWorkflowExtensionUI.SearchActionViewController"; }

    // Outlets.
    std::shared_ptr<platform::Button> searchButton;
    std::shared_ptr<platform::TextField> searchField;
    std::shared_ptr<ImageButton> triggerModeButton;
    std::shared_ptr<ImageButton> searchModeButton;
    std::shared_ptr<VURIV::DragTargetView> backgroundView;

    // Held weakly: the delegate is the panel, which owns this controller through its view tree, and a
    // panel never shown is never torn down to clear it.
    std::shared_ptr<SearchActionViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<SearchActionViewControllerDelegate>& delegate) { m_delegate = delegate; }

    // The control whose enabled state the field returns to after a drag (the hosting container).
    void setContainer(const std::shared_ptr<platform::Control>& container) { m_container = container; }

    bool triggerMode() const { return m_triggerMode; }
    // Sets the buttons, empties the field and sets placeholder and tooltips, also for the same mode.
    virtual void setTriggerMode(bool triggerMode);

    void handleTriggerModeButton(const std::shared_ptr<platform::ActionSender>& sender);
    void handleSearchTextFieldAction(const std::shared_ptr<platform::ActionSender>& sender);
    void handleSearchButton(const std::shared_ptr<platform::ActionSender>& sender);
    // Hands the field's text, without the blanks at its ends, to the delegate's search; blanks alone are
    // not handed on.
    virtual void search();

    void controlTextDidChange(const platform::Notification& notification) override;
    // Escape clears the typed search, as search fields on this desktop do; with nothing typed it
    // goes on.
    bool controlDoCommandBySelector(platform::TextField& field, const std::string& selector) override;

    void viewDidLoad() override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;

private:
    bool handleDrag(const VURIV::DragTargetEvent& event);
    // The field follows its container's enabled state once a drag is over.
    void restoreSearchField();

    std::weak_ptr<SearchActionViewControllerDelegate> m_delegate;
    std::weak_ptr<platform::Control> m_container;
    bool m_triggerMode = false;
};

// The container the panel's interface file places: it makes and hosts a SearchActionViewController
// and passes its enabled state on to the search controls.
class SearchActionView : public platform::Control {
public:
    // Made through these two: hosting the controller's view needs the container shared.
    static std::shared_ptr<SearchActionView> make(const platform::Rect& frame);
    static std::shared_ptr<SearchActionView> decode(const platform::Coder& coder);
    explicit SearchActionView(const platform::Rect& frame);
    explicit SearchActionView(const platform::Coder& coder);

    std::string className() const override { return "MUVFCPXWorkflowExtensionUI.SearchActionView"; }

    const std::shared_ptr<SearchActionViewController>& controller() const { return m_controller; }

    void setEnabled(bool enabled) override;

private:
    void initialize();

    std::shared_ptr<SearchActionViewController> m_controller;
};

} // namespace MUVFCPXWorkflowExtensionUI
