#pragma once

#include "VURIV/Views/HorizontalDividedPillView.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace VURIV {

class PanelButton;
class PopoverPopUpButton;

// A divided pill holding popover pop-ups side by side in equal widths, with a small reset button at
// its right end that the owner may show. Its enabling reaches every button; a click on the reset
// button is reported as one event and changes no selection. Main thread only.
class MultipleSelectButtonGroup : public HorizontalDividedPillView {
public:
    enum class Event { reset };
    using EventHandler = std::function<void(Event)>;

    // 300 × 30 with the buttons inserted.
    static std::shared_ptr<MultipleSelectButtonGroup> make(
        const std::vector<std::shared_ptr<PopoverPopUpButton>>& buttons);
    static std::shared_ptr<MultipleSelectButtonGroup> make(const platform::Rect& frame);
    explicit MultipleSelectButtonGroup(const platform::Rect& frame);
    explicit MultipleSelectButtonGroup(const platform::Coder& coder);
    ~MultipleSelectButtonGroup() override;

    std::string className() const override { return "VURIV.MultipleSelectButtonGroup"; }

    double padding() const { return m_padding; }
    void setPadding(double padding) { m_padding = padding; }
    bool allowResetButton() const { return m_allowResetButton; }
    // False takes the reset button out of the group; true does not bring it back.
    void setAllowResetButton(bool allow);
    bool showResetButton() const { return m_showResetButton && m_allowResetButton; }
    // Ignored while resets are not allowed.
    void setShowResetButton(bool show);
    const std::shared_ptr<PanelButton>& resetButton() const { return m_resetButton; }
    const std::vector<std::shared_ptr<PopoverPopUpButton>>& buttons() const { return m_buttons; }
    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

    // Enabled, the small system font, the reset button added and hidden.
    virtual void createInterface();
    void insert(const std::shared_ptr<PopoverPopUpButton>& button);
    virtual void insert(const std::vector<std::shared_ptr<PopoverPopUpButton>>& buttons);
    // Every entry of that button, from the last.
    virtual void remove(const std::shared_ptr<PopoverPopUpButton>& button);
    // The reset button's action.
    void reset();

    // The platform's step, then every button takes the group's state.
    void setEnabled(bool enabled) override;
    void setFrameSize(const platform::Size& size) override;
    void awakeFromNib() override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void setButtons(std::vector<std::shared_ptr<PopoverPopUpButton>> buttons);
    void relayoutButtons();

    double m_padding = 5;
    bool m_allowResetButton = true;
    bool m_showResetButton = false;
    std::shared_ptr<PanelButton> m_resetButton;
    std::vector<std::shared_ptr<PopoverPopUpButton>> m_buttons;
    EventHandler m_eventHandler;
    bool m_interfaceCreated = false;
};

} // namespace VURIV
