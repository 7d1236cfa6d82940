#pragma once

#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"

#include <functional>

namespace platform {
class LayoutConstraint;
class TextField;
} // namespace platform

namespace VURIV {

class GradientButton;
class MUVScrollView;

// The popover content of the multiple-select pop-up, from its interface file: a title, the list's
// scroll view, and clear and select-all buttons that report to the owner's handler. Main thread only.
class MultipleSelectViewPopUpController : public ViewPopUpViewController {
public:
    enum class Event { selectNone, selectAll };
    using EventHandler = std::function<void(Event)>;

    // From the interface file "MultipleSelectViewPopUpController" of the library's bundle.
    MultipleSelectViewPopUpController();
    explicit MultipleSelectViewPopUpController(const platform::Coder& coder);

    std::string className() const override { return "VURIV.MultipleSelectViewPopUpController"; }

    const std::shared_ptr<platform::TextField>& titleField() const { return m_titleField; }
    const std::shared_ptr<MUVScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<GradientButton>& clearButton() const { return m_clearButton; }
    const std::shared_ptr<GradientButton>& selectAllButton() const { return m_selectAllButton; }
    const std::shared_ptr<platform::LayoutConstraint>& topConstraint() const { return m_topConstraint; }
    const std::shared_ptr<platform::LayoutConstraint>& bottomConstraint() const { return m_bottomConstraint; }

    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    // Whether the clear and select-all buttons show.
    bool showOptions() const { return m_showOptions; }
    void setShowOptions(bool show);
    void updateOptions();

    // The clear and select-all buttons' actions.
    void selectNone();
    void selectAll();

    // The first row switched on, else the first row: where the keyboard starts in the list.
    std::shared_ptr<platform::View> initialKeyView() const override;

    // Sets up the scroll view and the title's colour; the base steps do not run (the pop-up sets
    // the popover's behaviour itself).
    void viewDidLoad() override;

    bool setOutlet(const std::string& name, const OutletValue& value) override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    std::shared_ptr<platform::TextField> m_titleField;
    std::shared_ptr<MUVScrollView> m_scrollView;
    std::shared_ptr<GradientButton> m_clearButton;
    std::shared_ptr<GradientButton> m_selectAllButton;
    std::shared_ptr<platform::LayoutConstraint> m_topConstraint;
    std::shared_ptr<platform::LayoutConstraint> m_bottomConstraint;
    EventHandler m_eventHandler;
    bool m_showOptions = true;
};

} // namespace VURIV
