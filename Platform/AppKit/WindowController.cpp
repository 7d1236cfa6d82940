/*
 * Loads a controller's window lazily, at most once, and keeps the window pointing back at its
 * controller. `window()` runs the will-load hook, the loader and the did-load hook, then links
 * window and controller through `attach`. The show, close, content and autosave calls all go
 * through `window()`, so any of them may be what triggers the load. One nib loader, stored in a
 * single static slot, serves every controller.
 */
#include "Platform/AppKit/WindowController.hpp"

#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

namespace platform {

namespace {

    WindowController::NibLoader& loaderSlot()
    {
        // Never destroyed, so the loader stays callable during static teardown.
        static NeverDestroyed<WindowController::NibLoader> loader;
        return *loader;
    }

} // namespace

WindowController::WindowController() = default;

WindowController::WindowController(std::shared_ptr<Window> window)
    : m_window(std::move(window))
{
}

WindowController::WindowController(std::string windowNibName)
    : m_windowNibName(std::move(windowNibName))
{
}

WindowController::~WindowController() = default;

void WindowController::attach()
{
    // Needs the controller to be owned by a `shared_ptr`, because `shared_from_this` is used.
    if (m_window && m_window->windowController().get() != this)
        m_window->setWindowController(std::static_pointer_cast<WindowController>(shared_from_this()));
}

std::shared_ptr<Window> WindowController::window()
{
    // Because `m_triedLoading` stays set, a load that yields no window is not retried. `m_loading`
    // blocks reentry if the loader itself calls `window()`.
    if (!m_window && !m_loading && !m_triedLoading) {
        m_loading = true;
        m_triedLoading = true;
        windowWillLoad();
        loadWindow();
        m_loading = false;
        attach();
        if (m_window)
            windowDidLoad();
    }
    attach();
    return m_window;
}

void WindowController::setWindow(const std::shared_ptr<Window>& window)
{
    m_window = window;
    // During a load, linking waits until `window()` does it after `loadWindow` returns.
    if (!m_loading)
        attach();
}

void WindowController::loadWindow()
{
    if (auto& loader = nibLoader())
        loader(*this);
}

void WindowController::windowWillLoad() { }
void WindowController::windowDidLoad() { }

void WindowController::showWindow()
{
    if (auto w = window())
        w->makeKeyAndOrderFront();
}

void WindowController::close()
{
    if (auto w = window())
        w->close();
}

std::shared_ptr<ViewController> WindowController::contentViewController()
{
    auto w = window();
    return w ? w->contentViewController() : nullptr;
}

void WindowController::setContentViewController(const std::shared_ptr<ViewController>& controller)
{
    if (auto w = window())
        w->setContentViewController(controller);
}

void WindowController::setWindowFrameAutosaveName(const std::string& name)
{
    m_autosaveName = name;
    // The name is kept even when no window exists.
    if (auto w = window())
        w->setFrameAutosaveName(name);
}

void WindowController::setNibLoader(NibLoader loader)
{
    loaderSlot() = std::move(loader);
}

const WindowController::NibLoader& WindowController::nibLoader()
{
    return loaderSlot();
}

} // namespace platform
