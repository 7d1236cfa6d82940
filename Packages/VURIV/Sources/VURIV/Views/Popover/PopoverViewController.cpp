/*
 * Implements the popover controller's lifecycle. createPopover makes the dark popover and close
 * button when missing; show places the popover against a view in a window. The PopoverDelegate
 * callbacks keep the shown and detached flags and forward events to the optional handler. The
 * popover holds this controller through a non-owning pointer from unownedSelf, so the destructor
 * and setPopover clear that link. Focus on show and arrow-key movement both use the popover
 * window's key-view loop without the close button.
 */
#include "VURIV/Views/Popover/PopoverViewController.hpp"

#include "VURIV/Buttons/HudWindowCloseButton.hpp"
#include "VURIV/Views/Popover/DarkPopover.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

PopoverViewController::PopoverViewController() = default;

PopoverViewController::PopoverViewController(std::string nibName, std::shared_ptr<Bundle> bundle)
    : ViewController(std::move(nibName), std::move(bundle))
{
}

PopoverViewController::PopoverViewController(const Coder& coder)
    : ViewController(coder)
{
}

PopoverViewController::~PopoverViewController()
{
    // The popover and the close button may be held elsewhere: nothing of them may reach back here.
    if (m_popover) {
        m_popover->setDelegate(nullptr);
        m_popover->setContentViewController(nullptr);
    }
    if (m_closeButton) {
        m_closeButton->setTarget(nullptr);
        m_closeButton->setAction("");
    }
}

std::shared_ptr<ViewController> PopoverViewController::unownedSelf()
{
    // The aliasing constructor with an empty owner gives a pointer that reads as this but counts
    // no reference. The popover therefore cannot keep the controller alive, which is why the
    // destructor clears it.
    return std::shared_ptr<ViewController>(std::shared_ptr<void>(), this);
}

void PopoverViewController::setPopover(std::shared_ptr<DarkPopover> popover)
{
    // The same popover again keeps its content link as it is.
    if (m_popover == popover)
        return;
    // A popover let go must not keep an unowned reference to this controller.
    if (m_popover && m_popover->contentViewController().get() == this)
        m_popover->setContentViewController(nullptr);
    m_popover = std::move(popover);
}

std::shared_ptr<Window> PopoverViewController::popoverWindow() const
{
    if (!m_popover || !m_popover->contentViewController())
        return nullptr;
    auto& content = m_popover->contentViewController();
    return content->isViewLoaded() ? content->view()->window() : nullptr;
}

void PopoverViewController::setShowCloseButton(bool show)
{
    m_showCloseButton = show;
    // Showing goes through relayout, which adds the button only when the button exists and the
    // view has a size.
    if (show)
        relayout();
    else if (m_closeButton)
        m_closeButton->removeFromSuperview();
}

void PopoverViewController::setBehavior(PopoverBehavior behavior)
{
    m_behavior = behavior;
    if (m_popover)
        m_popover->setBehavior(behavior);
}

void PopoverViewController::setContentSize(Size size)
{
    m_contentSize = size;
    if (m_popover)
        m_popover->setContentSize(size);
    // The view is resized even without a popover, so a size set before the first show still shapes
    // the popover createPopover makes.
    view()->setFrameSize(size);
    relayout();
}

void PopoverViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setWantsLayer(true);
}

void PopoverViewController::createPopover()
{
    if (!m_popover) {
        m_popover = std::make_shared<DarkPopover>();
        // shared_from_this requires the controller to be owned by a shared_ptr before the first
        // show.
        m_popover->setDelegate(std::static_pointer_cast<PopoverViewController>(shared_from_this()));
        m_popover->setContentViewController(unownedSelf());
        m_popover->setAppearance(QRVKUtils::darkAppearance());
        m_popover->setBehavior(m_behavior);
        // The view's size rather than contentSize: a subclass may have sized its view itself.
        m_popover->setContentSize(view()->frame().size);
    }
    if (!m_closeButton) {
        m_closeButton = std::make_shared<HudWindowCloseButton>();
        m_closeButton->setTarget(shared_from_this());
        // The action is handled by performAction below, which closes the popover.
        m_closeButton->setAction("close");
    }
    m_isShown = false;
    relayout();
}

void PopoverViewController::relayout()
{
    auto view = this->view();
    if (view->frame().size == Size()) {
        Log::error("size is zero, not adding button");
        return;
    }
    if (!m_showCloseButton || !m_closeButton)
        return;
    // The button is added once; later calls only align and unhide it, for example after a detach
    // hid it.
    if (!m_closeButton->superview())
        view->addSubview(m_closeButton);
    m_closeButton->align();
    m_closeButton->setHidden(false);
}

