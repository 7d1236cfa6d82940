#pragma once

#include "Platform/AppKit/MenuItem.hpp"

#include <memory>
#include <string>

namespace platform {
class Coder;
}

namespace VURIV {

// The library's base menu item: its on-state mark is the product's own check-mark image instead of
// the system's. Main thread only.
class StateMenuItem : public platform::MenuItem {
public:
    StateMenuItem(std::string title, std::string action, std::string keyEquivalent);
    // From an interface file: the optional "title", "action", "keyEquivalent" and "tag".
    explicit StateMenuItem(const platform::Coder& coder);

    // An item of class T made with T(title, action, keyEquivalent), so T's own constructor runs,
    // then given its target and key-equivalent modifier mask.
    template <class T = StateMenuItem>
    static std::shared_ptr<T> make(std::string title, std::string action,
        const std::shared_ptr<platform::Responder>& target, std::string keyEquivalent,
        platform::ModifierFlags keyEquivalentModifierMask)
    {
        auto item = std::make_shared<T>(std::move(title), std::move(action), std::move(keyEquivalent));
        item->setTarget(target);
        item->setKeyEquivalentModifierMask(keyEquivalentModifierMask);
        return item;
    }

    std::string className() const override { return "VURIV.StateMenuItem"; }

private:
    void initialize();
};

} // namespace VURIV
