#pragma once

#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/Responder.hpp"

#include <memory>
#include <string>
#include <utility>

namespace VURIVTests {

// A target that counts the actions it is sent under its one selector.
class ActionCounter : public platform::Responder {
public:
    explicit ActionCounter(std::string selector)
        : m_selector(std::move(selector))
    {
    }

    int count = 0;

    bool respondsToAction(const std::string& selector) const override { return selector == m_selector; }
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>&) override
    {
        if (selector != m_selector)
            return false;
        ++count;
        return true;
    }

private:
    std::string m_selector;
};

// A button's click as its action arrives, without the mouse.
inline void pressButton(platform::Control& control)
{
    control.sendAction(control.action(), control.target());
}

} // namespace VURIVTests
