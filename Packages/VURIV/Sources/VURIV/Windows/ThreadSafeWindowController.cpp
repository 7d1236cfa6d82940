/*
 * Forwards each constructor to the dark window controller and, once the window has loaded,
 * publishes its content view through an atomic shared pointer so that other threads can read it.
 */
#include "VURIV/Windows/ThreadSafeWindowController.hpp"

#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"

namespace VURIV {

using namespace platform;

ThreadSafeWindowController::ThreadSafeWindowController(
    std::string windowNibName, std::shared_ptr<Bundle> bundle, std::optional<Color> backgroundColor)
    : DarkWindowController(std::move(windowNibName), std::move(bundle), backgroundColor)
{
}

ThreadSafeWindowController::ThreadSafeWindowController(std::shared_ptr<Window> window)
    : DarkWindowController(std::move(window))
{
}

ThreadSafeWindowController::ThreadSafeWindowController(const Coder& coder)
    : DarkWindowController(coder)
{
}

void ThreadSafeWindowController::windowDidLoad()
{
    DarkWindowController::windowDidLoad();
    // The release store pairs with the acquire load in contentView(). A window that did not load
    // publishes null.
    m_contentView.store(isWindowLoaded() ? window()->contentView() : nullptr, std::memory_order_release);
}

} // namespace VURIV