void PopoverViewController::show(const Rect& rect, const std::shared_ptr<View>& positioningView, RectEdge preferredEdge)
{
    createPopover();
    if (m_isShown)
        return;
    if (!positioningView || !positioningView->window()) {
        Log::error("positioningView's window is nil");
        return;
    }
    if (!m_popover)
        return;
    // A popover handed in through setPopover may have no content yet; this gives it this
    // controller.
    if (!m_popover->contentViewController())
        m_popover->setContentViewController(unownedSelf());
    // Each show starts attached; popoverDidDetach sets the flag again if the user detaches.
    m_isDetached = false;
    // Known before the popover says it has shown: where the keyboard starts depends on it.
    m_positioningView = positioningView;
    m_popover->showRelativeToRect(rect, positioningView, preferredEdge);
    relayout();
    m_isShown = true;
}

void PopoverViewController::show(const std::shared_ptr<View>& positioningView, RectEdge preferredEdge)
{
    show(Rect(), positioningView, preferredEdge);
}

void PopoverViewController::close()
{
    // A close before any show, or a second close, does nothing.
    if (!m_isShown)
        return;
    if (m_popover)
        m_popover->close();
    m_isShown = false;
}

void PopoverViewController::closeIfAttached()
{
    if (!m_isDetached)
        close();
}

void PopoverViewController::send(Event event)
{
    // Without a handler, events are dropped.
    if (m_popoverHandler)
        m_popoverHandler(event);
}

void PopoverViewController::popoverWillShow(Popover&)
{
    send(Event::popoverWillShow);
}

void PopoverViewController::popoverDidShow(Popover&)
{
    auto window = popoverWindow();
    auto first = initialKeyView();
    // Without a window or a stop, the method returns without moving the keyboard.
    if (!window || !first)
        return;
    window->setInitialFirstResponder(first);
    auto opener = positioningView();
    auto owner = opener ? opener->window() : nullptr;
    auto ringed = owner ? owner->focusRingView() : nullptr;
    // Keyboard selection with the ring follows when the opener, or a view containing it, holds its
    // window's focus ring. Otherwise the stop is only made first responder.
    if (ringed && (ringed == opener || opener->isDescendantOf(ringed.get())))
        window->selectKeyViewByKeyboard(first);
    else
        window->makeFirstResponder(first);
}

std::vector<std::shared_ptr<View>> PopoverViewController::itemKeyViews() const
{
    std::vector<std::shared_ptr<View>> items;
    auto window = popoverWindow();
    if (!window)
        return items;
    for (auto& view : window->keyViewLoop())
        if (!m_closeButton || (view != m_closeButton && !view->isDescendantOf(m_closeButton.get())))
            items.push_back(view);
    return items;
}

std::shared_ptr<View> PopoverViewController::initialKeyView() const
{
    auto items = itemKeyViews();
    return items.empty() ? nullptr : items.front();
}

void PopoverViewController::keyDown(const platform::Event& event)
{
    // Only shift, control, option and command count: any other flag an arrow key carries does not
    // stop the handling here.
    const auto held = event.modifierFlags()
        & (ModifierFlags::shift | ModifierFlags::control | ModifierFlags::option | ModifierFlags::command);
    const bool up = event.keyCode() == keyCode::upArrow, down = event.keyCode() == keyCode::downArrow;
    auto window = popoverWindow();
    if (!window || !held.isEmpty() || !(up || down)) {
        ViewController::keyDown(event);
        return;
    }
    const auto items = itemKeyViews();
    auto holder = std::dynamic_pointer_cast<View>(window->firstResponder());
    auto at = std::find(items.begin(), items.end(), holder);
    std::shared_ptr<View> next;
    // With stops [A, B, C] and none holding the keyboard, Down picks A and Up picks C. From B,
    // Down gives C and Up gives A; from C, Down leaves next empty.
    if (at == items.end())
        next = items.empty() ? nullptr : (down ? items.front() : items.back());
    else if (down && at + 1 != items.end())
        next = *(at + 1);
    else if (up && at != items.begin())
        next = *(at - 1);
    // At an end the keyboard stays where it is, ringed, as a list's does.
    if (auto target = next ? next : holder)
        window->selectKeyViewByKeyboard(target);
}

void PopoverViewController::popoverWillClose(Popover&)
{
    send(Event::popoverWillClose);
}

void PopoverViewController::popoverDidDetach(Popover&)
{
    // A detached popover has no close button; popoverDidClose shows it again.
    if (m_closeButton)
        m_closeButton->setHidden(true);
    m_isDetached = true;
    send(Event::popoverDidDetach);
}

void PopoverViewController::popoverDidClose(Popover&)
{
    // This resets everything, so the next show starts attached with the button visible.
    m_positioningView.reset();
    m_isDetached = false;
    if (m_closeButton)
        m_closeButton->setHidden(false);
    m_isShown = false;
}

bool PopoverViewController::respondsToAction(const std::string& selector) const
{
    // Answering to "close" lets the close button's action reach this controller.
    return selector == "close" || ViewController::respondsToAction(selector);
}

bool PopoverViewController::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "close") {
        close();
        return true;
    }
    return ViewController::performAction(selector, sender);
}

} // namespace VURIV
