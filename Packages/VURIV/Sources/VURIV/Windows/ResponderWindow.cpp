/*
 * Builds a registered window with an empty content view and forwards two kinds of responder
 * traffic to the owner's closure: each requested change of first responder, and each action that
 * no responder took.
 */
#include "VURIV/Windows/ResponderWindow.hpp"

#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<ResponderWindow> ResponderWindow::make(const Rect& contentRect, StyleMask styleMask)
{
    auto window = std::make_shared<ResponderWindow>(contentRect, styleMask);
    // The content view sits at the origin with the content rect's size, so it fills the content
    // area wherever the rect puts the window.
    window->setContentView(std::make_shared<View>(Rect({ 0, 0 }, contentRect.size)));
    Application::shared()->registerWindow(window);
    return window;
}

ResponderWindow::ResponderWindow(const Rect& contentRect, StyleMask styleMask)
    : Window(contentRect, styleMask)
{
    // Dark as every window of the library.
    setAppearance(QRVKUtils::darkAppearance());
}

bool ResponderWindow::makeFirstResponder(const std::shared_ptr<Responder>& responder)
{
    Window::makeFirstResponder(responder);
    if (m_eventHandler)
        m_eventHandler(ResponderChanged { responder });
    return true;
}

void ResponderWindow::noResponderFor(const std::string& selector)
{
    // The base is not called, so with no handler set an unhandled action is dropped without any
    // further reaction.
    if (m_eventHandler)
        m_eventHandler(NoResponder { selector });
}

} // namespace VURIV
