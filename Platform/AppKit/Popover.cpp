#include "Platform/AppKit/Popover.hpp"
#include "Platform/AppKit/KeyCode.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <algorithm>

namespace platform {

namespace {

    // The popovers on screen, in the order they were shown. Main thread only.
    std::vector<std::weak_ptr<Popover>>& shownPopovers()
    {
        static NeverDestroyed<std::vector<std::weak_ptr<Popover>>> shown;
        return *shown;
    }

    void forget(const Popover& popover)
    {
        std::erase_if(shownPopovers(), [&](const std::weak_ptr<Popover>& weak) {
            auto each = weak.lock();
            return !each || each.get() == &popover;
        });
    }

} // namespace

Popover::Popover() = default;

Popover::Popover(const Coder& coder)
{
    if (auto raw = coder.decodeInteger("behavior")) {
        if (*raw < 0 || *raw > 2)
            coder.fail("property 'behavior': no popover behaviour " + std::to_string(*raw));
        m_behavior = PopoverBehavior(*raw);
    }
    if (auto animates = coder.decodeBool("animates"))
        m_animates = *animates;
}

Popover::~Popover()
{
    forget(*this);
    stopWatchingInput();
    if (m_window)
        m_window->close();
}

void Popover::setContentViewController(std::shared_ptr<ViewController> controller)
{
    m_contentViewController = std::move(controller);
    if (m_shown && m_window && m_contentViewController)
        m_window->setContentView(m_contentViewController->view());
}

Size Popover::contentSize() const
{
    if (m_contentSize)
        return *m_contentSize;
    if (m_contentViewController)
        return m_contentViewController->view()->frame().size;
    return {};
}

void Popover::setContentSize(Size size)
{
    m_contentSize = size;
    if (m_shown)
        place();
}

void Popover::setAppearance(std::shared_ptr<Appearance> appearance)
{
    if (m_appearance == appearance)
        return;
    m_appearance = std::move(appearance);
    applyAppearance();
}

void Popover::applyAppearance()
{
    if (m_window)
        m_window->setAppearance(m_appearance);
}

std::shared_ptr<Window> Popover::window() const
{
    return m_shown ? m_window : nullptr;
}

void Popover::showRelativeToRect(const Rect& rect, const std::shared_ptr<View>& view, RectEdge edge)
{
    if (!view || !view->window() || !m_contentViewController)
        return;
    m_positioningRect = rect == Rect() ? view->bounds() : rect;
    m_positioningView = view;
    m_edge = edge;
    if (m_shown) {
        place();
        return;
    }
    closeOtherTransientPopovers(*view);
    auto self = std::static_pointer_cast<Popover>(shared_from_this());
    auto center = NotificationCenter::defaultCenter();
    if (auto delegate = this->delegate())
        delegate->popoverWillShow(*this);
    center->post(PopoverNotification::willShow, self);
    const Size size = contentSize();
    m_window = Panel::make({ 0, 0, size.width, size.height }, { StyleMask::borderless });
    m_window->setContentView(m_contentViewController->view());
    applyAppearance();
    m_detached = false;
    m_shown = true;
    place();
    auto owner = view->window();
    owner->addChildWindow(m_window);
    m_window->makeKeyAndOrderFront();
    // The popover in front takes the keys the window it points into had, so that Escape reaches it
    // even past a text field being edited there; that window stays key and gets them back at the close.
    if (auto* shown = m_window->surface(); shown && owner->isKeyWindow())
        shown->activate();
    shownPopovers().push_back(self);
    watchInput();
    if (auto delegate = this->delegate())
        delegate->popoverDidShow(*this);
    center->post(PopoverNotification::didShow, self);
}

void Popover::place()
{
    auto view = m_positioningView.lock();
    auto owner = view ? view->window() : nullptr;
    if (!m_window || !owner || m_detached)
        return;
    const Rect anchor = owner->convertRectToScreen(view->convertRectToView(m_positioningRect, nullptr));
    // The edge is named in the view's coordinates: in a flipped view minY is the visual top.
    RectEdge edge = m_edge;
    if (view->isFlipped() && (edge == RectEdge::minY || edge == RectEdge::maxY))
        edge = edge == RectEdge::minY ? RectEdge::maxY : RectEdge::minY;
    const Size size = contentSize();
    Point origin;
    switch (edge) {
    case RectEdge::maxY:
        origin = { anchor.midX() - size.width / 2, anchor.maxY() + arrowLength };
        break;
    case RectEdge::minY:
        origin = { anchor.midX() - size.width / 2, anchor.minY() - arrowLength - size.height };
        break;
    case RectEdge::maxX:
        origin = { anchor.maxX() + arrowLength, anchor.midY() - size.height / 2 };
        break;
    case RectEdge::minX:
        origin = { anchor.minX() - arrowLength - size.width, anchor.midY() - size.height / 2 };
        break;
    }
    // Kept within the visible frame of the anchor's screen, so that no part of it is out of reach:
    // slid along its side of the anchor, and where that side has too little room, over the anchor
    // (it does not move to the other side).
    if (auto screen = owner->screen()) {
        const Rect visible = screen->visibleFrame();
        const auto within = [](double at, double length, double low, double high) {
            return std::max(low, std::min(at, high - length));
        };
        origin.x = within(origin.x, size.width, visible.minX(), visible.maxX());
        origin.y = within(origin.y, size.height, visible.minY(), visible.maxY());
    }
    m_window->setFrame(m_window->frameRectForContentRect({ origin, size }), true);
}

void Popover::watchInput()
{
    if (m_monitor)
        return;
    std::weak_ptr<Popover> weak = std::static_pointer_cast<Popover>(shared_from_this());
    auto application = Application::shared();
    const auto mask = EventMask::of(EventType::leftMouseDown) | EventType::rightMouseDown | EventType::otherMouseDown;
    m_monitor = application->addLocalMonitorForEvents(mask, [weak](const std::shared_ptr<Event>& event) {
        if (auto popover = weak.lock())
            popover->mouseDownSeen(Application::shared()->window(event->windowNumber()));
        // The click still goes where it was aimed.
        return event;
    });
    m_keyMonitor = application->addLocalMonitorForEvents(
        EventMask::of(EventType::keyDown), [weak](const std::shared_ptr<Event>& event) -> std::shared_ptr<Event> {
            auto popover = weak.lock();
            return popover && popover->escapeSeen(*event) ? nullptr : event;
        });
    // The user turned to another program (or another window of ours took the keyboard): a transient
    // popover goes, as a click there would close it had it reached us.
    auto view = m_positioningView.lock();
    if (auto owner = view ? view->window() : nullptr; owner && m_behavior == PopoverBehavior::transient)
        m_resignKeyObserver = NotificationCenter::defaultCenter()->addObserver(
            WindowNotification::didResignKey, owner.get(), nullptr, [weak](const Notification&) {
                if (auto popover = weak.lock(); popover && popover->m_behavior == PopoverBehavior::transient)
                    popover->closeSoon(false);
            });
}

void Popover::stopWatchingInput()
{
    auto application = Application::shared();
    for (auto* monitor : { &m_monitor, &m_keyMonitor })
        if (auto taken = std::exchange(*monitor, nullptr))
            application->removeMonitor(taken);
    // The observation ends with its last owner.
    m_resignKeyObserver.reset();
}

bool Popover::closesByItself() const
{
    return m_shown && !m_detached && m_behavior != PopoverBehavior::applicationDefined;
}

void Popover::mouseDownSeen(const std::shared_ptr<Window>& window)
{
    if (!closesByItself() || (window && window == m_window))
        return;
    auto view = m_positioningView.lock();
    if (m_behavior == PopoverBehavior::semitransient && (!view || window != view->window()))
        return;
    closeSoon(false);
}

bool Popover::takesEscapeIn(const Window& window) const
{
    if (!m_shown || m_detached)
        return false;
    auto view = m_positioningView.lock();
    return &window == m_window.get() || (view && view->window().get() == &window);
}

bool Popover::escapeSeen(const Event& event)
{
    const auto chordFlags
        = ModifierFlags::shift | ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;
    auto window = event.window();
    if (event.keyCode() != keyCode::escape || !(event.modifierFlags() & chordFlags).isEmpty() || !window
        || !takesEscapeIn(*window))
        return false;
    // Only the latest popover shown there goes: Escape closes one at a time.
    for (auto it = shownPopovers().rbegin(); it != shownPopovers().rend(); ++it) {
        auto other = it->lock();
        if (other.get() == this)
            break;
        if (other && other->takesEscapeIn(*window))
            return false;
    }
    closeSoon(true);
    return true;
}

void Popover::closeSoon(bool asking)
{
    // Closing from inside a monitor or an observer would change the lists being walked.
    std::weak_ptr<Popover> weak = std::static_pointer_cast<Popover>(shared_from_this());
    DispatchQueue::main()->async([weak, asking] {
        auto popover = weak.lock();
        if (!popover || !popover->m_shown || popover->m_detached)
            return;
        // Escape (asking) closes a popover of any behaviour; the rest only one that closes by itself.
        if (asking)
            popover->performClose();
        else if (popover->closesByItself())
            popover->close();
    });
}

void Popover::closeOtherTransientPopovers(const View& positioningView)
{
    auto shown = shownPopovers();
    for (const auto& weak : shown) {
        auto other = weak.lock();
        if (!other || other.get() == this || !other->closesByItself()
            || other->m_behavior != PopoverBehavior::transient)
            continue;
        // A popover opened from inside another leaves that one open.
        if (other->m_window && positioningView.window() == other->m_window)
            continue;
        other->close();
    }
}

void Popover::performClose()
{
    if (!m_shown)
        return;
    if (auto delegate = this->delegate(); delegate && !delegate->popoverShouldClose(*this))
        return;
    close();
}

void Popover::close()
{
    if (!m_shown)
        return;
    auto self = std::static_pointer_cast<Popover>(shared_from_this());
    auto center = NotificationCenter::defaultCenter();
    if (auto delegate = this->delegate())
        delegate->popoverWillClose(*this);
    center->post(PopoverNotification::willClose, self);
    m_shown = false;
    forget(*this);
    stopWatchingInput();
    // The keyboard goes back to the window the popover points into, before the popover's window
    // goes: the window system would otherwise hand it to the root window when none manages focus.
    auto view = m_positioningView.lock();
    if (auto owner = view ? view->window() : nullptr; owner && owner->isKeyWindow() && !m_detached)
        owner->makeKeyWindow();
    if (auto window = std::move(m_window)) {
        window->setContentView(std::make_shared<View>());
        window->close();
    }
    m_detached = false;
    if (auto delegate = this->delegate())
        delegate->popoverDidClose(*this);
    center->post(PopoverNotification::didClose, self);
}

bool Popover::detach()
{
    auto delegate = this->delegate();
    if (!m_shown || m_detached || !delegate || !delegate->popoverShouldDetach(*this))
        return false;
    // The content moves into a titled tool window at the same place on screen.
    const Rect contentRect = m_window->contentRectForFrameRect(m_window->frame());
    auto tool = Panel::make(contentRect, { StyleMask::titled | StyleMask::closable | StyleMask::utilityWindow });
    auto content = m_contentViewController->view();
    m_window->setContentView(std::make_shared<View>());
    m_window->close();
    tool->setContentView(content);
    m_window = tool;
    applyAppearance();
    m_detached = true;
    tool->orderFront();
    delegate->popoverDidDetach(*this);
    return true;
}

} // namespace platform
