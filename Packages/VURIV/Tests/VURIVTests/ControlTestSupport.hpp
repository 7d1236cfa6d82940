#pragma once

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Responder.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/ControlStateValue.hpp"

#include <cmath>
#include <memory>
#include <string>

// Small helpers that many of the widget tests share, kept in one place so that the test files can be
// compiled together in batches.
namespace VURIVTests {

// The control states by their short names.
inline constexpr platform::ControlStateValue on = platform::ControlStateValue::on;
inline constexpr platform::ControlStateValue off = platform::ControlStateValue::off;
inline constexpr platform::ControlStateValue mixed = platform::ControlStateValue::mixed;

// The two kinds of key the tests name: a colour of a component's palette, and a key of the keyboard.
using ColorKey = QRVKUI::ComponentColor::Key;
using KeyboardKey = QRVKKeyboard::Keyboard::Key;

// A colour's components as 0xRRGGBB, each rounded to eight bits.
inline unsigned hex(const platform::Color& c)
{
    auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    return channel(c.redComponent()) << 16 | channel(c.greenComponent()) << 8 | channel(c.blueComponent());
}

// A mouse event at (5, 5) in window coordinates, inside any of the small controls the tests make.
inline std::shared_ptr<platform::Event> mouse(
    platform::EventType type, double time = 0, int clicks = 1, platform::ModifierFlags flags = {})
{
    return platform::Event::mouseEvent(type, { 5, 5 }, flags, time, 0, 0, clicks);
}

// A target of "press:" that counts the actions it receives and keeps the sender's state at the last one.
class PressReceiver : public platform::Responder {
public:
    int actions = 0;
    platform::ControlStateValue stateSeen = off;
    bool respondsToAction(const std::string& selector) const override { return selector == "press:"; }
    bool performAction(const std::string&, const std::shared_ptr<platform::ActionSender>& sender) override
    {
        ++actions;
        stateSeen = platform::senderAs<platform::Control>(sender)->state();
        return true;
    }
};

} // namespace VURIVTests
