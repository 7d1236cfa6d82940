#include "Platform/AppKit/Action.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"

namespace platform {

bool Responder::respondsToAction(const std::string&) const
{
    return false;
}

bool Responder::performAction(const std::string&, const std::shared_ptr<ActionSender>&)
{
    return false;
}

bool Responder::setOutlet(const std::string&, const OutletValue&)
{
    return false;
}

namespace {

    // The first responder along the chain that starts at `start` and answers the selector.
    std::shared_ptr<Responder> searchChain(std::shared_ptr<Responder> start, const std::string& selector)
    {
        // The chain is short; the bound only guards against a cycle made by mistake.
        for (int step = 0; start && step < 10000; ++step) {
            if (start->respondsToAction(selector))
                return start;
            start = start->nextResponder();
        }
        return nullptr;
    }

    std::shared_ptr<Responder> searchWindow(const std::shared_ptr<Window>& window, const std::string& selector)
    {
        if (!window)
            return nullptr;
        auto first = window->firstResponder();
        return searchChain(first ? first : std::static_pointer_cast<Responder>(window), selector);
    }

} // namespace

std::shared_ptr<Responder> targetForAction(
    const std::string& selector, const std::shared_ptr<Responder>& target, const std::shared_ptr<ActionSender>& sender)
{
    if (selector.empty())
        return nullptr;
    if (target)
        return target->respondsToAction(selector) ? target : nullptr;
    auto app = Application::shared();
    auto key = app->keyWindow();
    if (auto found = searchWindow(key, selector))
        return found;
    auto main = app->mainWindow();
    if (main != key)
        if (auto found = searchWindow(main, selector))
            return found;
    // A control in a window that is neither key nor main (a host's panel, an offscreen window)
    // still reaches its own window's chain.
    if (auto view = std::dynamic_pointer_cast<View>(sender)) {
        auto own = view->window();
        if (own && own != key && own != main)
            if (auto found = searchWindow(own, selector))
                return found;
    }
    if (app->respondsToAction(selector))
        return app;
    return nullptr;
}

bool sendAction(
    const std::string& selector, const std::shared_ptr<Responder>& target, const std::shared_ptr<ActionSender>& sender)
{
    auto receiver = targetForAction(selector, target, sender);
    if (receiver)
        return receiver->performAction(selector, sender);
    // An action sent along the chain that nobody takes ends at the key window, as unhandled
    // events end at the last responder.
    if (!target && !selector.empty())
        if (auto key = Application::shared()->keyWindow())
            key->noResponderFor(selector);
    return false;
}

} // namespace platform
