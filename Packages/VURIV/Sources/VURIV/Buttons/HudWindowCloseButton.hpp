#pragma once

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Button.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>

namespace VURIV {

// The small round close button of a heads-up window, for views that are not windows (a popover's
// content): it shows the button at its superview's top-left corner and reports a click through its
// own target and action. The platform has no window close button to borrow, so the wrapped button
// is drawn here, 13 × 13, from the catalogue's close images. Main thread only.
class HudWindowCloseButton : public QRVKUI::LayerControl {
public:
    HudWindowCloseButton();
    explicit HudWindowCloseButton(const platform::Coder& coder);
    // Sized by the wrapped button alone.
    explicit HudWindowCloseButton(const platform::Rect& frame) = delete;

    std::string className() const override { return "VURIV.HudWindowCloseButton"; }

    // The wrapped close button, made at construction and shown once the control is placed.
    const std::shared_ptr<platform::Button>& button() const { return m_button; }

    // Places the control at the top-left of its superview (taken as not flipped); nothing without one.
    virtual void align();
    // The wrapped button's action: sends this control's action to its target (the responder chain
    // when it has none).
    void handleAction(const std::shared_ptr<platform::ActionSender>& sender);

    void viewDidMoveToSuperview() override;
    void awakeFromNib() override;
    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

    // Offsets from the superview's left and top edges.
    static constexpr double leadingOffset = 6.6;
    static constexpr double topOffset = 5.0;

protected:
    virtual void setup();

private:
    static std::shared_ptr<platform::Button> makeButton();
    void connectButton();
    static const platform::ActionTable<HudWindowCloseButton>& actions();

    std::shared_ptr<platform::Button> m_button;
};

} // namespace VURIV
