#pragma once

#include "VURIV/Controls/PopUpButton/PopUpMenuButton.hpp"

#include "MUVTime/Definitions/SnapTypes.hpp"

#include <functional>

namespace VURIV {

// A pop-up menu button with a fixed menu of the ruler's snap types: it tells its owner every snap
// type chosen and can switch snapping off and back to the last type used. "Don't Snap" is the
// default value, so choosing it clears the selection and the title reads "Snap". Main thread only.
class GridSnapMenuButton : public PopUpMenuButton {
    struct Token {
        explicit Token() = default;
    };

public:
    using SnapType = MUVTime::RulerSnapType;
    using EventHandler = std::function<void(SnapType)>;

    // The menu wires its items to the button, so the button is made shared first.
    static std::shared_ptr<GridSnapMenuButton> make(const platform::Rect& frame = {});
    // From an interface file: the pop-up menu button's keys.
    static std::shared_ptr<GridSnapMenuButton> decode(const platform::Coder& coder);
    GridSnapMenuButton(Token, const platform::Rect& frame);
    GridSnapMenuButton(Token, const platform::Coder& coder);

    std::string className() const override { return "VURIV.GridSnapMenuButton"; }

    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    // The last snap type other than none that was chosen; beat at first.
    SnapType lastActiveSnapType() const { return m_lastActiveSnapType; }

    // Named by the first top-level item that is on; none without one.
    SnapType snapType() const;
    // Chooses the item of that type unless it is already on (then nothing happens).
    void setSnapType(SnapType type);
    // Snapping off, or back on to the last type used.
    void toggle();

    // The base's choice, then the owner is told the snap type it names.
    void menuAction(const std::shared_ptr<platform::MenuItem>& item) override;

private:
    void buildMenu();

    EventHandler m_eventHandler;
    SnapType m_lastActiveSnapType = SnapType::beat;
};

} // namespace VURIV
