#pragma once

#include "Platform/AppKit/Popover.hpp"
#include "Platform/AppKit/ViewController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace VURIV {

class DarkPopover;
class HudWindowCloseButton;

// The base of the library's view controllers shown in a popover. It owns a dark popover and a close
// button, both made on the first show; the close button sits at the top-left of the controller's
// view. The popover may be detached into a window of its own when allowed; showing, closing and
// detaching are reported to one optional handler. Main thread only.
//
// The popover shows this controller, which owns it, so the popover refers back to the controller
// without owning it; the controller takes that reference away as it goes.
class PopoverViewController : public platform::ViewController, public platform::PopoverDelegate {
public:
    enum class Event { popoverWillShow, popoverWillClose, popoverDidDetach };
    using PopoverHandler = std::function<void(Event)>;

    PopoverViewController();
    PopoverViewController(std::string nibName, std::shared_ptr<platform::Bundle> bundle);
    explicit PopoverViewController(const platform::Coder& coder);
    ~PopoverViewController() override;

    std::string className() const override { return "VURIV.PopoverViewController"; }

    const PopoverHandler& popoverHandler() const { return m_popoverHandler; }
    void setPopoverHandler(PopoverHandler handler) { m_popoverHandler = std::move(handler); }
    // Made by createPopover; writing only replaces the reference.
    const std::shared_ptr<HudWindowCloseButton>& closeButton() const { return m_closeButton; }
    void setCloseButton(std::shared_ptr<HudWindowCloseButton> button) { m_closeButton = std::move(button); }
    const std::shared_ptr<DarkPopover>& popover() const { return m_popover; }
    void setPopover(std::shared_ptr<DarkPopover> popover);

    // True after a successful show, false after close() or once the popover has closed.
    bool isShown() const { return m_isShown; }
    // True while the popover is detached into a window of its own.
    bool isDetached() const { return m_isDetached; }
    // The window showing the content; nothing without a popover or while the content is in no window.
    std::shared_ptr<platform::Window> popoverWindow() const;
    // The view the popover was last shown against.
    std::shared_ptr<platform::View> positioningView() const { return m_positioningView.lock(); }

    bool showCloseButton() const { return m_showCloseButton; }
    // True places the close button again; false takes it out of the view.
    void setShowCloseButton(bool show);
    // The popover's answer when asked to detach.
    bool allowDetach() const { return m_allowDetach; }
    void setAllowDetach(bool allow) { m_allowDetach = allow; }
    platform::PopoverBehavior behavior() const { return m_behavior; }
    // Handed to the popover, when there is one.
    void setBehavior(platform::PopoverBehavior behavior);
    platform::Size contentSize() const { return m_contentSize; }
    // Resizes the popover (when there is one) and the view, then relayouts.
    void setContentSize(platform::Size size);

    // Places the close button at the top-left of the view; subclasses call it after changing their
    // view. A view of zero size gets no button (logged).
    virtual void relayout();
    // Makes the popover and the close button when they are missing; clears isShown.
    virtual void createPopover();
    // Shows the popover next to `rect` (in the positioning view's coordinates; an all-zero rectangle
    // stands for its bounds) on the preferred edge. A view in no window shows nothing (logged).
    virtual void show(const platform::Rect& rect, const std::shared_ptr<platform::View>& positioningView,
        platform::RectEdge preferredEdge);
    // The view's bounds, through the three-argument form.
    void show(const std::shared_ptr<platform::View>& positioningView, platform::RectEdge preferredEdge);
    // Closes a shown popover; nothing otherwise. Also the close button's action "close".
    virtual void close();
    // Closes unless detached: a detached popover stays open.
    virtual void closeIfAttached();

    void viewDidLoad() override;

    // The stop that takes the keyboard as the popover shows, as a list popup's current item does:
    // by default the first one besides the close button.
    virtual std::shared_ptr<platform::View> initialKeyView() const;
    // The popover's stops besides the close button, in the order Tab visits them.
    std::vector<std::shared_ptr<platform::View>> itemKeyViews() const;
    // Up and Down that no stop used move the keyboard to the stop before or after, as in a list
    // popup, stopping at the ends; other keys go on.
    void keyDown(const platform::Event& event) override;

    bool popoverShouldDetach(platform::Popover&) override { return m_allowDetach; }
    bool popoverShouldClose(platform::Popover&) override { return true; }
    void popoverWillShow(platform::Popover&) override;
    // The initial key view takes the keyboard; with the ring when the control that opened the
    // popover showed one, as when a key opened it.
    void popoverDidShow(platform::Popover&) override;
    void popoverWillClose(platform::Popover&) override;
    void popoverDidDetach(platform::Popover&) override;
    void popoverDidClose(platform::Popover&) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void send(Event event);
    // This controller as the popover's content, without ownership (see the class comment).
    std::shared_ptr<platform::ViewController> unownedSelf();

    PopoverHandler m_popoverHandler;
    std::shared_ptr<HudWindowCloseButton> m_closeButton;
    std::shared_ptr<DarkPopover> m_popover;
    bool m_isShown = false;
    bool m_isDetached = false;
    std::weak_ptr<platform::View> m_positioningView;
    bool m_showCloseButton = true;
    bool m_allowDetach = false;
    platform::PopoverBehavior m_behavior = platform::PopoverBehavior::applicationDefined;
    platform::Size m_contentSize;
};

} // namespace VURIV
