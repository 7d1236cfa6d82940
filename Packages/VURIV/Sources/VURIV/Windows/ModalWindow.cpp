/*
 * Builds the library's two modal window kinds. Each make constructs the window, then a shared
 * helper gives it a plain content view the size of the content rectangle at origin zero and
 * registers it with the application. Each constructor forces the dark appearance.
 */
#include "VURIV/Windows/ModalWindow.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

namespace VURIV {

using namespace platform;

namespace {

    template <class W> std::shared_ptr<W> made(std::shared_ptr<W> window, const Rect& contentRect)
    {
        // Only the size of the content rectangle is kept; a rectangle at (100, 200) of 400 by 300
        // gives a view at (0, 0) of 400 by 300.
        window->setContentView(std::make_shared<View>(Rect({ 0, 0 }, contentRect.size)));
        Application::shared()->registerWindow(window);
        return window;
    }

} // namespace

std::shared_ptr<ModalWindow> ModalWindow::make(
    const Rect& contentRect, StyleMask styleMask, BackingStoreType backing, bool defer)
{
    return made(std::make_shared<ModalWindow>(contentRect, styleMask, backing, defer), contentRect);
}

// The library's windows are dark whatever the application's look: the platform's own controls in
// them draw in the dark look.
ModalWindow::ModalWindow(const Rect& contentRect, StyleMask styleMask, BackingStoreType, bool)
    : Window(contentRect, styleMask)
{
    setAppearance(QRVKUtils::darkAppearance());
}

std::shared_ptr<NonKeyModalWindow> NonKeyModalWindow::make(
    const Rect& contentRect, StyleMask styleMask, BackingStoreType backing, bool defer)
{
    return made(std::make_shared<NonKeyModalWindow>(contentRect, styleMask, backing, defer), contentRect);
}

NonKeyModalWindow::NonKeyModalWindow(const Rect& contentRect, StyleMask styleMask, BackingStoreType, bool)
    : Window(contentRect, styleMask)
{
    setAppearance(QRVKUtils::darkAppearance());
}

} // namespace VURIV
