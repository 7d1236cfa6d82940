#pragma once

#include "VURIV/Buttons/ImageButton.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace VURIV {

// An image button preset to one of a fixed set of kinds: each kind fixes the size, the image and
// alternate image from the catalogue, and whether the button toggles or is on only while pressed.
// A panel button draws only its image (no background).
class PanelButton : public ImageButton {
public:
    enum class Kind {
        close,
        closeActive,
        stopProgress,
        reset,
        expandOut,
        leftSidebar,
        rightSidebar,
        toggleSwitch,
        toggleSwitchGreen,
        revealRight,
        revealLeft,
        search,
        replace,
        refresh,
        refreshActive,
        audio,
        stepperUp,
        stepperDown,
        contextualAction,
        export_,
        import,
        reveal,
    };
    static const std::array<Kind, 22>& allKinds();
    // The case name; fromRawValue answers only exact names.
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> fromRawValue(std::string_view text);
    // Small kinds are the small image size as it reads now; switches 28 × 16, stepper halves 20 × 12.
    static platform::Size size(Kind kind);

    // A button of the kind's size at the origin, with the kind applied.
    explicit PanelButton(std::optional<Kind> kind);
    // From an interface file: no kind; the image button's decoded look without its background.
    explicit PanelButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.PanelButton"; }

    std::optional<Kind> kind() const { return m_kind; }
    void setKind(std::optional<Kind> kind);
    // Gives the button its kind's size, image and look again.
    void applyKind();

private:

    std::optional<Kind> m_kind;
};

// A view hosting one panel button (a left-sidebar toggle unless changed), centred, that reports the
// button's state changes.
class SidebarButtonView : public platform::View {
public:
    struct Event {
        // stateChanged: whether the button is now on.
        bool isOn;
        bool operator==(const Event&) const = default;
    };

    explicit SidebarButtonView(const platform::Rect& frame);
    explicit SidebarButtonView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.SidebarButtonView"; }

    // Replacing the button only replaces the reference.
    const std::shared_ptr<PanelButton>& button() const { return m_button; }
    void setButton(std::shared_ptr<PanelButton> button) { m_button = std::move(button); }
    std::optional<PanelButton::Kind> kind() const { return m_button->kind(); }
    void setKind(std::optional<PanelButton::Kind> kind) { m_button->setKind(kind); }
    const std::function<void(const Event&)>& eventHandler() const { return m_eventHandler; }
    void setEventHandler(std::function<void(const Event&)> handler) { m_eventHandler = std::move(handler); }

    // The button's action.
    void handleAction(const std::shared_ptr<platform::ActionSender>& sender);

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

    // Adds and wires the button; runs once the view is owned by a shared pointer (use make).
    void setup();
    static std::shared_ptr<SidebarButtonView> make(const platform::Rect& frame);
    static std::shared_ptr<SidebarButtonView> decode(const platform::Coder& coder);

private:
    std::shared_ptr<PanelButton> m_button;
    std::function<void(const Event&)> m_eventHandler;
};

} // namespace VURIV
