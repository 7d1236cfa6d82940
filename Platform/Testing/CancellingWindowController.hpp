#pragma once

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/WindowController.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::test {

// Stands for a dialog's window controller: answers "cancelOperation:" and records the keys that
// reach its keyDown, unhandled by the views.
class CancellingWindowController : public WindowController {
public:
    using WindowController::WindowController;
    int cancels = 0;
    std::vector<std::uint16_t> keys;
    void keyDown(const Event& event) override { keys.push_back(event.keyCode()); }
    bool respondsToAction(const std::string& selector) const override
    {
        return selector == "cancelOperation:" || WindowController::respondsToAction(selector);
    }
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override
    {
        if (selector != "cancelOperation:")
            return WindowController::performAction(selector, sender);
        ++cancels;
        return true;
    }
};

} // namespace platform::test
