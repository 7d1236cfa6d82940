#pragma once

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"

namespace VURIV {

// A toggling gradient button laid out as a selector: title at the left, a disclosure chevron, and a
// small reset button inside its right edge that stands in for the chevron while a selection is in
// force. The owner connects the reset button's target and action.
class ResettableSelectorButton : public GradientButton {
public:
    // A button with its reset button in place; the constructors leave adding the reset button to
    // make() (or to awakeFromNib for one from an interface file), as a view can take subviews
    // only once it is shared.
    static std::shared_ptr<ResettableSelectorButton> make(const platform::Rect& frame);
    explicit ResettableSelectorButton(const platform::Rect& frame);
    explicit ResettableSelectorButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ResettableSelectorButton"; }

    const std::shared_ptr<PanelButton>& resetButton() const { return m_resetButton; }
    void setResetButton(std::shared_ptr<PanelButton> button) { m_resetButton = std::move(button); }
    bool allowResetButton() const { return m_allowResetButton; }
    // False takes the reset button out of the view for good; true does not bring it back.
    void setAllowResetButton(bool allow);
    bool showResetButton() const { return m_showResetButton && m_allowResetButton; }
    // Ignored while the reset button is not allowed; otherwise shows it in place of the chevron.
    void setShowResetButton(bool show);

    void setFrameSize(const platform::Size& size) override;
    void awakeFromNib() override;

protected:
    // Adds the reset button once the button is shared; subclasses' makers call it.
    void attachResetButton();

private:
    void initialize();
    void placeResetButton();

    std::shared_ptr<PanelButton> m_resetButton;
    bool m_allowResetButton = true;
    bool m_showResetButton = false;
    bool m_resetButtonAttached = false;
};

} // namespace VURIV
