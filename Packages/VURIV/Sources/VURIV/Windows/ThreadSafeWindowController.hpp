#pragma once

#include "VURIV/Windows/DarkWindowController.hpp"

#include <atomic>
#include <memory>

namespace platform {
class View;
}

namespace VURIV {

// A window controller that keeps the window's content view as it was when the window loaded, so
// that code on other threads can reach the view without asking the window. The reference is
// published once, on the main thread, and read with acquire ordering from any thread; it shares
// ownership, so a reader's view stays alive while it is used.
class ThreadSafeWindowController : public DarkWindowController {
public:
    ThreadSafeWindowController(std::string windowNibName, std::shared_ptr<platform::Bundle> bundle,
        std::optional<platform::Color> backgroundColor);
    explicit ThreadSafeWindowController(std::shared_ptr<platform::Window> window);
    explicit ThreadSafeWindowController(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ThreadSafeWindowController"; }

    // The content view at load time; none before the window loads. Any thread.
    std::shared_ptr<platform::View> contentView() const { return m_contentView.load(std::memory_order_acquire); }

    // The base step, then the content view is published.
    void windowDidLoad() override;

private:
    std::atomic<std::shared_ptr<platform::View>> m_contentView;
};

} // namespace VURIV
